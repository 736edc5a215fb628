// Typed custom fields of indexed documents: field values and the lists of one document, the
// field definitions of the index schema with their flags word, and the interfaces through which a
// text field brings its own words.
// A values list guards itself with a mutex; a definitions list is built once and then only read.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "vcl/Object.h"

namespace IndexEngine {

enum TCustomFieldKind : std::uint8_t {
    kNoKind = 0,
    kTextKind = 1,
    kIntegerKind = 2,
    kDateKind = 3
};

// Field ID of the document text, and of an absent field in results.
constexpr std::int32_t kDocumentTextFieldID = -2;
constexpr std::int32_t kAbsentFieldID = -1;

// Flags word of a text field.
constexpr std::uint32_t kWordModeMask = 0xFFFF;
constexpr std::uint32_t kWordModeExact = 1;
constexpr std::uint32_t kWordModeStem = 2;
constexpr std::uint32_t kWordModePrefixes = 4;
constexpr std::uint32_t kFlagLowerCaseOnly = 0x10000;
constexpr std::uint32_t kFlagKeepCase = 0x20000;
constexpr std::uint32_t kFlagShortPrefixes = 0x40000;
constexpr std::uint32_t kFlagPositions = 0x80000;

// The words of a text value, one word per string.
class IDesktopIndexStringsAdapter : public virtual vcl::IInterface {
public:
    virtual std::int32_t GetCount() = 0;
    virtual void GetItem(std::int32_t index, std::u16string& item) = 0;
};

// A text both shown (GetValue) and searchable (GetStrings).
class IDesktopIndexStringCustomField : public virtual vcl::IInterface {
public:
    virtual void GetValue(std::u16string& value) = 0;
    virtual void GetStrings(vcl::IPtr<IDesktopIndexStringsAdapter>& strings) = 0;
};

class TDesktopIndexWideStringListAdapter : public vcl::TInterfacedObject,
                                           public IDesktopIndexStringsAdapter {
public:
    explicit TDesktopIndexWideStringListAdapter(std::vector<std::u16string> strings)
        : m_strings(std::move(strings)) {}
    std::int32_t GetCount() override { return static_cast<std::int32_t>(m_strings.size()); }
    void GetItem(std::int32_t index, std::u16string& item) override { item = m_strings.at(index); }

private:
    std::vector<std::u16string> m_strings;
};

// Over 8-bit strings, each converted to wide with the system code page.
class TDesktopIndexStringListAdapter : public vcl::TInterfacedObject,
                                       public IDesktopIndexStringsAdapter {
public:
    explicit TDesktopIndexStringListAdapter(std::vector<std::string> strings)
        : m_strings(std::move(strings)) {}
    std::int32_t GetCount() override { return static_cast<std::int32_t>(m_strings.size()); }
    void GetItem(std::int32_t index, std::u16string& item) override;

private:
    std::vector<std::string> m_strings;
};

class TDesktopIndexStringCustomField : public vcl::TInterfacedObject,
                                       public IDesktopIndexStringCustomField {
public:
    TDesktopIndexStringCustomField(std::u16string value,
                                   vcl::IPtr<IDesktopIndexStringsAdapter> strings)
        : m_value(std::move(value)), m_strings(std::move(strings)) {}
    void GetValue(std::u16string& value) override { value = m_value; }
    void GetStrings(vcl::IPtr<IDesktopIndexStringsAdapter>& strings) override {
        strings = m_strings;
    }

private:
    std::u16string m_value;
    vcl::IPtr<IDesktopIndexStringsAdapter> m_strings;
};

// A field value: empty, a wide string, an interface (string custom field or strings adapter),
// a 32-bit integer, or a date-time (days since 1899-12-30).
struct TDateValue {
    double days = 0;
    bool operator==(const TDateValue&) const = default;
};
using TFieldValue = std::variant<std::monostate, std::u16string, vcl::IPtr<vcl::IInterface>,
                                 std::int32_t, TDateValue>;

// The text to store for a text value: the string itself or a string custom field's GetValue;
// false for anything else (a bare strings adapter included).
bool GetStoredText(const TFieldValue& value, std::u16string& text);
// The words to index for a text value: a string custom field's GetStrings or a bare adapter.
vcl::IPtr<IDesktopIndexStringsAdapter> GetIndexedStrings(const TFieldValue& value);

struct TDesktopIndexCustomFieldInfo {
    std::int32_t fieldID = kAbsentFieldID;
    std::uint8_t kind = kNoKind;
    TFieldValue value;
    bool fast = false;
};
using TDesktopIndexCustomFieldInfoDynArray = std::vector<TDesktopIndexCustomFieldInfo>;

// The values of one document, sorted by field ID; a second value for an ID is refused with
// EZemListDuplicateError "List does not allow duplicates".
class TDesktopIndexCustomFieldsList {
public:
    explicit TDesktopIndexCustomFieldsList(std::int32_t capacity = 0);

    void AddValue(std::int32_t fieldID, std::uint8_t kind, TFieldValue value, bool fast = false);
    void Add(const TDesktopIndexCustomFieldInfo& info);
    std::int32_t Count() const;
    void Get(std::int32_t index, TDesktopIndexCustomFieldInfo& info) const;
    // In place; not guarded.
    const TDesktopIndexCustomFieldInfo& GetItem(std::int32_t index) const {
        return m_items.at(index);
    }
    std::int32_t IndexOfID(std::int32_t fieldID) const;
    // An absent field is added first with kind 0 and an empty value.
    void GetByID(std::int32_t fieldID, TDesktopIndexCustomFieldInfo& info);
    void Clear();

private:
    std::int32_t Locate(std::int32_t fieldID, bool& found) const;

    mutable std::recursive_mutex m_mutex;
    std::vector<TDesktopIndexCustomFieldInfo> m_items;
};

struct TDesktopIndexCustomFieldDefinition {
    std::int32_t fieldID = 0;
    std::string name;
    std::uint8_t kind = kNoKind;
    std::uint32_t flags = 0;
    bool indexed = false;
    bool stored = false;
    bool fast = false;
};

// The schema: definitions sorted by field ID (duplicates refused), names compared without ASCII
// case, and the flags word of the document text (1 after creation).
class TDesktopIndexCustomFieldsDefinitionsList {
public:
    TDesktopIndexCustomFieldsDefinitionsList() = default;

    void AddDefinition(std::int32_t fieldID, const std::string& name, std::uint8_t kind,
                       std::uint32_t flags, bool indexed, bool stored, bool fast);
    void SetFlags(std::uint32_t flags) { m_flags = flags; }
    std::uint32_t GetFlags() const { return m_flags; }

    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    const TDesktopIndexCustomFieldDefinition& GetItem(std::int32_t index) const {
        return m_items.at(index);
    }
    bool Find(std::int32_t fieldID, std::int32_t& index) const;
    std::int32_t IndexOf(std::int32_t fieldID) const;
    const TDesktopIndexCustomFieldDefinition* FindDefinition(std::int32_t fieldID) const;
    std::int32_t IDOfName(const std::string& name) const;

private:
    std::vector<TDesktopIndexCustomFieldDefinition> m_items;
    std::vector<std::pair<std::string, std::int32_t>> m_names;  // sorted, folded to lower case
    std::uint32_t m_flags = 1;
};

}  // namespace IndexEngine
