// Comparison and hashing objects for the libraries' maps and hash tables: case-insensitive
// orders (ASCII folding for narrow text, the wide case rules for wide text), plain orders and
// the 32-bit FNV-1 string hash. No state beyond a bucket count; safe from any thread.
#pragma once

#include <string>

#include "VrelBase/WString.h"

namespace Vrel {

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
    static bool IsEqual(const std::string& a, const std::string& b);
};

struct NoCaseEqual {
    bool operator()(const std::string& a, const std::string& b) const {
        return NoCase::IsEqual(a, b);
    }
};

struct WNoCase {
    bool operator()(const WString& a, const WString& b) const;
    static bool IsEqual(const WString& a, const WString& b);
};

struct WNoCaseEqual {
    bool operator()(const WString& a, const WString& b) const { return WNoCase::IsEqual(a, b); }
};

bool NoCaseEQ(const std::string& a, const std::string& b);
bool NoCaseNE(const std::string& a, const std::string& b);
bool NoCaseLT(const std::string& a, const std::string& b);
bool NoCaseLE(const std::string& a, const std::string& b);
bool NoCaseGT(const std::string& a, const std::string& b);
bool NoCaseGE(const std::string& a, const std::string& b);
bool WNoCaseEQ(const WString& a, const WString& b);
bool WNoCaseNE(const WString& a, const WString& b);
bool WNoCaseLT(const WString& a, const WString& b);
bool WNoCaseLE(const WString& a, const WString& b);
bool WNoCaseGT(const WString& a, const WString& b);
bool WNoCaseGE(const WString& a, const WString& b);

// Case-sensitive order of zero-terminated texts: narrow characters compare as signed bytes,
// wide ones as unsigned 16-bit values.
template <class Char>
struct StringCompareBase {
    bool operator()(const Char* a, const Char* b) const {
        while (*a == *b && *a != 0) {
            ++a;
            ++b;
        }
        return *a < *b;
    }
};

unsigned HashString(const char* data, unsigned length, unsigned size);
unsigned HashString(const std::string& text, unsigned size);
unsigned HashStringFullTable(const char* data, unsigned length);
unsigned HashWString(const WChar* data, unsigned length, unsigned size);
unsigned HashWString(const WString& text, unsigned size);
unsigned HashWStringFullTable(const WChar* data, unsigned length);

// Hash and plain order for a hash table of `buckets` buckets.
class StringHashCompare {
public:
    explicit StringHashCompare(unsigned buckets) : m_buckets(buckets) {}
    unsigned operator()(const std::string& text) const { return HashString(text, m_buckets); }
    bool operator()(const std::string& a, const std::string& b) const;

private:
    unsigned m_buckets;
};

class WStringHashCompare {
public:
    explicit WStringHashCompare(unsigned buckets) : m_buckets(buckets) {}
    unsigned operator()(const WString& text) const { return HashWString(text, m_buckets); }
    bool operator()(const WString& a, const WString& b) const;

private:
    unsigned m_buckets;
};

}  // namespace Vrel
