// Replays the fuzz targets' reading over their committed inputs (fuzz/corpus-word,
// fuzz/corpus-powerpoint, fuzz/corpus-xls) and the fixtures: each gives a result code, none a crash
// or a leak (checked under the sanitizers).
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PowerPointDocumentHarness.h"
#include "TestStreams.h"

namespace DudovOduvuzaruvNS {
namespace {

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name[0] != '.') {
                files.push_back(folder + "/" + name);
            }
        }
        closedir(dir);
    }
    return files;
}

// The result code of each file as the given MIME type; every one must be success or one of the
// library's own codes.
std::vector<platform::HRESULT> ExpectKnownResults(const char16_t* mime,
                                                  const std::vector<std::string>& files) {
    std::vector<platform::HRESULT> results;
    for (const std::string& file : files) {
        const std::string bytes = testing::ReadFile(file);
        const platform::HRESULT result = fuzzharness::ConvertFuzzDocument(
            mime, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const bool known =
            result == platform::S_OK || (static_cast<std::uint32_t>(result) >= 0x87890200u &&
                                         static_cast<std::uint32_t>(result) <= 0x87890207u);
        EXPECT_TRUE(known) << file << ": " << std::hex << result;
        results.push_back(result);
    }
    return results;
}

TEST(WordFuzzCorpusTest, EveryCommittedInputConvertsOrFailsCleanly) {
    std::vector<std::string> files = Files(DOCFILTERS_FUZZ_CORPUS);
    for (const char* name : {"features.doc", "endsintable.doc", "encrypted.doc"}) {
        files.push_back(std::string(DOCFILTERS_TESTDATA "/docfilters/") + name);
    }
    ExpectKnownResults(u"application/msword", files);
}

TEST(WordFuzzCorpusTest, EveryCommittedPresentationConvertsOrFailsCleanly) {
    ASSERT_FALSE(Files(DOCFILTERS_PPT_FUZZ_CORPUS).empty());
    const char16_t* mime = u"application/vnd.ms-powerpoint";
    ExpectKnownResults(mime, Files(DOCFILTERS_PPT_FUZZ_CORPUS));
    // The seed is the fixture's presentation and converts; the encrypted one gets its own code.
    const std::vector<platform::HRESULT> results =
        ExpectKnownResults(mime, {std::string(DOCFILTERS_PPT_FUZZ_CORPUS "/slides.ppt"),
                                  std::string(DOCFILTERS_TESTDATA "/powerpoint/slides.ppt"),
                                  std::string(DOCFILTERS_TESTDATA "/powerpoint/encrypted.ppt")});
    EXPECT_EQ(results[0], platform::S_OK);
    EXPECT_EQ(results[1], platform::S_OK);
    EXPECT_EQ(results[2], docfilters::kEncrypted);
}

// A workbook on which FreeXL reads past a buffer of its own: its reading process ends, the
// conversion reports the file as damaged.
TEST(WordFuzzCorpusTest, WorkbooksThatBreakTheirReaderAreDamaged) {
    const std::vector<std::string> files = Files(DOCFILTERS_XLS_FUZZ_CORPUS);
    ASSERT_FALSE(files.empty());
    for (const platform::HRESULT result : ExpectKnownResults(u"application/vnd.ms-excel", files)) {
        EXPECT_EQ(result, docfilters::kCorrupted);
    }
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
