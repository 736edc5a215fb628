/*
 * Implements a string list with an optional object pointer per item, in two layers. TStrings
 * builds searching, name=value access, assignment and text or stream transfer on a few primitives
 * such as Get, Insert and Delete; TStringList supplies these over a vector and adds sorting. Text
 * travels from file to stream to one string that is split into items, and back the same way. The
 * sorted flag steers TStringList: while it is set, additions and lookups use binary search, and
 * edits that name a position for a string are refused. Objects are plain pointers that no method
 * here deletes.
 */
#include "vcl/Strings.h"

#include <algorithm>

#include "vcl/Exception.h"
#include "vcl/QuickSort.h"
#include "vcl/StringCompare.h"

namespace vcl {

TClass TStrings::StaticClass() {
    // Built on the first call and kept, so the class has one address as its identity. Calling the
    // parent's StaticClass in the initializer makes the parent's record ready first, independent
    // of the order of static initialization.
    static const TClassInfo info{"TStrings", TPersistent::StaticClass(), TConstructorKind::kNone,
                                 nullptr, nullptr};
    return &info;
}

// Does not return. The bounds checks rely on this, as the item access follows them without an
// else.
void TStrings::IndexError(std::int32_t index) {
    throw EStringListError(FormatText("List index out of bounds (%d)", index));
}

// Together with the empty PutObject this lets a list that stores strings only skip objects: it
// reports null for them and drops what it is given.
TObject* TStrings::GetObject(std::int32_t) const {
    return nullptr;
}

void TStrings::Put(std::int32_t index, const std::string& s) {
    // Fetched before Delete, which removes the object along with its string.
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

void TStrings::PutObject(std::int32_t, TObject*) {}

void TStrings::InsertObject(std::int32_t index, const std::string& s, TObject* object) {
    // The string goes in first, because PutObject needs an item at that index.
    Insert(index, s);
    PutObject(index, object);
}

std::int32_t TStrings::Add(const std::string& s) {
    // The count before the insertion is the index of the new last item.
    std::int32_t index = GetCount();
    Insert(index, s);
    return index;
}

std::int32_t TStrings::AddObject(const std::string& s, TObject* object) {
    std::int32_t index = Add(s);
    PutObject(index, object);
    return index;
}

std::int32_t TStrings::IndexOf(const std::string& s) const {
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        if (CompareStrings(Get(i), s) == 0) {
            return i;
        }
    }
    return -1;
}

// The name ends at the first '=', so "a=b=c" has the name "a". Items without '=' cannot match, and
// the first match wins when a name occurs twice.
std::int32_t TStrings::IndexOfName(const std::string& name) const {
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        std::string s = Get(i);
        std::size_t equals = s.find('=');
        if (equals != std::string::npos && CompareStrings(s.substr(0, equals), name) == 0) {
            return i;
        }
    }
    return -1;
}

std::int32_t TStrings::IndexOfObject(const TObject* object) const {
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        if (GetObject(i) == object) {
            return i;
        }
    }
    return -1;
}

void TStrings::AddStrings(TStrings& strings) {
    for (std::int32_t i = 0; i < strings.GetCount(); ++i) {
        AddObject(strings.Get(i), strings.GetObject(i));
    }
}

void TStrings::Assign(TPersistent* source) {
    // The cast also gives null for a null source, so that case goes to the base class as well.
    auto* strings = dynamic_cast<TStrings*>(source);
    if (strings == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Replaces the items only; settings of the source, such as its sort order, are not taken over.
    Clear();
    AddStrings(*strings);
}

void TStrings::Exchange(std::int32_t index1, std::int32_t index2) {
    // Both strings and both objects are read before the first Put overwrites anything. The objects
    // are set last, since the Put of this class keeps the old object at its index.
    TObject* object1 = GetObject(index1);
    TObject* object2 = GetObject(index2);
    std::string s1 = Get(index1);
    std::string s2 = Get(index2);
    Put(index1, s2);
    Put(index2, s1);
    PutObject(index1, object2);
    PutObject(index2, object1);
}

void TStrings::Move(std::int32_t curIndex, std::int32_t newIndex) {
    if (curIndex == newIndex) {
        return;
    }
    std::string s = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    // newIndex counts in the list after the removal: moving 0 to 2 in a, b, c leaves b, c and then
    // gives b, c, a.
    InsertObject(newIndex, s, object);
}

// The last item gets a line break too. So an empty list gives "" and a list of one empty string
// gives "\r\n", and SetTextStr can tell the two apart.
std::string TStrings::GetTextStr() const {
    std::string text;
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

// Splits at CR, LF or CRLF and ignores everything from the first NUL on. "a\r\n\nb" gives "a", ""
// and "b", while a break at the very end adds no empty item.
void TStrings::SetTextStr(const std::string& text) {
    Clear();
    std::size_t end = text.find('\0');
    if (end == std::string::npos) {
        end = text.size();
    }
    std::size_t p = 0;
    while (p < end) {
        std::size_t start = p;
        while (p < end && text[p] != '\r' && text[p] != '\n') {
            ++p;
        }
        Add(text.substr(start, p - start));
        // CR is tested before LF so that CRLF counts as one break; in the other order it would
        // produce an extra empty item.
        if (p < end && text[p] == '\r') {
            ++p;
        }
        if (p < end && text[p] == '\n') {
            ++p;
        }
    }
}

void TStrings::LoadFromStream(TStream& stream) {
    // Takes what lies between the current position and the end, not the whole stream. With nothing
    // left the text stays empty and the list ends up cleared.
    std::int64_t size = stream.GetSize() - stream.GetPosition();
    std::string text;
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        stream.ReadBuffer(text.data(), static_cast<std::int32_t>(size));
    }
    // The old items are cleared only here, so an exception while reading leaves the list as it
    // was.
    SetTextStr(text);
}

void TStrings::SaveToStream(TStream& stream) const {
    // Written without a length or an end mark, so a later load takes whatever follows in the
    // stream as part of the text.
    std::string text = GetTextStr();
    stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
}

void TStrings::LoadFromFile(const std::string& fileName) {
    // The file object is local, so it is destroyed on return and also when loading throws.
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& fileName) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

std::int32_t TStrings::CompareStrings(const std::string& s1, const std::string& s2) const {
    return AnsiCompareText(s1, s2);
}

std::string TStrings::GetName(std::int32_t index) const {
    std::string s = Get(index);
    std::size_t equals = s.find('=');
    return equals == std::string::npos ? std::string() : s.substr(0, equals);
}

// Returns an empty string both for a missing name and for an empty value; IndexOfName tells them
// apart.
std::string TStrings::GetValue(const std::string& name) const {
    std::int32_t index = IndexOfName(name);
    if (index < 0) {
        return {};
    }
    std::string s = Get(index);
    // IndexOfName accepts only items with '=', so find succeeds here. For "a=b=c" the value is
    // "b=c".
    return s.substr(s.find('=') + 1);
}

// --- TStringList --------------------------------------------------------------------------

TClass TStringList::StaticClass() {
    static const TClassInfo info{"TStringList", TStrings::StaticClass(), TConstructorKind::kVirtual,
                                 &ConstructVirtual<TStringList>, nullptr};
    return &info;
}

std::string TStringList::Get(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) {
        IndexError(index);
    }
    return m_items[static_cast<std::size_t>(index)].string;
}

TObject* TStringList::GetObject(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) {
        IndexError(index);
    }
    return m_items[static_cast<std::size_t>(index)].object;
}

// Refused while sorted, because a replaced string could break the order that Find depends on.
// Otherwise only the string changes and the item keeps its object.
void TStringList::Put(std::int32_t index, const std::string& s) {
    if (m_sorted) {
        throw EStringListError(std::string("Operation not allowed on sorted list"));
    }
    if (index < 0 || index >= GetCount()) {
        IndexError(index);
    }
    m_items[static_cast<std::size_t>(index)].string = s;
}

// Allowed on a sorted list, since objects play no part in the order.
void TStringList::PutObject(std::int32_t index, TObject* object) {
    if (index < 0 || index >= GetCount()) {
        IndexError(index);
    }
    m_items[static_cast<std::size_t>(index)].object = object;
}

// Forwards to InsertObject, the reverse of the base class, where InsertObject calls Insert.
// Overriding only one of the two this way would make them call each other without end.
void TStringList::Insert(std::int32_t index, const std::string& s) {
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(std::int32_t index, const std::string& s, TObject* object) {
    if (m_sorted) {
        throw EStringListError(std::string("Operation not allowed on sorted list"));
    }
    // An index equal to the count is valid here and appends, unlike in Get or Delete.
    if (index < 0 || index > GetCount()) {
        IndexError(index);
    }
    InsertItem(index, s, object);
}

// Checks neither bounds nor the sorted flag. AddObject needs it to insert into a sorted list,
// which InsertObject refuses; callers must pass an index from 0 to the count.
void TStringList::InsertItem(std::int32_t index, const std::string& s, TObject* object) {
    m_items.insert(m_items.begin() + index, Item{s, object});
}

void TStringList::Delete(std::int32_t index) {
    if (index < 0 || index >= GetCount()) {
        IndexError(index);
    }
    m_items.erase(m_items.begin() + index);
}

void TStringList::Clear() {
    m_items.clear();
}

std::int32_t TStringList::Add(const std::string& s) {
    return AddObject(s, nullptr);
}

std::int32_t TStringList::AddObject(const std::string& s, TObject* object) {
    std::int32_t index;
    if (!m_sorted) {
        index = GetCount();
    } else if (Find(s, index)) {
        if (m_duplicates == TDuplicates::dupIgnore) {
            // The existing item stays as it is, and the object passed in is not stored.
            return index;
        }
        if (m_duplicates == TDuplicates::dupError) {
            throw EStringListError(std::string("String list does not allow duplicates"));
        }
    }
    InsertItem(index, s, object);
    return index;
}

bool TStringList::Find(const std::string& s, std::int32_t& index) const {
    // Must compare by the same rule as Sort; with another rule the binary search could miss items.
    // The list has to be sorted for the result to mean anything.
    return BinaryFind(s, index, [this](const std::string& a, const std::string& b) {
        return CompareStrings(a, b);
    });
}

std::int32_t TStringList::IndexOf(const std::string& s) const {
    if (!m_sorted) {
        return TStrings::IndexOf(s);
    }
    std::int32_t index;
    return Find(s, index) ? index : -1;
}

// Both indexes are checked before the swap, so a bad one leaves the list unchanged. String and
// object move together.
void TStringList::Exchange(std::int32_t index1, std::int32_t index2) {
    if (index1 < 0 || index1 >= GetCount()) {
        IndexError(index1);
    }
    if (index2 < 0 || index2 >= GetCount()) {
        IndexError(index2);
    }
    std::swap(m_items[static_cast<std::size_t>(index1)], m_items[static_cast<std::size_t>(index2)]);
}

void TStringList::SetCapacity(std::int32_t capacity) {
    // Only reserves room; a capacity at or below the count, or a negative one, is ignored and
    // removes no items.
    if (capacity > GetCount()) {
        m_items.reserve(static_cast<std::size_t>(capacity));
    }
}

std::int32_t TStringList::CompareStrings(const std::string& s1, const std::string& s2) const {
    return m_caseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

namespace {

// Gives Sort the callback form that CustomSort expects, and follows the list's case setting
// through CompareStrings.
std::int32_t CompareByList(TStringList& list, std::int32_t index1, std::int32_t index2) {
    return list.CompareStrings(list.Get(index1), list.Get(index2));
}

}  // namespace

void TStringList::Sort() {
    CustomSort(&CompareByList);
}

void TStringList::CustomSort(TStringListSortCompare compare) {
    // A sorted list is left alone, as another order would break its binary search. Lists of 0 or 1
    // items need no work.
    if (!m_sorted && GetCount() > 1) {
        QuickSort(0, GetCount() - 1, compare);
    }
}

void TStringList::QuickSort(std::int32_t left, std::int32_t right, TStringListSortCompare compare) {
    // The callback gets positions, not strings, and swaps move items during the sort, so it has to
    // look up the items afresh on each call.
    auto compareAt = [&](std::int32_t i, std::int32_t j) { return compare(*this, i, j); };
    auto swapAt = [&](std::int32_t i, std::int32_t j) {
        std::swap(m_items[static_cast<std::size_t>(i)], m_items[static_cast<std::size_t>(j)]);
    };
    IndexQuickSort(left, right, compareAt, swapAt);
}

void TStringList::SetSorted(bool sorted) {
    if (m_sorted == sorted) {
        return;
    }
    // Sorting comes before the flag is set, because CustomSort does nothing once m_sorted is true.
    // Switching the flag off keeps the present order.
    if (sorted) {
        Sort();
    }
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (m_caseSensitive == caseSensitive) {
        return;
    }
    m_caseSensitive = caseSensitive;
    // The old order may not fit the new rule: "A", "a" is in order while case is ignored, but
    // case-sensitive comparison puts "a" first. The flag is lowered for the time of the Sort,
    // which would otherwise be skipped.
    if (m_sorted) {
        m_sorted = false;
        Sort();
        m_sorted = true;
    }
}

}  // namespace vcl
