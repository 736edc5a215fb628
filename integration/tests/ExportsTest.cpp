// The library's entry points as the program reaches them: loaded by name (dlopen) from a program
// folder of the test's own, against a registry store of the test's own. Each test loads its own
// copy, which stays mapped (as in the runner) so that its process-wide state stays reachable.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Zem/ZemRegistry.h"
#include "app/LibraryRunner.h"
#include "appconfig/Branding.h"
#include "configtest/ConfigTestFolder.h"
#include "vcl/Strings.h"

namespace Integration {
namespace {

namespace reg = platform::registry;

using TEntry = void (*)(void*, void*, const char*, std::int32_t);
using TComEntry = std::int32_t (*)();

constexpr char kDeskBand[] = "{92A40B0A-740A-4A11-9DDB-70460C6DA383}";
constexpr char kToolbar[] = "{C5F7A735-70F1-477F-8C36-6FF3C736017B}";
constexpr char kRunOnceEx[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr char kQuor[] = "\\SOFTWARE\\Talvoren\\ZoderizEderer\\Quor";

class ExportsTest : public App::testing::ConfigTest {
protected:
    // The entries called in a home with the browser's program on the path and the extension
    // package beside the library.
    void CallWithBrowser(const std::string& home, const std::vector<std::string>& entries) {
        std::filesystem::create_directories(m_root + "path");
        std::ofstream(m_root + "path/firefox") << "#!/bin/sh\n";
        std::filesystem::permissions(m_root + "path/firefox", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(VREL_EXTENSION_PACKAGE,
                                   m_root + "bin/TalvorenDesktopSearchToolbar.xpi",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string oldHome = ::getenv("HOME") != nullptr ? ::getenv("HOME") : "";
        const std::string oldPath = ::getenv("PATH") != nullptr ? ::getenv("PATH") : "";
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("PATH", (m_root + "path").c_str(), 1);
        for (const std::string& entry : entries) {
            Call(entry.c_str());
        }
        ::setenv("HOME", oldHome.c_str(), 1);
        ::setenv("PATH", oldPath.c_str(), 1);
    }
    void SetUp() override {
        ConfigTest::SetUp();
        // The library's store: its settings folder under the test's own configuration home.
        const std::string configHome = m_root + "config";
        ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        reg::SetStoreFolder(configHome + "/TalvorenDesktopSearch/");
        m_library = m_root + "bin/libTalvorenDesktopSearchIntegration.so";
        std::filesystem::copy_file(VREL_INTEGRATION_LIBRARY, m_library);
        // The libraries the copy loads lie beside it, as they do beside the program.
        const std::filesystem::path built =
            std::filesystem::path(VREL_INTEGRATION_LIBRARY).parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(built)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("libVrel", 0) == 0 && entry.path().extension() == ".so") {
                std::filesystem::create_symlink(entry.path(), m_root + "bin/" + name);
            }
        }
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ConfigTest::TearDown();
    }

    // One load and one call, as the runner does.
    void Call(const char* entry, const char* commandLine = "") {
        void* handle = ::dlopen(m_library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        auto function = reinterpret_cast<TEntry>(::dlsym(handle, entry));
        ASSERT_NE(function, nullptr) << entry;
        function(nullptr, handle, commandLine, 0);
        ::dlclose(handle);
    }
    std::int32_t CallCom(const char* entry) {
        void* handle = ::dlopen(m_library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        EXPECT_NE(handle, nullptr) << ::dlerror();
        auto function = reinterpret_cast<TComEntry>(::dlsym(handle, entry));
        EXPECT_NE(function, nullptr) << entry;
        const std::int32_t result = function != nullptr ? function() : -1;
        ::dlclose(handle);
        return result;
    }

    static bool KeyExists(reg::HKEY root, const std::string& key) {
        Zem::TZemRegistry registry(root, reg::KEY_READ);
        return registry.KeyExists(key);
    }
    static std::string ReadString(reg::HKEY root, const std::string& key, const std::string& name) {
        Zem::TZemRegistry registry(root, reg::KEY_READ);
        std::string value = "<none>";
        if (registry.TryOpenKey(key)) {
            registry.TryReadString(name, value);
        }
        return value;
    }
    // Every RunOnceEx entry: sub-key name to command.
    static std::map<std::string, std::string> RunOnceEntries() {
        std::map<std::string, std::string> entries;
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        if (!registry.TryOpenKey(kRunOnceEx)) {
            return entries;
        }
        vcl::TStringList names;
        registry.GetKeyNames(names);
        for (std::int32_t i = 0; i < names.GetCount(); ++i) {
            entries[names.Get(i)] =
                ReadString(reg::HKEY_LOCAL_MACHINE, std::string(kRunOnceEx) + "\\" + names.Get(i),
                           "ActivateDeskBandOnLoad");
        }
        return entries;
    }
    static void Write(reg::HKEY root, const std::string& key, const std::string& name,
                      const std::string& value) {
        Zem::TZemRegistry registry(root, reg::KEY_ALL_ACCESS);
        registry.OpenKey(key, true);
        registry.WriteString(name, value);
    }

    std::string m_library;
};

TEST_F(ExportsTest, InstallDeskbarWritesTheBandRecordsAndOneActivationEntry) {
    Call("InstallDeskbar");
    const std::string clsid = std::string("\\CLSID\\") + kDeskBand;
    EXPECT_EQ(ReadString(reg::HKEY_CLASSES_ROOT, clsid + "\\InProcServer32", ""), m_library);
    EXPECT_EQ(ReadString(reg::HKEY_CLASSES_ROOT, clsid + "\\InProcServer32", "ThreadingModel"),
              "Apartment");
    EXPECT_TRUE(
        KeyExists(reg::HKEY_CLASSES_ROOT,
                  clsid + "\\Implemented Categories\\{00021492-0000-0000-C000-000000000046}"));
    EXPECT_TRUE(KeyExists(
        reg::HKEY_LOCAL_MACHINE,
        std::string("\\SOFTWARE\\Microsoft\\Internet Explorer\\Explorer Bars\\") + kDeskBand));
    const std::map<std::string, std::string> expected = {
        {"0001", m_library + "|ActivateDeskBandOnLoad|"}};
    EXPECT_EQ(RunOnceEntries(), expected);
    Zem::TZemRegistry quor(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    ASSERT_TRUE(quor.TryOpenKey(kQuor));
    EXPECT_TRUE(quor.ReadBoolSafe("DeskbandActivated", false));
    EXPECT_TRUE(quor.ValueExists("XSL"));
    EXPECT_TRUE(quor.ValueExists("XML"));
    EXPECT_NE(quor.ReadStringDef("SiteNotFoundURL", "").find("query=%query%"), std::string::npos);

    // Installing again keeps the one entry.
    Call("InstallDeskbar");
    EXPECT_EQ(RunOnceEntries(), expected);

    Call("UninstallDeskbar");
    EXPECT_FALSE(KeyExists(reg::HKEY_CLASSES_ROOT, clsid));
    EXPECT_FALSE(KeyExists(
        reg::HKEY_LOCAL_MACHINE,
        std::string("\\SOFTWARE\\Microsoft\\Internet Explorer\\Explorer Bars\\") + kDeskBand));
    EXPECT_TRUE(RunOnceEntries().empty());
}

TEST_F(ExportsTest, InstallDeskbarRepairsActivationEntriesOfOtherInstallations) {
    struct Case {
        const char* stored;
        bool rewritten;
    };
    const Case cases[] = {
        {"/old/place/libTalvorenDesktopSearchIntegration.so|ActivateDeskBandOnLoad|", true},
        {"C:\\Program Files\\TalvorenDesktopSearchIntegration.dll|DllRegisterServer", true},
        {"/usr/bin/other|Start|", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.stored);
        {
            Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
            registry.DeleteKey(kRunOnceEx);
            Zem::TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
            user.DeleteKey(kQuor);
        }
        Write(reg::HKEY_LOCAL_MACHINE, std::string(kRunOnceEx) + "\\0007", "ActivateDeskBandOnLoad",
              row.stored);
        Call("InstallDeskbar");
        const std::map<std::string, std::string> entries = RunOnceEntries();
        if (row.rewritten) {
            const std::map<std::string, std::string> expected = {
                {"0007", m_library + "|ActivateDeskBandOnLoad|"}};
            EXPECT_EQ(entries, expected);
        } else {
            // A foreign entry stays; a new one follows it.
            ASSERT_EQ(entries.size(), 2U);
            EXPECT_EQ(entries.at("0007"), row.stored);
            EXPECT_EQ(entries.at("0002"), m_library + "|ActivateDeskBandOnLoad|");
        }
    }
}

TEST_F(ExportsTest, InstallDeskbarKeepsTheUsersOwnCategories) {
    const std::string custom = std::string(kQuor) + "\\CustomCategories\\mysite";
    Write(reg::HKEY_CURRENT_USER, custom, "url", "https://example.org/?q=%query%");
    for (int install = 0; install < 2; ++install) {
        Call("InstallDeskbar");
        EXPECT_EQ(ReadString(reg::HKEY_CURRENT_USER, custom, "url"),
                  "https://example.org/?q=%query%");
    }
    // The standard list is the category file's.
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    ASSERT_TRUE(registry.TryOpenKey(std::string(kQuor) + "\\Categories"));
    EXPECT_TRUE(registry.HasSubKeys());
}

TEST_F(ExportsTest, BrowserToolbarRegistrationIsRecordedAndRemoved) {
    Call("InstallIEToolbar");
    const std::string clsid = std::string("\\CLSID\\") + kToolbar;
    EXPECT_EQ(ReadString(reg::HKEY_CLASSES_ROOT, clsid, ""), App::kProductName);
    Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    ASSERT_TRUE(machine.TryOpenKey("\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"));
    EXPECT_TRUE(machine.ValueExists(kToolbar));
    Call("UninstallIEToolbar");
    EXPECT_FALSE(KeyExists(reg::HKEY_CLASSES_ROOT, clsid));
    machine.CloseKey();
    ASSERT_TRUE(machine.TryOpenKey("\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"));
    EXPECT_FALSE(machine.ValueExists(kToolbar));
}

TEST_F(ExportsTest, UninstallDllRemovesTheUserProfileOnlyWhenAsked) {
    // A brand whose base key is the company key itself: without the toolbar key it is empty.
    WriteBrandingFile("branding.ini", "[Application]\nBaseRegistryKey=Acme\n");
    const std::string quor = "\\SOFTWARE\\Acme\\Quor";
    struct Case {
        const char* commandLine;
        bool companyHoldsMore;
        bool toolbarKeyRemoved;
        bool companyKeyRemoved;
    };
    const Case cases[] = {
        {"", false, false, false},
        {"/removeuserprofile", false, true, true},
        {"/quiet /REMOVEUserProfile", false, true, true},
        {"/removeuserprofile", true, true, false},
        {"/removeuserprofilex", false, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.commandLine);
        Zem::TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        user.DeleteKey("\\SOFTWARE\\Acme");
        Call("InstallDeskbar");
        ASSERT_TRUE(KeyExists(reg::HKEY_CURRENT_USER, quor));
        if (row.companyHoldsMore) {
            Write(reg::HKEY_CURRENT_USER, "\\SOFTWARE\\Acme", "Other", "kept");
        }
        Call("UninstallDll", row.commandLine);
        EXPECT_EQ(!KeyExists(reg::HKEY_CURRENT_USER, quor), row.toolbarKeyRemoved);
        EXPECT_EQ(!KeyExists(reg::HKEY_CURRENT_USER, "\\SOFTWARE\\Acme"), row.companyKeyRemoved);
        EXPECT_FALSE(KeyExists(reg::HKEY_CLASSES_ROOT, std::string("\\CLSID\\") + kDeskBand));
    }
}

TEST_F(ExportsTest, TheBrowserExtensionGoesIntoTheProfileInUse) {
    // A home with two profiles, the install section naming the second, and a browser on the path.
    const std::string home = m_root + "home/";
    const std::string profiles = home + ".mozilla/firefox/";
    for (const char* profile : {"aaaa.first", "bbbb.second"}) {
        std::filesystem::create_directories(profiles + profile + "/extensions");
        std::ofstream(profiles + profile + "/extensions/Extensions.rdf")
            << "<?xml version=\"1.0\"?>\n<RDF:RDF "
               "xmlns:em=\"http://www.mozilla.org/2004/em-rdf#\"\n"
               "         xmlns:RDF=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "  <RDF:Seq RDF:about=\"urn:mozilla:extension:root\">\n  </RDF:Seq>\n</RDF:RDF>\n";
    }
    std::ofstream(profiles + "profiles.ini") << "[Install4F96D1932A9F858E]\nDefault=bbbb."
                                                "second\n\n[Profile0]\nName=first\nIsRelative=1\n"
                                                "Path=aaaa.first\nDefault=1\n\n[Profile1]\nName="
                                                "second\nIsRelative=1\nPath=bbbb.second\n";
    CallWithBrowser(home, {"InstallFirefoxToolbar", "InstallFirefoxToolbar"});

    const std::string id = "{6EBAFF22-799C-4A89-B3DF-020A50B7D348}";
    const std::string package = "/extensions/temp/" + id + "/" + id + ".xpi";
    EXPECT_FALSE(std::filesystem::exists(profiles + "aaaa.first" + package));
    ASSERT_TRUE(std::filesystem::exists(profiles + "bbbb.second" + package));
    EXPECT_EQ(std::filesystem::file_size(profiles + "bbbb.second" + package),
              std::filesystem::file_size(VREL_EXTENSION_PACKAGE));
    std::ifstream list(profiles + "bbbb.second/extensions/Extensions.rdf");
    std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    const std::string entry = "<RDF:li RDF:resource=\"urn:mozilla:extension:" + id + "\"/>";
    ASSERT_NE(text.find(entry), std::string::npos);
    EXPECT_EQ(text.find(entry), text.rfind(entry));
    EXPECT_TRUE(std::filesystem::exists(profiles + "bbbb.second/compatibility.ini"));
    EXPECT_FALSE(std::filesystem::exists(profiles + "bbbb.second/compatibility.ini.lock"));
}

// A profile of a current browser, which reads no such package: nothing is written into it.
TEST_F(ExportsTest, NothingGoesIntoAProfileWhoseBrowserCannotLoadTheExtension) {
    const std::string home = m_root + "home/";
    const std::string profile = home + ".mozilla/firefox/cccc.current/";
    std::filesystem::create_directories(profile);
    std::ofstream(profile + "compatibility.ini")
        << "[Compatibility]\nLastVersion=128.0_20240701000000/20240701000000\n";
    std::ofstream(profile + "extensions.json") << "{}";
    std::ofstream(home + ".mozilla/firefox/profiles.ini")
        << "[Profile0]\nName=current\nIsRelative=1\nPath=cccc.current\nDefault=1\n";
    CallWithBrowser(home, {"InstallFirefoxToolbar", "UninstallFirefoxToolbar"});
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(profile)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"compatibility.ini", "extensions.json"}));
    std::ifstream file(profile + "compatibility.ini");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("ComponentListChanged"), std::string::npos);
}

TEST_F(ExportsTest, ClassServerEntriesAnswer) {
    EXPECT_EQ(CallCom("DllRegisterServer"), 0);
    EXPECT_EQ(CallCom("DllCanUnloadNow"), 0);
    EXPECT_EQ(CallCom("DllUnregisterServer"), 0);
    void* handle = ::dlopen(m_library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(handle, nullptr);
    using TGetClassObject = std::int32_t (*)(const void*, const void*, void**);
    auto getClassObject = reinterpret_cast<TGetClassObject>(::dlsym(handle, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    const unsigned char anyId[16] = {};
    void* object = &handle;
    EXPECT_EQ(static_cast<std::uint32_t>(getClassObject(anyId, anyId, &object)), 0x80040111u);
    EXPECT_EQ(object, nullptr);
    ::dlclose(handle);
}

TEST_F(ExportsTest, EventNotifyWithoutACategoryChangesNothing) {
    Call("EventNotify", "");
    Call("EventNotify", "theweb");
    EXPECT_FALSE(KeyExists(reg::HKEY_CURRENT_USER, kQuor));
}

TEST_F(ExportsTest, TheRunnerProgramCallsTheEntries) {
    for (const char* entry : {"InstallDeskbar", "ActivateDeskBandOnLoad", "UninstallDeskbar"}) {
        std::string error;
        EXPECT_EQ(App::RunLibraryEntry({m_library, entry}, error), App::kRunnerDone) << error;
    }
    EXPECT_FALSE(KeyExists(reg::HKEY_CLASSES_ROOT, std::string("\\CLSID\\") + kDeskBand));
    std::string error;
    EXPECT_EQ(App::RunLibraryEntry({m_library, "NoSuchEntry"}, error), App::kRunnerNoEntry);

    // The runner program itself, as the installer driver starts it.
    std::string runner = VREL_RUNNER_PROGRAM;
    std::string entry = "InstallIEToolbar";
    char* const argv[] = {runner.data(), m_library.data(), entry.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, runner.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), App::kRunnerDone);
    EXPECT_TRUE(KeyExists(reg::HKEY_CLASSES_ROOT, std::string("\\CLSID\\") + kToolbar));
}

}  // namespace
}  // namespace Integration
