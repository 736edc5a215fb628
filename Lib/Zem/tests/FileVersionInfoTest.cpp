#include "Zem/FileVersionInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ScratchFolder.h"
#include "Zem/FileHelpers.h"
#include "platform/VersionRecord.h"

namespace Zem {
namespace {

TEST(FileVersionInfoTest, TheProgramsOwnFileHasItsRecord) {
    TFileVersionInfo info(GetExeFileName());
    const platform::VersionRecord& record = platform::ProgramVersionRecord();
    EXPECT_EQ(info.FixedInfo().signature, 0xFEEF04BDu);
    EXPECT_EQ(info.FixedInfo().fileVersionMS, record.fileVersionMS);
    EXPECT_EQ(info.StringPathTemplate(), "\\StringFileInfo\\040904B0\\%s");
    EXPECT_EQ(info.GetValue("ProductName"), "Talvoren Desktop Search");
    EXPECT_EQ(info.GetValue("NoSuchValue"), "");
    EXPECT_EQ(info.GetValue("NoSuchValue"), "");
    EXPECT_EQ(GetFileVersionNumber(GetExeFileName()), record.fileVersionMS);
}

TEST(FileVersionInfoTest, OtherFilesHaveNone) {
    Zem::testing::ScratchFolder folder;
    std::ofstream(folder.Path() + "plain.bin") << "x";
    EXPECT_THROW(TFileVersionInfo(folder.Path() + "plain.bin"), EFileVersionInfoNotFound);
    try {
        TFileVersionInfo info(folder.Path() + "missing.bin");
        FAIL();
    } catch (const EFileVersionInfoError& e) {
        EXPECT_EQ(e.ErrorCode(), 2u);
    }
    EXPECT_EQ(GetFileVersionNumber(folder.Path() + "plain.bin"), 0u);
}

// Another file's version resource was never read: a brand's ".rdl" version file (a resource
// library made by the MinGW-w64 tools, testdata/branding/partner.rdl) had none.
TEST(FileVersionInfoTest, AResourceLibraryHasItsVersionResource) {
    const std::string rdl = ZEM_TESTDATA_DIR "/../branding/partner.rdl";
    TFileVersionInfo info(rdl);
    EXPECT_EQ(info.FixedInfo().signature, 0xFEEF04BDu);
    EXPECT_EQ(info.FixedInfo().fileVersionMS, 0x00040002u);
    EXPECT_EQ(info.FixedInfo().fileVersionLS, 0x00000011u);
    EXPECT_EQ(info.StringPathTemplate(), "\\StringFileInfo\\040C04B0\\%s");
    EXPECT_EQ(info.GetValue("ProductName"), "Partner Recherche");
    EXPECT_EQ(info.GetValue("productversion"), "4.2 Home Edition FRA");
    EXPECT_EQ(info.GetValue("BuildNumber"), "1717");
    EXPECT_EQ(info.GetValue("Translation"), "");
    EXPECT_EQ(GetFileVersionNumber(rdl), 0x00040002u);
}

// Every cut of the library, and every byte of its version resource changed, reads within its
// bounds: a version resource or none, never a fault.
TEST(FileVersionInfoTest, DamagedVersionResourcesAreReadWithinTheirBounds) {
    std::ifstream in(ZEM_TESTDATA_DIR "/../branding/partner.rdl", std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    const std::size_t root = original.find(std::string("V\0S\0_\0V\0", 8));
    ASSERT_NE(root, std::string::npos);
    Zem::testing::ScratchFolder folder;
    const std::string path = folder.Path() + "damaged.rdl";
    auto readable = [&path](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        try {
            TFileVersionInfo info(path);
            info.GetValue("ProductName");
            return true;
        } catch (const EFileVersionInfoNotFound&) {
            return false;
        }
    };
    int cutsRead = 0;
    for (std::size_t size = root; size < original.size(); size += 7) {
        cutsRead += readable(original.substr(0, size)) ? 1 : 0;
    }
    EXPECT_GT(cutsRead, 0);
    for (std::size_t at = root - 6; at < root + 400 && at < original.size(); ++at) {
        for (const char value : {'\0', '\x01', '\xFF'}) {
            std::string bytes = original;
            bytes[at] = value;
            readable(bytes);
        }
    }
}

TEST(FileVersionInfoTest, PackedVersionParts) {
    EXPECT_EQ(VersionMajor(0x00050002u), 5u);
    EXPECT_EQ(VersionMinor(0x00050002u), 2u);
}

}  // namespace
}  // namespace Zem
