// A B-tree of byte-string keys and values for the tests: keys ordered byte by byte, a shorter
// key before a longer one that begins with it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "VrelBTree/BTree.h"

namespace btreetest {

// Gives tests a concrete BTree that takes and returns std::string. The options go to the base
// constructor and the fixed-length fields, Make wraps strings as records for the calls into the
// tree, and Less supplies the order that lookups and walks depend on. Get and Set find the
// position first and then read or overwrite it, while All copies out the whole content.
struct Options {
    bool duplicates = false;
    bool fixedKey = false;
    bool values = true;
    bool fixedValue = false;
    std::uint32_t keyLength = 0;
    std::uint32_t valueLength = 0;
    // 262144 bytes, four times the 65536 that the constructor passes just before it.
    std::uint32_t cacheSize = 4 * 65536;
    bool readOnly = false;
};

class TestTree : public VrelBTree::BTree {
public:
    explicit TestTree(const std::string& path, const Options& options = Options())
        : BTree(path, options.duplicates, options.fixedKey, options.values, options.fixedValue,
                65536, options.cacheSize, options.readOnly, false) {
        // Assigned after the base constructor has finished, so nothing it does can depend on these
        // two lengths.
        m_fixedKeyLength = options.keyLength;
        m_fixedValueLength = options.valueLength;
    }
    ~TestTree() override = default;

    // The record only points into the strings, which must outlive it. With the default value that
    // is a temporary, gone at the end of the calling expression, so use Make(key) directly as an
    // argument.
    static Record Make(const std::string& key, const std::string& value = std::string()) {
        Record record;
        record.key = key.data();
        record.keyLength = static_cast<std::uint32_t>(key.size());
        record.value = value.data();
        record.valueLength = static_cast<std::uint32_t>(value.size());
        return record;
    }

    bool Put(const std::string& key, const std::string& value) {
        return Insert(Make(key, value)).second;
    }
    // The value of the key, or false.
    bool Get(const std::string& key, std::string* value) {
        // Opened before Find so that it still covers the copy of the value; a missing key leaves
        // *value untouched.
        VrelBTree::CacheOperation operation(this);
        VrelBTree::BTreeIterator it = Find(Make(key));
        if (it.IsEnd()) {
            return false;
        }
        const Record record = GetRecord(it.GetCurrentPage(), it.GetCurrentRecord());
        value->assign(static_cast<const char*>(record.value), record.valueLength);
        return true;
    }
    // Changes existing keys only: an unknown key returns false and nothing is inserted.
    bool Set(const std::string& key, const std::string& value) {
        VrelBTree::CacheOperation operation(this);
        VrelBTree::BTreeIterator it = Find(Make(key));
        if (it.IsEnd()) {
            return false;
        }
        Update(it, Make(key, value));
        return true;
    }
    unsigned int Remove(const std::string& key) { return Erase(Make(key)); }
    std::vector<std::pair<std::string, std::string>> All() {
        std::vector<std::pair<std::string, std::string>> all;
        for (VrelBTree::BTreeIterator it = Begin(); !it.IsEnd(); ++it) {
            VrelBTree::CacheOperation operation(this);
            const Record record = GetRecord(it.GetCurrentPage(), it.GetCurrentRecord());
            // A null value is read with length 0, so trees without values yield empty strings.
            all.emplace_back(std::string(static_cast<const char*>(record.key), record.keyLength),
                             std::string(static_cast<const char*>(record.value),
                                         record.value != nullptr ? record.valueLength : 0));
        }
        return all;
    }

    using BTree::Add;
    using BTree::Begin;
    using BTree::Clear;
    using BTree::End;
    using BTree::Erase;
    using BTree::Find;
    using BTree::FindEx;
    using BTree::Insert;
    using BTree::LowerBound;
    using BTree::Remove;
    using BTree::Size;
    using BTree::Update;
    using BTree::UpperBound;

protected:
    // Values take no part in the order. For "ab" and "abc" the two common bytes are equal and the
    // shorter length decides; equal keys are not less either way round.
    bool Less(const Record& a, const Record& b) const override {
        const std::uint32_t common = std::min(a.keyLength, b.keyLength);
        // An empty key skips memcmp, as its pointer may be null.
        const int order = common == 0 ? 0 : std::memcmp(a.key, b.key, common);
        return order < 0 || (order == 0 && a.keyLength < b.keyLength);
    }
};

// A key that sorts in the order of its number.
inline std::string Key(int number, std::size_t length = 8) {
    std::string key = std::to_string(number);
    // Key(42) is "00000042"; without the zeros "10" would sort before "9". The length test keeps
    // the unsigned subtraction from wrapping, and a number with more digits than that stays
    // unpadded.
    key.insert(0, std::string(length > key.size() ? length - key.size() : 0, '0'));
    return key;
}

}  // namespace btreetest
