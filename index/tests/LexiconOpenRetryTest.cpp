// The lexicon's opening waits for files that another opening still holds: it is tried again
// with a pause between (the pause is the test's own here), and fails once it has been tried 20
// times.
#include <gtest/gtest.h>

#include "IndexTestFolder.h"
#include "TestLexiconBinding.h"
#include "index/IndexErrors.h"
#include "index/LexiconLibrary.h"
#include "platform/File.h"
#include "platform/FileEnv.h"

namespace IndexEngine {
namespace {

using testing::TempFolder;

class LexiconOpenRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::UseProgramLexicon();
        Destroy(Open());  // the three trees exist from now on
    }
    void TearDown() override {
        LexiconLibrary::SetOpenRetryPauseForTests({});
        Release();
    }
    LexiconHandle* Open() {
        return LexiconLibrary::Create(m_dir.File("t.kdb"), m_dir.File("i.kib"), m_dir.File("d.ksb"),
                                      1 << 20, 1 << 20, 1 << 20);
    }
    static void Destroy(LexiconHandle* handle) { LexiconLibrary::Destroy(handle); }
    // Holds the text tree as a second writer would: no sharing.
    void Hold() {
        m_held = m_env.OpenFile(m_dir.File("t.kdb").c_str(),
                                platform::GENERIC_READ | platform::GENERIC_WRITE, 0,
                                platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL);
        ASSERT_NE(m_held, platform::INVALID_HANDLE_VALUE);
    }
    void Release() {
        if (m_held != platform::INVALID_HANDLE_VALUE) {
            m_env.Close(m_held);
            m_held = platform::INVALID_HANDLE_VALUE;
        }
    }

    TempFolder m_dir;
    platform::FileEnv& m_env = platform::PosixFileEnv();
    platform::HANDLE m_held = platform::INVALID_HANDLE_VALUE;
};

TEST_F(LexiconOpenRetryTest, AnOpeningWaitsUntilTheFilesAreLetGo) {
    Hold();
    int pauses = 0;
    LexiconLibrary::SetOpenRetryPauseForTests([&] {
        if (++pauses == 2) {
            Release();
        }
    });
    LexiconHandle* handle = Open();
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(pauses, 2);
    Destroy(handle);
}

TEST_F(LexiconOpenRetryTest, FilesNeverLetGoFailTheOpeningAfterTwentyTries) {
    Hold();
    int pauses = 0;
    LexiconLibrary::SetOpenRetryPauseForTests([&] { ++pauses; });
    EXPECT_THROW(Open(), EDesktopIndexLexiconDLLError);
    EXPECT_EQ(pauses, 19);
}

}  // namespace
}  // namespace IndexEngine
