#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "DetectionTestSupport.h"
#include "TextSupport.h"
#include "VrelDetection/CharsetLanguageDetection.h"

namespace {

using detection_test::Buffer;
using detection_test::FromUtf8;
using detection_test::Samples;
using VrelDetection::CharsetLanguageDetection;

std::string Filtered(const std::string& input, bool junk, unsigned& result) {
    auto in = Buffer(input);
    VrelFile::MemoryBuffer out(1024);
    result = junk ? CharsetLanguageDetection::CleanStreamFromJunkCharset(in, out)
                  : CharsetLanguageDetection::CleanStreamFromNonUSASCII(in, out);
    std::string bytes;
    out.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    out.Copy(bytes, out.Size());
    return bytes;
}

TEST(PlainTextDetectionTest, ByteFilters) {
    const struct {
        std::string in;
        bool junk;
        std::string out;
        unsigned result;
    } cases[] = {
        {"ab\xE9"
         "cd",
         false, "abcd", 1},
        {"ab\xE9"
         "cd",
         true, "abcd", 1},
        {"\xE9\xE9x\xE9yz", true, "yz ", 3},
        {"", true, "   ", static_cast<unsigned>(-3)},
        {"", false, "", 0},
        {"abcdef", true, "abcdef", 0},
        {"a", true, "a  ", static_cast<unsigned>(-2)},
        {"\xC3\xA9t\xC3\xA9 ok", true, " ok", 5},
    };
    for (const auto& c : cases) {
        unsigned result = 0;
        EXPECT_EQ(Filtered(c.in, c.junk, result), c.out) << c.in;
        EXPECT_EQ(result, c.result) << c.in;
    }
    // Longer than one block: every ASCII byte between blocks survives.
    std::string longText(10000, 'x');
    unsigned result = 0;
    EXPECT_EQ(Filtered(longText, true, result), longText);
}

TEST(PlainTextDetectionTest, LowerUtf8) {
    using VrelDetectionImpl::LowerUtf8;
    EXPECT_EQ(LowerUtf8("\xC3\x89T\xC3\x89 \xC3\x80"), "\xC3\xA9t\xC3\xA9 \xC3\xA0");
    // Invalid sequences are kept byte for byte; a character beyond 16 bits is kept whole.
    EXPECT_EQ(LowerUtf8("A\xC0\xAF\xED\xA0\x80\xFF"
                        "B"),
              "a\xC0\xAF\xED\xA0\x80\xFF"
              "b");
    EXPECT_EQ(LowerUtf8("\xF0\x90\x90\x80"), "\xF0\x90\x90\x80");
}

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

TEST(PlainTextDetectionTest, DetectCharset) {
    const std::string french = Samples("french").at(0) + " " + Samples("french").at(1);
    const struct {
        const char* what;
        std::string bytes;
        Vrel::CHARSET charset;
    } cases[] = {
        {"ascii", "Nothing but ASCII here.", Vrel::CHARSET_CP1252},
        {"utf-8", french, Vrel::CHARSET_UTF8},
        {"cp1252", FromUtf8(french, Vrel::CHARSET_CP1252), Vrel::CHARSET_CP1252},
        {"utf-16 with its mark", "\xFF\xFE" + FromUtf8(french, Vrel::CHARSET_UCS2LE),
         Vrel::CHARSET_UCS2LE},
        // The two best classes (cp1252 and "other") score within 10 percent of each other:
        // unsure is answered as 0, which callers take as "not detected".
        {"two classes within the margin", Repeated("ab \xC9", 40), Vrel::CHARSET_UNSURE},
    };
    for (const auto& c : cases) {
        auto buffer = Buffer(c.bytes);
        Vrel::CHARSET charset = Vrel::CHARSET_UNSUPPORTED;
        EXPECT_EQ(CharsetLanguageDetection::DetectCharset(buffer, charset, 65536),
                  VrelDetection::DETECTION_OK);
        EXPECT_EQ(charset, c.charset) << c.what;
    }
    VrelFile::MemoryBuffer empty(1024);
    Vrel::CHARSET charset = Vrel::CHARSET_UTF8;
    EXPECT_EQ(CharsetLanguageDetection::DetectCharset(empty, charset, 65536),
              VrelDetection::DETECTION_NO_DATA);
}

TEST(PlainTextDetectionTest, DetectLanguageFromRawText) {
    auto english = Buffer(
        "This is an English paragraph. It should be recognised as English by the language "
        "model, since the words are common and the sentence is long enough for that.");
    Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSUPPORTED;
    EXPECT_EQ(CharsetLanguageDetection::DetectLanguageFromRawText(english, Vrel::CHARSET_CP1252,
                                                                  language, 65536),
              VrelDetection::DETECTION_OK);
    EXPECT_EQ(language, Vrel::LANGUAGE_ENGLISH);

    auto blanks = Buffer("   \t\r\n  ");
    EXPECT_EQ(CharsetLanguageDetection::DetectLanguageFromRawText(blanks, Vrel::CHARSET_CP1252,
                                                                  language, 65536),
              VrelDetection::DETECTION_OK);
    EXPECT_EQ(language, Vrel::LANGUAGE_UNSURE);

    VrelFile::MemoryBuffer empty(1024);
    EXPECT_EQ(CharsetLanguageDetection::DetectLanguageFromRawText(empty, Vrel::CHARSET_CP1252,
                                                                  language, 65536),
              VrelDetection::DETECTION_NO_DATA);
}

TEST(PlainTextDetectionTest, CandidatesWhenNotSure) {
    auto tiny = Buffer("ab");
    Vrel::LANGUAGE language = Vrel::LANGUAGE_ENGLISH;
    Vrel::LANGUAGE first = Vrel::LANGUAGE_ENGLISH;
    Vrel::LANGUAGE second = Vrel::LANGUAGE_ENGLISH;
    float firstScore = -1;
    float secondScore = -1;
    EXPECT_EQ(
        CharsetLanguageDetection::DetectLanguageFromRawText(
            tiny, Vrel::CHARSET_CP1252, language, first, firstScore, second, secondScore, 65536),
        VrelDetection::DETECTION_OK);
    EXPECT_EQ(language, Vrel::LANGUAGE_UNSURE);
    EXPECT_EQ(first, Vrel::LANGUAGE_CATALAN);
    EXPECT_EQ(second, Vrel::LANGUAGE_DUTCH);
    EXPECT_EQ(firstScore, 0.0f);
    EXPECT_EQ(secondScore, 0.0f);

    auto german = Buffer(FromUtf8(Samples("german").at(3), Vrel::CHARSET_CP1252));
    EXPECT_EQ(
        CharsetLanguageDetection::DetectLanguageFromRawText(
            german, Vrel::CHARSET_CP1252, language, first, firstScore, second, secondScore, 65536),
        VrelDetection::DETECTION_OK);
    EXPECT_EQ(language, Vrel::LANGUAGE_GERMAN);
    EXPECT_EQ(first, Vrel::LANGUAGE_UNSURE);
    EXPECT_GT(firstScore, secondScore);
}

TEST(PlainTextDetectionTest, CharsetAndLanguage) {
    const std::string french = Samples("french").at(2) + " " + Samples("french").at(3);
    auto cp1252 = Buffer(FromUtf8(french, Vrel::CHARSET_CP1252));
    Vrel::CHARSET charset = Vrel::CHARSET_UNSURE;
    Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
    EXPECT_EQ(CharsetLanguageDetection::DetectCharsetAndLanguageFromRawText(cp1252, charset,
                                                                            language, 65536),
              VrelDetection::DETECTION_OK);
    EXPECT_EQ(charset, Vrel::CHARSET_CP1252);
    EXPECT_EQ(language, Vrel::LANGUAGE_FRENCH);
}

// Held-out translated texts of each language, never seen by the training; the accuracy is
// printed, and a few clear samples must be right.
TEST(PlainTextDetectionTest, HeldOutAccuracyPerLanguage) {
    const std::map<std::string, Vrel::LANGUAGE> languages = {
        {"catalan", Vrel::LANGUAGE_CATALAN},       {"dutch", Vrel::LANGUAGE_DUTCH},
        {"english", Vrel::LANGUAGE_ENGLISH},       {"french", Vrel::LANGUAGE_FRENCH},
        {"german", Vrel::LANGUAGE_GERMAN},         {"italian", Vrel::LANGUAGE_ITALIAN},
        {"portuguese", Vrel::LANGUAGE_PORTUGUESE}, {"spanish", Vrel::LANGUAGE_SPANISH},
        {"other", Vrel::LANGUAGE_UNSUPPORTED},
    };
    for (const auto& [name, expected] : languages) {
        const auto samples = Samples(name);
        ASSERT_GE(samples.size(), 20u) << name;
        int right = 0;
        int unsure = 0;
        int shortRight = 0;
        for (const std::string& sample : samples) {
            // The first 100 bytes alone.
            auto shortBuffer = Buffer(sample.substr(0, 100));
            Vrel::CHARSET shortCharset = Vrel::CHARSET_UNSURE;
            Vrel::LANGUAGE shortLanguage = Vrel::LANGUAGE_UNSURE;
            CharsetLanguageDetection::DetectCharsetAndLanguageFromRawText(shortBuffer, shortCharset,
                                                                          shortLanguage, 65536);
            shortRight += shortLanguage == expected ? 1 : 0;
            auto buffer = Buffer(sample);
            Vrel::CHARSET charset = Vrel::CHARSET_UNSURE;
            Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
            CharsetLanguageDetection::DetectCharsetAndLanguageFromRawText(buffer, charset, language,
                                                                          65536);
            right += language == expected ? 1 : 0;
            unsure += language == Vrel::LANGUAGE_UNSURE ? 1 : 0;
        }
        std::printf(
            "held-out %-10s %3zu samples of 400 bytes: %5.1f%% right, %5.1f%% unsure; "
            "their first 100 bytes: %5.1f%% right\n",
            name.c_str(), samples.size(), 100.0 * right / samples.size(),
            100.0 * unsure / samples.size(), 100.0 * shortRight / samples.size());
        if (expected != Vrel::LANGUAGE_UNSUPPORTED) {
            EXPECT_GE(right * 2, static_cast<int>(samples.size())) << name;
        }
    }
    // Clear samples.
    for (const auto& [name, expected] : languages) {
        if (expected == Vrel::LANGUAGE_UNSUPPORTED) {
            continue;
        }
        const std::string text =
            Samples(name).at(0) + " " + Samples(name).at(1) + " " + Samples(name).at(2);
        auto buffer = Buffer(text);
        Vrel::CHARSET charset = Vrel::CHARSET_UNSURE;
        Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
        CharsetLanguageDetection::DetectCharsetAndLanguageFromRawText(buffer, charset, language,
                                                                      65536);
        EXPECT_EQ(language, expected) << name;
    }
}

}  // namespace
