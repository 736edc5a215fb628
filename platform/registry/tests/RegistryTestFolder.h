// A fresh store folder for each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/ProgramFolders.h"
#include "platform/RegistryStore.h"

namespace RegistryTest {

inline std::string FreshStoreFolder() {
    static int counter = 0;
    const std::string folder = ::testing::TempDir() + "registry-" + std::to_string(getpid()) + "-" +
                               std::to_string(++counter) + "/";
    platform::CreateFolders(folder);
    platform::registry::SetStoreFolder(folder);
    return folder;
}

}  // namespace RegistryTest
