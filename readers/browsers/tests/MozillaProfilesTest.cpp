/*
 * Checks the profile lookup against files laid out in a temporary home folder. The fixture points
 * HOME at that folder and removes XDG_CONFIG_HOME, so the functions under test, which read the
 * environment anew at each call, do not see the user's real profiles. Write places the INI files
 * and registries there. RegistryBuilder makes the binary registries byte by byte, both sound ones
 * and ones with deliberate damage, and the latter go straight into TMozillaRegistry from memory.
 */
#include "readers/MozillaProfiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "vreltest/TempFolder.h"

namespace Readers {
namespace {

namespace fs = std::filesystem;

// Writes the suite's registry format: a 16-byte header (the root offset at 12), then 32-byte
// node records and their texts.
class RegistryBuilder {
public:
    // The header keeps the first node away from offset 0, which stands for "no node" in the links.
    RegistryBuilder() : m_bytes(16, '\0') {}

    // A node; the links are set afterwards with Link.
    std::uint32_t Node(const std::string& name, bool key, const std::string& value = {}) {
        // The record goes to the end of the bytes, followed by its name and value, and its offset
        // serves as the handle for the link methods. A first node "/" sits at 16, its name at 48,
        // and the next record starts at 50, so records need not be aligned.
        const std::uint32_t offset = static_cast<std::uint32_t>(m_bytes.size());
        m_bytes.resize(m_bytes.size() + 32, '\0');
        // The terminator is built with a count because a literal "\0" converted to a string would
        // be empty. It is included in the stored length, and the reader strips it.
        const std::uint32_t nameAt = Append(name + std::string(1, '\0'));
        Put32(offset, offset);
        Put32(offset + 4, nameAt);
        Put16(offset + 8, static_cast<std::uint16_t>(name.size() + 1));
        Put16(offset + 10, key ? 1 : 2);
        if (!key) {
            // A value entry keeps its data offset at 20, the field where a key keeps its first
            // value entry, so Values is meant for keys.
            Put32(offset + 20, Append(value));
            Put32(offset + 24, static_cast<std::uint32_t>(value.size()));
        }
        return offset;
    }
    void Next(std::uint32_t node, std::uint32_t next) { Put32(node + 12, next); }
    void SubKeys(std::uint32_t node, std::uint32_t first) { Put32(node + 16, first); }
    void Values(std::uint32_t node, std::uint32_t first) { Put32(node + 20, first); }
    // Needed for every node below the root: the reader cuts the chain at a node whose parent field
    // does not match. The root keeps the 0 it was created with.
    void Parent(std::uint32_t node, std::uint32_t parent) { Put32(node + 28, parent); }
    void Root(std::uint32_t node) { Put32(12, node); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::uint32_t Append(const std::string& text) {
        const std::uint32_t at = static_cast<std::uint32_t>(m_bytes.size());
        m_bytes += text;
        return at;
    }
    // Writes the low byte first and overwrites in place, so the four bytes must already exist.
    void Put32(std::uint32_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            m_bytes[at + static_cast<std::uint32_t>(i)] = static_cast<char>(v >> (8 * i));
        }
    }
    void Put16(std::uint32_t at, std::uint16_t v) {
        m_bytes[at] = static_cast<char>(v);
        m_bytes[at + 1] = static_cast<char>(v >> 8);
    }
    std::string m_bytes;
};

// "/" > Common > Profiles > {CurrentProfile=current, <profile> > directory=<folder>}.
RegistryBuilder SuiteRegistry(const std::string& current, const std::string& profile,
                              const std::string& folder) {
    RegistryBuilder b;
    const auto root = b.Node("/", true);
    const auto common = b.Node("Common", true);
    const auto profiles = b.Node("Profiles", true);
    const auto currentValue = b.Node("CurrentProfile", false, current);
    const auto profileKey = b.Node(profile, true);
    const auto directory = b.Node("directory", false, folder);
    // Links are set once the nodes exist, as a link needs the offset of its target. Each child is
    // tied in both directions, down from the parent and back through its parent field.
    b.Root(root);
    b.SubKeys(root, common);
    b.Parent(common, root);
    b.SubKeys(common, profiles);
    b.Parent(profiles, common);
    b.Values(profiles, currentValue);
    b.Parent(currentValue, profiles);
    b.SubKeys(profiles, profileKey);
    b.Parent(profileKey, profiles);
    b.Values(profileKey, directory);
    b.Parent(directory, profileKey);
    return b;
}

class MozillaProfilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<vreltest::TempFolder>("mozilla-test");
        m_home = m_folder->Path();
        const char* home = std::getenv("HOME");
        // getenv points into the environment, so the value is copied before setenv changes it.
        m_savedHome = home != nullptr ? home : "";
        setenv("HOME", m_home.c_str(), 1);
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_savedConfig = config != nullptr ? config : "";
        // Otherwise a setting of the machine that runs the tests would lead the lookup out of the
        // temporary folder.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        setenv("HOME", m_savedHome.c_str(), 1);
        // An empty saved value stands for a variable that was not set, so it is removed again.
        if (m_savedConfig.empty()) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        }
        m_folder.reset();
    }
    void Write(const std::string& relative, const std::string& bytes) {
        const fs::path path = fs::path(m_home) / relative;
        fs::create_directories(path.parent_path());
        // Binary mode keeps CR LF as given, and an existing file is replaced. The unnamed stream
        // closes at the end of the statement, so the file is complete when the test reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::unique_ptr<vreltest::TempFolder> m_folder;
    std::string m_home;
    std::string m_savedHome;
    std::string m_savedConfig;
};

// A missing file gives an empty string, which the first assertion of the test then catches.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VREL_TESTDATA_DIR) + "/browsers/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The list the browser wrote itself (tools/testdata/browsers/make-profile.sh) in the folder
// where its later versions keep it, ~/.config/mozilla/firefox, or in $XDG_CONFIG_HOME.
TEST_F(MozillaProfilesTest, FirefoxProfilesInTheConfigurationFolder) {
    const std::string ini = ReadFixture("firefox-profiles.ini");
    ASSERT_NE(ini.find("[Profile0]"), std::string::npos);
    // Takes what stands between "Path=", 5 characters long, and the end of that line. With
    // "Path=abc" at 0 the line ends at 8, and 8 - 0 - 5 leaves 3 characters.
    const std::string path = ini.substr(ini.find("Path=") + 5,
                                        ini.find('\n', ini.find("Path=")) - ini.find("Path=") - 5);
    Write(".config/mozilla/firefox/profiles.ini", ini);
    // The folder has to exist, since profiles without one are not listed.
    fs::create_directories(m_home + "/.config/mozilla/firefox/" + path);
    EXPECT_EQ(GetFirefoxProfilesFolder(), m_home + "/.config/mozilla/firefox/");
    TProfileMap map;
    std::string defaultProfile;
    GetMozillaProfiles(mbkFirefox, map, defaultProfile);
    EXPECT_EQ(map, (TProfileMap{{"Profile0", m_home + "/.config/mozilla/firefox/" + path}}));
    EXPECT_TRUE(HasMozillaDefaultProfile(mbkFirefox));

    // $XDG_CONFIG_HOME moves it.
    Write("xdg/mozilla/firefox/profiles.ini", ini);
    fs::create_directories(m_home + "/xdg/mozilla/firefox/" + path);
    setenv("XDG_CONFIG_HOME", (m_home + "/xdg").c_str(), 1);
    // The map is emptied within the call because the lookup adds to what it finds there; the entry
    // from the first folder would otherwise remain and keep its place.
    GetMozillaProfiles(mbkFirefox, map = {}, defaultProfile);
    EXPECT_EQ(map, (TProfileMap{{"Profile0", m_home + "/xdg/mozilla/firefox/" + path}}));

    // A list in the older folder comes first.
    fs::create_directories(m_home + "/.mozilla/firefox/old.default");
    Write(".mozilla/firefox/profiles.ini", "[Profile0]\nIsRelative=1\nPath=old.default\n");
    // XDG_CONFIG_HOME is still set and its list still exists, so this shows the order of
    // preference and not just a fallback.
    EXPECT_EQ(GetFirefoxProfilesFolder(), m_home + "/.mozilla/firefox/");
    GetMozillaProfiles(mbkFirefox, map = {}, defaultProfile);
    EXPECT_EQ(map, (TProfileMap{{"Profile0", m_home + "/.mozilla/firefox/old.default"}}));
}

TEST_F(MozillaProfilesTest, Utf8TextInTheSystemCodePage) {
    platform::SetAnsiCodePageOverride(1252);
    EXPECT_EQ(Utf8ToAnsiText("Z\xC3\xBCrich"), "Z\xFCrich");
    EXPECT_EQ(Utf8ToAnsiText("plain"), "plain");
    // The euro sign, three bytes in UTF-8, is the single byte 80 in code page 1252.
    EXPECT_EQ(Utf8ToAnsiText("\xE2\x82\xAC"), "\x80");
    platform::SetAnsiCodePageOverride(std::nullopt);
}

TEST_F(MozillaProfilesTest, FirefoxProfilesFromProfilesIni) {
    fs::create_directories(m_home + "/.mozilla/firefox/Profiles/abc.default");
    fs::create_directories(m_home + "/elsewhere");
    // Covers a relative path, an absolute one and one whose folder does not exist. Profile2 is the
    // last of these and must be absent from the map; the General section must not be taken for a
    // profile.
    Write(
        ".mozilla/firefox/profiles.ini",
        "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=1\r\n"
        "Path=Profiles/abc.default\r\n\r\n[Profile1]\r\nIsRelative=0\r\nPath=" +
            m_home +
            "/elsewhere\r\n[Profile2]\r\nIsRelative=1\r\nPath=Profiles/gone\r\n[Install4F96]\r\n"
            "Default=Profiles/abc.default\r\n");
    TProfileMap map;
    // A leftover name shows whether the lookup clears it before it starts.
    std::string defaultProfile = "stale";
    GetMozillaProfiles(mbkFirefox, map, defaultProfile);
    // The install section names the profile in use.
    EXPECT_EQ(defaultProfile, "Profile0");
    EXPECT_EQ(map, (TProfileMap{{"Profile0", m_home + "/.mozilla/firefox/Profiles/abc.default"},
                                {"Profile1", m_home + "/elsewhere"}}));
    EXPECT_TRUE(HasMozillaDefaultProfile(mbkFirefox));
    EXPECT_FALSE(HasMozillaDefaultProfile(mbkNetscape));
    TProfileMap none;
    // 7 is not one of the browser kinds, so nothing is added.
    GetMozillaProfiles(7, none, defaultProfile);
    EXPECT_TRUE(none.empty());
}

// Current versions keep Default=1 on an old profile and name the one in use in an install
// section; without an install section that names a listed profile, Default=1 holds.
TEST_F(MozillaProfilesTest, TheInstallSectionOutranksDefaultOne) {
    fs::create_directories(m_home + "/.mozilla/firefox/old.default");
    fs::create_directories(m_home + "/.mozilla/firefox/new.default-release");
    const char* profiles =
        "[Profile1]\nName=default\nIsRelative=1\nPath=old.default\nDefault=1\n\n"
        "[Profile0]\nName=default-release\nIsRelative=1\nPath=new.default-release\n\n";
    // The install section stands first on purpose: its path can be resolved only after the
    // profiles below it are read.
    Write(".mozilla/firefox/profiles.ini",
          std::string("[Install4F96D1932A9F858E]\nDefault=new.default-release\nLocked=1\n\n") +
              profiles);
    TProfileMap map;
    std::string defaultProfile;
    GetMozillaProfiles(mbkFirefox, map, defaultProfile);
    EXPECT_EQ(defaultProfile, "Profile0");
    // No profile has the path "gone", so the mark Default=1 decides. Profile1 sorts after
    // Profile0, which rules out that the first entry of the map was simply taken.
    Write(".mozilla/firefox/profiles.ini", std::string("[Install1]\nDefault=gone\n\n") + profiles);
    GetMozillaProfiles(mbkFirefox, map = {}, defaultProfile);
    EXPECT_EQ(defaultProfile, "Profile1");
}

TEST_F(MozillaProfilesTest, NetscapeFallsBackToNsb) {
    // No NSAE folder is created, so the search has to move on to NSB.
    fs::create_directories(m_home + "/.netscape/NSB/p1");
    Write(".netscape/NSB/profiles.ini", "[Profile0]\nIsRelative=1\nPath=p1\n");
    TProfileMap map;
    std::string defaultProfile;
    GetMozillaProfiles(mbkNetscape, map, defaultProfile);
    EXPECT_EQ(map, (TProfileMap{{"Profile0", m_home + "/.netscape/NSB/p1"}}));
}

TEST_F(MozillaProfilesTest, SuiteRegistryGivesProfilesAndTheDefault) {
    Write(".mozilla/appreg",
          SuiteRegistry("Default", "default", "/home/u/.mozilla/default/x.slt").Bytes());
    TProfileMap map;
    std::string defaultProfile;
    GetMozillaProfiles(mbkMozilla, map, defaultProfile);
    EXPECT_EQ(map, (TProfileMap{{"default", "/home/u/.mozilla/default/x.slt"}}));
    EXPECT_EQ(defaultProfile, "default");
    EXPECT_TRUE(HasMozillaDefaultProfile(mbkMozilla));
}

TEST_F(MozillaProfilesTest, DamagedRegistriesAreCutNeverFollowedForEver) {
    struct Row {
        const char* what;
        std::string bytes;
    };
    std::vector<Row> rows;
    {
        RegistryBuilder b = SuiteRegistry("a", "a", "/x");
        std::string bytes = b.Bytes();
        // The root record starts at 16 and needs 32 bytes; 40 bytes leave it just 24.
        rows.push_back({"truncated everywhere", bytes.substr(0, 40)});
        rows.push_back({"empty", ""});
        // The root offset is 16, exactly the size of the text, so no record follows.
        rows.push_back({"header only", bytes.substr(0, 16)});
    }
    {
        RegistryBuilder b;
        const auto root = b.Node("/", true);
        const auto a = b.Node("A", true);
        const auto c = b.Node("B", true);
        b.Root(root);
        b.SubKeys(root, a);
        b.Parent(a, root);
        b.Parent(c, root);
        b.Next(a, c);
        b.Next(c, a);  // a cycle of siblings
        rows.push_back({"sibling cycle", b.Bytes()});
    }
    {
        RegistryBuilder b;
        const auto root = b.Node("/", true);
        b.Root(root);
        // The root's offset is already noted when its sub-keys are read, so the second visit ends
        // at once.
        b.SubKeys(root, root);  // a key that is its own sub-key
        rows.push_back({"self as sub-key", b.Bytes()});
    }
    {
        RegistryBuilder b;
        auto parent = b.Node("/", true);
        b.Root(parent);
        // Each new key becomes the parent of the next, which makes a single chain of levels far
        // beyond the limit of 64.
        for (int i = 0; i < 5000; ++i) {  // deeper than any walk may go
            const auto child = b.Node("k" + std::to_string(i), true);
            b.SubKeys(parent, child);
            b.Parent(child, parent);
            parent = child;
        }
        rows.push_back({"very deep", b.Bytes()});
    }
    {
        RegistryBuilder b;
        const auto root = b.Node("/", true);
        const auto v = b.Node("CurrentProfile", false, "x");
        b.Root(root);
        b.Values(root, v);
        b.Parent(v, 12345);  // not its parent
        std::string bytes = b.Bytes();
        // Changes the low byte of the root's name offset from 48 to 127, while the whole text has
        // 98 bytes. The root fails on its name, and the tree stays empty.
        bytes[root + 4] = '\x7F';  // name offset past the end
        rows.push_back({"wrong parent and name", bytes});
    }
    for (const Row& row : rows) {
        TMozillaRegistry registry;
        registry.LoadFromBytes(row.bytes);  // must return
        SCOPED_TRACE(row.what);
    }
    TMozillaRegistry cyclic;
    // Index 3 is the sibling cycle; a row added before it would shift this number.
    cyclic.LoadFromBytes(rows[3].bytes);
    ASSERT_NE(cyclic.Root(), nullptr);
    ASSERT_EQ(cyclic.Root()->Children.size(), 2u);  // B then A, each once
    EXPECT_EQ(cyclic.Root()->Children[0]->Name, "B");
    EXPECT_EQ(cyclic.Root()->Children[1]->Name, "A");
}

TEST_F(MozillaProfilesTest, NameValueSplitting) {
    struct Row {
        std::string line, name, value;
    };
    // The second equals sign ends the value, a line without one is all name, and a leading one
    // gives an empty name.
    const Row rows[] = {{"Path=a=b", "Path", "a"},
                        {"IsRelative=", "IsRelative", ""},
                        {"novalue", "novalue", ""},
                        {"=x", "", "x"}};
    for (const Row& row : rows) {
        std::string name;
        std::string value;
        SplitNameValue(row.line, name, value);
        EXPECT_EQ(name, row.name) << row.line;
        EXPECT_EQ(value, row.value) << row.line;
    }
}

}  // namespace
}  // namespace Readers
