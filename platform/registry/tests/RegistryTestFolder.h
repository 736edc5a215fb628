// A fresh store folder for each test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/RegistryStore.h"
#include "vreltest/TempFolder.h"

namespace RegistryTest {

// A private folder (removed when the test program ends) made the store's folder; its path ends
// with "/".
inline std::string FreshStoreFolder() {
    static std::deque<vreltest::TempFolder> folders;
    const std::string folder = folders.emplace_back("registry").Path() + "/";
    platform::registry::SetStoreFolder(folder);
    return folder;
}

}  // namespace RegistryTest
