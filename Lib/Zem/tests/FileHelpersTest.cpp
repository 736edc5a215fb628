#include "Zem/FileHelpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "Zem/DateTimeHelpers.h"
#include "Zem/SystemHelpers.h"

namespace Zem {
namespace {

void Touch(const std::string& path, const std::string& content = "x") {
    std::ofstream(path) << content;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_folder.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    Zem::testing::ScratchFolder m_folder;
};

TEST_F(FileHelpersTest, DelTreeRemovesReadOnlyEntriesAndNeverFollowsLinks) {
    const std::string root = m_folder.Path() + "tree";
    const std::string outside = m_folder.Path() + "outside";
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root + "/a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((root + "/a/b").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
    Touch(root + "/a/b/ro.txt");
    ::chmod((root + "/a/b/ro.txt").c_str(), 0400);
    ::chmod((root + "/a/b").c_str(), 0500);
    Touch(outside + "/keep.txt");
    ASSERT_EQ(::symlink(outside.c_str(), (root + "/a/link").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), (root + "/filelink").c_str()), 0);

    DelTree(root + "/");
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));

    // A folder that is itself a symbolic link is refused, and its target is left alone.
    ASSERT_EQ(::symlink(outside.c_str(), (m_folder.Path() + "linked").c_str()), 0);
    EXPECT_THROW(DelTree(m_folder.Path() + "linked"), EDelTreeError);
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
    try {
        DelTree(m_folder.Path() + "missing");
        FAIL();
    } catch (const EDelTreeError& e) {
        EXPECT_EQ(e.ErrorCode(), 2u);
    }
}

TEST_F(FileHelpersTest, UniqueNamesAndTemporaryFiles) {
    const std::string base = m_folder.Path() + "doc.txt";
    EXPECT_EQ(GetUniqueFileName(base), base);
    Touch(base);
    EXPECT_EQ(GetUniqueFileName(base), m_folder.Path() + "doc(1).txt");
    Touch(m_folder.Path() + "doc(1).txt");
    EXPECT_EQ(GetUniqueFileName(base), m_folder.Path() + "doc(2).txt");
    ::mkdir((m_folder.Path() + "Mail.box").c_str(), 0700);
    EXPECT_EQ(GetUniqueFolderName(m_folder.Path() + "Mail.box/"), m_folder.Path() + "Mail(1).box/");

    const std::string temp = GetTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.rfind(m_folder.Path(), 0), 0u);
    const std::string first = CreateUniqueTempFile("att", ".eml");
    EXPECT_EQ(first, temp + "att0000.eml");
    EXPECT_EQ(CreateUniqueTempFile("att", ".eml"), temp + "att0001.eml");
    const std::string made = MakeTempFileName("TRCX");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.substr(temp.size(), 3), "TRC");
    EXPECT_TRUE(Exists(made));
    struct stat st {};
    ::stat(made.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileHelpersTest, FindFilesMatchesMasksInSubFolders) {
    const std::string root = m_folder.Path() + "find";
    ::mkdir(root.c_str(), 0700);
    ::mkdir((root + "/sub.d").c_str(), 0700);
    Touch(root + "/a.log");
    Touch(root + "/b.txt");
    Touch(root + "/sub.d/c.log");
    ::symlink(root.c_str(), (root + "/sub.d/loop").c_str());
    vcl::TStringList flat;
    FindFiles(root, flat, false, "*.log");
    EXPECT_EQ(flat.GetTextStr(), root + "/a.log\r\n");
    vcl::TStringList deep;
    FindFiles(root, deep, true, "*.log");
    deep.Sort();
    EXPECT_EQ(deep.GetTextStr(), root + "/a.log\r\n" + root + "/sub.d/c.log\r\n");
}

TEST_F(FileHelpersTest, ChecksSizesAndNames) {
    Touch(m_folder.Path() + "f", "12345");
    EXPECT_EQ(GetFileSizeByName(m_folder.Path() + "f"), 5);
    EXPECT_EQ(GetFileSizeByName(m_folder.Path() + "none"), 0);
    EXPECT_EQ(CheckFileExists(m_folder.Path() + "f"), kAvailable);
    EXPECT_EQ(CheckFileExists(m_folder.Path() + "none"), kNotFound);
    EXPECT_EQ(CheckFolderExists(m_folder.Path()), kAvailable);
    EXPECT_EQ(CheckFolderExists(m_folder.Path() + "f"), kNotFound);
    EXPECT_TRUE(FolderExists(m_folder.Path()));
    EXPECT_TRUE(EnsureFolder(m_folder.Path() + "x/y/z"));
    EXPECT_TRUE(FolderExists(m_folder.Path() + "x/y/z"));
    EXPECT_EQ(ForceDeleteFile(m_folder.Path() + "none"), 2u);
    EXPECT_TRUE(ForceCopyFile(m_folder.Path() + "f", m_folder.Path() + "g", true));
    EXPECT_FALSE(ForceCopyFile(m_folder.Path() + "f", m_folder.Path() + "g", true));
    ::chmod((m_folder.Path() + "g").c_str(), 0400);
    EXPECT_TRUE(ForceCopyFile(m_folder.Path() + "f", m_folder.Path() + "g", false));
    EXPECT_EQ(ForceDeleteFile(m_folder.Path() + "g"), 0u);

    EXPECT_TRUE(IsValidFileName("my file.txt"));
    EXPECT_FALSE(IsValidFileName("a:b"));
    EXPECT_FALSE(IsValidFileName("name."));
    EXPECT_FALSE(IsValidFileName("  "));
    EXPECT_EQ(GetPathDepth("/a/b/c"), 3);
    EXPECT_FALSE(GetExeFileName().empty());
}

// The first entry a find gives, by its mask, with the whole record: name, attributes, the last
// write (as stored and in local time) and the size; and where nothing comes, why.
TEST_F(FileHelpersTest, FindFirstGivesTheWholeRecordByItsMask) {
    const std::string root = m_folder.Path() + "find/";
    ::mkdir(root.c_str(), 0700);
    Touch(root + "b.txt", "twelve bytes");
    Touch(root + ".hidden.txt", "secret");
    ::mkdir((root + "sub.txt").c_str(), 0700);
    // 2021-03-04 05:06:07 UTC.
    const struct timespec times[2] = {{1614834367, 0}, {1614834367, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root + "b.txt").c_str(), times, 0), 0);
    struct TCase {
        const char* pattern;
        std::int32_t mask;
        std::int32_t result;
        const char* name;  // the first entry found (names come in byte order)
        std::int32_t attr;
    };
    const TCase cases[] = {
        {"*.txt", faArchive, kAvailable, "b.txt", 0x80},
        {"*.txt", faAnyFile, kAvailable, ".hidden.txt", faHidden},
        {"sub*", faDirectory, kAvailable, "sub.txt", faDirectory},
        {"b.txt", faReadOnly, kAvailable, "b.txt", 0x80},
        // Only what the mask leaves out matches: no more files, which is not "not found".
        {".hidden.txt", 0, kNotReachable, "", 0},
        {"sub.txt", 0, kNotReachable, "", 0},
        {"*.doc", faAnyFile, kNotFound, "", 0},
        {"missing/*.*", faAnyFile, kNotFound, "", 0},
    };
    for (const TCase& c : cases) {
        TZemSearchRec record;
        EXPECT_EQ(CheckFindFirst(root + c.pattern, c.mask, record), c.result) << c.pattern;
        EXPECT_EQ(record.Name, c.name) << c.pattern;
        if (c.result == kAvailable) {
            EXPECT_EQ(record.Attr, c.attr) << c.pattern;
        }
    }
    TZemSearchRec record;
    ASSERT_EQ(CheckFindFirst(root + "b.txt", 0, record), kAvailable);
    EXPECT_EQ(record.Size, 12);
    // 100-nanosecond steps since 1601: 11644473600 s before the Unix epoch.
    EXPECT_EQ(record.LastWriteTime, (1614834367ULL + 11644473600ULL) * 10000000ULL);
    EXPECT_DOUBLE_EQ(record.Time, UTCToLocalDateTime(UnixToDateTime(1614834367)));
    EXPECT_FALSE(record.FindNext());
    // The search goes on through every entry the mask admits.
    ASSERT_EQ(CheckFindFirst(root + "*.*", faDirectory, record), kAvailable);
    std::vector<std::string> names{record.Name};
    while (record.FindNext()) {
        names.push_back(record.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "sub.txt"}));
    record.Close();
    EXPECT_FALSE(record.FindNext());
}

TEST(FormatFileSizeTest, Units) {
    EXPECT_EQ(FormatFileSize(1023), "1023 bytes");
    EXPECT_EQ(FormatFileSize(-5), "-5 bytes");
    EXPECT_EQ(FormatFileSize(1536), "1.5 KB");
    EXPECT_EQ(FormatFileSize(5368709120LL), "5.00 GB");
    EXPECT_EQ(FormatFileSize(1073741823LL), "1,024.0 MB");
}

}  // namespace
}  // namespace Zem
