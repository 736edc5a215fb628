// Text reports from a template: literal text, placeholders, nested repeating sections and
// condition blocks, filled with named values section by section and written into a stream.
// The XML form escapes every value for XML and writes the search-results report.
// Not thread-safe: a generator belongs to one thread, from creation to its one Generate.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Exception.h"
#include "vcl/Stream.h"

namespace App {

class EReportGenerator : public vcl::ExceptionT<EReportGenerator, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EReportGenerator";
    using ExceptionT::ExceptionT;
};
class ETagNotFound : public vcl::ExceptionT<ETagNotFound, EReportGenerator> {
public:
    static constexpr char kClassName[] = "ETagNotFound";
    using ExceptionT::ExceptionT;
};
class ESectionNotFound : public vcl::ExceptionT<ESectionNotFound, EReportGenerator> {
public:
    static constexpr char kClassName[] = "ESectionNotFound";
    using ExceptionT::ExceptionT;
};
class EMalformedSection : public vcl::ExceptionT<EMalformedSection, EReportGenerator> {
public:
    static constexpr char kClassName[] = "EMalformedSection";
    using ExceptionT::ExceptionT;
};
class EInvalidStream : public vcl::ExceptionT<EInvalidStream, EReportGenerator> {
public:
    static constexpr char kClassName[] = "EInvalidStream";
    using ExceptionT::ExceptionT;
};
class EReadInvalidStream : public vcl::ExceptionT<EReadInvalidStream, EReportGenerator> {
public:
    static constexpr char kClassName[] = "EReadInvalidStream";
    using ExceptionT::ExceptionT;
};
class EWriteInvalidStream : public vcl::ExceptionT<EWriteInvalidStream, EReportGenerator> {
public:
    static constexpr char kClassName[] = "EWriteInvalidStream";
    using ExceptionT::ExceptionT;
};
class ECannotOutputToFile : public vcl::ExceptionT<ECannotOutputToFile, EReportGenerator> {
public:
    static constexpr char kClassName[] = "ECannotOutputToFile";
    using ExceptionT::ExceptionT;
};
class EIterationSkipped : public vcl::ExceptionT<EIterationSkipped, EReportGenerator> {
public:
    static constexpr char kClassName[] = "EIterationSkipped";
    using ExceptionT::ExceptionT;
};

// The roles of the delimiter pairs (SetDelimiters).
enum TReportCondition : std::int32_t {
    kCondSectionName = 0,
    kCondFirst = 1,
    kCondLast = 2,
    kCondEven = 3,
    kCondOdd = 4,
    kCondNoRecord = 5,
    kCondAny = 6,
    kCondUnique = 7,
    kCondRecordCount = 8,
};

// One placeholder of a record: its name (upper-cased) and its escaped values in order.
struct TTagValues {
    std::string name;
    std::vector<std::string> values;
};

// The placeholders of one record, kept sorted by name.
class TTagList {
public:
    TTagValues* Find(const std::string& upperName);
    TTagValues* Insert(const std::string& upperName);
    const std::vector<std::unique_ptr<TTagValues>>& Items() const { return m_items; }
    // The largest number of values of any placeholder (an empty one counts with the values of
    // the same-named placeholder of fallback).
    std::int32_t RecordCount(TTagList* fallback);

private:
    std::vector<std::unique_ptr<TTagValues>> m_items;
};

struct TValuesForOneValueBinding {
    std::int32_t recordId = 0;
    TTagList tags;
};

class TTemplateSection {
public:
    enum Flag : std::uint16_t {
        kHasFirst = 1 << 1,
        kHasLast = 1 << 2,
        kHasEven = 1 << 3,
        kHasOdd = 1 << 4,
        kHasNoRecord = 1 << 5,
        kHasAny = 1 << 6,
        kHasUnique = 1 << 7,
        kHasItemIndex = 1 << 8,
        kHasRecordCount = 1 << 9,
    };

    std::string name;
    std::string body;
    std::array<std::string, 8> blocks;  // by condition number (FIRST ... UNIQUE)
    std::uint16_t flags = 0;
    std::vector<std::unique_ptr<TTemplateSection>> children;
    std::vector<std::unique_ptr<TTagList>> records;
    std::vector<bool> outputSwitches;
    std::vector<std::unique_ptr<TValuesForOneValueBinding>> bindings;
    std::vector<std::int32_t> recordIds;
    std::int32_t lastBindingId = -1;
    std::int32_t currentRecord = 0;
    std::int32_t boundWritten = 0;
    TTagList* currentBinding = nullptr;

    TTemplateSection();
    bool Has(std::uint16_t flag) const { return (flags & flag) != 0; }
    // True when this section or one below it holds a value.
    bool HoldsValue() const;
};

class TReportGenerator {
public:
    TReportGenerator();
    virtual ~TReportGenerator();

    // Slot 0: the identity here.
    virtual std::string Escape(const std::string& text) const;

    void SetDelimiters(std::int32_t condition, const std::string& start, const std::string& end);
    void SetSectionDelimiters(const std::string& start, const std::string& end);
    void SetPlaceholderDelimiters(const std::string& start, const std::string& end);
    void SetItemIndexMarker(const std::string& marker);
    void SetStrict(bool strict) { m_strict = strict; }
    void SetBindingMode(std::uint8_t mode) { m_mode = mode; }
    std::uint8_t BindingMode() const { return m_mode; }
    void SetOnProgress(std::function<void(std::int32_t)> onProgress) {
        m_onProgress = std::move(onProgress);
    }

    // Reads the whole stream and parses it; earlier sections are cleared (not "Global").
    void LoadTemplate(vcl::TStream& stream);
    void LoadTemplateText(const std::string& text);
    // An empty section name means "Global".
    void AddValue(const std::string& section, const std::string& name, const std::string& value);
    TTemplateSection* FindSection(const std::string& name);
    void BindSection(TTemplateSection* section, std::int32_t recordId);
    // A new record id for the section (mode 1).
    std::int32_t NewItem(const std::string& section);
    void Generate(vcl::TStream& stream);

    const std::vector<std::unique_ptr<TTemplateSection>>& Sections() const { return m_sections; }

private:
    struct Found;
    std::size_t FindFrom(const std::string& text, const std::string& upperNeedle,
                         std::size_t from) const;
    void ReadSections(const std::string& text, std::vector<std::unique_ptr<TTemplateSection>>& list,
                      TTemplateSection* container);
    std::unique_ptr<TTemplateSection> CreateSection(const std::string& content,
                                                    const std::string& positionalName);
    void ReadPlaceholders(TTemplateSection& section);
    void ReadBlocks(TTemplateSection& section);
    TTemplateSection* FindIn(const std::vector<std::unique_ptr<TTemplateSection>>& list,
                             const std::string& upperName);
    TTagList* CurrentList(TTemplateSection& section);
    void WriteSection(TTemplateSection* section, vcl::TStream* stream, TTemplateSection* parent,
                      std::int32_t parentRecord);
    std::string RecordText(TTemplateSection& section, std::int32_t index, std::int32_t count);
    void WriteText(TTemplateSection& section, const std::string& text, std::int32_t index,
                   vcl::TStream& stream, bool writeLiterals);
    std::int32_t CountOf(const std::string& upperName, TTemplateSection& current,
                         std::int32_t index);
    void Out(vcl::TStream& stream, const std::string& text);

    std::string m_sectionStart;
    std::string m_sectionEnd;
    std::string m_placeholderStart;
    std::string m_placeholderEnd;
    std::string m_itemIndex;
    std::array<std::string, 9> m_condStart;
    std::array<std::string, 9> m_condEnd;
    bool m_strict = false;
    std::uint8_t m_mode = 0;
    std::int32_t m_nextRecordId = 0;
    std::int64_t m_valueCount = 0;
    std::int64_t m_valuesWritten = 0;
    std::function<void(std::int32_t)> m_onProgress;
    std::vector<std::unique_ptr<TTemplateSection>> m_sections;
    std::unique_ptr<TTemplateSection> m_global;
};

// XML escaping: & < > " as entities, tab, line feed and carriage return and every character
// above 126 as "&#N;" of its Unicode code point (values are UTF-8; a malformed sequence is
// U+FFFD), other control characters dropped.
class TReportGeneratorXml : public TReportGenerator {
public:
    std::string Escape(const std::string& text) const override;
};

// A TReportGeneratorXml with the program's delimiters, strict, mode 0.
std::unique_ptr<TReportGeneratorXml> CreateXmlReportGenerator();

// The built-in "XML_REPORT" template (CR LF line ends).
const std::string& XmlReportTemplate();

}  // namespace App
