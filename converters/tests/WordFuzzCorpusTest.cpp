// Replays the fuzz target's reading over its committed inputs (fuzz/corpus-word) and the Word
// fixtures: each gives a result code, none a crash or a leak (checked under the sanitizers).
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestStreams.h"
#include "WordDocumentHarness.h"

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

TEST(WordFuzzCorpusTest, EveryCommittedInputConvertsOrFailsCleanly) {
    std::vector<std::string> files = Files(DOCFILTERS_FUZZ_CORPUS);
    for (const char* name : {"features.doc", "endsintable.doc", "encrypted.doc"}) {
        files.push_back(std::string(DOCFILTERS_TESTDATA "/docfilters/") + name);
    }
    for (const std::string& file : files) {
        const std::string bytes = testing::ReadFile(file);
        const platform::HRESULT result = fuzzharness::ConvertWordDocument(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const bool known = result == platform::S_OK ||
                           (static_cast<std::uint32_t>(result) >= 0x87890200u &&
                            static_cast<std::uint32_t>(result) <= 0x87890207u);
        EXPECT_TRUE(known) << file << ": " << std::hex << result;
    }
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
