// The world of the filter tests: a home folder of its own with XDG user folders, a fresh
// registry store, the settings over it, and a mount table that makes the test folder a fixed
// disk with removable, network and CD-ROM mounts beside it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/filter/Drives.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "platform/ProgramFolders.h"
#include "platform/RegistryStore.h"
#include "vreltest/TempFolder.h"

namespace FilterTest {

class FilterWorld : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<vreltest::TempFolder>("filter");
        m_root = m_folder->Path() + "/";
        m_home = m_root + "home/";
        for (const char* folder : {"Desktop", "Documents", "Music", "Pictures", "Videos",
                                   "Downloads", ".config", ".local/share", "registry"}) {
            std::filesystem::create_directories(m_home + folder);
        }
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home + ".local/share").c_str(), 1);
        unsetenv("XDG_CACHE_HOME");
        platform::registry::SetStoreFolder(m_home + "registry/");
        App::FreeAppConfig();
        Crawlers::FreeFileIndexingCtrl();
        // The test folder is a fixed disk; other kinds are mounted beside it.
        std::filesystem::create_directories(m_root + "usb");
        std::filesystem::create_directories(m_root + "net");
        std::ofstream(m_root + "mounts")
            << "proc /proc proc rw 0 0\n"
            << "/dev/sda1 " << m_root.substr(0, m_root.size() - 1) << " ext4 rw 0 0\n"
            << "/dev/sdb1 /media/usb vfat rw 0 0\n"
            << "/dev/sdc1 " << m_root << "usb vfat rw 0 0\n"
            << "server:/x " << m_root << "net nfs4 rw 0 0\n"
            << "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
            << "/dev/sdd1 " << m_root << "with\\040space ext4 rw 0 0\n";
        Crawlers::SetMountTableForTesting(m_root + "mounts");
    }

    void TearDown() override {
        Crawlers::FreeFileIndexingCtrl();
        App::FreeAppConfig();
        Crawlers::SetMountTableForTesting("");
        m_folder.reset();
    }

    // A folder under the test root, made, with a trailing "/".
    std::string Folder(const std::string& relative) {
        std::filesystem::create_directories(m_root + relative);
        return m_root + relative + "/";
    }

    static void WriteValue(platform::registry::HKEY root, const std::string& key,
                           const std::string& name, const std::string& value) {
        Zem::TZemRegistry registry(root, 0xF003F);
        registry.OpenKey(key, true);
        registry.WriteString(name, value);
    }

    std::unique_ptr<vreltest::TempFolder> m_folder;
    std::string m_root;
    std::string m_home;
};

}  // namespace FilterTest
