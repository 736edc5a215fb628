// Replays the committed inputs of the HTML tokenizer fuzz target (fuzz/corpus-html/) and the
// HTML fixtures it starts from, through the same work as the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "HtmlTokenizerHarness.h"

namespace {

TEST(HtmlTokenizerCorpusTest, EveryCommittedInputTokenizes) {
    int inputs = 0;
    for (const char* folder : {VREL_FUZZ_ROOT "/corpus-html", VREL_PARSER_TESTDATA "/filetypes"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            fuzzharness::TokenizeEveryWay(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size());
            ++inputs;
        }
    }
    EXPECT_GE(inputs, 3);
}

}  // namespace
