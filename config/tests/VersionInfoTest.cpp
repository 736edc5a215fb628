#include "appconfig/VersionInfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "Zem/FileHelpers.h"
#include "Zem/FileVersionInfo.h"
#include "vreltest/TempFolder.h"

namespace App {
namespace {

TEST(SplitProductVersion, VersionEditionAndLanguage) {
    const struct {
        const char* productVersion;
        const char* version;
        const char* edition;
        const char* language;
    } kCases[] = {
        {"3.1.0 Desktop Search ENU", "3.1.0", "Desktop Search", "ENU"},
        {"3.1 Home FRA", "3.1", "Home", "FRA"},
        {"3.1 X DEU", "3.1", "", "DEU"},  // an edition of one character is none
        {"3.1 ENU", "3.1", "", "ENU"},    // one blank: version and language
        {"3.1.0.0", "", "", ""},          // no blank: none of them
        {"3.1 Pro ENGLISH", "3.1", "Pro", "ENG"},
        {"3.1 Pro ", "3.1", "Pro", ""},
        {"", "", "", ""},
    };
    for (const auto& c : kCases) {
        std::string version = "?";
        std::string edition = "?";
        std::string language = "?";
        SplitProductVersion(c.productVersion, version, edition, language);
        EXPECT_EQ(version, c.version) << c.productVersion;
        EXPECT_EQ(edition, c.edition) << c.productVersion;
        EXPECT_EQ(language, c.language) << c.productVersion;
    }
}

TEST(TalvorenVersionInfo, ReadsTheProgramsOwnRecord) {
    TTalvorenVersionInfo info;
    EXPECT_EQ(info.ProductName, "Talvoren Desktop Search");
    EXPECT_EQ(info.CompanyName, "Talvoren");
    // The record names it "OriginalFilename": value names compare without case.
    EXPECT_EQ(info.OriginalFileName, "TalvorenDesktopSearch");
    EXPECT_EQ(info.InternalName, "TalvorenDesktopSearch");
    EXPECT_FALSE(info.ProductVersion.empty());
    EXPECT_EQ(info.FileVersion.find('.'), std::string::npos);
    EXPECT_FALSE(info.FileVersion.empty());
    EXPECT_EQ(TTalvorenVersionInfo(Zem::GetCurrentModuleFileName()).ProductName, info.ProductName);
}

// A brand's version file beside the program raised EFileVersionInfoNotFound.
TEST(TalvorenVersionInfo, ABrandsRdlFileIsReadInThePrograms) {
    const vreltest::TempFolder scratch("versioninfo");
    const std::string& folder = scratch.Path();
    std::filesystem::copy_file(VREL_BRANDING_TESTDATA "/partner.rdl", folder + "/Search.rdl");
    std::ofstream(folder + "/Search") << "a program";
    const TTalvorenVersionInfo info(folder + "/Search");
    EXPECT_EQ(info.CompanyName, "Partner Co");
    EXPECT_EQ(info.ProductName, "Partner Recherche");
    EXPECT_EQ(info.OriginalFileName, "PartnerSearch.exe");
    EXPECT_EQ(info.BuildNumber, "1717");
    EXPECT_EQ(info.FileVersion, "42017");
    EXPECT_EQ(info.VersionNumber, "4.2");
    EXPECT_EQ(info.Edition, "Home Edition");
    EXPECT_EQ(info.Language, "FRA");
}

TEST(TalvorenVersionInfo, AFileWithoutVersionInformationRaises) {
    EXPECT_THROW(TTalvorenVersionInfo("/etc/hostname"), Zem::EFileVersionInfoNotFound);
}

}  // namespace
}  // namespace App
