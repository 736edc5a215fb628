/*
 * Checks how Path turns text into one canonical form and what it then answers about it: its parts,
 * its order among other paths, its extension and the facts of the file on disk. The text cases run
 * as tables, with a new Path for each row and the row's input printed on failure. The file facts
 * need a real temporary folder, because Path reads them from disk and keeps them until they are
 * cleared. The last test sends a path through a stream held in memory and back.
 */
#include "VrelFile/Path.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "VrelFile/FileException.h"
#include "vreltest/TempFolder.h"

namespace VrelFile {
namespace {

struct CanonicalCase {
    const char* text;
    const char* canonical;
};

TEST(PathTest, CanonicalForms) {
    // A ".." removes the part before it, is dropped at the root ("/../x" gives "/x") and stays
    // when a relative path has nothing left to remove ("a/../../b" gives "../b"). Leading blanks
    // go only when a slash follows them, and a backslash is an ordinary character here.
    const CanonicalCase cases[] = {
        {"/a/./b/../c/", "/a/c"},
        {"a/../../b", "../b"},
        {"/../x", "/x"},
        {"//srv//share/dir/", "/srv/share/dir"},
        {"", "."},
        {".", "."},
        {"./", "."},
        {"/", "/"},
        {"  /x", "/x"},
        {"  x", "  x"},
        {"file:///dir/a.txt", "/dir/a.txt"},
        {"FILE://srv/share/a", "/srv/share/a"},
        {"dir.../f", "dir.../f"},
        {"a\\b", "a\\b"},
        {"../../a/..", "../.."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Path(c.text).FullPath(), c.canonical) << c.text;
    }
    EXPECT_EQ(Path().FullPath(), ".");
}

TEST(PathTest, PartsAndComparison) {
    const Path path("/data/index/words.tar.gz");
    EXPECT_TRUE(path.IsAbsolute());
    EXPECT_EQ(path.Root(), "/");
    EXPECT_EQ(path.Directory(), "/data/index/");
    EXPECT_EQ(path.FileName(), "words.tar.gz");
    EXPECT_EQ(path.FileExtension(), "gz");
    EXPECT_EQ(Path("rel/x").Root(), "");
    EXPECT_EQ(Path("x").Directory(), "");
    EXPECT_EQ(Path::MakeURI("/a b"), "file:///a b");
    EXPECT_NE(Path("/A"), Path("/a"));
    EXPECT_TRUE(Path("/A") < Path("/a"));
    const PathComparatorT<char> noCase(false);
    // Neither path sorts before the other, which is how an ordering says that two keys are equal.
    EXPECT_FALSE(noCase(Path("/A"), Path("/a")));
    EXPECT_FALSE(noCase(Path("/a"), Path("/A")));
    EXPECT_FALSE(path.GetServer().empty());
    EXPECT_THROW(Path::GetCurrentPath('c'), InvalidPathException);
    EXPECT_TRUE(Path::GetCurrentPath('.').IsAbsolute());
}

TEST(PathTest, DotDirectories) {
    // The last component decides, and here a backslash or a colon also ends the component before
    // it, unlike in the canonical form. A trailing slash is ignored, as "../" shows.
    for (const char* yes : {".", "..", "a/..", "x:.", "../", "a\\.."}) {
        EXPECT_TRUE(Path::IsDotDirectory(yes)) << yes;
    }
    for (const char* no : {"", "...", "a.", "a/...", "abc"}) {
        EXPECT_FALSE(Path::IsDotDirectory(no)) << no;
    }
}

TEST(PathTest, ChangeExtension) {
    struct Case {
        const char* path;
        const char* extension;
        Path::ChangeExtensionMode mode;
        const char* result;
    };
    // A dot is not doubled when the name or the extension already brings one. Only dots in the
    // file name count: in "/d.x/a" the one in the folder stays and the extension is appended.
    const Case cases[] = {
        {"a.txt", "gz", Path::ADD, "a.txt.gz"},
        {"a.", ".gz", Path::ADD, "a.gz"},
        {"a.tar.gz", "zip", Path::REPLACE_LAST, "a.tar.zip"},
        {"/d.x/a", "zip", Path::REPLACE_LAST, "/d.x/a.zip"},
        {"a.tar.gz", "zip", Path::REPLACE_ALL, "a.zip"},
        {"/d.x/a", "zip", Path::REPLACE_ALL, "/d.x/a.zip"},
        {".", "txt", Path::ADD, ".txt"},
    };
    for (const auto& c : cases) {
        Path path(c.path);
        EXPECT_EQ(path.ChangeExtension(c.extension, c.mode).FullPath(), c.result) << c.path;
    }
}

TEST(PathTest, FileFactsAreCachedUntilCleared) {
    vreltest::TempFolder folder;
    Path path(folder / "f.txt");
    EXPECT_FALSE(path.Exists());
    EXPECT_FALSE(path.IsDirectory());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next check.
    std::ofstream(folder / "f.txt") << "12345";
    EXPECT_TRUE(path.IsFile());  // unknown facts are read again
    EXPECT_EQ(path.Size(), 5u);
    EXPECT_GT(path.GetLastModificationDate().UTCTime(), 1600000000);
    std::ofstream(folder / "f.txt", std::ios::app) << "678";
    // The file now holds 8 bytes, but the size read earlier is still reported.
    EXPECT_EQ(path.Size(), 5u);
    path.ClearAttributes();
    EXPECT_EQ(path.Size(), 8u);
    EXPECT_TRUE(Path(folder.Path()).IsDirectory());
    EXPECT_EQ(Path(folder.Path()).Directory(), folder.Path() + "/");
    // The name alone is not enough: the same path counts as hidden only once the file exists.
    EXPECT_TRUE(Path(folder / ".hidden").IsHidden() == false);
    std::ofstream(folder / ".hidden") << "";
    EXPECT_TRUE(Path(folder / ".hidden").IsHidden());
}

TEST(PathTest, StreamsAsALengthPrefixedString) {
    struct Bytes : Vrel::BinaryStreamBuf {
        Bytes() : Vrel::BinaryStreamBuf(kSeekableFlags) {}
        std::string data;
        unsigned get = 0;
        unsigned vPut(const void* d, unsigned n) override {
            data.append(static_cast<const char*>(d), n);
            return n;
        }
        unsigned vTellP() const override { return static_cast<unsigned>(data.size()); }
        unsigned vSeekP(unsigned o, Origin, Direction) override { return o; }
        unsigned vGet(void* d, unsigned n) override {
            n = std::min<unsigned>(n, static_cast<unsigned>(data.size()) - get);
            std::memcpy(d, data.data() + get, n);
            get += n;
            return n;
        }
        unsigned vTellG() const override { return get; }
        unsigned vSeekG(unsigned o, Origin, Direction) override { return get = o; }
        void vFlush() override {}
        void vClear() override {}
        void vClearMemory() override {}
        void vClearEnd() override {}
        unsigned vSize() const override { return static_cast<unsigned>(data.size()); }
        bool vEndOfFile() const override { return get >= data.size(); }
    } buffer;
    Vrel::BinaryStream stream(buffer);
    stream << Path("/ab");
    // The length 3 comes first as two bytes, low byte first. The explicit size 5 keeps the zero
    // byte, which would otherwise end the literal.
    EXPECT_EQ(buffer.data, std::string("\x03\x00/ab", 5));
    Path back;
    stream >> back;
    EXPECT_EQ(back.FullPath(), "/ab");
}

}  // namespace
}  // namespace VrelFile
