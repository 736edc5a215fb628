/*
 * Stores items of one size back to back in reserved address space and commits pages as the count
 * rises. The list object holds the data; a state object does the work, either plainly or with a
 * lock around its calls. Regions are reserved one after another so that an item's address stays
 * base plus index times size; when the next addresses are taken, everything moves to a new region.
 * Sorted lists find items by binary search, and an optional one-entry lookup cache remembers the
 * last item found. Changes that move items must clear or reset that entry.
 */
#include "Zem/ZemList.h"

#include <cstring>
#include <limits>

#include "VirtualMemory.h"
#include "Zem/ZemHelpers.h"
#include "vcl/QuickSort.h"

namespace Zem {
namespace {

// Up to half this count, SetCount asks for room for twice the items; above that, the capacity it
// asks for is a multiple of this size.
constexpr std::int32_t kGrowthLimit = 0x40000;  // 262,144 items

[[noreturn]] void IndexOutOfBounds(std::int32_t index) {
    throw EZemListIndexOutOfBounds(vcl::FormatText("List index out of bounds: %d", index));
}

[[noreturn]] void RaiseMemoryError(std::uint32_t error) {
    if (error == kErrorNotEnoughMemory || error == kErrorOutOfMemory) {
        throw vcl::EOutOfMemory();
    }
    throw EZemListVirtualAllocError(vcl::FormatText("Error #%u", error));
}

}  // namespace

// --- list ---------------------------------------------------------------------------------

TZemList::TZemList(std::int32_t itemSize, bool threadSafe, TZemListCompare compare, void* context)
    : m_itemSize(itemSize), m_compare(compare), m_context(context) {
    if (threadSafe) {
        m_state = std::make_unique<TZemListStateThreadSafe>(*this, CreateReadWriteSync());
    } else {
        m_state = std::make_unique<TZemListStateNotThreadSafe>(*this);
    }
}

TZemList::~TZemList() {
    m_count = 0;
    // FinalizeItems is not called here, so items that own something have to be removed before, for
    // example with SetCount(0).
    for (const Region& region : m_regions) {
        std::uint32_t error = 0;
        ReleaseAddressSpace(region.base, static_cast<std::size_t>(region.size), error);
    }
}

vcl::IPtr<vcl::IReadWriteSync> TZemList::CreateReadWriteSync() {
    return vcl::IPtr<vcl::IReadWriteSync>(new vcl::TSimpleRWSync());
}

// Called while the items' bytes are still in place, before they are overwritten or decommitted.
void TZemList::FinalizeItems(void*, std::int32_t) {}

// Called on new slots at the end before the count includes them.
void TZemList::InitializeItems(void*, std::int32_t) {}

// --- plain state --------------------------------------------------------------------------

std::int32_t TZemListStateNotThreadSafe::Compare(const void* a, const void* b) {
    return m_list.m_compare(m_list.m_context, a, b);
}

// In a sorted list, an item above the last one is appended without a search, which makes filling
// in ascending order cheap. Otherwise Find gives the place; for an equal item dupIgnore returns
// the index found, dupError throws, and dupAccept inserts in front of the one found.
std::int32_t TZemListStateNotThreadSafe::Add(const void* item) {
    std::int32_t index;
    if (!m_list.m_sorted || (m_list.m_count > 0 && Compare(item, Last()) > 0)) {
        index = m_list.m_count;
    } else if (Find(item, index)) {
        if (m_list.m_duplicates == TDuplicates::dupIgnore) {
            return index;
        }
        if (m_list.m_duplicates == TDuplicates::dupError) {
            throw EZemListDuplicateError(std::string("List does not allow duplicates"));
        }
    }
    InsertStep(index, item);
    return index;
}

void TZemListStateNotThreadSafe::InsertStep(std::int32_t index, const void* item) {
    const std::int32_t size = m_list.m_itemSize;
    // Comes first, because it may move the whole list: the slot address is valid only afterwards.
    // For the same reason item must not point into this list.
    SetCount(m_list.m_count + 1);
    std::uint8_t* slot = m_list.m_base + static_cast<std::int64_t>(index) * size;
    std::memmove(
        slot + size, slot,
        static_cast<std::size_t>(m_list.m_count - 1 - index) * static_cast<std::size_t>(size));
    // The shift can leave the old item's bytes here, a second copy of whatever they refer to, so
    // they are cleared before CopyItem fills the slot.
    std::memset(slot, 0, static_cast<std::size_t>(size));
    m_list.CopyItem(item, slot);
    SetLookupCache(index, slot);
}

void TZemListStateNotThreadSafe::DeleteRange(std::int32_t index, std::int32_t itemCount) {
    // The index must name an item even when itemCount is 0.
    if (index < 0 || index >= m_list.m_count) {
        IndexOutOfBounds(index);
    }
    // Added in 64 bits, so a huge itemCount cannot wrap round and pass.
    if (itemCount < 0 || static_cast<std::int64_t>(index) + itemCount > m_list.m_count) {
        throw EZemListDeleteRangeError(
            vcl::FormatText("Delete range out of bounds: from %d to %d", index, index + itemCount));
    }
    const std::size_t size = static_cast<std::size_t>(m_list.m_itemSize);
    std::uint8_t* first = m_list.m_base + index * size;
    m_list.FinalizeItems(first, itemCount);
    // Deleting 3 from index 4 of 10 leaves 3 following, and items 7 to 9 move to 4 to 6. Decommit
    // comes after the count is lowered, because it keeps pages by that count.
    std::int32_t following = m_list.m_count - index - itemCount;
    m_list.m_count -= itemCount;
    std::memmove(first, first + itemCount * size, static_cast<std::size_t>(following) * size);
    Decommit();
    ClearLookupCache();
}

void TZemListStateNotThreadSafe::Exchange(std::int32_t index1, std::int32_t index2, void* scratch) {
    if (m_list.m_sorted) {
        throw EZemListExchangeSortedListError(std::string("Cannot call Exchange on sorted list"));
    }
    if (index1 < 0 || index1 >= m_list.m_count) {
        IndexOutOfBounds(index1);
    }
    if (index2 < 0 || index2 >= m_list.m_count) {
        IndexOutOfBounds(index2);
    }
    const std::size_t size = static_cast<std::size_t>(m_list.m_itemSize);
    std::vector<std::uint8_t> temporary;
    if (scratch == nullptr) {
        temporary.resize(size);
        scratch = temporary.data();
    }
    std::uint8_t* a = m_list.m_base + index1 * size;
    std::uint8_t* b = m_list.m_base + index2 * size;
    std::memcpy(scratch, a, size);
    std::memcpy(a, b, size);
    std::memcpy(b, scratch, size);
    ClearLookupCache();
}

// Gives true and the index of an equal item, or false and the index at which the item would keep
// the order. With dupAccept the search goes on to the left after a match, so in 10, 20, 20, 30 the
// value 20 gives 1; 25 gives false and 3.
bool TZemListStateNotThreadSafe::Find(const void* item, std::int32_t& index) {
    if (!m_list.m_sorted) {
        throw EZemListFindNotSortedListError(std::string("Cannot call Find on not sorted list"));
    }
    if (m_list.m_useLookupCache) {
        std::int32_t cached = FindInLookupCache(item);
        if (cached >= 0) {
            index = cached;
            return true;
        }
    }
    const std::size_t size = static_cast<std::size_t>(m_list.m_itemSize);
    bool found = false;
    std::int32_t lo = 0;
    std::int32_t hi = m_list.m_count - 1;
    while (hi >= lo) {
        std::int32_t mid = (lo + hi) / 2;
        std::uint8_t* entry = m_list.m_base + mid * size;
        std::int32_t c = Compare(entry, item);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (m_list.m_useLookupCache) {
                    SetLookupCache(mid, entry);
                }
                if (m_list.m_duplicates != TDuplicates::dupAccept) {
                    lo = mid;
                    break;
                }
            }
        }
    }
    index = lo;
    if (!found && m_list.m_useLookupCache) {
        ClearLookupCache();
    }
    return found;
}

// The pointer is good until items shift or the list moves, so it should not be kept across
// changes.
void* TZemListStateNotThreadSafe::GetItemPointer(std::int32_t index) {
    if (index < 0 || index >= m_list.m_count) {
        IndexOutOfBounds(index);
    }
    return m_list.m_base + static_cast<std::int64_t>(index) * m_list.m_itemSize;
}

std::int32_t TZemListStateNotThreadSafe::IndexOf(const void* item) {
    if (m_list.m_sorted) {
        std::int32_t index;
        return Find(item, index) ? index : -1;
    }
    // An unsorted list is compared from the start, so the first equal item wins unless the cached
    // one matches already.
    if (m_list.m_useLookupCache) {
        std::int32_t cached = FindInLookupCache(item);
        if (cached >= 0) {
            return cached;
        }
    }
    const std::size_t size = static_cast<std::size_t>(m_list.m_itemSize);
    std::int32_t result = -1;
    for (std::int32_t i = 0; i < m_list.m_count; ++i) {
        if (Compare(item, m_list.m_base + i * size) == 0) {
            result = i;
            break;
        }
    }
    if (m_list.m_useLookupCache) {
        if (result >= 0) {
            SetLookupCache(result, m_list.m_base + result * size);
        } else {
            ClearLookupCache();
        }
    }
    return result;
}

void TZemListStateNotThreadSafe::Insert(std::int32_t index, const void* item) {
    if (m_list.m_sorted) {
        throw EZemListInsertSortedListError(std::string("Cannot call Insert on sorted list"));
    }
    // An index equal to the count appends.
    if (index < 0 || index > m_list.m_count) {
        IndexOutOfBounds(index);
    }
    InsertStep(index, item);
}

void TZemListStateNotThreadSafe::ClearLookupCache() {
    m_list.m_lastIndex = -1;
    m_list.m_lastItem = nullptr;
}

void TZemListStateNotThreadSafe::SetLookupCache(std::int32_t index, void* item) {
    m_list.m_lastIndex = index;
    m_list.m_lastItem = item;
}

std::int32_t TZemListStateNotThreadSafe::FindInLookupCache(const void* item) {
    // The cached item is read through its pointer, so an entry left over from before a move or a
    // decommit would lead to the wrong memory; this is why such changes clear it.
    if (m_list.m_lastIndex >= 0 && m_list.m_lastItem != nullptr &&
        Compare(m_list.m_lastItem, item) == 0) {
        return m_list.m_lastIndex;
    }
    return -1;
}

void* TZemListStateNotThreadSafe::Last() {
    // On an empty list this asks for index -1 and throws.
    return GetItemPointer(m_list.m_count - 1);
}

std::int32_t TZemListStateNotThreadSafe::Remove(const void* item) {
    std::int32_t index = IndexOf(item);
    if (index >= 0) {
        DeleteRange(index, 1);
    }
    ClearLookupCache();
    return index;
}

void TZemListStateNotThreadSafe::Grow(std::int32_t minimumCapacity) {
    if (m_list.m_capacity < minimumCapacity) {
        SetCapacity(minimumCapacity);
    }
}

// Reserves room for that many more items, rounded up to the allocation granularity: 100 items of
// 12 bytes take 65536 bytes, a capacity of 5461 for a new list. With softFailure a lack of address
// space leaves reserved false instead of throwing; other errors throw either way.
void TZemListStateNotThreadSafe::Reserve(std::int64_t items, void* hint, bool softFailure,
                                         bool& reserved) {
    reserved = false;
    std::int64_t bytes = AlignInt64(items * m_list.m_itemSize, GetAllocationGranularity(), true);
    // Byte sizes are 32-bit signed: a list past 2 GB is a lack of address space.
    if (m_list.m_reservedBytes + bytes > std::numeric_limits<std::int32_t>::max()) {
        if (softFailure) {
            return;
        }
        throw vcl::EOutOfMemory();
    }
    std::uint32_t error = 0;
    void* base = ReserveAddressSpace(hint, static_cast<std::size_t>(bytes), error);
    if (base == nullptr) {
        // An invalid address counts as lack of space, since a hint may point at a range that
        // cannot be had.
        if (error == kErrorNotEnoughMemory || error == kErrorOutOfMemory ||
            error == kErrorInvalidAddress) {
            if (softFailure) {
                return;
            }
            throw vcl::EOutOfMemory();
        }
        throw EZemListVirtualAllocError(vcl::FormatText("Error #%u", error));
    }
    m_list.m_regions.push_back({static_cast<std::uint8_t*>(base), bytes});
    m_list.m_reservedBytes += bytes;
    // Taken from the total over the regions, because they adjoin and an item may straddle two of
    // them.
    m_list.m_capacity = static_cast<std::int32_t>(m_list.m_reservedBytes / m_list.m_itemSize);
    reserved = true;
}

// n is the number of items to add, not the new capacity. The first reservation may lie anywhere;
// later ones are tried directly behind the last, and the list moves when that place cannot be had.
void TZemListStateNotThreadSafe::RaiseCapacity(std::int32_t n) {
    bool reserved;
    if (m_list.m_capacity == 0) {
        Reserve(n, nullptr, false, reserved);
        m_list.m_base = m_list.m_regions.front().base;
        return;
    }
    // In place: right after the reserved end, so that addresses stay base + index * size.
    Reserve(n, m_list.m_base + m_list.m_reservedBytes, true, reserved);
    if (reserved) {
        return;
    }
    // Relocate into one new region and move the items over region by region.
    std::vector<TZemList::Region> oldRegions = std::move(m_list.m_regions);
    // The fields are reset to those of an empty list so that SetCapacity makes one fresh
    // reservation for the old capacity plus n.
    const std::int32_t oldCount = m_list.m_count;
    const std::int32_t oldCapacity = m_list.m_capacity;
    m_list.m_regions.clear();
    m_list.m_base = nullptr;
    m_list.m_count = 0;
    m_list.m_committedCount = 0;
    m_list.m_committedBytes = 0;
    m_list.m_reservedBytes = 0;
    m_list.m_capacity = 0;
    ClearLookupCache();
    SetCapacity(static_cast<std::int32_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(oldCapacity) + n, std::numeric_limits<std::int32_t>::max())));
    const std::int64_t size = m_list.m_itemSize;
    std::int64_t regionStart = 0;  // byte offset of the region in the old range
    for (const TZemList::Region& region : oldRegions) {
        std::int32_t done = m_list.m_count;
        std::int64_t firstItem = done;
        // An item crossing into the next region is copied whole: with 12-byte items and a first
        // region of 65536 bytes the end is 5462, and item 5461 takes its last 8 bytes from the
        // next region, which adjoins and is still held.
        std::int64_t endItem = (regionStart + region.size + size - 1) / size;  // rounded up
        std::int32_t moving = static_cast<std::int32_t>(
            std::max<std::int64_t>(0, std::min<std::int64_t>(endItem, oldCount) - firstItem));
        if (moving > 0) {
            // Commits new pages just for the items being moved. Together with releasing the old
            // region right after the copy, this limits how much memory is in use twice.
            SetCount(done + moving);
            // The bytes change place and the old items are not finalized, so what they own goes
            // along.
            std::memcpy(m_list.m_base + firstItem * size,
                        region.base + (firstItem * size - regionStart),
                        static_cast<std::size_t>(moving * size));
        }
        std::uint32_t error = 0;
        ReleaseAddressSpace(region.base, static_cast<std::size_t>(region.size), error);
        regionStart += region.size;
    }
}

// With 4096-byte pages, 1000 items of 12 bytes need 12000 bytes, so 12288 are committed and 1024
// items fit.
void TZemListStateNotThreadSafe::Commit(std::int32_t count) {
    std::int64_t target =
        AlignInt64(static_cast<std::int64_t>(count) * m_list.m_itemSize, GetPageSize(), true);
    std::int64_t regionStart = m_list.m_reservedBytes;
    for (auto it = m_list.m_regions.rbegin(); it != m_list.m_regions.rend(); ++it) {
        regionStart -= it->size;
        // One commit call stays within one region, and the part already committed is left out.
        std::int64_t from = std::max(m_list.m_committedBytes, regionStart);
        std::int64_t to = std::min(target, regionStart + it->size);
        if (to <= from) {
            continue;
        }
        std::uint32_t error = 0;
        if (!CommitPages(m_list.m_base + from, static_cast<std::size_t>(to - from), error)) {
            RaiseMemoryError(error);
        }
    }
    m_list.m_committedBytes = std::max(m_list.m_committedBytes, target);
    m_list.m_committedCount =
        static_cast<std::int32_t>(m_list.m_committedBytes / m_list.m_itemSize);
}

// Gives back whole pages behind the last item but keeps their addresses reserved, so the capacity
// does not change.
void TZemListStateNotThreadSafe::Decommit() {
    std::int64_t keep = AlignInt64(static_cast<std::int64_t>(m_list.m_count) * m_list.m_itemSize,
                                   GetPageSize(), true);
    if (m_list.m_committedBytes <= keep) {
        return;
    }
    std::uint32_t error = 0;
    if (!DecommitPages(m_list.m_base + keep,
                       static_cast<std::size_t>(m_list.m_committedBytes - keep), error)) {
        RaiseMemoryError(error);
    }
    m_list.m_committedBytes = keep;
    m_list.m_committedCount = static_cast<std::int32_t>(keep / m_list.m_itemSize);
}

// Frees whole regions from the end that begin at or past the needed bytes; a region partly needed
// stays, so the capacity can remain above the request.
void TZemListStateNotThreadSafe::ReleaseBeyond(std::int32_t capacity) {
    std::int64_t keep = AlignInt64(static_cast<std::int64_t>(capacity) * m_list.m_itemSize,
                                   GetAllocationGranularity(), true);
    std::int64_t regionStart = m_list.m_reservedBytes;
    while (!m_list.m_regions.empty()) {
        const TZemList::Region& last = m_list.m_regions.back();
        regionStart -= last.size;
        if (regionStart < keep) {
            break;
        }
        std::uint32_t error = 0;
        ReleaseAddressSpace(last.base, static_cast<std::size_t>(last.size), error);
        m_list.m_reservedBytes -= last.size;
        m_list.m_regions.pop_back();
    }
    if (m_list.m_regions.empty()) {
        m_list.m_base = nullptr;
    }
    // Pages in a released region are gone, so the committed size cannot exceed what is reserved.
    m_list.m_committedBytes = std::min(m_list.m_committedBytes, m_list.m_reservedBytes);
    m_list.m_committedCount =
        static_cast<std::int32_t>(m_list.m_committedBytes / m_list.m_itemSize);
    m_list.m_capacity = static_cast<std::int32_t>(m_list.m_reservedBytes / m_list.m_itemSize);
}

void TZemListStateNotThreadSafe::SetCapacity(std::int32_t capacity) {
    // The capacity may not cut off items; the count has to be lowered first.
    if (capacity < 0 || capacity < m_list.m_count) {
        throw EZemListInvalidCapacity(vcl::FormatText("Invalid capacity: %d", capacity));
    }
    if (capacity > m_list.m_capacity) {
        RaiseCapacity(capacity - m_list.m_capacity);
    } else {
        ReleaseBeyond(capacity);
    }
}

void TZemListStateNotThreadSafe::SetCompareFunction(TZemListCompare compare, void* context) {
    if (compare == m_list.m_compare) {
        return;
    }
    m_list.m_compare = compare;
    m_list.m_context = context;
    // The order came from the old function, and a binary search with the new one could miss items
    // without a new sort.
    if (m_list.m_sorted) {
        Sort();
    }
}

void TZemListStateNotThreadSafe::SetDuplicates(TDuplicates duplicates) {
    // Applies to later calls; equal items already in the list stay.
    m_list.m_duplicates = duplicates;
}

void TZemListStateNotThreadSafe::SetSorted(bool sorted) {
    if (m_list.m_sorted == sorted) {
        return;
    }
    m_list.m_sorted = sorted;
    if (sorted) {
        Sort();
    }
}

void TZemListStateNotThreadSafe::SetUseLookupCache(bool use) {
    if (m_list.m_useLookupCache != use) {
        m_list.m_useLookupCache = use;
        ClearLookupCache();
    }
}

// When shrinking, dropped items are finalized before their pages may go. When growing, address
// space comes first, then pages, then InitializeItems, and the count last.
void TZemListStateNotThreadSafe::SetCount(std::int32_t count) {
    const std::int64_t size = m_list.m_itemSize;
    if (count == m_list.m_count) {
        return;
    }
    if (count < 0) {
        throw EZemListInvalidCapacity(vcl::FormatText("Invalid capacity: %d", count));
    }
    if (count < m_list.m_count) {
        m_list.FinalizeItems(m_list.m_base + count * size, m_list.m_count - count);
        m_list.m_count = count;
        Decommit();
        ClearLookupCache();
        return;
    }
    if (count > m_list.m_capacity) {
        // Asking for 1000 items gives 2000; for 200000 the double passes the limit, so 462144 is
        // rounded up to 524288.
        std::int64_t grown =
            2 * static_cast<std::int64_t>(count) <= kGrowthLimit
                ? 2 * static_cast<std::int64_t>(count)
                : AlignInt64(static_cast<std::int64_t>(count) + kGrowthLimit, kGrowthLimit, true);
        SetCapacity(static_cast<std::int32_t>(
            std::min<std::int64_t>(grown, std::numeric_limits<std::int32_t>::max())));
    }
    if (m_list.m_committedCount < count) {
        Commit(count);
    }
    // A kept page can still hold the bytes of earlier items, so new slots are not necessarily
    // zero.
    m_list.InitializeItems(m_list.m_base + m_list.m_count * size, count - m_list.m_count);
    m_list.m_count = count;
}

void TZemListStateNotThreadSafe::Sort() {
    if (m_list.m_count == 0) {
        return;
    }
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(m_list.m_itemSize));
    QuickSort(0, m_list.m_count - 1, scratch.data());
}

void TZemListStateNotThreadSafe::QuickSort(std::int32_t left, std::int32_t right,
                                           std::uint8_t* scratch) {
    const std::size_t size = static_cast<std::size_t>(m_list.m_itemSize);
    auto item = [&](std::int32_t i) { return m_list.m_base + i * size; };
    auto compareAt = [&](std::int32_t i, std::int32_t j) { return Compare(item(i), item(j)); };
    auto swapAt = [&](std::int32_t i, std::int32_t j) {
        std::memcpy(scratch, item(i), size);
        std::memcpy(item(i), item(j), size);
        std::memcpy(item(j), scratch, size);
        ClearLookupCache();
    };
    vcl::IndexQuickSort(left, right, compareAt, swapAt);
}

// --- thread-safe state --------------------------------------------------------------------

TZemListStateThreadSafe::TZemListStateThreadSafe(TZemList& list,
                                                 vcl::IPtr<vcl::IReadWriteSync> sync)
    : TZemListStateNotThreadSafe(list), m_sync(std::move(sync)) {}

// Runs f under the read lock. Hold ends it on leaving, after the result has been formed, and also
// when f throws, for instance on a bad index.
template <typename F>
auto TZemListStateThreadSafe::Reading(F f) {
    struct Hold {
        TZemListStateThreadSafe& state;
        ~Hold() { state.DoEndRead(); }
    };
    DoBeginRead();
    Hold hold{*this};
    return f();
}

// As Reading, but under the write lock, for calls that may change the list or its settings.
template <typename F>
auto TZemListStateThreadSafe::Writing(F f) {
    struct Hold {
        TZemListStateThreadSafe& state;
        ~Hold() { state.DoEndWrite(); }
    };
    DoBeginWrite();
    Hold hold{*this};
    return f();
}

using Plain = TZemListStateNotThreadSafe;

// The names are qualified with Plain to reach the unlocked code. Inside it, calls such as Find or
// SetCount arrive at these overrides again, so the sync object must let a thread nest its holds,
// even a write within a read, as when Find updates the lookup cache.
std::int32_t TZemListStateThreadSafe::Add(const void* item) {
    return Writing([&] { return Plain::Add(item); });
}
void TZemListStateThreadSafe::DeleteRange(std::int32_t index, std::int32_t itemCount) {
    Writing([&] { Plain::DeleteRange(index, itemCount); });
}
void TZemListStateThreadSafe::Exchange(std::int32_t index1, std::int32_t index2, void* scratch) {
    Writing([&] { Plain::Exchange(index1, index2, scratch); });
}
bool TZemListStateThreadSafe::Find(const void* item, std::int32_t& index) {
    return Reading([&] { return Plain::Find(item, index); });
}
// The lock is gone when the pointer arrives, so the caller has to keep other threads from moving
// items while using it.
void* TZemListStateThreadSafe::GetItemPointer(std::int32_t index) {
    return Reading([&] { return Plain::GetItemPointer(index); });
}
std::int32_t TZemListStateThreadSafe::IndexOf(const void* item) {
    return Reading([&] { return Plain::IndexOf(item); });
}
void TZemListStateThreadSafe::Insert(std::int32_t index, const void* item) {
    Writing([&] { Plain::Insert(index, item); });
}
void TZemListStateThreadSafe::ClearLookupCache() {
    Writing([&] { Plain::ClearLookupCache(); });
}
void* TZemListStateThreadSafe::Last() {
    return Reading([&] { return Plain::Last(); });
}
std::int32_t TZemListStateThreadSafe::FindInLookupCache(const void* item) {
    return Reading([&] { return Plain::FindInLookupCache(item); });
}
// Search and deletion share one hold, so the index cannot go stale between them.
std::int32_t TZemListStateThreadSafe::Remove(const void* item) {
    return Writing([&] { return Plain::Remove(item); });
}
void TZemListStateThreadSafe::Grow(std::int32_t minimumCapacity) {
    Writing([&] { Plain::Grow(minimumCapacity); });
}
void TZemListStateThreadSafe::SetCapacity(std::int32_t capacity) {
    Writing([&] { Plain::SetCapacity(capacity); });
}
void TZemListStateThreadSafe::SetCompareFunction(TZemListCompare compare, void* context) {
    Writing([&] { Plain::SetCompareFunction(compare, context); });
}
void TZemListStateThreadSafe::SetDuplicates(TDuplicates duplicates) {
    Writing([&] { Plain::SetDuplicates(duplicates); });
}
// Switching sorting on also sorts within this hold, so a locked Find cannot meet a half-sorted
// list.
void TZemListStateThreadSafe::SetSorted(bool sorted) {
    Writing([&] { Plain::SetSorted(sorted); });
}
void TZemListStateThreadSafe::SetUseLookupCache(bool use) {
    Writing([&] { Plain::SetUseLookupCache(use); });
}
void TZemListStateThreadSafe::SetCount(std::int32_t count) {
    Writing([&] { Plain::SetCount(count); });
}
void TZemListStateThreadSafe::Sort() {
    Writing([&] { Plain::Sort(); });
}
void TZemListStateThreadSafe::SetLookupCache(std::int32_t index, void* item) {
    Writing([&] { Plain::SetLookupCache(index, item); });
}

}  // namespace Zem
