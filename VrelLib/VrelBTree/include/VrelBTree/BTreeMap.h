// A typed map over the B-tree: keys and values encoded into records by traits, ordered by the
// key type's byte rule (FastLess), with iterators that decode their entry. Compiled into the
// library that uses it (the lexicon keeps its three dictionaries in such maps).
// Not synchronised: a map and its iterators belong to one thread at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "VrelBTree/BTree.h"

namespace VrelBTree {

// The 20-byte payload of a lexicon entry, stored and returned as it is.
struct BTreeValue {
    unsigned char bytes[20];
};

namespace MapCoding {

inline void Put32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}
inline std::uint32_t Take32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
// Eight bytes as a big-endian number, whose order is that of the bytes.
inline std::uint64_t Take64BigEndian(const unsigned char* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::little) {
        value = __builtin_bswap64(value);
    }
    return value;
}
inline std::uint32_t Take32Of(const void* at) {
    return Take32(static_cast<const unsigned char*>(at));
}
// The first `count` bytes of a key that may be shorter (a damaged record): missing bytes are 0.
inline void Head(const void* key, std::uint32_t length, unsigned char* out, std::uint32_t count) {
    if (length >= count) {
        std::memcpy(out, key, count);  // the usual case: count is a constant of the caller
        return;
    }
    std::memset(out, 0, count);
    std::memcpy(out, key, length);
}

}  // namespace MapCoding

// Encoding of keys and values into record bytes.
template <class T>
struct BTreeTraitsT;

template <>
struct BTreeTraitsT<std::pair<std::int32_t, std::string>> {
    using Type = std::pair<std::int32_t, std::string>;
    static constexpr bool kFixed = false;
    static constexpr std::uint32_t kFixedLength = 0;
    static std::uint64_t Length(const Type& key) {
        return 6 + static_cast<std::uint64_t>(key.second.size());
    }
    // `out` holds Length(key) bytes: i32 field, u16 string length, the string's bytes.
    static void Encode(const Type& key, unsigned char* out) {
        MapCoding::Put32(out, static_cast<std::uint32_t>(key.first));
        const auto size = static_cast<std::uint32_t>(key.second.size());
        out[4] = static_cast<unsigned char>(size);
        out[5] = static_cast<unsigned char>(size >> 8);
        if (size != 0) {
            std::memcpy(out + 6, key.second.data(), size);
        }
    }
    static void Decode(const void* bytes, std::uint32_t length, Type& key) {
        unsigned char head[6];
        MapCoding::Head(bytes, length, head, 6);
        key.first = static_cast<std::int32_t>(MapCoding::Take32(head));
        const std::uint32_t stored = length < 6 ? 0 : length - 6;
        // Cleared and appended: the decoded text never overlaps the stored one, which spares
        // assign's check for that on every step of a walk.
        key.second.clear();
        key.second.append(static_cast<const char*>(bytes) + (length < 6 ? length : 6), stored);
    }
};

template <>
struct BTreeTraitsT<std::pair<std::int32_t, std::int32_t>> {
    using Type = std::pair<std::int32_t, std::int32_t>;
    static constexpr bool kFixed = true;
    static constexpr std::uint32_t kFixedLength = 8;
    static std::uint64_t Length(const Type&) { return 8; }
    static void Encode(const Type& key, unsigned char* out) {
        MapCoding::Put32(out, static_cast<std::uint32_t>(key.first));
        MapCoding::Put32(out + 4, static_cast<std::uint32_t>(key.second));
    }
    static void Decode(const void* bytes, std::uint32_t length, Type& key) {
        unsigned char head[8];
        MapCoding::Head(bytes, length, head, 8);
        key.first = static_cast<std::int32_t>(MapCoding::Take32(head));
        key.second = static_cast<std::int32_t>(MapCoding::Take32(head + 4));
    }
};

template <>
struct BTreeTraitsT<std::pair<std::int32_t, double>> {
    using Type = std::pair<std::int32_t, double>;
    static constexpr bool kFixed = true;
    static constexpr std::uint32_t kFixedLength = 12;
    static std::uint64_t Length(const Type&) { return 12; }
    static void Encode(const Type& key, unsigned char* out) {
        MapCoding::Put32(out, static_cast<std::uint32_t>(key.first));
        std::uint64_t bits;
        std::memcpy(&bits, &key.second, sizeof bits);
        MapCoding::Put32(out + 4, static_cast<std::uint32_t>(bits));
        MapCoding::Put32(out + 8, static_cast<std::uint32_t>(bits >> 32));
    }
    static void Decode(const void* bytes, std::uint32_t length, Type& key) {
        unsigned char head[12];
        MapCoding::Head(bytes, length, head, 12);
        key.first = static_cast<std::int32_t>(MapCoding::Take32(head));
        const std::uint64_t bits = MapCoding::Take32(head + 4) |
                                   static_cast<std::uint64_t>(MapCoding::Take32(head + 8)) << 32;
        std::memcpy(&key.second, &bits, sizeof bits);
    }
};

template <>
struct BTreeTraitsT<BTreeValue> {
    using Type = BTreeValue;
    static constexpr bool kFixed = true;
    static constexpr std::uint32_t kFixedLength = 20;
    static std::uint64_t Length(const Type&) { return 20; }
    static void Encode(const Type& value, unsigned char* out) { std::memcpy(out, value.bytes, 20); }
    static void Decode(const void* bytes, std::uint32_t length, Type& value) {
        MapCoding::Head(bytes, length, value.bytes, 20);
    }
};

// The order of encoded keys: the field number as a signed integer, then the value.
template <class Key>
struct FastLess;

template <>
struct FastLess<std::pair<std::int32_t, std::string>> {
    static constexpr BTree::KeyOrder kOrder = BTree::KeyOrder::kFieldString;
    bool operator()(const BTree::Record& a, const BTree::Record& b) const {
        std::int32_t fa;
        std::int32_t fb;
        if (a.keyLength >= 6 && b.keyLength >= 6) {
            fa = static_cast<std::int32_t>(MapCoding::Take32Of(a.key));
            fb = static_cast<std::int32_t>(MapCoding::Take32Of(b.key));
        } else {
            unsigned char ha[6];
            unsigned char hb[6];
            MapCoding::Head(a.key, a.keyLength, ha, 6);
            MapCoding::Head(b.key, b.keyLength, hb, 6);
            fa = static_cast<std::int32_t>(MapCoding::Take32(ha));
            fb = static_cast<std::int32_t>(MapCoding::Take32(hb));
        }
        if (fa != fb) {
            return fa < fb;
        }
        const std::uint32_t la = a.keyLength < 6 ? 0 : a.keyLength - 6;
        const std::uint32_t lb = b.keyLength < 6 ? 0 : b.keyLength - 6;
        const std::uint32_t common = la < lb ? la : lb;
        const auto* ta = static_cast<const unsigned char*>(a.key) + 6;
        const auto* tb = static_cast<const unsigned char*>(b.key) + 6;
        // Eight bytes at a time, as big-endian numbers: the texts are short.
        std::uint32_t i = 0;
        for (; i + 8 <= common; i += 8) {
            const std::uint64_t wa = MapCoding::Take64BigEndian(ta + i);
            const std::uint64_t wb = MapCoding::Take64BigEndian(tb + i);
            if (wa != wb) {
                return wa < wb;
            }
        }
        for (; i < common; ++i) {
            if (ta[i] != tb[i]) {
                return ta[i] < tb[i];
            }
        }
        return la < lb;
    }
};

template <>
struct FastLess<std::pair<std::int32_t, std::int32_t>> {
    static constexpr BTree::KeyOrder kOrder = BTree::KeyOrder::kFieldInteger;
    bool operator()(const BTree::Record& a, const BTree::Record& b) const {
        std::pair<std::int32_t, std::int32_t> ka;
        std::pair<std::int32_t, std::int32_t> kb;
        BTreeTraitsT<std::pair<std::int32_t, std::int32_t>>::Decode(a.key, a.keyLength, ka);
        BTreeTraitsT<std::pair<std::int32_t, std::int32_t>>::Decode(b.key, b.keyLength, kb);
        return ka < kb;
    }
};

template <>
struct FastLess<std::pair<std::int32_t, double>> {
    static constexpr BTree::KeyOrder kOrder = BTree::KeyOrder::kFieldDate;
    bool operator()(const BTree::Record& a, const BTree::Record& b) const {
        std::pair<std::int32_t, double> ka;
        std::pair<std::int32_t, double> kb;
        BTreeTraitsT<std::pair<std::int32_t, double>>::Decode(a.key, a.keyLength, ka);
        BTreeTraitsT<std::pair<std::int32_t, double>>::Decode(b.key, b.keyLength, kb);
        if (ka.first != kb.first) {
            return ka.first < kb.first;
        }
        return ka.second < kb.second;
    }
};

template <class Key, class Value, class Order = FastLess<Key>, bool allowDuplicates = false,
          class KeyTraits = BTreeTraitsT<Key>, class ValueTraits = BTreeTraitsT<Value>>
class BTreeMap : public BTree {
public:
    struct value_type {
        Key first;
        Value second;
    };

    // A position that decodes its entry when it is read after a move.
    template <class Base>
    class Position : public Base {
    public:
        Position() = default;
        Position(const Base& base) : Base(base) {}  // NOLINT: positions of the tree convert
        const value_type& operator*() const {
            if (this->m_changed) {
                Refresh();
            }
            return m_entry;
        }
        const value_type* operator->() const { return &**this; }
        using Base::operator++;
        Position& operator++() {
            this->m_tree->Advance(*this);
            return *this;
        }
        // The decoded entry, to change before update().
        value_type& Entry() {
            **this;
            return m_entry;
        }

    private:
        void Refresh() const {
            Record record;
            if (this->m_tree->ReadMappedRecord(this->m_page, this->m_record, record)) {
                // A walk along a leaf reads its records where they are mapped.
                Decode(record);
            } else {
                CacheOperation operation(this->m_tree);
                Decode(this->m_tree->GetRecord(this->m_page, this->m_record));
            }
            const_cast<Position*>(this)->m_changed = false;
        }
        void Decode(const Record& record) const {
            KeyTraits::Decode(record.key, record.keyLength, m_entry.first);
            ValueTraits::Decode(record.value, record.value != nullptr ? record.valueLength : 0,
                                m_entry.second);
        }

        mutable value_type m_entry{};
    };

    using iterator = Position<BTreeIterator>;
    using const_iterator = Position<BTreeConstIterator>;

    // The file is on `env` (which outlives the map), by default on the POSIX file system.
    BTreeMap(const std::string& path, bool fixedKeyLength, bool fixedValueLength,
             std::uint32_t pageSize, std::uint32_t cacheSize, bool readOnly, bool deleteOnDestroy,
             platform::FileEnv& env = platform::PosixFileEnv())
        : BTree(path, allowDuplicates, fixedKeyLength, true, fixedValueLength, pageSize, cacheSize,
                readOnly, deleteOnDestroy, env) {
        if (fixedKeyLength) {
            m_fixedKeyLength = KeyTraits::kFixedLength;
        }
        if (fixedValueLength) {
            m_fixedValueLength = ValueTraits::kFixedLength;
        }
        if constexpr (std::is_same_v<Order, FastLess<Key>>) {
            m_keyOrder = FastLess<Key>::kOrder;
        }
    }
    ~BTreeMap() override = default;

    iterator begin() { return iterator(Begin()); }
    iterator end() { return iterator(End()); }
    const_iterator cbegin() const { return const_iterator(Begin()); }
    const_iterator cend() const { return const_iterator(End()); }
    unsigned int size() const { return Size(); }

    iterator find(const Key& key) {
        if (KeyTraits::Length(key) > m_scratchSize) {
            return end();  // such a key cannot be stored
        }
        KeyTraits::Encode(key, m_keyBuffer);
        return iterator(Find(KeyRecord(m_keyBuffer, key)));
    }
    iterator lower_bound(const Key& key) { return Bound(key, true); }
    iterator upper_bound(const Key& key) { return Bound(key, false); }

    std::pair<iterator, bool> insert(const value_type& entry) {
        CheckLength(entry);
        KeyTraits::Encode(entry.first, m_keyBuffer);
        ValueTraits::Encode(entry.second, m_valueBuffer);
        const auto result = Insert(EntryRecord(entry));
        return {iterator(result.first), result.second};
    }

    // Writes the iterator's decoded entry back; the iterator takes the entry's new position.
    void update(iterator& position) {
        value_type entry = position.Entry();
        CheckLength(entry);
        KeyTraits::Encode(entry.first, m_keyBuffer);
        ValueTraits::Encode(entry.second, m_valueBuffer);
        position = iterator(Update(position, EntryRecord(entry)));
        position.Entry() = entry;
    }

    // Writes a new value for the entry at `position`, its key as the record holds it; the
    // iterator takes the entry's new position.
    void update_value(iterator& position, const Value& value) {
        std::uint32_t keyLength = 0;
        {
            CacheOperation operation(this);
            const Record current =
                GetRecord(position.GetCurrentPage(), position.GetCurrentRecord());
            if (current.keyLength > m_scratchSize ||
                current.keyLength + ValueTraits::Length(value) > GetMaxRecordSize()) {
                ThrowRecordTooLargeException(GetFilename());
            }
            keyLength = current.keyLength;
            std::memcpy(m_keyBuffer, current.key, keyLength);
        }
        ValueTraits::Encode(value, m_valueBuffer);
        Record record;
        record.key = m_keyBuffer;
        record.keyLength = keyLength;
        record.value = m_valueBuffer;
        record.valueLength = static_cast<std::uint32_t>(ValueTraits::Length(value));
        position = iterator(Update(position, record));
    }
    // The value of the entry at `position`, decoded alone (the key is not).
    Value value_at(const iterator& position) const {
        Value value;
        Record record;
        if (ReadMappedRecord(position.GetCurrentPage(), position.GetCurrentRecord(), record)) {
            DecodeValue(record, value);
        } else {
            CacheOperation operation(this);
            DecodeValue(GetRecord(position.GetCurrentPage(), position.GetCurrentRecord()), value);
        }
        return value;
    }

protected:
    bool Less(const Record& a, const Record& b) const override { return Order()(a, b); }

private:
    static void DecodeValue(const Record& record, Value& value) {
        ValueTraits::Decode(record.value, record.value != nullptr ? record.valueLength : 0, value);
    }
    void CheckLength(const value_type& entry) const {
        if (KeyTraits::Length(entry.first) + ValueTraits::Length(entry.second) >
            GetMaxRecordSize()) {
            ThrowRecordTooLargeException(GetFilename());
        }
    }
    Record KeyRecord(const unsigned char* bytes, const Key& key) const {
        Record record;
        record.key = bytes;
        record.keyLength = static_cast<std::uint32_t>(KeyTraits::Length(key));
        return record;
    }
    Record EntryRecord(const value_type& entry) const {
        Record record = KeyRecord(m_keyBuffer, entry.first);
        record.value = m_valueBuffer;
        record.valueLength = static_cast<std::uint32_t>(ValueTraits::Length(entry.second));
        return record;
    }
    iterator Bound(const Key& key, bool lower) {
        const std::uint64_t length = KeyTraits::Length(key);
        std::vector<unsigned char> large;
        unsigned char* bytes = m_keyBuffer;
        if (length > m_scratchSize) {
            large.resize(static_cast<std::size_t>(length));
            bytes = large.data();
        }
        KeyTraits::Encode(key, bytes);
        const Record record = KeyRecord(bytes, key);
        return iterator(lower ? LowerBound(record) : UpperBound(record));
    }
};

}  // namespace VrelBTree
