/*
 * Opens a shared library at run time, resolves its exports into a table of function pointers, and
 * wraps them in typed C++ calls. One process-wide state holds the path settings, the module and
 * the table, and the first call that needs an export loads the library through EnsureLoaded. Keys
 * and values are converted to plain records on the way in and back on the way out. Where an
 * export's result goes through Check, a failure becomes an exception that names the export. Folder
 * and file name have to be set before that first load, or followed by Unload, to have an effect.
 */
#include "index/LexiconLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "index/IndexEncoding.h"
#include "index/IndexErrors.h"

namespace IndexEngine::LexiconLibrary {

namespace {

// The pointers start null and are filled as one set by EnsureLoaded, so code that gets the table
// through Loaded need not test single entries.
struct Procs {
    LexiconCreateFunction create = nullptr;
    LexiconDestroyFunction destroy = nullptr;
    LexiconGetCountFunction getCount = nullptr;
    LexiconHandleFunction iterationStart = nullptr;
    LexiconAtEndFunction iterationAtEnd = nullptr;
    LexiconGetCurrentFunction iterationGetCurrent = nullptr;
    LexiconAtEndFunction iterationNext = nullptr;
    LexiconHandleFunction iterationFinish = nullptr;
    LexiconHandleFunction preCommit = nullptr;
    LexiconHandleFunction commit = nullptr;
    LexiconHandleFunction rollback = nullptr;
    LexiconAddFunction add = nullptr;
    LexiconBeginUpdateFunction beginUpdate = nullptr;
    LexiconEndUpdateFunction endUpdate = nullptr;
    LexiconCancelUpdateFunction cancelUpdate = nullptr;
    LexiconFindFunction find = nullptr;
    LexiconFindFunction findPrefix = nullptr;
    LexiconFindRangeFunction findLowerThan = nullptr;
    LexiconFindRangeFunction findHigherThan = nullptr;
    LexiconFindFunction findNotEqual = nullptr;
};

// The mutex covers the path settings and the steps of loading and unloading. The flag loaded is
// atomic so that the usual case, a library already bound, takes no lock.
struct State {
    std::mutex mutex;
    std::string folder;
    std::string fileName;
    // Can be set while loaded is still false: that is the state after the library opened but one
    // of its exports could not be bound.
    void* module = nullptr;
    std::atomic<bool> loaded{false};
    Procs procs;
};

// A function-local static is built on first use, and the language makes that thread-safe, so other
// static initialisers may call in here without depending on their order.
State& GetState() {
    static State state;
    return state;
}

template <typename Proc>
void Bind(void* module, const char* name, Proc& proc) {
    // Clears an error left by an earlier call, so that the text read after a failed dlsym belongs
    // to this symbol.
    dlerror();
    void* symbol = dlsym(module, name);
    // A null address counts as missing even when dlsym reports no error, since the pointer is
    // there to be called; the message then falls back to "not found".
    if (symbol == nullptr) {
        const char* error = dlerror();
        throw EDesktopIndexLexiconDLLLoadError(
            vcl::FormatText("Cannot load lexicon DLL proc \"%s\": %s", name,
                            error != nullptr ? error : "not found"));
    }
    proc = reinterpret_cast<Proc>(symbol);
}

// Each wrapper takes its pointers from here, which is what makes loading lazy: a load error can
// therefore come out of whichever wrapper runs first.
const Procs& Loaded() {
    EnsureLoaded();
    return GetState().procs;
}

// The exports' convention is the reverse of an error code: zero is failure and anything else,
// negative values included, is success.
void Check(std::int32_t result, const char* exportName) {
    if (result == 0) {
        throw EDesktopIndexLexiconDLLError(std::string("Error during ") + exportName);
    }
}

// The record of a key; a string key points into the caller's key, alive for the call.
LexiconKeyValue ToRecord(const TLexiconKey& key) {
    LexiconKeyValue record;
    // Zeroes the whole record, so the parts of the value that the key's type does not use hold no
    // stray bytes when the library reads it.
    std::memset(&record, 0, sizeof record);
    if (const auto* s = std::get_if<std::string>(&key)) {
        record.type = LEXICON_KEY_STRING;
        record.value.string = s->c_str();
    } else if (const auto* i = std::get_if<std::int32_t>(&key)) {
        record.type = LEXICON_KEY_INTEGER;
        record.value.integer = *i;
    } else if (const auto* d = std::get_if<TLexiconDate>(&key)) {
        record.type = LEXICON_KEY_DATE;
        // Rounds down, not towards zero: 45000.75 becomes 45000 and -1.25 becomes -2, so all times
        // of one day give the same key.
        record.value.date = std::floor(d->days);  // the key is the day
    }
    return record;
}

// The reverse of ToRecord. The string is copied into the key, so the key does not depend on the
// record's pointer afterwards; a null pointer gives an empty string. An unknown type also leaves
// an empty string, and the false result is what tells the two apart.
bool ToKey(const LexiconKeyValue& record, TLexiconKey& key) {
    switch (record.type) {
        case LEXICON_KEY_INTEGER:
            key = record.value.integer;
            return true;
        case LEXICON_KEY_DATE:
            key = TLexiconDate{record.value.date};
            return true;
        case LEXICON_KEY_STRING:
            key = std::string(record.value.string != nullptr ? record.value.string : "");
            return true;
        default:
            key = std::string();
            return false;
    }
}

// The payload of a value: five 32-bit little-endian words.
BTreeValue ToPayload(const TLexiconValue& value) {
    BTreeValue payload;
    for (int i = 0; i < 5; ++i) {
        // Word i takes bytes 4 * i to 4 * i + 3, so word 3 fills bytes 12 to 15. The cast to
        // signed only suits PutInt32 and keeps the 32 bits as they are.
        PutInt32(payload.bytes + 4 * i, static_cast<std::int32_t>(value.words[i]));
    }
    return payload;
}

// Must mirror ToPayload word for word; the cast back to unsigned restores values from 0x80000000
// up, which pass through GetInt32 as negative numbers.
void FromPayload(const unsigned char* bytes, TLexiconValue& value) {
    for (int i = 0; i < 5; ++i) {
        value.words[i] = static_cast<std::uint32_t>(GetInt32(bytes + 4 * i));
    }
}

}  // namespace

// Only stores the folder. A module that is already open stays in use until Unload, and the next
// load reads the new setting.
void SetFolder(const std::string& folder) {
    std::lock_guard lock(GetState().mutex);
    GetState().folder = folder;
}

std::string GetFolder() {
    std::lock_guard lock(GetState().mutex);
    return GetState().folder;
}

void SetFileName(const std::string& fileName) {
    std::lock_guard lock(GetState().mutex);
    GetState().fileName = fileName;
}

// Takes no lock, because EnsureLoaded calls it with the mutex held and a second lock of a
// std::mutex by the same thread is not allowed. Folder "/opt/lex" and file "a.so" give
// "/opt/lex/a.so". With no folder the bare name is returned, and dlopen then looks for a name
// without a slash along its own search path.
std::string LibraryPath() {
    State& s = GetState();
    std::string folder = s.folder;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder + (s.fileName.empty() ? kDefaultFileName : s.fileName);
}

void EnsureLoaded() {
    State& s = GetState();
    // Pairs with the release store at the end: a thread that sees true here also sees the filled
    // table.
    if (s.loaded.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard lock(s.mutex);
    // Another thread may have finished loading while this one waited for the mutex.
    if (s.loaded.load()) {
        return;
    }
    // After a failed binding the module is still open, so a later call goes straight to binding
    // and does not look at the path again.
    if (s.module == nullptr) {
        const std::string path = LibraryPath();
        // RTLD_NOW makes unresolved symbols fail here and not in the middle of a later call;
        // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded after
        // it.
        s.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (s.module == nullptr) {
            const char* error = dlerror();
            throw EDesktopIndexLexiconDLLLoadError(vcl::FormatText(
                "Cannot load lexicon DLL \"%s\": %s", path.c_str(), error != nullptr ? error : ""));
        }
    }
    // Bound into a local table first: if any export is missing, Bind throws and the shared table
    // and the flag stay as they were.
    Procs p;
    Bind(s.module, "LexiconCreate", p.create);
    Bind(s.module, "LexiconDestroy", p.destroy);
    Bind(s.module, "LexiconGetCount", p.getCount);
    Bind(s.module, "LexiconIterationStart", p.iterationStart);
    Bind(s.module, "LexiconIterationAtEnd", p.iterationAtEnd);
    Bind(s.module, "LexiconIterationGetCurrent", p.iterationGetCurrent);
    Bind(s.module, "LexiconIterationNext", p.iterationNext);
    Bind(s.module, "LexiconIterationFinish", p.iterationFinish);
    Bind(s.module, "LexiconPreCommit", p.preCommit);
    Bind(s.module, "LexiconCommit", p.commit);
    Bind(s.module, "LexiconRollback", p.rollback);
    Bind(s.module, "LexiconAdd", p.add);
    Bind(s.module, "LexiconBeginUpdate", p.beginUpdate);
    Bind(s.module, "LexiconEndUpdate", p.endUpdate);
    Bind(s.module, "LexiconCancelUpdate", p.cancelUpdate);
    Bind(s.module, "LexiconFind", p.find);
    Bind(s.module, "LexiconFindPrefix", p.findPrefix);
    Bind(s.module, "LexiconFindLowerThan", p.findLowerThan);
    Bind(s.module, "LexiconFindHigherThan", p.findHigherThan);
    Bind(s.module, "LexiconFindNotEqual", p.findNotEqual);
    s.procs = p;
    // Has to come after the table is stored, since readers on the fast path rely on the flag
    // alone.
    s.loaded.store(true, std::memory_order_release);
}

void Unload() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Cleared first, so that later callers leave the fast path and wait for the mutex; the next
    // one to get it loads the library afresh.
    s.loaded.store(false);
    s.procs = Procs{};
    if (s.module != nullptr) {
        dlclose(s.module);
        s.module = nullptr;
    }
}

namespace {
std::mutex g_pauseMutex;
std::function<void()> g_openRetryPause;

// Returns a copy, so the pause runs without the mutex held and may itself call
// SetOpenRetryPauseForTests.
std::function<void()> OpenRetryPause() {
    std::lock_guard lock(g_pauseMutex);
    return g_openRetryPause;
}
}  // namespace

void SetOpenRetryPauseForTests(std::function<void()> pause) {
    std::lock_guard lock(g_pauseMutex);
    g_openRetryPause = std::move(pause);
}

LexiconHandle* Create(const std::string& textPath, const std::string& integerPath,
                      const std::string& datePath, std::uint32_t textCache,
                      std::uint32_t integerCache, std::uint32_t dateCache) {
    // A program started again at once after it was killed can find its files still held for a
    // moment, which refuses the opening: it is tried again for about two seconds before it
    // counts as failed.
    LexiconHandle* handle = nullptr;
    for (int attempt = 0; attempt < 20 && handle == nullptr; ++attempt) {
        // Pauses lie between attempts, not before the first or after the last: 20 attempts make 19
        // pauses of 100 ms, 1.9 seconds in all.
        if (attempt > 0) {
            const std::function<void()> pause = OpenRetryPause();
            if (pause) {
                pause();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        // Only a null handle leads to another attempt. If the library itself cannot be loaded,
        // Loaded throws and ends the loop at once.
        handle = Loaded().create(textPath.c_str(), integerPath.c_str(), datePath.c_str(),
                                 static_cast<int>(textCache), static_cast<int>(integerCache),
                                 static_cast<int>(dateCache));
    }
    if (handle == nullptr) {
        throw EDesktopIndexLexiconDLLError(std::string("Error during LexiconCreate"));
    }
    return handle;
}

void Destroy(LexiconHandle* handle) {
    Loaded().destroy(handle);
}

std::int32_t GetCount(LexiconHandle* handle) {
    int count = 0;
    Check(Loaded().getCount(handle, &count), "LexiconGetCount");
    return count;
}

void IterationStart(LexiconHandle* handle) {
    Check(Loaded().iterationStart(handle), "LexiconIterationStart");
}

bool IterationAtEnd(LexiconHandle* handle) {
    int flag = 0;
    Check(Loaded().iterationAtEnd(handle, &flag), "LexiconIterationAtEnd");
    return flag != 0;
}

// The outputs are written after Check, so a failed call leaves the caller's variables untouched.
void IterationGetCurrent(LexiconHandle* handle, std::int32_t& fieldID, TLexiconKey& key,
                         TLexiconValue& value) {
    LexiconKeyValue record;
    std::memset(&record, 0, sizeof record);
    BTreeValue bytes;
    int field = 0;
    Check(Loaded().iterationGetCurrent(handle, &field, &record, &bytes),
          "LexiconIterationGetCurrent");
    fieldID = field;
    ToKey(record, key);
    FromPayload(bytes.bytes, value);
}

// Returns true when the step has reached the end, not when there is another entry, so its result
// can stand in for a call to IterationAtEnd.
bool IterationNext(LexiconHandle* handle) {
    int atEnd = 0;
    Check(Loaded().iterationNext(handle, &atEnd), "LexiconIterationNext");
    return atEnd != 0;
}

void IterationFinish(LexiconHandle* handle) {
    Check(Loaded().iterationFinish(handle), "LexiconIterationFinish");
}

void PreCommit(LexiconHandle* handle) {
    Check(Loaded().preCommit(handle), "LexiconPreCommit");
}

void Commit(LexiconHandle* handle) {
    Check(Loaded().commit(handle), "LexiconCommit");
}

void Rollback(LexiconHandle* handle) {
    Check(Loaded().rollback(handle), "LexiconRollback");
}

void Add(LexiconHandle* handle, std::int32_t fieldID, const TLexiconKey& key,
         const TLexiconValue& value) {
    LexiconKeyValue record = ToRecord(key);
    const BTreeValue payload = ToPayload(value);
    Check(Loaded().add(handle, fieldID, &record, &payload), "LexiconAdd");
}

// True means an update was begun: value holds the current words, and update is the token to hand
// to EndUpdate or CancelUpdate. False means none was begun, with update null and value unchanged;
// failure of the call itself throws.
bool BeginUpdate(LexiconHandle* handle, std::int32_t fieldID, const TLexiconKey& key, void*& update,
                 TLexiconValue& value) {
    LexiconKeyValue record = ToRecord(key);
    // Nulled before the call because the pointer alone decides afterwards whether current was
    // filled and may be read.
    update = nullptr;
    BTreeValue current;
    Check(Loaded().beginUpdate(handle, fieldID, &record, &update, &current), "LexiconBeginUpdate");
    if (update != nullptr) {
        FromPayload(current.bytes, value);
    }
    return update != nullptr;
}

void EndUpdate(LexiconHandle* handle, void* update, const TLexiconValue& value) {
    const BTreeValue payload = ToPayload(value);
    Check(Loaded().endUpdate(handle, update, &payload), "LexiconEndUpdate");
}

void CancelUpdate(LexiconHandle* handle, void* update) {
    try {
        Loaded().cancelUpdate(handle, update);
    } catch (const EDesktopIndexLexiconDLLLoadError&) {
        // A load failure is ignored here: there is nothing to cancel then.
    }
}

// Having no match is an ordinary false, while a failed lookup throws. The sink goes to the library
// as it is.
bool Find(LexiconHandle* handle, TLookup lookup, std::int32_t fieldID, const TLexiconKey& key,
          ILexiconValueSink* sink) {
    const Procs& p = Loaded();
    LexiconKeyValue record = ToRecord(key);
    int found = 0;
    switch (lookup) {
        case TLookup::kFind:
            Check(p.find(handle, fieldID, &record, &found, sink), "LexiconFind");
            break;
        case TLookup::kPrefix:
            Check(p.findPrefix(handle, fieldID, &record, &found, sink), "LexiconFindPrefix");
            break;
        case TLookup::kNotEqual:
            Check(p.findNotEqual(handle, fieldID, &record, &found, sink), "LexiconFindNotEqual");
            break;
        case TLookup::kLower:
        case TLookup::kLowerOrEqual:
            // One export serves both the strict and the inclusive lookup: -1 asks for the bound
            // itself to be included, 0 leaves it out. The higher lookups below work the same way.
            Check(p.findLowerThan(handle, fieldID, &record,
                                  lookup == TLookup::kLowerOrEqual ? -1 : 0, &found, sink),
                  "LexiconFindLowerThan");
            break;
        case TLookup::kHigher:
        case TLookup::kHigherOrEqual:
            Check(p.findHigherThan(handle, fieldID, &record,
                                   lookup == TLookup::kHigherOrEqual ? -1 : 0, &found, sink),
                  "LexiconFindHigherThan");
            break;
    }
    return found != 0;
}

}  // namespace IndexEngine::LexiconLibrary
