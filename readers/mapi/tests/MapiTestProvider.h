// What the tests of the messaging layer share: a registry store of their own and the fixture
// provider installed for the length of a test.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include "Zem/ZemRegistry.h"

#include "mapi/MapiBinding.h"
#include "mapi/fixture/MapiFixture.h"
#include "platform/RegistryStore.h"
#include "vreltest/SettingsSandbox.h"

namespace MailReaders::testing {

using fixture::TFixtureProvider;
using fixture::TFixtureSession;

// What a stream holds from its position on.
inline std::string ReadAll(IMapiStream& stream) {
    std::string bytes;
    char piece[64];
    std::uint32_t read = 0;
    while (stream.Read(piece, sizeof piece, &read) >= 0 && read > 0) {
        bytes.append(piece, read);
    }
    return bytes;
}

// A registry store of the test's own, optionally with a configured Outlook of one version.
class ScratchRegistry {
public:
    ScratchRegistry() : m_settings("mapi-registry") {}
    void Write(platform::registry::HKEY root, const std::string& key, const std::string& name,
               const std::string& value) {
        Zem::TZemRegistry registry(root, 0xF003F);
        registry.OpenKey(key, true);
        if (!name.empty()) {
            registry.WriteString(name, value);
        }
    }
    void ConfigureOutlook(const char* version, const char* firstRun = "False") {
        const std::string key =
            std::string("\\Software\\Microsoft\\Office\\") + version + "\\Outlook";
        Write(platform::registry::HKEY_LOCAL_MACHINE, key, "", "");
        Write(platform::registry::HKEY_CURRENT_USER, key, "FirstRunDialog", firstRun);
    }

private:
    vreltest::SettingsSandbox m_settings;
};

// A test with the fixture provider installed (and removed at its end) over a registry of its
// own; configured() sets up an Outlook that a logon accepts.
class MapiFixtureTest : public ::testing::Test {
protected:
    void SetUp() override { SetMapiProvider(&provider); }
    void TearDown() override { SetMapiProvider(nullptr); }
    TFixtureSession& fixture() { return *provider.session; }

    ScratchRegistry registry;
    TFixtureProvider provider;
};

// A test with the fixture provider and an Outlook set up in its registry: logons succeed.
class MapiLoggedOnTest : public MapiFixtureTest {
protected:
    void SetUp() override {
        MapiFixtureTest::SetUp();
        registry.ConfigureOutlook("11.0");
    }
};

}  // namespace MailReaders::testing
