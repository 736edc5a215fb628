// The property-set reader: the office fixtures against olefile's reading, value types, code
// pages, dictionaries, and the bounds that keep damaged streams cheap.
#include "VrelFile/PropertyStorage.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "PropertySetBuilder.h"
#include "Vrel/Services.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "vrelfiletest/CompoundFileBuilder.h"
#include "vreltest/TempFolder.h"

namespace {

using VrelFile::MemoryBuffer;
using VrelFile::OLE::PropertyStorage;
using namespace proptest;

// Both results of one read: values filed by property number, and values whose id a dictionary
// names.
struct Read {
    PropertyStorage::NumberedMap numbered;
    PropertyStorage::NamedMap named;
};

// Builds the reader and collects its properties in one call, so a test that expects an exception
// passes whether the constructor or Properties throws it.
Read ReadSet(const std::string& bytes) {
    MemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()), 4096);
    const PropertyStorage properties(source);
    Read read;
    properties.Properties(read.numbered, read.named);
    return read;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps bytes above 0x7F from turning into negative indexes: 0xE9 gives 14
    // and 9, hence "e9".
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// olefile's text of a value of the given type.
std::string Recorded(const Vrel::Variant& value, int type) {
    std::ostringstream text;
    // The cases are the stored type numbers. Strings are compared as the hex of their UTF-8 bytes,
    // so a value with blanks is still one word when the record is read with >>.
    switch (type) {
        case 30:
        case 31:
            return Hex(Vrel::ToUtf8(value.AsWString()));
        case 5:
            text << value.AsDouble();
            // A whole number prints without a point, so 42 becomes "42.0" to match the record; 1.5
            // is left as it is.
            return text.str().find('.') == std::string::npos ? text.str() + ".0" : text.str();
        case 11:
            return value.AsBool() ? "1" : "0";
        default:
            return std::to_string(value.AsInt());
    }
}

TEST(PropertyStorageTest, OfficeDocumentsReadAsOlefileReadsThem) {
    vreltest::TempFolder temp;
    for (const char* fixture : {"properties.doc", "properties.xls", "properties.ppt"}) {
        const std::string bytes = oletest::OfficeFixture(fixture);
        MemoryBuffer document(bytes.data(), static_cast<unsigned>(bytes.size()), 65536);
        const VrelFile::OLE::Storage root(temp.Path(), document);
        // The record: names by (stream, section, id), then every property.
        std::istringstream lines(oletest::OfficeFixture(std::string(fixture) + ".olefile.txt"));
        // The section is part of the key because two sections of one stream may use the same id
        // for different properties.
        std::map<std::tuple<std::string, int, unsigned>, std::string> names;
        std::vector<std::tuple<std::string, int, unsigned, int, std::string>> recorded;
        std::string kind;
        while (lines >> kind) {
            std::string stream;
            int section = 0;
            unsigned id = 0;
            if (kind == "name") {
                std::string name;
                lines >> stream >> section >> id >> name;
                names[{stream, section, id}] = name;
            } else if (kind == "property") {
                int type = 0;
                std::string value;
                lines >> stream >> section >> id >> type >> value;
                recorded.emplace_back(stream, section, id, type, value);
            } else {
                // The rest of a line of another kind is thrown away; kind serves only as scratch
                // space, since the loop reads it anew.
                std::getline(lines, kind);
            }
        }
        // Maps the ids of each stream to the numbers the reader files them under. The second
        // stream has no entries, so each property recorded there must have a name or be one of the
        // skipped ids; otherwise column.at would throw.
        const std::map<std::string, std::map<unsigned, PropertyStorage::PROPERTY_ENUM>> columns = {
            {"\\x05SummaryInformation",
             {{2, PropertyStorage::Title},
              {3, PropertyStorage::Subject},
              {4, PropertyStorage::Author},
              {5, PropertyStorage::Keywords},
              {6, PropertyStorage::Comments},
              {8, PropertyStorage::LastAuthor},
              {9, PropertyStorage::RevisionNumber},
              {11, PropertyStorage::LastPrintedDate},
              {12, PropertyStorage::CreationDate},
              {13, PropertyStorage::ModificationDate}}},
            {"\\x05DocumentSummaryInformation", {}}};
        for (const auto& [streamName, column] : columns) {
            MemoryBuffer stream;
            root.ReadStream(oletest::Unescape(streamName), stream);
            // The buffer was just filled by writing, so the read position is set to the start,
            // where the property-set header lies.
            stream.SeekG(0, MemoryBuffer::Begin, MemoryBuffer::Forward);
            const PropertyStorage properties(stream);
            Read read;
            properties.Properties(read.numbered, read.named);
            // These count the values that were matched. Comparing them with the map sizes at the
            // end also catches properties that the reader reports but the record lacks.
            std::size_t numbered = 0;
            std::size_t named = 0;
            for (const auto& [stream, section, id, type, value] : recorded) {
                if (stream != streamName || id == 1 || id == 10) {
                    continue;  // the code page, and the editing time (a duration)
                }
                const auto name = names.find({stream, section, id});
                const std::string where =
                    std::string(fixture) + " " + stream + " " + std::to_string(id);
                if (name != names.end()) {
                    std::string text;
                    // The record holds names as hex, two digits to a byte: "4162" becomes "Ab".
                    for (std::size_t i = 0; i < name->second.size(); i += 2) {
                        text +=
                            static_cast<char>(std::stoi(name->second.substr(i, 2), nullptr, 16));
                    }
                    // The count is asserted first because at() throws on a missing key, which
                    // would hide the name of the failing property.
                    ASSERT_EQ(read.named.count(text), 1u) << where;
                    EXPECT_EQ(Recorded(read.named.at(text), type), value) << where;
                    ++named;
                } else if (type == 64) {
                    // A zero file time (no date) is skipped.
                    ASSERT_EQ(value, "0") << where;
                    EXPECT_EQ(read.numbered.count(column.at(id)), 0u) << where;
                } else {
                    ASSERT_EQ(read.numbered.count(column.at(id)), 1u) << where;
                    EXPECT_EQ(Recorded(read.numbered.at(column.at(id)), type), value) << where;
                    ++numbered;
                }
            }
            EXPECT_EQ(read.numbered.size(), numbered) << fixture << streamName;
            EXPECT_EQ(read.named.size(), named) << fixture << streamName;
        }
    }
}

// Two exceptions are told apart: a header that is complete but wrong is not a property storage,
// while one that ends too soon is corrupted.
TEST(PropertyStorageTest, HeadersThatAreRefused) {
    const std::string section = Section({{2, LpStr("t")}});
    EXPECT_THROW(ReadSet(PropertySet({{SummaryId(), section}}, 1)),
                 VrelFile::OLE::NotAPropertyStorageOLEException);
    std::string noSections = PropertySet({{SummaryId(), section}});
    // The section count follows the mark (2 bytes), the version (2), the system field (4) and the
    // class id (16), so it lies at 24.
    oletest::PutU32(noSections, 24, 0);
    EXPECT_THROW(ReadSet(noSections), VrelFile::OLE::NotAPropertyStorageOLEException);
    std::string mark = PropertySet({{SummaryId(), section}});
    mark[0] = 'x';
    EXPECT_THROW(ReadSet(mark), VrelFile::OLE::NotAPropertyStorageOLEException);
    // Thirty bytes hold the whole 28-byte header but only 2 of the 20 bytes in the section list
    // entry.
    EXPECT_THROW(ReadSet(PropertySet({{SummaryId(), section}}).substr(0, 30)),
                 VrelFile::OLE::CorruptedPropertyStorageOLEException);
    // These bytes lack the mark as well, yet the short length decides which exception is thrown.
    EXPECT_THROW(ReadSet(std::string(10, '\0')),
                 VrelFile::OLE::CorruptedPropertyStorageOLEException);
}

// Every value type, filed under dictionary names so that each lands in the named map.
TEST(PropertyStorageTest, ValueTypes) {
    // A row with kept set to false must leave no entry at all, not an empty one. The text is what
    // the value converts to: the 16 bits 0xFFFE are signed and read as -2. Vector elements are
    // stored without padding between them, so the reader must step over exactly the bytes of each
    // one, and it joins their texts with line breaks.
    const struct {
        const char* name;
        std::string value;
        bool kept;
        std::u16string text;
    } cases[] = {
        {"i2", U32(2) + U16(0xFFFE), true, u"-2"},
        {"i4", I4(-70000), true, u"-70000"},
        {"r8", U32(5) + std::string("\x00\x00\x00\x00\x00\x00\x45\x40", 8), true, u"42"},
        {"error", U32(10) + U32(5), true, u"5"},
        {"bool", U32(11) + U16(0xFFFF), true, u"true"},
        {"ui1", U32(17) + "\xC8", true, u"200"},
        {"i1", U32(16) + "\xC8", false, u""},
        {"ui2", U32(18) + U16(65000), true, u"65000"},
        {"ui4", U32(19) + U32(4000000000u), true, u"4000000000"},
        {"lpstr", LpStr("caf\xE9"), true, u"caf\u00E9"},
        {"lpwstr", LpWStr(u"\u20ACuro"), true, u"\u20ACuro"},
        {"empty lpstr", U32(30) + U32(0), false, u""},
        {"zeros lpstr", U32(30) + U32(3) + std::string(3, '\0'), false, u""},
        {"vector", Vector(30, {U32(2) + "a" + '\0', U32(2) + "b" + '\0', U32(2) + "c" + '\0'}),
         true, u"a\r\nb\r\nc"},
        {"vector of variants", Vector(12, {LpStr("Title"), I4(3)}), true, u"Title\r\n3"},
        {"empty vector", Vector(30, {}), false, u""},
        {"variant", U32(12) + I4(9), true, u"9"},
        {"zero file time", FileTime(0), false, u""},
        {"unknown type", U32(65) + U32(0), false, u""},
    };
    // The code page comes first because the dictionary names and the narrow strings after it are
    // decoded with it; byte 0xE9 is an accented e in 1252.
    std::vector<Property> properties = {{1, CodePage(1252)}};
    std::vector<std::pair<std::uint32_t, std::string>> names;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Ids start at 100 to stay clear of 0 and 1, which stand for the dictionary and the code
        // page.
        names.emplace_back(100 + i, cases[i].name);
    }
    // The dictionary must precede the values, since a name applies only to pairs that are read
    // after it.
    properties.push_back({0, Dictionary(names)});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        properties.push_back({static_cast<std::uint32_t>(100 + i), cases[i].value});
    }
    const Read read = ReadSet(PropertySet({{UserDefinedId(), Section(properties)}}));
    for (const auto& c : cases) {
        ASSERT_EQ(read.named.count(c.name), c.kept ? 1u : 0u) << c.name;
        if (c.kept) {
            EXPECT_EQ(read.named.at(c.name).AsWString(), c.text) << c.name;
        }
    }
    // Every value had a name, and the code page and dictionary pairs are not reported as
    // properties themselves.
    EXPECT_TRUE(read.numbered.empty());
}

TEST(PropertyStorageTest, FileTimesBecomeDates) {
    // 2004-01-01 00:00 UTC: 1,072,915,200 s after 1970, in 100 ns steps after 1601.
    const std::uint64_t ticks = (1072915200ull + 11644473600ull) * 10000000ull;
    // The full value is 12,717,388,800 s after 1601. Half of it is 6,358,694,400 s, less than the
    // 11,644,473,600 s between 1601 and 1970, so that date is dropped. The third value is 600 s
    // after 1601 and falls out for the same reason.
    const Read read =
        ReadSet(PropertySet({{SummaryId(), Section({{12, FileTime(ticks)},
                                                    {11, FileTime(ticks / 2)},
                                                    {13, FileTime(6000000000ull)}})}}));
    ASSERT_EQ(read.numbered.count(PropertyStorage::CreationDate), 1u);
    EXPECT_EQ(read.numbered.at(PropertyStorage::CreationDate).AsDateTime().UTCTime(), 1072915200);
    EXPECT_EQ(read.numbered.count(PropertyStorage::LastPrintedDate), 0u);   // before 1970
    EXPECT_EQ(read.numbered.count(PropertyStorage::ModificationDate), 0u);  // ten minutes
}

TEST(PropertyStorageTest, CodePagesDecideHowNarrowStringsRead) {
    // Code page 1200: the bytes of a narrow string are UTF-16 units.
    const Read unicode = ReadSet(PropertySet(
        {{SummaryId(),
          Section({{1, CodePage(1200)}, {2, U32(30) + U32(8) + Wide(u"\u0416ab") + U16(0)}})}}));
    // The stored length counts bytes, not units: three letters and the terminator make 8. The
    // terminator is not part of the value.
    ASSERT_EQ(unicode.numbered.count(PropertyStorage::Title), 1u);
    EXPECT_EQ(unicode.numbered.at(PropertyStorage::Title).AsWString(), u"\u0416ab");

    // A code page the charsets do not convert: narrow strings and the dictionary are skipped,
    // wide strings stay.
    const Read unknown =
        ReadSet(PropertySet({{SummaryId(), Section({{1, CodePage(932)},
                                                    {0, Dictionary({{3, "Named"}})},
                                                    {2, LpStr("title")},
                                                    {3, LpWStr(u"subject")}})}}));
    // Property 3 shows both effects: its wide string is readable, and because the dictionary that
    // would call it "Named" is skipped, it is filed under its number as Subject.
    EXPECT_EQ(unknown.numbered.count(PropertyStorage::Title), 0u);
    ASSERT_EQ(unknown.numbered.count(PropertyStorage::Subject), 1u);
    EXPECT_EQ(unknown.numbered.at(PropertyStorage::Subject).AsWString(), u"subject");
    EXPECT_TRUE(unknown.named.empty());
}

TEST(PropertyStorageTest, TheOrderOfPairsDecidesNamesAndCodePages) {
    const Read read = ReadSet(PropertySet(
        {{SummaryId(), Section({{2, LpStr("before")},
                                {0, Dictionary({{2, "Early"}, {4, "Writer"}, {6, "Late"}})},
                                {4, LpStr("named")},
                                {1, CodePage(1200)},
                                {3, U32(30) + U32(4) + Wide(u"s") + U16(0)}})},
         {UserDefinedId(), Section({{4, LpStr("second")}, {0, Dictionary({{5, "Never"}})}})}}));
    // Property 2 comes before the dictionary, so it keeps its number although the dictionary calls
    // it "Early". It also precedes the code page pair and is still read as single bytes.
    EXPECT_EQ(read.numbered.at(PropertyStorage::Title).AsWString(), u"before");
    EXPECT_EQ(read.named.at("writer").AsWString(), u"named");  // names compare in any case
    // This string follows the code page pair, so its 4 bytes are read as one UTF-16 unit and a
    // terminator.
    EXPECT_EQ(read.numbered.at(PropertyStorage::Subject).AsWString(), u"s");
    // The second section's unnamed property 4 uses the first section's column: Author.
    EXPECT_EQ(read.numbered.at(PropertyStorage::Author).AsWString(), u"second");
    // Only "Writer" names a property that follows it; "Late" and "Never" belong to ids with no
    // value. Neither the names nor code page 1200 carry over to the second section, where property
    // 4 is unnamed and its bytes read as narrow text.
    EXPECT_EQ(read.named.size(), 1u);
}

TEST(PropertyStorageTest, BigEndianIdentifiersAreNormalised) {
    // The first three fields of the identifier, of 4, 2 and 2 bytes, have their bytes reversed;
    // the last eight bytes are the same in both forms.
    const std::string swapped("\xF2\x9F\x85\xE0\x4F\xF9\x10\x68\xAB\x91\x08\x00\x2B\x27\xB3\xD9",
                              16);
    const std::string bytes = PropertySet({{swapped, Section({{2, LpStr("t")}})}});
    MemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()), 4096);
    const PropertyStorage properties(source);
    EXPECT_TRUE(properties.GetID() == PropertyStorage::SUMMARY_INFORMATION_ID);
    PropertyStorage::MergedMap merged;
    properties.Properties(merged);
    // The property is called "Title" only if the section was recognised as summary information
    // despite the swapped identifier.
    ASSERT_EQ(merged.count("Title"), 1u);
}

TEST(PropertyStorageTest, DamagedStreamsStayBoundedAndKeepWhatTheyCan) {
    // A count of 200,000 pairs reads 65,536 of them: the pair after those is not seen.
    std::string pairs;
    // One real pair and 65,535 fillers use up the bound exactly, so "beyond" is pair 65,537. The
    // fillers have empty values and add nothing but their 8-byte pairs.
    std::vector<Property> many = {{2, LpStr("first")}};
    for (int i = 1; i < 65536; ++i) {
        many.push_back({0x80000000u, ""});
    }
    many.push_back({3, LpStr("beyond")});
    std::string section = Section(many);
    // The pair count is the second field of a section, after its size.
    oletest::PutU32(section, 4, 200000);
    Read read = ReadSet(PropertySet({{SummaryId(), section}}));
    EXPECT_EQ(read.numbered.count(PropertyStorage::Title), 1u);
    EXPECT_EQ(read.numbered.count(PropertyStorage::Subject), 0u);

    // Variants nested past the bound are skipped; a few levels read.
    std::string deep;
    // Each type 12 wraps another typed value, so the number 7 lies under 5,000 levels. The shallow
    // value has three and must still give its 8.
    for (int i = 0; i < 5000; ++i) {
        deep += U32(12);
    }
    deep += I4(7);
    const std::string shallow = U32(12) + U32(12) + U32(12) + I4(8);
    // Lengths far beyond the stream, offsets outside it: those properties only are skipped.
    read = ReadSet(PropertySet({{SummaryId(), Section({{2, deep},
                                                       {3, shallow},
                                                       {4, U32(30) + U32(0xFFFFFFFFu)},
                                                       {5, U32(31) + U32(200000)},
                                                       {6, Vector(30, {U32(0x7FFFFFFF)})},
                                                       {8, LpStr("kept")}})}}));
    // Each kind of damage has its own id, so the checks show that it costs just that property. The
    // intact value comes last, which proves that reading went on past all the others.
    EXPECT_EQ(read.numbered.count(PropertyStorage::Title), 0u);
    EXPECT_EQ(read.numbered.at(PropertyStorage::Subject).AsInt(), 8);
    EXPECT_EQ(read.numbered.count(PropertyStorage::Author), 0u);
    EXPECT_EQ(read.numbered.count(PropertyStorage::Keywords), 0u);
    EXPECT_EQ(read.numbered.count(PropertyStorage::Comments), 0u);
    EXPECT_EQ(read.numbered.at(PropertyStorage::LastAuthor).AsWString(), u"kept");

    // A section offset beyond the stream ends that section alone.
    std::string twoSections = PropertySet(
        {{SummaryId(), Section({{2, LpStr("a")}})}, {SummaryId(), Section({{3, LpStr("b")}})}});
    // The first section's offset follows the 28-byte header and the 16 bytes of its identifier.
    // The second entry is untouched, so its Subject is still found.
    oletest::PutU32(twoSections, 28 + 16, 0x7FFFFFF0u);
    read = ReadSet(twoSections);
    EXPECT_EQ(read.numbered.count(PropertyStorage::Title), 0u);
    EXPECT_EQ(read.numbered.count(PropertyStorage::Subject), 1u);
}

TEST(PropertyStorageTest, FirstValuesStayAndMergingPutsNumbersFirst) {
    const std::string bytes = PropertySet(
        {{SummaryId(),
          Section({{2, LpStr("numbered")}, {0, Dictionary({{40, "Title"}})}, {40, LpStr("user")}})},
         {SummaryId(), Section({{2, LpStr("later")}})}});
    MemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()), 4096);
    const PropertyStorage properties(source);
    PropertyStorage::NumberedMap numbered;
    PropertyStorage::NamedMap named;
    properties.Properties(numbered, named);
    // The second call finds its keys already present and changes nothing. Within one call the same
    // rule drops "later", because the first section has already set Title.
    properties.Properties(numbered, named);
    EXPECT_EQ(numbered.size(), 1u);
    EXPECT_EQ(numbered.at(PropertyStorage::Title).AsWString(), u"numbered");

    PropertyStorage::MergedMap merged;
    PropertyStorage::MergePropertyMap(numbered, named, merged);
    // The lookup ignores case and finds two values: the property numbered as Title and the user's
    // own property of that name. Merging keeps both, so callers must expect more than one value
    // for a name.
    const auto [first, last] = merged.equal_range("title");
    ASSERT_EQ(std::distance(first, last), 2);
    // The order matters to a caller that takes the first match: it gets the numbered property, not
    // the user's.
    EXPECT_EQ(first->second.AsWString(), u"numbered");
    EXPECT_EQ(std::next(first)->second.AsWString(), u"user");
    EXPECT_STREQ(PropertyStorage::PropertyName(PropertyStorage::ModificationDate),
                 "ModificationDate");
}

}  // namespace
