// The binding of the lexicon library: loaded by file name on first use (dlopen), its 20 exports
// bound by name, the index's key values converted to key records, every failed call raised as
// an error of the index.
// Thread-safe: loading is serialised by a mutex and tested through an atomic flag; the
// keywords database never calls the exports of one handle from two threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "lexicon/LexiconApi.h"

namespace IndexEngine {

// A key: a UTF-8 string, a 32-bit integer or a date-time (days since 1899-12-30).
struct TLexiconDate {
    double days = 0;
    bool operator==(const TLexiconDate&) const = default;
};
using TLexiconKey = std::variant<std::string, std::int32_t, TLexiconDate>;

struct TLexiconValue {
    std::uint32_t words[5] = {0, 0, 0, 0, 0};
};

// The sink of the look-ups: the library calls the function at index 4 of the object's function
// table (Add) with the object and the payload. No virtual destructor, so that the table holds
// exactly these five functions in this order.
class ILexiconValueSink {
public:
    virtual std::int32_t QueryInterface(const void* iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual std::int32_t Reserve(std::int32_t count) = 0;
    virtual std::int32_t Add(const void* payload) = 0;

protected:
    ~ILexiconValueSink() = default;
};

namespace LexiconLibrary {

constexpr const char* kDefaultFileName = "libLexiconBTree200.so";

// The folder (a trailing delimiter is added when it is not empty) and a file-name override
// (empty: the default name). Set before the first use.
void SetFolder(const std::string& folder);
void SetFileName(const std::string& fileName);
std::string GetFolder();
std::string LibraryPath();
// Loads and binds when not done yet; raises EDesktopIndexLexiconDLLLoadError.
void EnsureLoaded();
// Clears the binding and frees the module (the end of the process, and tests).
void Unload();

// Opens (or creates) the lexicon's three trees. A refused opening is tried again, 20 times in
// all with a pause between (a program started again at once after it was killed can find its
// files still held for a moment); then EDesktopIndexLexiconDLLError.
LexiconHandle* Create(const std::string& textPath, const std::string& integerPath,
                      const std::string& datePath, std::uint32_t textCache,
                      std::uint32_t integerCache, std::uint32_t dateCache);
// The pause between two openings (tests; empty: a tenth of a second).
void SetOpenRetryPauseForTests(std::function<void()> pause);
void Destroy(LexiconHandle* handle);
std::int32_t GetCount(LexiconHandle* handle);
void IterationStart(LexiconHandle* handle);
bool IterationAtEnd(LexiconHandle* handle);
void IterationGetCurrent(LexiconHandle* handle, std::int32_t& fieldID, TLexiconKey& key,
                         TLexiconValue& value);
bool IterationNext(LexiconHandle* handle);
void IterationFinish(LexiconHandle* handle);
void PreCommit(LexiconHandle* handle);
void Commit(LexiconHandle* handle);
void Rollback(LexiconHandle* handle);
void Add(LexiconHandle* handle, std::int32_t fieldID, const TLexiconKey& key,
         const TLexiconValue& value);
// True when the key exists: its value copied out and an update handle set.
bool BeginUpdate(LexiconHandle* handle, std::int32_t fieldID, const TLexiconKey& key, void*& update,
                 TLexiconValue& value);
void EndUpdate(LexiconHandle* handle, void* update, const TLexiconValue& value);
void CancelUpdate(LexiconHandle* handle, void* update);

enum class TLookup { kFind, kPrefix, kNotEqual, kLower, kLowerOrEqual, kHigher, kHigherOrEqual };
bool Find(LexiconHandle* handle, TLookup lookup, std::int32_t fieldID, const TLexiconKey& key,
          ILexiconValueSink* sink);

}  // namespace LexiconLibrary

}  // namespace IndexEngine
