#include "integration/FirefoxExtension.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Integration {
namespace {

constexpr char kId[] = "{6EBAFF22-799C-4A89-B3DF-020A50B7D348}";
const std::string kPrefixedEntry =
    "<RDF:li RDF:resource=\"urn:mozilla:extension:" + std::string(kId) + "\"/>";
const std::string kPrefixedDescription =
    "<RDF:Description RDF:about=\"urn:mozilla:extension:" + std::string(kId) +
    "\" em:toBeInstalled=\"true\" em:name=\"Talvoren Toolbar\" em:version=\"0.1\" />";
const std::string kPlainEntry = "<li resource=\"urn:mozilla:extension:" + std::string(kId) + "\"/>";
const std::string kNs = "\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
const std::string kEm = "xmlns:em=\"http://www.mozilla.org/2004/em-rdf#\"";

using Lines = std::vector<std::string>;

TEST(FirefoxExtensionTest, TheExtensionListGainsOneEntryAndOneDescription) {
    struct Case {
        const char* name;
        Lines before;
        Lines after;
    };
    const Lines prefixed = {"<?xml version=\"1.0\"?>",
                            "<RDF:RDF " + kEm,
                            "         xmlns:RDF=" + kNs,
                            "  <RDF:Seq RDF:about=\"urn:mozilla:extension:root\">",
                            "  </RDF:Seq>",
                            "</RDF:RDF>"};
    const Lines prefixedAfter = {"<?xml version=\"1.0\"?>",
                                 "<RDF:RDF " + kEm,
                                 "         xmlns:RDF=" + kNs,
                                 kPrefixedDescription,
                                 "  <RDF:Seq RDF:about=\"urn:mozilla:extension:root\">",
                                 kPrefixedEntry,
                                 "  </RDF:Seq>",
                                 "</RDF:RDF>"};
    Lines pendingRemoval = prefixedAfter;
    pendingRemoval.insert(pendingRemoval.begin() + 4, "em:toBeUninstalled=\"true\"");
    pendingRemoval[3] =
        "<RDF:Description RDF:about=\"urn:mozilla:extension:" + std::string(kId) + "\"";
    Lines pendingRemovalAfter = pendingRemoval;
    pendingRemovalAfter.erase(pendingRemovalAfter.begin() + 4);
    pendingRemovalAfter.insert(pendingRemovalAfter.begin() + 3, kPrefixedDescription);
    const Case cases[] = {
        {"prefixed", prefixed, prefixedAfter},
        {"already there", prefixedAfter, prefixedAfter},
        {"pending removal cancelled", pendingRemoval, pendingRemovalAfter},
        {"plain, self-closing root",
         {"<?xml version=\"1.0\"?>", "<RDF " + kEm, "  xmlns=" + kNs,
          "<Seq about=\"urn:mozilla:extension:root\"/>", "</RDF>"},
         {"<?xml version=\"1.0\"?>", "<RDF " + kEm, "  xmlns=" + kNs,
          "<Description about=\"urn:mozilla:extension:" + std::string(kId) +
              "\" em:toBeInstalled=\"true\" em:name=\"Talvoren Toolbar\" em:version=\"0.1\" />",
          "<Seq about=\"urn:mozilla:extension:root\">", kPlainEntry, "</seq>", "</RDF>"}},
        {"one line: no style", {"<RDF/>"}, {"<RDF/>"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Lines lines = row.before;
        AddToExtensionList(lines, kId);
        EXPECT_EQ(lines, row.after);
    }
}

TEST(FirefoxExtensionTest, RemovalMarksAnInstalledExtensionOnceAndDropsAPendingOne) {
    const std::string marker =
        "<RDF:Description RDF:about=\"urn:mozilla:extension:" + std::string(kId) + "\"";
    Lines installed = {"<RDF:RDF>", marker, "  em:version=\"1.3\" />", "</RDF:RDF>"};
    RemoveFromExtensionList(installed, kId, true);
    RemoveFromExtensionList(installed, kId, true);
    const Lines marked = {"<RDF:RDF>", marker, "em:toBeUninstalled=\"true\"",
                          "  em:version=\"1.3\" />", "</RDF:RDF>"};
    EXPECT_EQ(installed, marked);

    Lines pending = {"<RDF:RDF>",  "  " + kPrefixedDescription,
                     "<RDF:Seq>",  kPrefixedEntry,
                     "</RDF:Seq>", "</RDF:RDF>"};
    RemoveFromExtensionList(pending, kId, false);
    const Lines cleared = {"<RDF:RDF>", "<RDF:Seq>", "</RDF:Seq>", "</RDF:RDF>"};
    EXPECT_EQ(pending, cleared);
}

TEST(FirefoxExtensionTest, TheCompatibilityFlagKeepsTheOtherKeys) {
    const std::string folder =
        ::testing::TempDir() + "ff-compat-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "compatibility.ini") << "[Compatibility]\nLastVersion=1.0\n";
    WriteFirefoxCompatibilityFlag(folder);
    std::ifstream file(folder + "compatibility.ini");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("LastVersion=1.0"), std::string::npos);
    EXPECT_NE(text.str().find("ComponentListChanged=1"), std::string::npos);
    // Nothing else is left in the profile.
    EXPECT_FALSE(std::filesystem::exists(folder + "compatibility.ini.lock"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::remove_all(folder);
}

TEST(FirefoxExtensionTest, OnlyTheBrowserVersionsOfThePackagesRangeLoadIt) {
    const struct {
        const char* lastVersion;
        bool loads;
    } cases[] = {
        {"1.0", true},
        {"1.0.7_20051001/20051001", true},
        {"1.0.8", false},
        {"1.5.0.12", false},
        {"115.0_20230701000000/20230701000000", false},
        {"10.0", false},
        {"", false},
        {"garbage", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrowserVersionLoadsThePackage(c.lastVersion), c.loads) << c.lastVersion;
    }
}

TEST(FirefoxExtensionTest, AProfileLoadsThePackageOnlyWithTheOlderListAndAVersionInRange) {
    const std::string folder =
        ::testing::TempDir() + "ff-profile-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder + "extensions");
    // A current profile: its extension list is another file.
    std::ofstream(folder + "extensions.json") << "{}";
    EXPECT_FALSE(ProfileLoadsThePackage(folder));
    std::ofstream(folder + "extensions/Extensions.rdf") << "<?xml version=\"1.0\"?>\n";
    // Never opened by a browser: the list decides.
    EXPECT_TRUE(ProfileLoadsThePackage(folder));
    std::ofstream(folder + "compatibility.ini")
        << "[Compatibility]\nLastVersion=128.0_20240701/20240701\n";
    EXPECT_FALSE(ProfileLoadsThePackage(folder));
    std::ofstream(folder + "compatibility.ini") << "[Other]\nLastVersion=128.0\n"
                                                   "[Compatibility]\nlastversion=1.0.4\n";
    EXPECT_TRUE(ProfileLoadsThePackage(folder));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Integration
