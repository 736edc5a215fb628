/*
 * Presents the items of a store, each a string with an object pointer, as a string list. Methods
 * that read or change an item in place take a read or write hold on the store for their scope,
 * while those that add or search build a temporary item and pass it to the store. Work on the
 * whole text keeps one hold across its steps, so SetTextStr runs Clear and Add under a hold its
 * thread already has. LoadFromStream first collects the text and then goes through SetTextStr,
 * which replaces the old content.
 */
#include "Zem/ZemStringList.h"

#include <cstring>

namespace Zem {
namespace {

// An item holding s (and object), released when the scope ends.
struct TScopedItem {
    TStringItem item;
    TScopedItem(const std::string& s, vcl::TObject* object) : item{TZemString::Make(s), object} {}
    // Only the string is released; the object is merely borrowed and stays alive.
    ~TScopedItem() { TZemString::Release(item.string); }
};

}  // namespace

// Measures first and then copies, so the text is allocated once. One hold spans both loops, which
// keeps the count and the strings the same in each. The separator follows the last item too: "a"
// and "b" with "," give "a,b,".
std::string TZemStringListTemplateBase::GetTextStr() const {
    TZemWriteHold hold(*m_store);
    std::size_t total = 0;
    for (std::int32_t i = 0; i < m_store->Count(); ++i) {
        total += m_store->GetItemPointer(i)->string.Str().size() + m_separator.size();
    }
    std::string text;
    text.reserve(total);
    for (std::int32_t i = 0; i < m_store->Count(); ++i) {
        text += m_store->GetItemPointer(i)->string.Str();
        text += m_separator;
    }
    return text;
}

void TZemStringListTemplateBase::SetTextStr(const std::string& text) {
    TZemWriteHold hold(*m_store);
    Clear();
    // Empty text leaves the list empty; without this return the loop would add one empty string.
    if (text.empty()) {
        return;
    }
    std::size_t start = 0;
    for (;;) {
        // An empty separator would be found at start each time without moving on, so the loop
        // would not end; instead the whole text becomes one item. With ",", the text "a,,b" gives
        // "a", "" and "b".
        std::size_t at = m_separator.empty() ? std::string::npos : text.find(m_separator, start);
        if (at == std::string::npos) {
            Add(text.substr(start));
            return;
        }
        Add(text.substr(start, at - start));
        start = at + m_separator.size();
    }
}

std::int32_t TZemStringListTemplateBase::CompareStrings(const std::string& s1,
                                                        const std::string& s2) const {
    TZemListCompare compare = m_store->CompareFunction();
    if (compare == nullptr) {
        return TStrings::CompareStrings(s1, s2);
    }
    // The store's compare function takes items, not strings, so both strings are wrapped for the
    // call, with null objects.
    TScopedItem a(s1, nullptr);
    TScopedItem b(s2, nullptr);
    return compare(m_store->CompareContext(), &a.item, &b.item);
}

void TZemStringListTemplateBase::AddStrings(vcl::TStrings& strings) {
    // The hold spans the whole inherited call and covers this list's store only; nothing here
    // locks the strings passed in.
    TZemWriteHold hold(*m_store);
    TStrings::AddStrings(strings);
}

void TZemStringListTemplateBase::Assign(vcl::TPersistent* source) {
    TZemWriteHold hold(*m_store);
    TStrings::Assign(source);
}

void TZemStringListTemplateBase::Move(std::int32_t curIndex, std::int32_t newIndex) {
    TZemWriteHold hold(*m_store);
    TStrings::Move(curIndex, newIndex);
}

std::int32_t TZemStringListTemplateBase::IndexOfName(const std::string& name) const {
    // Held for the whole search, so the index belongs to one state of the list. It can be out of
    // date once the hold ends.
    TZemReadHold hold(*m_store);
    return TStrings::IndexOfName(name);
}

std::int32_t TZemStringListTemplateBase::IndexOfObject(const vcl::TObject* object) const {
    TZemReadHold hold(*m_store);
    return TStrings::IndexOfObject(object);
}

// Takes the text from the stream's current position up to the first zero byte or the end. With
// nothing left to read the text is empty, and SetTextStr then just clears the list.
void TZemStringListTemplateBase::LoadFromStream(vcl::TStream& stream) {
    std::string text;
    if (auto* memory = dynamic_cast<vcl::TCustomMemoryStream*>(&stream)) {
        std::int64_t position = memory->GetPosition();
        std::int64_t size = memory->GetSize();
        if (position >= 0 && position < size) {
            const char* begin = static_cast<const char*>(memory->Memory()) + position;
            // Searches the stream's memory directly, without moving its position. With size 10,
            // position 4 and a zero byte at offset 7, the length is 3.
            const void* zero = std::memchr(begin, 0, static_cast<std::size_t>(size - position));
            std::size_t length = zero != nullptr ? static_cast<const char*>(zero) - begin
                                                 : static_cast<std::size_t>(size - position);
            text.assign(begin, length);
        }
    } else {
        char buffer[4096];
        // A stream of another kind is read to its end before the text is cut at a zero byte, so
        // its position moves past that byte.
        for (std::int32_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t zero = text.find('\0');
        if (zero != std::string::npos) {
            text.resize(zero);
        }
    }
    SetTextStr(text);
}

TZemCustomStringList::~TZemCustomStringList() {
    if (m_ownsStore) {
        delete m_store;
    }
}

std::string TZemCustomStringList::Get(std::int32_t index) const {
    TZemReadHold hold(*m_store);
    // The returned string is built before the hold is dropped.
    return m_store->GetItemPointer(index)->string.Str();
}

void TZemCustomStringList::Put(std::int32_t index, const std::string& s) {
    TZemWriteHold hold(*m_store);
    // Replaces the string only; the item's object stays as it was.
    TZemString::Set(m_store->GetItemPointer(index)->string, s);
}

std::int32_t TZemCustomStringList::Add(const std::string& s) {
    // The temporary item releases its string on return, so the store needs its own share in it.
    TScopedItem added(s, nullptr);
    m_store->ClearRecord(added.item);
    return m_store->Add(added.item);
}

std::int32_t TZemCustomStringList::IndexOf(const std::string& s) const {
    TScopedItem search(s, nullptr);
    return m_store->IndexOf(search.item);
}

void TZemCustomStringList::Insert(std::int32_t index, const std::string& s) {
    TScopedItem added(s, nullptr);
    m_store->ClearRecord(added.item);
    m_store->Insert(index, added.item);
}

vcl::TObject* TZemCustomStringObjectList::GetObject(std::int32_t index) const {
    TZemReadHold hold(*m_store);
    // The hold covers reading the pointer, not the later use of the object.
    return m_store->GetItemPointer(index)->object;
}

void TZemCustomStringObjectList::PutObject(std::int32_t index, vcl::TObject* object) {
    TZemWriteHold hold(*m_store);
    TStringItem* item = m_store->GetItemPointer(index);
    // An owning store deletes the object being replaced. Putting the same object again must not
    // delete it, or the item would keep a dangling pointer.
    if (m_store->OwnsObjects() && item->object != object) {
        delete item->object;
    }
    item->object = object;
}

std::int32_t TZemCustomStringObjectList::AddObject(const std::string& s, vcl::TObject* object) {
    TScopedItem added(s, nullptr);
    m_store->ClearRecord(added.item);
    // Set after ClearRecord, so that call cannot change the object.
    added.item.object = object;
    return m_store->Add(added.item);
}

void TZemCustomStringObjectList::InsertObject(std::int32_t index, const std::string& s,
                                              vcl::TObject* object) {
    TScopedItem added(s, nullptr);
    m_store->ClearRecord(added.item);
    added.item.object = object;
    m_store->Insert(index, added.item);
}

}  // namespace Zem
