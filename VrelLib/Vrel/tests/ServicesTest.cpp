/*
 * Checks the library's free functions against fixed results: duration and message texts, system
 * error texts, UTF-8 conversion and byte searches, and finally the copying of exceptions. The
 * tests share no state; those that read durations or messages first create a VrelMessagesInit and
 * keep it until they end.
 */
#include "Vrel/Services.h"

#include <gtest/gtest.h>

#include <memory>

#include "Vrel/IsAlphaClass.h"
#include "Vrel/VrelExceptions.h"
#include "VrelBase/VrelMessages.h"

namespace {

TEST(ServicesTest, PrintDuration) {
    VrelMessagesInit messages;
    // 90061 is 86400 + 3600 + 60 + 1, and the word stays "days" for a single day. The sign stands
    // before the whole text, and a fraction appears only when there is one.
    const std::pair<double, const char*> cases[] = {
        {3725.5, "01:02:05.5"}, {59.0, "00:00:59"}, {90061, "1 days, 01:01:01"},
        {-61.0, "-00:01:01"},   {0.0, "00:00:00"},  {172800.25, "2 days, 00:00:00.25"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(Vrel::PrintDuration(seconds), text) << seconds;
    }
}

TEST(ServicesTest, MessageTable) {
    VrelMessagesInit messages;
    // A text's position is its message id, so the order is part of the check, and the loop bound
    // must follow the length of the array.
    const char16_t* texts[] = {
        u"The section %1 does not exist.",
        u"The value %1 does not exist.",
        u"Unable to convert the value %1::%2 to the requested type.",
        u"Invalid date time '%1'.",
        u"The section %1 already exists.",
        u"days",
        u"The value %1::%2 already exists.",
        u"The value %1::%2 has no initial parameter.",
    };
    for (int id = 0; id < 8; ++id) {
        EXPECT_EQ(VrelMessages::ReadMessage("Vrel", id, VrelMessages::English), texts[id]);
    }
}

TEST(ServicesTest, ErrorTexts) {
    const Vrel::WString missing = Vrel::GetLastErrorMessage(2);
    EXPECT_FALSE(missing.empty());
    EXPECT_EQ(missing.find(u'\n'), Vrel::WString::npos);
    EXPECT_NE(missing.back(), u' ');
    // A code without a message gives an empty text, not an exception.
    EXPECT_EQ(Vrel::GetLastErrorMessage(0x1FFFFFFF), u"");
}

TEST(ServicesTest, DevelopmentFlagIsReadAtLoad) {
    // The tests run without the variable.
    EXPECT_FALSE(Vrel::IsInDevelopmentEnvironment());
}

TEST(ServicesTest, Utf8RoundTrip) {
    // The characters take 2, 3 and 4 bytes in UTF-8. The last is a surrogate pair in UTF-16 and
    // must become one 4-byte sequence, not two of 3 bytes.
    const Vrel::WString text = u"\u00E9\u20AC\U0001F600";
    EXPECT_EQ(Vrel::ToUtf8(text), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Vrel::FromUtf8(Vrel::ToUtf8(text)), text);
}

TEST(ByteFunctionsTest, IsAlphaAndMemFind) {
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        EXPECT_EQ(Vrel::IsAlpha(static_cast<unsigned char>(c)), letter) << c;
    }
    const unsigned char buffer[] = "abcabcab";
    const auto* abc = reinterpret_cast<const unsigned char*>("cab");
    // "cab" occurs at 2 and at 5; the first match is returned.
    EXPECT_EQ(Vrel::MemFind(buffer, 8, abc, 3), buffer + 2);
    EXPECT_EQ(Vrel::MemFind(buffer, 8, reinterpret_cast<const unsigned char*>("ab"), 2), buffer);
    // The match fills the range exactly, so the search has to try the last possible start.
    EXPECT_EQ(Vrel::MemFind(buffer + 6, 2, reinterpret_cast<const unsigned char*>("ab"), 2),
              buffer + 6);
    EXPECT_EQ(Vrel::MemFind(buffer, 8, reinterpret_cast<const unsigned char*>("abcabcabc"), 9),
              nullptr);
    // The "b" at index 7 is the last byte, so a match begun there would need a byte beyond the
    // given length.
    EXPECT_EQ(Vrel::MemFind(buffer, 8, reinterpret_cast<const unsigned char*>("bd"), 2), nullptr);
}

TEST(ExceptionsTest, DateExceptionsAreCaughtAsTheirBase) {
    try {
        throw Vrel::DateTimeInvalidException();
    } catch (const Vrel::DateTimeException& e) {
        EXPECT_EQ(e.What(), u"");
        // The copy belongs to the caller and keeps the thrown type, although it is made through a
        // reference to the base.
        std::unique_ptr<Vrel::BaseException> copy(e.Copy());
        EXPECT_NE(dynamic_cast<Vrel::DateTimeInvalidException*>(copy.get()), nullptr);
    }
}

}  // namespace
