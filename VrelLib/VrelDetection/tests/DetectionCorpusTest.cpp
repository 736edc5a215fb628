// Replays the committed inputs of the detection fuzz target (fuzz/corpus-detection/) and the
// file-type fixtures it starts from, through every flat export as the target does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DetectionHarness.h"

namespace {

TEST(DetectionCorpusTest, EveryCommittedInputIsAnswered) {
    int inputs = 0;
    for (const char* folder : {VREL_FUZZ_ROOT "/corpus-detection", VREL_TESTDATA "/filetypes"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            fuzzharness::DetectEveryWay(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size());
            ++inputs;
        }
    }
    EXPECT_GE(inputs, 3);
}

}  // namespace
