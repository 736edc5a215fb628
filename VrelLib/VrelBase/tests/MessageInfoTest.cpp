/*
 * Checks how a MessageInfo joins a stored text, its parameters and a system error into one
 * message. The fixture opens a fresh database and fills it with texts for module "M"; a test then
 * builds a MessageInfo, adds parameters and compares what GetMsg returns. Parameters are turned
 * into wide text when they are added, but the database text is looked up and filled in only by
 * GetMsg.
 */
#include "VrelBase/MessageInfo.h"

#include <gtest/gtest.h>

#include "MessageDatabaseFixture.h"
#include "VrelBase/BaseException.h"

namespace {

using Vrel::MessageInfo;
using Vrel::WString;

class MessageInfoTest : public VrelTest::MessageDatabaseTest {
protected:
    // The base SetUp must run first, since it creates the initialiser for the database that
    // AddMessage fills.
    void SetUp() override {
        MessageDatabaseTest::SetUp();
        VrelMessages::AddMessage(WString(u"File %1 has %2 lines."), "M", 1, VrelMessages::English);
        // %1 occurs twice and %2 not at all, so a second parameter has no place to go and %3 stays
        // as it is.
        VrelMessages::AddMessage(WString(u"%1 and %1 again, %3 stays."), "M", 2,
                                 VrelMessages::English);
        VrelMessages::AddMessage(WString(u"Fichier %1."), "M", 1, VrelMessages::French);
    }
};

TEST_F(MessageInfoTest, PlaceholdersAreReplacedInOrder) {
    MessageInfo info("M", 1, "file.cpp", 10);
    info.AddParameter(std::string("a.txt"));
    info.AddParameter(5);
    EXPECT_EQ(info.GetMsg(false, VrelMessages::Current), u"File a.txt has 5 lines.");
    // One object can be rendered in several languages. The French text has no %2, so the 5 is
    // dropped without an error.
    EXPECT_EQ(info.GetMsg(false, VrelMessages::French), u"Fichier a.txt.");
}

TEST_F(MessageInfoTest, RepeatedMissingAndExtraPlaceholders) {
    MessageInfo info("M", 2, "file.cpp", 10);
    info.AddParameter(WString(u"x"));
    info.AddParameter(WString(u"unused"));
    EXPECT_EQ(info.GetMsg(false, VrelMessages::Current), u"x and x again, %3 stays.");
}

TEST_F(MessageInfoTest, InsertedValuesAreNotSearchedAgainForTheSamePlaceholder) {
    MessageInfo info("M", 2, "file.cpp", 10);
    // The search must go on behind the inserted value: starting again at the front would find the
    // new %1 each time and never end.
    info.AddParameter(WString(u"%1"));
    EXPECT_EQ(info.GetMsg(false, VrelMessages::Current), u"%1 and %1 again, %3 stays.");
    // A later parameter's placeholder is searched in the inserted values too.
    MessageInfo later("M", 2, "file.cpp", 10);
    // The first pass gives "%2 and %2 again, %3 stays.", and the second pass replaces both %2 with
    // "two".
    later.AddParameter(WString(u"%2"));
    later.AddParameter(WString(u"two"));
    EXPECT_EQ(later.GetMsg(false, VrelMessages::Current), u"two and two again, %3 stays.");
}

TEST_F(MessageInfoTest, EmptyParametersBecomeTwoQuotationMarks) {
    MessageInfo info("M", 1, "file.cpp", 10);
    info.AddParameter(std::string());
    info.AddParameter(WString());
    EXPECT_EQ(info.GetMsg(false, VrelMessages::Current), u"File \"\" has \"\" lines.");
}

TEST_F(MessageInfoTest, NumbersAreWrittenAsAStreamWritesThem) {
    struct Case {
        double value;
        const char16_t* text;
    };
    const Case cases[] = {
        {1.5, u"1.5"}, {1234567.0, u"1.23457e+06"}, {0.0001, u"0.0001"}, {100.0, u"100"}};
    for (const Case& c : cases) {
        MessageInfo info("M", 1, "f", 1);
        info.AddParameter(c.value);
        EXPECT_EQ(info.GetParameters().back(), WString(c.text));
    }
    MessageInfo info("M", 1, "f", 1);
    info.AddParameter(-7);
    // This value is above the int maximum of 2147483647; written as a signed number it would come
    // out as -294967296.
    info.AddParameter(4000000000u);
    EXPECT_EQ(info.GetParameters()[0], u"-7");
    EXPECT_EQ(info.GetParameters()[1], u"4000000000");
}

TEST_F(MessageInfoTest, NarrowParametersAreWidenedByteForByteUpTo1024) {
    MessageInfo info("M", 1, "f", 1);
    // Byte 0xE9 must become U+00E9; a sign-extended char would give U+FFE9.
    info.AddParameter(std::string("\xE9t\xE9"));
    EXPECT_EQ(info.GetParameters()[0], u"\u00E9t\u00E9");
    info.AddParameter(std::string(2000, 'x'));
    EXPECT_EQ(info.GetParameters()[1].size(), 1024u);
}

TEST_F(MessageInfoTest, SystemErrorOnlyAndWithContext) {
    MessageInfo info(2u, "source.cpp", 42);
    EXPECT_EQ(info.GetModule(), nullptr);
    EXPECT_EQ(info.GetMessageId(), -1);
    const WString text = info.GetMsg(false, VrelMessages::Current);
    EXPECT_EQ(text, u"The system cannot find the file specified.");
    EXPECT_EQ(text.find_first_of(u"\r\n"), WString::npos);
    EXPECT_EQ(info.GetMsg(true, VrelMessages::Current), text + u" (source.cpp:42)");
}

TEST_F(MessageInfoTest, MessageWithSystemError) {
    MessageInfo info("M", 1, "f", 1);
    info.AddParameter(std::string("a"));
    info.AddParameter(1);
    // With both a message and a system error, the system text follows in parentheses; error 0
    // takes it away again.
    info.SetLastError(5u);
    EXPECT_EQ(info.GetMsg(false, VrelMessages::Current),
              u"File a has 1 lines. (Access is denied.)");
    info.SetLastError(0u);
    EXPECT_EQ(info.GetLastError(), u"");
}

TEST_F(MessageInfoTest, UnknownMessageThrowsTheDatabaseError) {
    // The constructor accepts the unknown id 99; the exception comes from the lookup in GetMsg.
    MessageInfo info("M", 99, "f", 1);
    try {
        info.GetMsg(false, VrelMessages::Current);
        FAIL() << "no exception";
    } catch (const Vrel::MessageException& e) {
        EXPECT_EQ(e.What(), u"VrelMessages Error: Message not found in database.");
    }
}

}  // namespace
