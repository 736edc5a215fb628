// Keyword extractors, the keyword collector, the custom-field list and the content keyword
// sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/FileInfoKeywordSource.h"
#include "crawlers/KeywordCollector.h"
#include "crawlers/KeywordExtractors.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"

namespace Crawlers {
namespace {

using namespace IndexEngine;

std::string Join(const TWideWords& words) {
    std::string out;
    for (const auto& w : words) {
        out += (out.empty() ? "" : " ") + platform::Utf16ToUtf8(w);
    }
    return out;
}

std::string Join(IDesktopIndexStringsAdapter& adapter) {
    TWideWords words;
    for (std::int32_t i = 0; i < adapter.GetCount(); ++i) {
        std::u16string item;
        adapter.GetItem(i, item);
        words.push_back(item.empty() ? u"|" : item);
    }
    return Join(words);
}

class TStopAlways : public IStopCheck {
public:
    bool StopRequested() override { return true; }
};

struct ExtractorRow {
    TKeywordExtractorClass extractor;
    std::u16string text;
    std::string expected;
};

TEST(KeywordExtractorsTest, EachExtractorGivesItsKeywords) {
    const std::vector<ExtractorRow> rows = {
        {kMiniKeywordExtractor, u"Hello, wide-world_x", "Hello wide world x"},
        {kEmailMiniKeywordExtractor, u"John <john.smith@mail.example.com>",
         "John john.smith@mail.example.com John john smith mail example com"},
        {kOEIdentityKeywordExtractor, u"Main Identity", "Main Identity"},
        {kDocLocationKeywordExtractor, u"/a/b/f.txt", "/a/b/f.txt /a/b/ /* /a/* /a/b/*"},
        {kDocLocationKeywordExtractor, u"/a/b/", "/a/b/ /* /a/* /a/b/*"},
        {kDocLocationKeywordExtractor, u"//server/share/x.txt",
         "//server/share/x.txt //server/share/ /* //* //server/* //server/share/*"},
        {kDocLocationKeywordExtractor, u"", ""},
        {kDocLocationKeywordExtractor, u"/home/u/My \"best\" docs/f",
         "/home/u/My \"best\" docs/f /home/u/My \"best\" docs/ /* /home/* /home/u/* "
         "/home/u/My \"best\" docs/*"},
        {kOutlookMailDocLocationKeywordExtractor, u"\\\\PST\\Inbox\\00AB|2",
         "\\\\PST\\Inbox\\00AB|2 \\\\PST\\Inbox\\ \\* \\\\* \\\\PST\\* "
         "\\\\PST\\Inbox\\* 00AB|*"},
        {kOutlookMailDocLocationKeywordExtractor, u"outlook:00CD", "outlook:00CD 00CD|*"},
        {kMailDocLocationKeywordExtractor, u"/m/box.mbx|12",
         "/m/box.mbx|12 /m/ /* /m/* /m/box.mbx|*"},
        {kMailDocLocationKeywordExtractor, u"/m/box.mbx", "/m/box.mbx /m/ /* /m/* /m/box.mbx|*"},
    };
    for (const auto& row : rows) {
        vcl::IPtr<IDesktopIndexStringsAdapter> words =
            ExtractWideKeywords(row.text, row.extractor, nullptr);
        ASSERT_TRUE(words);
        EXPECT_EQ(Join(*words), row.expected) << platform::Utf16ToUtf8(row.text);
    }
}

TEST(KeywordExtractorsTest, NullClassIsThePlainExtractorAndAbortGivesNull) {
    platform::SetAnsiCodePageOverride(1252);
    vcl::IPtr<IDesktopIndexStringsAdapter> words =
        ExtractKeywords("caf\xe9 au lait", nullptr, nullptr);
    ASSERT_TRUE(words);
    EXPECT_EQ(Join(*words), "caf\xc3\xa9 au lait");
    TStopAlways stop;
    EXPECT_FALSE(ExtractKeywords("some words", nullptr, &stop));
    EXPECT_FALSE(ExtractKeywords("a@b.c", kEmailMiniKeywordExtractor, &stop));
    platform::SetAnsiCodePageOverride(std::nullopt);
}

TEST(KeywordExtractorsTest, ExtractorSeparatorsKeepDotsAtSignsAndUnderscores) {
    const auto& table = GetExtractorSeparators();
    EXPECT_FALSE(table.IsSeparator(u'.'));
    EXPECT_FALSE(table.IsSeparator(u'@'));
    EXPECT_FALSE(table.IsSeparator(u'_'));
    int count = 0;
    for (std::uint32_t c = 0; c < 65536; ++c) {
        count += table.IsSeparator(static_cast<char16_t>(c)) ? 1 : 0;
    }
    EXPECT_EQ(count, 58);
}

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> Definitions() {
    auto defs = std::make_unique<TDesktopIndexCustomFieldsDefinitionsList>();
    defs->AddDefinition(0, "DisplayFolder", kTextKind, 0x50001, true, true, true);
    defs->AddDefinition(2, "DocLocation", kTextKind, 0x10001, true, false, false);
    defs->AddDefinition(9, "Shown", kTextKind, 0x1, false, true, false);
    defs->AddDefinition(4000, "FileDate", kDateKind, 0x1, true, true, false);
    defs->AddDefinition(4001, "FileSize", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(4003, "FileName", kTextKind, 0x50001, true, true, false);
    return defs;
}

TEST(KeywordCollectorTest, AdditionsAreSeparatedByOneEmptyItem) {
    auto defs = Definitions();
    for (bool wide : {false, true}) {
        vcl::IPtr<TDesktopIndexStringsAdapterWrapper> collector(
            new TDesktopIndexStringsAdapterWrapper(*defs, wide));
        EXPECT_TRUE(collector->AddText("first text", nullptr, nullptr));
        EXPECT_EQ(Join(*collector), "first text");
        EXPECT_TRUE(collector->AddWideText(u"second", nullptr, nullptr));
        EXPECT_EQ(Join(*collector), "first text | second");
        vcl::TMemoryStream stream;
        const std::u16string content = u"stream words";
        stream.WriteBuffer(content.data(), static_cast<std::int32_t>(content.size() * 2));
        EXPECT_TRUE(collector->AddStream(stream, true, nullptr));
        EXPECT_EQ(Join(*collector), "first text | second | stream words");
        TStopAlways stop;
        EXPECT_FALSE(collector->AddText("more", nullptr, &stop));
    }
}

TEST(KeywordCollectorTest, OnlyIndexedTextFieldsBringTheirWords) {
    auto defs = Definitions();
    TDesktopIndexCustomFieldsListWrapper fields(*defs, {0});
    ASSERT_GE(fields.AddField(0, std::u16string(u"/home/a b"), nullptr), 0);
    ASSERT_GE(fields.AddField(2, std::u16string(u"/home/a b/"), kDocLocationKeywordExtractor), 0);
    ASSERT_GE(fields.AddField(9, std::u16string(u"not searchable"), nullptr), 0);
    ASSERT_GE(fields.AddField(4001, std::int64_t{12}, nullptr), 0);
    ASSERT_GE(fields.AddField(4003, std::u16string(u"report"), nullptr, false, nullptr, u"draft"),
              0);
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> collector(
        new TDesktopIndexStringsAdapterWrapper(*defs, true));
    TDesktopIndexCustomFieldInfoDynArray all;
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        all.push_back(fields.GetItem(i));
    }
    collector->AddCustomFields(all);
    // The whole-value field is one keyword; the stored-and-indexed value keeps its text too.
    EXPECT_EQ(Join(*collector), "/home/a b | /home/a b/ /* /home/* /home/a b/* | | | report draft");
    std::u16string shown;
    EXPECT_TRUE(GetStoredText(fields.GetItem(fields.IndexOfID(4003)).value, shown));
    EXPECT_EQ(shown, u"report");
}

TEST(CustomFieldsListWrapperTest, ValuesThatCannotBeAddedAreLeftOut) {
    auto defs = Definitions();
    TDesktopIndexCustomFieldsListWrapper fields(*defs, {});
    TStopAlways stop;
    EXPECT_EQ(fields.AddField(4003, std::u16string(u"name"), nullptr, false, &stop), -1);
    EXPECT_EQ(fields.AddField(4000, std::u16string(u"not a date"), nullptr), -1);
    EXPECT_EQ(fields.AddField(77, std::u16string(u"no such field"), nullptr), -1);
    EXPECT_EQ(fields.AddField(4001, std::u16string(u"12a"), nullptr), -1);
    EXPECT_EQ(fields.Count(), 0);
    // A size of 5 GiB is clamped to the largest 32-bit value, never wrapped.
    ASSERT_GE(fields.AddField(4001, std::int64_t{5} << 30, nullptr), 0);
    EXPECT_EQ(std::get<std::int32_t>(fields.GetItem(fields.IndexOfID(4001)).value), 2147483647);
    ASSERT_GE(fields.AddField(4000, std::u16string(u"2024-02-29 13:30:00"), nullptr), 0);
    const double days = std::get<TDateValue>(fields.GetItem(fields.IndexOfID(4000)).value).days;
    EXPECT_NEAR(days, 45351.0 + 13.5 / 24, 1e-9);
}

TEST(CustomFieldsListWrapperTest, DateTexts) {
    const std::vector<std::pair<std::u16string, bool>> rows = {{u"45351", true},
                                                               {u"2024-02-29", true},
                                                               {u"2024-02-30", false},
                                                               {u"2024-02-29T10:00:00", true},
                                                               {u"2024-02-29 25:00:00", false},
                                                               {u"", false},
                                                               {u"2024-02-29x", false},
                                                               {u"yesterday", false}};
    for (const auto& [text, ok] : rows) {
        double value = 0;
        EXPECT_EQ(TextToDateTime(text, value), ok) << platform::Utf16ToUtf8(text);
    }
}

// The readers write a picture's date as the platform's short date, which this refused.
TEST(CustomFieldsListWrapperTest, ShortDatesOfTheUsersFormat) {
    struct Row {
        platform::ShortDateFormat format;
        const char16_t* text;
        double days;  // 0: refused
    };
    const Row rows[] = {
        {{platform::DateOrder::kMonthDayYear, '/'}, u"7/15/2004", 38183},
        {{platform::DateOrder::kMonthDayYear, '/'}, u"02/29/24", 45351},
        {{platform::DateOrder::kMonthDayYear, '/'}, u"15/7/2004", 0},
        {{platform::DateOrder::kDayMonthYear, '.'}, u"15.7.2004", 38183},
        {{platform::DateOrder::kDayMonthYear, '-'}, u"15-07-2004", 38183},
        {{platform::DateOrder::kDayMonthYear, '.'}, u"31.2.2004", 0},
        {{platform::DateOrder::kYearMonthDay, '-'}, u"2004-07-15", 38183},
    };
    for (const Row& row : rows) {
        platform::SetShortDateFormatOverride(row.format);
        double value = 0;
        EXPECT_EQ(TextToDateTime(row.text, value), row.days != 0)
            << platform::Utf16ToUtf8(row.text);
        if (row.days != 0) {
            EXPECT_EQ(value, row.days) << platform::Utf16ToUtf8(row.text);
        }
    }
    platform::SetShortDateFormatOverride(std::nullopt);
}

class TTestFileInfo : public Readers::TZemFileInfo {
public:
    std::string ClassName() const override { return "TTestFileInfo"; }
    Readers::TZemFileInfoKind GetKind() const override {
        return Readers::TZemFileInfoKind::fikDocument;
    }
    void RegisterExtensions(std::vector<std::string>& extensions) const override {
        extensions.push_back(".tst");
    }
    void LoadFromStream(vcl::TStream&, const std::int32_t*) override {}

protected:
    std::unique_ptr<Readers::TZemFileInfo> NewInstance() const override {
        return std::make_unique<TTestFileInfo>();
    }
};

// Text whose word "boundaryword" starts 5 characters before the end of the first block.
template <typename Char>
std::basic_string<Char> BoundaryText(std::size_t blockChars) {
    std::basic_string<Char> text;
    while (text.size() < blockChars - 6) {
        text += static_cast<Char>('a');
        text += static_cast<Char>(' ');
    }
    text.resize(blockChars - 5, static_cast<Char>(' '));
    for (char c : std::string("boundaryword tail end")) {
        text += static_cast<Char>(c);
    }
    return text;
}

TEST(FileInfoKeywordSourceTest, AWordAcrossTheBlockBoundaryComesOutWholeOnce) {
    {
        auto info = new TTestFileInfo;
        const std::u16string text = BoundaryText<char16_t>(kContentBlockBytes / 2);
        info->GetContentStream().WriteBuffer(text.data(),
                                             static_cast<std::int32_t>(text.size() * 2));
        TZemFileInfoKeywordSource source(info, true);
        std::vector<std::u16string> words;
        std::u16string word;
        while (source.ReadWide(word)) {
            words.push_back(word);
        }
        ASSERT_GE(words.size(), 3u);
        EXPECT_EQ(words[words.size() - 3], u"boundaryword");
        EXPECT_EQ(words[words.size() - 2], u"tail");
        EXPECT_EQ(words.back(), u"end");
        EXPECT_EQ(std::count(words.begin(), words.end(), u"boundaryword"), 1);
        EXPECT_EQ(std::count(words.begin(), words.end(), u"a"),
                  static_cast<long>(words.size() - 3));
    }
    {
        auto info = new TTestFileInfo;
        const std::string text = BoundaryText<char>(kContentBlockBytes);
        info->GetContentStream().WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
        TZemFileInfoKeywordSourceAnsi source(info, true);
        std::vector<std::string> words;
        std::string word;
        while (source.ReadAnsi(word)) {
            words.push_back(word);
        }
        ASSERT_GE(words.size(), 3u);
        EXPECT_EQ(words[words.size() - 3], "boundaryword");
        EXPECT_EQ(std::count(words.begin(), words.end(), "boundaryword"), 1);
    }
}

TEST(FileInfoKeywordSourceTest, ContentWithoutSeparatorsIsReadInBoundedMemory) {
    TTestFileInfo info;
    const std::string text(5 * kContentBlockBytes, 'x');
    info.GetContentStream().WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    TZemFileInfoKeywordSourceAnsi source(&info, false);
    std::string word;
    ASSERT_TRUE(source.ReadAnsi(word));
    EXPECT_LE(word.size(), 1024u + kContentBlockBytes);
    EXPECT_FALSE(source.ReadAnsi(word));
}

TEST(FileInfoKeywordSourceTest, EmptyAndOddLengthContent) {
    TTestFileInfo info;
    TZemFileInfoKeywordSource empty(&info, false);
    std::u16string word;
    EXPECT_FALSE(empty.ReadWide(word));
    const char bytes[] = {'h', 0, 'i', 0, 'x'};
    info.GetContentStream().WriteBuffer(bytes, sizeof bytes);
    TZemFileInfoKeywordSource odd(&info, false);
    ASSERT_TRUE(odd.ReadWide(word));
    EXPECT_EQ(word, u"hi");
    EXPECT_FALSE(odd.ReadWide(word));
}

}  // namespace
}  // namespace Crawlers
