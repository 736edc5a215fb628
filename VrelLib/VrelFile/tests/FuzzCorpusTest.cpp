// Replays the inputs that the compound-document fuzz target found faults with (fuzz/corpus/),
// and the office fixtures it starts from, through the same reading as the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CompoundDocumentHarness.h"
#include "vrelfiletest/CompoundFileBuilder.h"
#include "vreltest/TempFolder.h"

namespace {

TEST(FuzzCorpusTest, EveryCommittedInputReadsWithoutAFault) {
    std::vector<std::string> inputs;
    const std::filesystem::path corpus(VREL_FUZZ_CORPUS);
    if (std::filesystem::is_directory(corpus)) {
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            inputs.push_back(entry.path().string());
        }
    }
    for (const char* fixture : {"properties.doc", "properties.xls", "properties.ppt"}) {
        inputs.push_back(std::string(VREL_FILE_TESTDATA) + "/office/" + fixture);
    }
    vreltest::TempFolder temp;
    for (const auto& path : inputs) {
        const std::string bytes = oletest::ReadFile(path);
        SCOPED_TRACE(path);
        fuzzharness::ReadDocument(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  temp.Path());
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));  // no temporary file left
    }
}

}  // namespace
