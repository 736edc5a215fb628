/*
 * Checks that the text form of a registry tree and its parser agree. The first test builds a key
 * holding one value for each awkward case, formats it, parses the text into an empty tree and
 * compares name, type and bytes in order, then looks for the exact spelling of some lines. The
 * second feeds the parser hand-written text and counts the lines it drops.
 */
#include "platform/RegistryFile.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::registry;

TEST(RegistryFile, FormatAndParseAgreeOnEveryForm) {
    StoredKey root;
    auto sub = std::make_unique<StoredKey>();
    sub->name = "Sub \"Key\"";
    sub->lastWriteTime = 133000000000000000ull;
    sub->values.push_back({"plain", 1, std::string("h\0i\0\0\0", 6)});
    // Carriage return and line feed in the data would split a quoted string over several lines, so
    // this one has to come out as hex(1), while the quote and backslash in its name get escaped.
    sub->values.push_back({"na\"me\\x", 1, std::string("a\0\r\0\n\0\0\0", 8)});
    sub->values.push_back({"", 3, std::string("\x00\xFF", 2)});
    sub->values.push_back({"d", 4, std::string("\x01\x02\x03\x04", 4)});
    sub->values.push_back({"shortdword", 4, std::string("\x01", 1)});
    sub->values.push_back({"none", 0, ""});
    // The bytes 00 D8 are the UTF-16 unit D800, half of a surrogate pair, which has no valid UTF-8
    // form.
    sub->values.push_back({"lone", 1, std::string("\x00\xD8\x00\x00", 4)});
    root.subKeys.emplace(sub->name, std::move(sub));

    const std::string text = FormatRegistryFile(root, "HKEY_CLASSES_ROOT");
    StoredKey read;
    int skipped = -1;
    ParseRegistryFile(text, "HKEY_CLASSES_ROOT", read, &skipped);
    EXPECT_EQ(skipped, 0) << text;
    StoredKey* readSub = read.FindSubKey("sub \"key\"");
    ASSERT_NE(readSub, nullptr) << text;
    EXPECT_EQ(readSub->lastWriteTime, 133000000000000000ull);
    const StoredKey* original = &*root.subKeys.begin()->second;
    ASSERT_EQ(readSub->values.size(), original->values.size());
    for (std::size_t i = 0; i < original->values.size(); ++i) {
        EXPECT_EQ(readSub->values[i].name, original->values[i].name) << i;
        EXPECT_EQ(readSub->values[i].type, original->values[i].type) << i;
        EXPECT_EQ(readSub->values[i].data, original->values[i].data) << i;
    }
    EXPECT_NE(text.find("\"plain\"=\"hi\""), std::string::npos);
    EXPECT_NE(text.find("\"na\\\"me\\\\x\"=hex(1):61,00,0d,00,0a,00,00,00"), std::string::npos);
    // The stored bytes 01 02 03 04 are little-endian, so the number is written as 04030201.
    EXPECT_NE(text.find("\"d\"=dword:04030201"), std::string::npos);
    // A single byte cannot be written as a dword without growing to four, so the type number goes
    // into the hex form instead.
    EXPECT_NE(text.find("\"shortdword\"=hex(4):01"), std::string::npos);
}

TEST(RegistryFile, KeysOfAnotherRootAndBrokenLinesAreSkipped) {
    StoredKey root;
    int skipped = 0;
    ParseRegistryFile(
        "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n[HKEY_LOCAL_MACHINE\\B]\n\"y\"=\"2\"\n"
        "[HKEY_CURRENT_USER\\\\Empty]\n[unclosed\n\"z\"=\"unclosed\n",
        "HKEY_CURRENT_USER", root, &skipped);
    // REGEDIT4 is not our header; the other root's key and its value, the empty name, the
    // unclosed header and the value after it are skipped.
    EXPECT_EQ(skipped, 6);
    ASSERT_NE(root.FindSubKey("a"), nullptr);
    EXPECT_EQ(root.FindSubKey("A")->values.size(), 1u);
}

}  // namespace
