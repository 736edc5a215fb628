// The 20 exported functions: each catches every failure and answers 0 (null for
// LexiconCreate), so that no exception leaves the library.
#include "Lexicon.h"
#include "Vrel/Services.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Puts a C interface over the Lexicon class, turning exceptions into return values. A call passes
// through Guard, or through GuardSearch for searches, and inside it Get checks the handle and
// KeyOf the key before the Lexicon method runs; their throws thus become the answer 0. An answer
// of 1 says only that the call went through: whether something was found comes back separately.
// LexiconCreate and LexiconDestroy open and end a handle's life, and an update from
// LexiconBeginUpdate must be given to exactly one of LexiconEndUpdate and LexiconCancelUpdate.
[[noreturn]] void ThrowNoLexicon() {
    throw std::invalid_argument("no lexicon");
}

// The lexicon behind a handle, told by the tag that only a live lexicon carries (cheaper than a
// look at its type, on every call of an enumeration).
lexicon::Lexicon* Get(LexiconHandle* handle) {
    // Null is tested first, since reading the tag needs an object.
    if (handle == nullptr || handle->tag != LexiconHandle::kLiveTag) [[unlikely]] {
        ThrowNoLexicon();
    }
    return static_cast<lexicon::Lexicon*>(handle);
}

// The body must do its checks inside the lambda: what throws before Guard is entered is not caught
// here.
template <class Body>
int Guard(Body body) {
    try {
        body();
        return 1;
    } catch (...) {
        return 0;
    }
}

template <class Search>
int GuardSearch(int* found, Search search) {
    // Cleared before the search, so a failed one leaves 0 and not an old value. The sink may
    // already have been given payloads when a search fails partway. A caller that needs no flag
    // may pass null.
    if (found != nullptr) {
        *found = 0;
    }
    return Guard([&] {
        const bool any = search();
        if (found != nullptr) {
            *found = any ? 1 : 0;
        }
    });
}

const LexiconKeyValue& KeyOf(const LexiconKeyValue* key) {
    if (key == nullptr) {
        throw std::invalid_argument("no key");
    }
    return *key;
}

// A negative size becomes 0; cast as it stands, -1 would ask for 4294967295.
std::uint32_t CacheBytes(int cache) {
    return cache > 0 ? static_cast<std::uint32_t>(cache) : 0;
}

// The interface answers a failed opening with null alone: why it failed goes to the error
// stream, which is the program's log.
template <class Reason>
void SayWhyTheOpeningFailed(const char* path, Reason reason) noexcept {
    // The reason comes as a callable because making its text may itself throw; here that is
    // caught, and the path is still reported.
    try {
        std::fprintf(stderr, "LexiconCreate refused %s: %s\n", path, reason().c_str());
    } catch (...) {
        std::fprintf(stderr, "LexiconCreate refused %s\n", path);
    }
}

}  // namespace

extern "C" {

LexiconHandle* LexiconCreate(const char* stringsPath, const char* integersPath,
                             const char* datesPath, int stringsCache, int integersCache,
                             int datesCache) {
    try {
        // A missing path is refused without a message, as there may be no path to print.
        if (stringsPath == nullptr || integersPath == nullptr || datesPath == nullptr) {
            return nullptr;
        }
        return new lexicon::Lexicon(stringsPath, integersPath, datesPath, CacheBytes(stringsCache),
                                    CacheBytes(integersCache), CacheBytes(datesCache));
    } catch (const Vrel::BaseException& error) {
        // The message carries the strings path whichever of the three trees failed to open; the
        // reason tells the rest.
        SayWhyTheOpeningFailed(stringsPath, [&] { return Vrel::ToUtf8(error.What()); });
        return nullptr;
    } catch (const std::exception& error) {
        SayWhyTheOpeningFailed(stringsPath, [&] { return std::string(error.what()); });
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

void LexiconDestroy(LexiconHandle* handle) {
    try {
        // Deleting through the base runs the Lexicon destructor, because the base's is virtual. A
        // null handle is allowed and does nothing.
        delete handle;
    } catch (...) {
    }
}

int LexiconGetCount(LexiconHandle* handle, int* count) {
    return Guard([&] { *count = Get(handle)->Count(); });
}

int LexiconIterationStart(LexiconHandle* handle) {
    return Guard([&] { Get(handle)->IterationStart(); });
}

// Before a start or after a finish this writes 0, as there is no enumeration to be at its end;
// LexiconIterationGetCurrent then answers 1 with a key of type LEXICON_KEY_NONE.
int LexiconIterationAtEnd(LexiconHandle* handle, int* atEnd) {
    return Guard([&] { *atEnd = Get(handle)->IterationAtEnd() ? 1 : 0; });
}

int LexiconIterationGetCurrent(LexiconHandle* handle, int* field, LexiconKeyValue* key,
                               BTreeValue* payload) {
    return Guard([&] { Get(handle)->IterationGetCurrent(field, key, payload); });
}

// Steps and then tells whether an entry is left, so a loop needs LexiconIterationAtEnd only once,
// before its first entry.
int LexiconIterationNext(LexiconHandle* handle, int* atEnd) {
    return Guard([&] {
        lexicon::Lexicon* lexicon = Get(handle);
        lexicon->IterationNext();
        *atEnd = lexicon->IterationAtEnd() ? 1 : 0;
    });
}

int LexiconIterationFinish(LexiconHandle* handle) {
    return Guard([&] { Get(handle)->IterationFinish(); });
}

int LexiconPreCommit(LexiconHandle* handle) {
    return Guard([&] { Get(handle)->PreCommit(); });
}

int LexiconCommit(LexiconHandle* handle) {
    return Guard([&] { Get(handle)->Commit(); });
}

int LexiconRollback(LexiconHandle* handle) {
    return Guard([&] { Get(handle)->Rollback(); });
}

int LexiconAdd(LexiconHandle* handle, int field, const LexiconKeyValue* key,
               const BTreeValue* payload) {
    return Guard([&] {
        // Checked here because Add takes a reference, which cannot stand for a missing payload.
        if (payload == nullptr) {
            throw std::invalid_argument("no payload");
        }
        Get(handle)->Add(field, KeyOf(key), *payload);
    });
}

int LexiconBeginUpdate(LexiconHandle* handle, int field, const LexiconKeyValue* key, void** update,
                       BTreeValue* current) {
    // Cleared first, so a failed call leaves no stale update behind. An entry that does not exist
    // is no failure: the answer is 1 and the update stays null.
    if (update != nullptr) {
        *update = nullptr;
    }
    return Guard([&] { *update = Get(handle)->BeginUpdate(field, KeyOf(key), current); });
}

int LexiconEndUpdate(LexiconHandle* handle, void* update, const BTreeValue* payload) {
    auto* pending = static_cast<lexicon::PendingUpdate*>(update);
    if (pending == nullptr) {
        return 0;
    }
    const int result = Guard([&] {
        if (payload == nullptr) {
            throw std::invalid_argument("no payload");
        }
        Get(handle)->EndUpdate(*pending, *payload);
    });
    // The update is freed whether or not the write succeeded, so after an answer of 0 it must be
    // neither tried again nor cancelled.
    delete pending;
    return result;
}

// Frees the update and leaves the entry as it was. The lexicon is not consulted, so the handle
// plays no part.
int LexiconCancelUpdate(LexiconHandle* /*handle*/, void* update) {
    auto* pending = static_cast<lexicon::PendingUpdate*>(update);
    if (pending == nullptr) {
        return 0;
    }
    delete pending;
    return 1;
}

int LexiconFind(LexiconHandle* handle, int field, const LexiconKeyValue* key, int* found,
                void* sink) {
    return GuardSearch(found, [&] { return Get(handle)->Find(field, KeyOf(key), sink); });
}

int LexiconFindPrefix(LexiconHandle* handle, int field, const LexiconKeyValue* key, int* found,
                      void* sink) {
    return GuardSearch(found, [&] { return Get(handle)->FindPrefix(field, KeyOf(key), sink); });
}

int LexiconFindLowerThan(LexiconHandle* handle, int field, const LexiconKeyValue* key,
                         int inclusive, int* found, void* sink) {
    // The interface has no bool, so every inclusive value but 0 counts as true.
    return GuardSearch(
        found, [&] { return Get(handle)->FindLowerThan(field, KeyOf(key), inclusive != 0, sink); });
}

int LexiconFindHigherThan(LexiconHandle* handle, int field, const LexiconKeyValue* key,
                          int inclusive, int* found, void* sink) {
    return GuardSearch(found, [&] {
        return Get(handle)->FindHigherThan(field, KeyOf(key), inclusive != 0, sink);
    });
}

int LexiconFindNotEqual(LexiconHandle* handle, int field, const LexiconKeyValue* key, int* found,
                        void* sink) {
    return GuardSearch(found, [&] { return Get(handle)->FindNotEqual(field, KeyOf(key), sink); });
}

}  // extern "C"
