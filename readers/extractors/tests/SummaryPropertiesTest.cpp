/*
 * Compares the summary properties read from Office files with those that olefile recorded beside
 * the fixtures. OlefileLines builds the expected "NTFS...=" lines from the records, Read collects
 * the lines of the code under test, and both keep their order, so the lists must match exactly.
 * The reading is tested by path and by open descriptor. Input that is no compound document gives
 * no lines and no error.
 */
#include "readers/extractors/SummaryProperties.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "ExtractorsTestSupport.h"

// After the project headers: fcntl.h defines LOCK_WRITE, a name of the COM layer.
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string Office(const std::string& name) {
    return std::string(VREL_TESTDATA_ROOT) + "/office/" + name;
}

// Takes two digits for each byte, so "4142" becomes "AB"; a single digit left at the end is
// dropped. The records hold hex so that a value with blanks or line breaks still fits in one
// field.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The lines that python3-olefile's summary (the "olefile-meta" records) gives for the file.
std::vector<std::string> OlefileLines(const std::string& fixture) {
    const std::map<std::string, std::string> names = {{"title", "NTFSTitle="},
                                                      {"subject", "NTFSSubject="},
                                                      {"author", "NTFSAuthor="},
                                                      {"keywords", "NTFSKeywords="},
                                                      {"comments", "NTFSComments="}};
    std::map<std::string, std::string> values;
    std::ifstream records(fixture + ".olefile.txt");
    std::string line;
    while (std::getline(records, line)) {
        std::istringstream fields(line);
        std::string kind;
        std::string name;
        std::string hex;
        // A record with fewer than three fields fails to parse and is skipped, so a property
        // without a value is treated as absent. For a repeated name the last record wins.
        if (fields >> kind >> name >> hex && kind == "olefile-meta" && names.count(name) != 0) {
            values[name] = FromHex(hex);
        }
    }
    std::vector<std::string> lines;
    // The order is spelled out because the map would sort by name and put "author" first, and the
    // result is compared as a sequence.
    for (const char* name : {"title", "subject", "author", "keywords", "comments"}) {
        // Indexing the map adds an empty string for a name that had no record, so absent and empty
        // properties are both left out here.
        if (!values[name].empty()) {
            lines.push_back(names.at(name) + values[name]);
        }
    }
    return lines;
}

std::vector<std::string> Read(const std::string& path) {
    vcl::TStringList lines;
    Readers::ReadNtfsSummaryProperties(path, lines);
    std::vector<std::string> result;
    for (std::int32_t i = 0; i < lines.GetCount(); ++i) {
        result.push_back(lines.Get(i));
    }
    return result;
}

TEST(SummaryPropertiesTest, OfficeFilesGiveTheSummaryThatOlefileReads) {
    for (const char* name : {"properties.doc", "properties.xls", "properties.ppt"}) {
        const std::vector<std::string> expected = OlefileLines(Office(name));
        EXPECT_EQ(Read(Office(name)), expected) << name;
    }
    // A fixed value guards against both sides being empty, which the comparison above would
    // accept; at() throws if there is no line.
    EXPECT_EQ(Read(Office("properties.doc")).at(0), "NTFSTitle=Quarterly report");
}

// Read from a descriptor that the caller opened: the same lines, and the descriptor's offset
// left where it was (the caller reads the file from it again).
TEST(SummaryPropertiesTest, AnOpenFileGivesTheSameLinesAndKeepsItsOffset) {
    for (const char* name : {"properties.doc", "properties.xls", "properties.ppt"}) {
        const int fd = ::open(Office(name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << name;
        // An offset of 5 is neither the start nor the end, so a reader that rewinds the file or
        // leaves the offset where its reading stopped is caught by the check after the call.
        ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
        vcl::TStringList lines;
        Readers::ReadNtfsSummaryProperties(fd, lines);
        std::vector<std::string> read;
        for (std::int32_t i = 0; i < lines.GetCount(); ++i) {
            read.push_back(lines.Get(i));
        }
        EXPECT_EQ(read, OlefileLines(Office(name))) << name;
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 5) << name;
        ::close(fd);
    }
    // A descriptor of a file that is no compound document, of a folder, or none at all.
    const std::string text = ::testing::TempDir() + "plain-open.txt";
    std::ofstream(text) << "no compound document";
    for (const std::string& path : {text, ::testing::TempDir()}) {
        // A folder can be opened for reading, but read calls on it fail, so this reaches the
        // reader's error path with a valid descriptor.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        vcl::TStringList lines;
        Readers::ReadNtfsSummaryProperties(fd, lines);
        EXPECT_EQ(lines.GetCount(), 0) << path;
        ::close(fd);
    }
    vcl::TStringList none;
    Readers::ReadNtfsSummaryProperties(-1, none);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(SummaryPropertiesTest, OtherFilesGiveNothing) {
    const std::string text = ::testing::TempDir() + "plain.txt";
    std::ofstream(text) << "no compound document";
    EXPECT_TRUE(Read(text).empty());
    EXPECT_TRUE(Read(::testing::TempDir() + "missing.doc").empty());
    EXPECT_TRUE(Read(::testing::TempDir()).empty());
    // A compound document cut short after its signature.
    const std::string cut = ::testing::TempDir() + "cut.doc";
    const std::string bytes = ExtractorsTest::ReadFile(Office("properties.doc"));
    // Cuts at the 8-byte signature alone, at 600 bytes, just past a 512-byte header, and at half
    // the file, where sectors named by the header may lie beyond the end. Only the absence of an
    // exception is required, since a longer piece might still hold some properties. The file is
    // truncated and written anew each time.
    for (const std::size_t size : {std::size_t{8}, std::size_t{600}, bytes.size() / 2}) {
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, size);
        EXPECT_NO_THROW(Read(cut));
    }
}

}  // namespace
