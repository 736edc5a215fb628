/*
 * Keeps the custom fields of a document and the definitions of such fields in vectors sorted by
 * field ID, and searches both by bisection. A definition is also found by name through a second
 * sorted vector of lower-cased names. The list of values locks its mutex in its public operations
 * and hands out copies, whereas the list of definitions takes no lock and can hand out a pointer
 * into itself. Adding an ID twice raises the duplicate error in both lists. Two free functions get
 * text or strings out of a field value, whether it holds plain text or an interface.
 */
#include "index/CustomFields.h"

#include <algorithm>

#include "Zem/ZemList.h"
#include "platform/Locale.h"

namespace IndexEngine {

namespace {

// Changes A to Z only ('A' is 65, plus 32 gives 97, 'a'), so the result does not depend on the
// locale. Other bytes stay as they are, and names with non-ASCII letters match only if those bytes
// are equal.
std::string AsciiLower(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return result;
}

[[noreturn]] void RaiseDuplicate() {
    throw Zem::EZemListDuplicateError(std::string("List does not allow duplicates"));
}

}  // namespace

// The text is converted anew on each call. An index out of range, negative ones included, makes
// at() throw.
void TDesktopIndexStringListAdapter::GetItem(std::int32_t index, std::u16string& item) {
    item = platform::AnsiToWide(m_strings.at(index));
}

// Returns false and leaves text untouched when the value holds neither plain text nor a string
// field. An empty interface pointer ends there too, because dynamic_cast of null gives null.
bool GetStoredText(const TFieldValue& value, std::u16string& text) {
    if (const auto* s = std::get_if<std::u16string>(&value)) {
        text = *s;
        return true;
    }
    if (const auto* i = std::get_if<vcl::IPtr<vcl::IInterface>>(&value)) {
        if (auto* field = dynamic_cast<IDesktopIndexStringCustomField*>(i->Get())) {
            field->GetValue(text);
            return true;
        }
    }
    return false;
}

// Gives an empty pointer for plain text and for interfaces of other kinds, so callers must test
// the result. An object that implements both interfaces is used as the adapter, since that is
// asked first.
vcl::IPtr<IDesktopIndexStringsAdapter> GetIndexedStrings(const TFieldValue& value) {
    const auto* i = std::get_if<vcl::IPtr<vcl::IInterface>>(&value);
    if (i == nullptr) {
        return {};
    }
    if (auto* adapter = dynamic_cast<IDesktopIndexStringsAdapter*>(i->Get())) {
        return vcl::IPtr<IDesktopIndexStringsAdapter>(adapter);
    }
    if (auto* field = dynamic_cast<IDesktopIndexStringCustomField*>(i->Get())) {
        vcl::IPtr<IDesktopIndexStringsAdapter> strings;
        field->GetStrings(strings);
        return strings;
    }
    return {};
}

TDesktopIndexCustomFieldsList::TDesktopIndexCustomFieldsList(std::int32_t capacity) {
    // A negative capacity would turn into a huge unsigned size and make reserve throw, so it
    // counts as 0.
    m_items.reserve(capacity > 0 ? capacity : 0);
}

// Returns the place of the ID, or the place where it has to be inserted to keep the order. With
// IDs 3, 7 and 9, looking for 7 gives 1 and found, 8 gives 2 and 10 gives 3, both not found. The
// caller must hold m_mutex.
std::int32_t TDesktopIndexCustomFieldsList::Locate(std::int32_t fieldID, bool& found) const {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), fieldID,
                               [](const TDesktopIndexCustomFieldInfo& item, std::int32_t id) {
                                   return item.fieldID < id;
                               });
    found = it != m_items.end() && it->fieldID == fieldID;
    return static_cast<std::int32_t>(it - m_items.begin());
}

void TDesktopIndexCustomFieldsList::AddValue(std::int32_t fieldID, std::uint8_t kind,
                                             TFieldValue value, bool fast) {
    Add(TDesktopIndexCustomFieldInfo{fieldID, kind, std::move(value), fast});
}

void TDesktopIndexCustomFieldsList::Add(const TDesktopIndexCustomFieldInfo& info) {
    std::lock_guard lock(m_mutex);
    bool found = false;
    std::int32_t at = Locate(info.fieldID, found);
    if (found) {
        RaiseDuplicate();
    }
    // Inserting moves the later items up by one, so an index obtained before is no longer
    // reliable.
    m_items.insert(m_items.begin() + at, info);
}

std::int32_t TDesktopIndexCustomFieldsList::Count() const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::int32_t>(m_items.size());
}

// Copies the item while the lock is held; a reference could dangle once another thread inserts.
void TDesktopIndexCustomFieldsList::Get(std::int32_t index,
                                        TDesktopIndexCustomFieldInfo& info) const {
    std::lock_guard lock(m_mutex);
    info = m_items.at(index);
}

std::int32_t TDesktopIndexCustomFieldsList::IndexOfID(std::int32_t fieldID) const {
    std::lock_guard lock(m_mutex);
    bool found = false;
    std::int32_t at = Locate(fieldID, found);
    return found ? at : -1;
}

// Unlike IndexOfID, this changes the list: an unknown ID is inserted with kNoKind and an empty
// value, and that item is returned. Count grows by one, and a later Add of the same ID raises the
// duplicate error.
void TDesktopIndexCustomFieldsList::GetByID(std::int32_t fieldID,
                                            TDesktopIndexCustomFieldInfo& info) {
    std::lock_guard lock(m_mutex);
    bool found = false;
    std::int32_t at = Locate(fieldID, found);
    if (!found) {
        m_items.insert(m_items.begin() + at,
                       TDesktopIndexCustomFieldInfo{fieldID, kNoKind, {}, false});
    }
    // The position is right in both cases, because a new item was inserted exactly there.
    info = m_items[at];
}

void TDesktopIndexCustomFieldsList::Clear() {
    std::lock_guard lock(m_mutex);
    m_items.clear();
}

// Both the ID and the name are checked before either vector changes, so a duplicate leaves the two
// in step. Names differing only in ASCII case collide: "Title" and "TITLE" share the key "title".
void TDesktopIndexCustomFieldsDefinitionsList::AddDefinition(std::int32_t fieldID,
                                                             const std::string& name,
                                                             std::uint8_t kind, std::uint32_t flags,
                                                             bool indexed, bool stored, bool fast) {
    std::int32_t at = 0;
    if (Find(fieldID, at)) {
        RaiseDuplicate();
    }
    std::string key = AsciiLower(name);
    auto nameAt = std::lower_bound(m_names.begin(), m_names.end(), key,
                                   [](const std::pair<std::string, std::int32_t>& item,
                                      const std::string& k) { return item.first < k; });
    if (nameAt != m_names.end() && nameAt->first == key) {
        RaiseDuplicate();
    }
    // The definition keeps the name as it was given; the lower-cased form is stored in m_names
    // alone. Inserting here leaves nameAt valid, as it points into the other vector.
    m_items.insert(m_items.begin() + at, TDesktopIndexCustomFieldDefinition{
                                             fieldID, name, kind, flags, indexed, stored, fast});
    m_names.insert(nameAt, {key, fieldID});
}

// Sets index even when it returns false: it is then the insertion point, which AddDefinition
// relies on.
bool TDesktopIndexCustomFieldsDefinitionsList::Find(std::int32_t fieldID,
                                                    std::int32_t& index) const {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), fieldID,
                               [](const TDesktopIndexCustomFieldDefinition& item, std::int32_t id) {
                                   return item.fieldID < id;
                               });
    index = static_cast<std::int32_t>(it - m_items.begin());
    return it != m_items.end() && it->fieldID == fieldID;
}

std::int32_t TDesktopIndexCustomFieldsDefinitionsList::IndexOf(std::int32_t fieldID) const {
    std::int32_t index = 0;
    return Find(fieldID, index) ? index : -1;
}

// The pointer leads into m_items, so it is good only until the next AddDefinition, which may move
// the items.
const TDesktopIndexCustomFieldDefinition* TDesktopIndexCustomFieldsDefinitionsList::FindDefinition(
    std::int32_t fieldID) const {
    std::int32_t index = 0;
    return Find(fieldID, index) ? &m_items[index] : nullptr;
}

// Lower-cases the name just as AddDefinition did, so the case of ASCII letters does not matter. An
// unknown name gives -1.
std::int32_t TDesktopIndexCustomFieldsDefinitionsList::IDOfName(const std::string& name) const {
    std::string key = AsciiLower(name);
    auto it = std::lower_bound(m_names.begin(), m_names.end(), key,
                               [](const std::pair<std::string, std::int32_t>& item,
                                  const std::string& k) { return item.first < k; });
    return (it != m_names.end() && it->first == key) ? it->second : -1;
}

}  // namespace IndexEngine
