#include "Zem/FileVersionInfo.h"

#include <gtest/gtest.h>

#include <fstream>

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

TEST(FileVersionInfoTest, PackedVersionParts) {
    EXPECT_EQ(VersionMajor(0x00050002u), 5u);
    EXPECT_EQ(VersionMinor(0x00050002u), 2u);
}

}  // namespace
}  // namespace Zem
