/*
 * Tests the message database through its static interface: adding, reading, deleting, saving,
 * loading and walking over texts. A message is found by module name and id and may have one text
 * for each language. Most tests get a new database from the fixture; the last two manage its
 * lifetime themselves, one of them by loading and unloading a library. Binary tables are put
 * together with Table and U32 and handed to Load through LoadBytes, so the expected layout can be
 * read in the tests.
 */
#include "VrelBase/VrelMessages.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "MessageDatabaseFixture.h"
#include "VrelBase/BaseException.h"
#include "VrelTestMessages.h"

namespace {

using Vrel::WString;

class VrelMessagesTest : public VrelTest::MessageDatabaseTest {};

// Returns the text of a MessageException so that tests can compare it exactly. The marker makes a
// missing exception show up as a mismatch, and exceptions of unrelated types pass through and fail
// the test.
WString ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Vrel::MessageException& e) {
        return e.What();
    }
    return u"(no exception)";
}

// Parts that contain zero bytes must be built with an explicit length; a bare literal would end at
// its first zero.
std::string Table(std::initializer_list<std::string> parts) {
    std::string bytes;
    for (const std::string& part : parts) {
        bytes += part;
    }
    return bytes;
}

// Writes the low byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
std::string U32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

// The key identifies the table for the load-once rule; with a null key the bytes are read on each
// call.
void LoadBytes(const std::string& bytes, const char* key) {
    VrelMessages::Load(reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<unsigned>(bytes.size()), key);
}

TEST_F(VrelMessagesTest, LanguageFallBackIsToEnglishOnly) {
    VrelMessages::AddMessage(WString(u"english"), "M", 1, VrelMessages::English);
    VrelMessages::AddMessage(WString(u"francais"), "M", 2, VrelMessages::French);
    // Message 1 has no French text, so the English one is returned. Message 2 exists but lacks
    // English, which gives an empty text and not the exception for an unknown message.
    EXPECT_EQ(VrelMessages::ReadMessage("M", 1, VrelMessages::French), u"english");
    EXPECT_EQ(VrelMessages::ReadMessage("M", 2, VrelMessages::English), u"");
    VrelMessages::CurrentLanguage(VrelMessages::French);
    EXPECT_EQ(VrelMessages::ReadMessage("M", 2, VrelMessages::Current), u"francais");
}

TEST_F(VrelMessagesTest, UnknownAndDuplicateMessages) {
    EXPECT_EQ(ErrorText([] { VrelMessages::ReadMessage("M", 1, VrelMessages::English); }),
              u"VrelMessages Error: Message not found in database.");
    VrelMessages::AddMessage(std::string("narrow \xE9"), "M", 1, VrelMessages::English);
    EXPECT_EQ(VrelMessages::ReadMessage("M", 1, VrelMessages::English), u"narrow \u00E9");
    // A duplicate means the same module, id and language; the German text added below joins the
    // same entry without an error.
    EXPECT_EQ(ErrorText([] {
                  VrelMessages::AddMessage(WString(u"again"), "M", 1, VrelMessages::English);
              }),
              u"VrelMessages Error: The message already exists in the database.");
    VrelMessages::AddMessage(WString(u"German"), "M", 1, VrelMessages::German);
    EXPECT_EQ(VrelMessages::ReadMessage("M", 1, VrelMessages::German), u"German");
}

TEST_F(VrelMessagesTest, DeleteOneLanguageOrTheWholeEntry) {
    VrelMessages::AddMessage(WString(u"en"), "M", 1, VrelMessages::English);
    VrelMessages::AddMessage(WString(u"fr"), "M", 1, VrelMessages::French);
    VrelMessages::DeleteMessage("M", 1, VrelMessages::French);
    EXPECT_EQ(VrelMessages::ReadMessage("M", 1, VrelMessages::French), u"en");
    // Current removes the entry with all its languages, while a named language removes just that
    // text. After this the English text is gone too, and a second delete throws.
    VrelMessages::DeleteMessage("M", 1, VrelMessages::Current);
    EXPECT_THROW(VrelMessages::ReadMessage("M", 1, VrelMessages::English), Vrel::MessageException);
    EXPECT_THROW(VrelMessages::DeleteMessage("M", 1, VrelMessages::English),
                 Vrel::MessageException);
}

TEST_F(VrelMessagesTest, LanguageNames) {
    EXPECT_EQ(VrelMessages::GetMaxLanguage(), 7);
    EXPECT_EQ(VrelMessages::GetLanguageName(VrelMessages::English), "English");
    EXPECT_EQ(VrelMessages::GetLanguageName(VrelMessages::Portugese), "Portugese");
    // Languages are numbered from 0, so 7 is the first value outside the range.
    EXPECT_THROW(VrelMessages::GetLanguageName(static_cast<VrelMessages::Language>(7)),
                 std::out_of_range);
}

TEST_F(VrelMessagesTest, SaveWritesTheTableFormat) {
    VrelMessages::AddMessage(WString(u"ab"), "M", 3, VrelMessages::English);
    std::ostringstream out;
    VrelMessages::Save(out);
    // The layout is the entry count, then for each entry the length and bytes of the module name,
    // the id and the language count. For each language a flag byte follows, and after a 1 the text
    // length in bytes and the UTF-16 text, low byte first. "ab" thus has length 4 and no closing
    // zero. The six zero bytes are the flags of the languages without text.
    const std::string expected = Table({U32(1), U32(1), "M", U32(3), U32(7), std::string("\x01", 1),
                                        U32(4), std::string("a\0b\0", 4), std::string(6, '\0')});
    EXPECT_EQ(out.str(), expected);
}

TEST_F(VrelMessagesTest, SaveAndLoadRoundTripThroughAFile) {
    VrelMessages::AddMessage(WString(u"one"), "B", 1, VrelMessages::English);
    VrelMessages::AddMessage(WString(u"un"), "B", 1, VrelMessages::French);
    VrelMessages::AddMessage(WString(u"two"), "A", -2, VrelMessages::English);
    const std::string path = ::testing::TempDir() + "messages-roundtrip.bin";
    VrelMessages::Save(path);
    // Emptying the database first proves that the texts come from the file, and it keeps Load from
    // meeting messages that already exist.
    VrelMessages::Clear();
    VrelMessages::Load(path);
    EXPECT_EQ(VrelMessages::ReadMessage("B", 1, VrelMessages::French), u"un");
    EXPECT_EQ(VrelMessages::ReadMessage("A", -2, VrelMessages::English), u"two");
    EXPECT_TRUE(VrelMessages::IsLoaded(path));
    // The path serves as the key of a loaded file. Loading it twice is an error, unlike an
    // embedded table, whose second load is ignored.
    EXPECT_EQ(ErrorText([&] { VrelMessages::Load(path); }), u"VrelMessages: File already loaded!");
    EXPECT_EQ(ErrorText([] { VrelMessages::Load(std::string()); }),
              u"VrelMessages: Invalid file name!");
    EXPECT_EQ(ErrorText([] { VrelMessages::Load(std::string("/nonexistent/messages.bin")); }),
              u"VrelMessages: File open error!");
    EXPECT_EQ(ErrorText([] { VrelMessages::Save(std::string("/nonexistent/dir/x.bin")); }),
              u"VrelMessages: Unable to open file to save the messages!");
    std::remove(path.c_str());
}

TEST_F(VrelMessagesTest, EmbeddedTablesLoadOncePerKey) {
    // Keys outlive the database they were loaded into, so this test uses keys that no other test
    // has.
    const std::string table = Table({U32(1), U32(1), "K", U32(1), U32(2), std::string("\x01", 1),
                                     U32(2), std::string("x\0", 2), std::string("\x00", 1)});
    LoadBytes(table, "EmbeddedOnce");
    LoadBytes(table, "EmbeddedOnce");  // the same key: nothing happens
    EXPECT_EQ(VrelMessages::ReadMessage("K", 1, VrelMessages::English), u"x");
    // Only two language records: the other languages stay empty and fall back.
    EXPECT_EQ(VrelMessages::ReadMessage("K", 1, VrelMessages::Dutch), u"x");
    // Under another key the same bytes are read again, and the load fails because message 1 of "K"
    // already exists.
    EXPECT_THROW(LoadBytes(table, "EmbeddedOtherKey"), Vrel::MessageException);
    // After Clear the key is still known, so the table is not loaded again.
    VrelMessages::Clear();
    LoadBytes(table, "EmbeddedOnce");
    EXPECT_THROW(VrelMessages::ReadMessage("K", 1, VrelMessages::English), Vrel::MessageException);
}

TEST_F(VrelMessagesTest, DamagedTablesGiveTheDatabaseError) {
    // The parts take 4+4+1+4+4+1+4+2 = 24 bytes. The first 8 end just before the module name, and
    // leaving out the last byte cuts the two-byte text in half.
    const std::string good = Table({U32(1), U32(1), "K", U32(5), U32(1), std::string("\x01", 1),
                                    U32(2), std::string("y\0", 2)});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The huge lengths must fail even where an offset sum would overflow: the text starts at byte
    // 22, and 22 + 0xFFFFFFF0 is 6 in 32 bits, which looks as if it fits. Eight languages are one
    // more than GetMaxLanguage allows.
    const Case cases[] = {
        {"empty", ""},
        {"cut in the count", good.substr(0, 2)},
        {"cut in the module name", good.substr(0, 8)},
        {"cut in the text", good.substr(0, good.size() - 1)},
        {"huge module length", Table({U32(1), U32(0xFFFFFFF0u), "K"})},
        {"huge text length", Table({U32(1), U32(1), "K", U32(5), U32(1), std::string("\x01", 1),
                                    U32(0xFFFFFFF0u), "ab"})},
        {"huge entry count", Table({U32(0xFFFFFFFFu)})},
        {"too many languages", Table({U32(1), U32(1), "K", U32(5), U32(8)})},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(LoadBytes(c.bytes, nullptr), Vrel::MessageException) << c.what;
    }
    // A damaged load keeps what came before it.
    LoadBytes(good, nullptr);
    // Getting here also shows that no damaged table left a "K" 5 text behind, since loading the
    // good one would then have failed as a duplicate.
    EXPECT_EQ(VrelMessages::ReadMessage("K", 5, VrelMessages::English), u"y");
}

TEST_F(VrelMessagesTest, TextsEndAtTheFirstZero) {
    // The name is cut to "Z" and the text to "a", yet the reader must step over the full stored
    // lengths of 3 and 6 bytes; otherwise the fields after the name would be read from the wrong
    // place.
    const std::string table = Table({U32(1), U32(3), std::string("Z\0z", 3), U32(1), U32(1),
                                     std::string("\x01", 1), U32(6), std::string("a\0\0\0b\0", 6)});
    LoadBytes(table, nullptr);
    EXPECT_EQ(VrelMessages::ReadMessage("Z", 1, VrelMessages::English), u"a");
}

TEST_F(VrelMessagesTest, IteratorWalksTextsInKeyAndLanguageOrder) {
    VrelMessages::AddMessage(WString(u"second en"), "M", 2, VrelMessages::English);
    VrelMessages::AddMessage(WString(u"first de"), "M", 1, VrelMessages::German);
    VrelMessages::AddMessage(WString(u"first en"), "M", 1, VrelMessages::English);
    VrelMessagesIterator it;
    // A new iterator stands before the first text, so NextMessage has to succeed before a getter
    // may be called.
    EXPECT_THROW(it.GetModule(), Vrel::MessageException);
    std::vector<WString> seen;
    while (it.NextMessage()) {
        seen.push_back(it.GetMessageString());
        EXPECT_EQ(it.GetModule(), "M");
    }
    // The order does not depend on the order of adding: ids come first, then languages within an
    // entry, with English before German. Languages without a text are skipped.
    EXPECT_EQ(seen, (std::vector<WString>{u"first en", u"first de", u"second en"}));
    try {
        // Once NextMessage has returned false, the getters throw again.
        it.GetMessageId();
        FAIL() << "no exception at the end";
    } catch (const Vrel::MessageException& e) {
        EXPECT_EQ(e.What(), u"Invalid iterator!");
    }
}

TEST_F(VrelMessagesTest, ModuleNamesOrderByBytesThenLength) {
    VrelMessages::AddMessage(WString(u"3"), "ab", 0, VrelMessages::English);
    VrelMessages::AddMessage(WString(u"1"), "a", 5, VrelMessages::English);
    VrelMessages::AddMessage(WString(u"2"), "a\xE9", 0, VrelMessages::English);
    VrelMessages::AddMessage(WString(u"0"), "a", -1, VrelMessages::English);
    VrelMessagesIterator it;
    std::vector<WString> seen;
    while (it.NextMessage()) {
        seen.push_back(it.GetMessageString());
    }
    // "a" comes before the longer names, with id -1 before 5, so ids compare as signed numbers.
    // "ab" precedes "a\xE9" because bytes compare as unsigned, 0x62 against 0xE9.
    EXPECT_EQ(seen, (std::vector<WString>{u"0", u"1", u"3", u"2"}));
}

TEST(VrelMessagesLibraries, ALibraryLoadsItsTableAndTheLastUnloadFreesTheDatabase) {
    // Another live initialiser would keep the database after dlclose, and the counts below would
    // be wrong.
    ASSERT_EQ(VrelMessagesInit::Count(), 0);
    // Loading runs the library's static initialisers, which raise the count to 1 and load its
    // embedded table before dlopen returns.
    void* library = dlopen(VRELBASE_TEST_MESSAGES, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(VrelMessagesInit::Count(), 1);
    EXPECT_TRUE(VrelMessages::IsLoaded("VrelTestMessages"));
    EXPECT_EQ(VrelMessages::ReadMessage(VrelTestMessages::kModule,
                                        VrelTestMessages::TWO_PLACEHOLDERS, VrelMessages::French),
              u"Le fichier %1 a %2 lignes.");
    // The table holds two languages; the others fall back to English.
    EXPECT_EQ(VrelMessages::ReadMessage(VrelTestMessages::kModule, VrelTestMessages::ONLY_ENGLISH,
                                        VrelMessages::German),
              u"Only English text.");
    // Unloading destroys the library's initialiser; as it was the last one, the database goes with
    // it.
    dlclose(library);
    EXPECT_EQ(VrelMessagesInit::Count(), 0);

    // Loaded again, the database is new and empty: the table's key is still known.
    library = dlopen(VRELBASE_TEST_MESSAGES, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_THROW(VrelMessages::ReadMessage(VrelTestMessages::kModule,
                                           VrelTestMessages::ONLY_ENGLISH, VrelMessages::English),
                 Vrel::MessageException);
    dlclose(library);
}

TEST(VrelMessagesLibraries, InvalidStreamIsAStandardError) {
    // This test has no fixture, so it needs an initialiser of its own to have a database.
    VrelMessagesInit init;
    std::istringstream broken;
    // The stream is already in a failed state when Load gets it, which is reported as
    // std::runtime_error; the damaged tables above have readable bytes and give a
    // MessageException.
    broken.setstate(std::ios::failbit);
    EXPECT_THROW(VrelMessages::Load(broken), std::runtime_error);
}

}  // namespace
