// The results of a search that the list does not show yet, in the order in which they will be
// listed: each with its item, or (a result whose item is not made yet) with the sort keys that
// decide its place, so that only the results about to be listed need items. The keys read for
// results without items are kept between searches, for the arrangement they were read for.
// Threading: none of its own (plain values and the caller's functions); the result search frame
// uses it on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace search {

class TResultIdsDiff;
class TViewItem;

class TPendingResults {
public:
    // The keys that a result's item would get: first and second as its sortedFieldInt and
    // sortedFieldInt2, the text as its SortText, kept at textAt in Texts().
    struct TSortKey {
        std::int32_t first = 0;
        std::int32_t second = 0;
        std::size_t textAt = 0;
        std::size_t textLength = 0;
    };
    // A result found but not listed: its item, or null and the keys its item is placed by.
    struct TResult {
        TViewItem* item = nullptr;
        std::int32_t id = -1;
        TSortKey key;
    };

    // Reads the keys of the ids' results (entry i of keys for ids[i]), appending their texts to
    // texts; false where the keys cannot be read without the items.
    using TKeyReader = std::function<bool(const std::vector<std::int32_t>& ids,
                                          std::vector<TSortKey>& keys, std::u16string& texts)>;
    // Items of the ids, in their order, each with its sort keys (the caller keeps them).
    using TItemMaker = std::function<std::vector<TViewItem*>(const std::vector<std::int32_t>& ids)>;
    // The kept item of an added id that the diff says is cached.
    using TCachedItem = std::function<TViewItem*(std::int32_t id)>;

    // The results that the diff adds, in the search's order, in place of those pending: cached
    // ids with their items, the others with the keys kept for the arrangement or else read by
    // readKeys; where readKeys cannot read them, makeItems makes their items at once (should it
    // throw, the results without items are dropped). Keys of another arrangement are forgotten.
    void Assign(const TResultIdsDiff& diff, std::int32_t arrangeBy, const TCachedItem& cachedItem,
                const TKeyReader& readKeys, const TItemMaker& makeItems);
    // Puts the first count results in display order, each before every later one: sort keys
    // descending, then the text ascending (in the user's collation, as items compare by their
    // SortTextKey), the second key descending, the document id
    // ascending (as the list compares items). The rest stays as it is until it is asked for.
    void SortFront(std::size_t count);
    // Gives the first count results that have none their items (one makeItems call).
    void MakeItems(std::size_t count, const TItemMaker& makeItems);
    // Drops the first count results (listed, or about to be).
    void DropFront(std::size_t count);
    // Drops every pending result; the kept keys stay.
    void Clear();
    // Forgets the kept keys too (the index they were read from went).
    void ForgetKeys();

    std::size_t Size() const { return m_results.size(); }
    bool Empty() const { return m_results.empty(); }
    const TResult& operator[](std::size_t i) const { return m_results[i]; }
    // How many of the first results are in display order.
    std::size_t SortedCount() const { return m_sorted; }
    // The texts of the keys of results without items.
    const std::u16string& Texts() const { return m_texts; }

private:
    std::vector<TResult> m_results;
    // m_results[0, m_sorted) is in display order and precedes the rest.
    std::size_t m_sorted = 0;
    // The keys read for results without items (a document's id keeps its location), for the
    // arrangement m_keysArrangeBy; their texts.
    std::unordered_map<std::int32_t, TSortKey> m_keys;
    std::u16string m_texts;
    std::int32_t m_keysArrangeBy = -1;
};

}  // namespace search
