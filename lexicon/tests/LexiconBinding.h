// The lexicon library loaded by name and its 20 functions bound by name, as the index engine
// binds them, and a sink that records the payloads it is given.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexicon/LexiconApi.h"

namespace lexicontest {

// Loads the lexicon library at run time and gives tests what they need to drive it through its C
// interface. Constructing the struct opens the library and looks up each function, with bound
// counting the successes; a test should look at that before calling through the pointers. The
// helpers build keys and payloads carrying a number, RecordingSink collects those numbers from
// searches, and Enumerate turns a whole enumeration into strings that can be compared.
struct Lexicon {
    void* library = nullptr;
    LexiconCreateFunction Create = nullptr;
    LexiconDestroyFunction Destroy = nullptr;
    LexiconGetCountFunction GetCount = nullptr;
    LexiconHandleFunction IterationStart = nullptr;
    LexiconAtEndFunction IterationAtEnd = nullptr;
    LexiconGetCurrentFunction IterationGetCurrent = nullptr;
    LexiconAtEndFunction IterationNext = nullptr;
    LexiconHandleFunction IterationFinish = nullptr;
    LexiconHandleFunction PreCommit = nullptr;
    LexiconHandleFunction Commit = nullptr;
    LexiconHandleFunction Rollback = nullptr;
    LexiconAddFunction Add = nullptr;
    LexiconBeginUpdateFunction BeginUpdate = nullptr;
    LexiconEndUpdateFunction EndUpdate = nullptr;
    LexiconCancelUpdateFunction CancelUpdate = nullptr;
    LexiconFindFunction Find = nullptr;
    LexiconFindFunction FindPrefix = nullptr;
    LexiconFindRangeFunction FindLowerThan = nullptr;
    LexiconFindRangeFunction FindHigherThan = nullptr;
    LexiconFindFunction FindNotEqual = nullptr;
    // Reaches 20 when every name was found; a lower number means that some pointers are still
    // null.
    int bound = 0;

    template <class F>
    void Bind(F& function, const char* name) {
        // A name the library does not export gives null, which is stored and not counted.
        function = reinterpret_cast<F>(::dlsym(library, name));
        bound += function != nullptr ? 1 : 0;
    }

    explicit Lexicon(const char* path) {
        // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps
        // the library's symbols from being used to resolve those of others loaded later.
        library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
        // The function pointers then keep their null defaults, and bound stays 0.
        if (library == nullptr) {
            return;
        }
        Bind(Create, "LexiconCreate");
        Bind(Destroy, "LexiconDestroy");
        Bind(GetCount, "LexiconGetCount");
        Bind(IterationStart, "LexiconIterationStart");
        Bind(IterationAtEnd, "LexiconIterationAtEnd");
        Bind(IterationGetCurrent, "LexiconIterationGetCurrent");
        Bind(IterationNext, "LexiconIterationNext");
        Bind(IterationFinish, "LexiconIterationFinish");
        Bind(PreCommit, "LexiconPreCommit");
        Bind(Commit, "LexiconCommit");
        Bind(Rollback, "LexiconRollback");
        Bind(Add, "LexiconAdd");
        Bind(BeginUpdate, "LexiconBeginUpdate");
        Bind(EndUpdate, "LexiconEndUpdate");
        Bind(CancelUpdate, "LexiconCancelUpdate");
        Bind(Find, "LexiconFind");
        Bind(FindPrefix, "LexiconFindPrefix");
        Bind(FindLowerThan, "LexiconFindLowerThan");
        Bind(FindHigherThan, "LexiconFindHigherThan");
        Bind(FindNotEqual, "LexiconFindNotEqual");
    }
};

// The key only points at the text, which must outlive it. Clearing the whole struct first leaves
// no stray bytes beside the member that is set.
inline LexiconKeyValue StringKey(const char* text) {
    LexiconKeyValue key;
    std::memset(&key, 0, sizeof key);
    key.type = LEXICON_KEY_STRING;
    key.value.string = text;
    return key;
}
inline LexiconKeyValue IntegerKey(std::int32_t value) {
    LexiconKeyValue key;
    std::memset(&key, 0, sizeof key);
    key.type = LEXICON_KEY_INTEGER;
    key.value.integer = value;
    return key;
}
inline LexiconKeyValue DateKey(double value) {
    LexiconKeyValue key;
    std::memset(&key, 0, sizeof key);
    key.type = LEXICON_KEY_DATE;
    key.value.date = value;
    return key;
}
// The tag lies in the first bytes, where TagOf reads it back; byte 19 is set too, so a payload
// also has something other than zeros far behind the tag.
inline BTreeValue Payload(int tag) {
    BTreeValue payload;
    std::memset(payload.bytes, 0, sizeof payload.bytes);
    std::memcpy(payload.bytes, &tag, sizeof tag);
    payload.bytes[19] = 0xA5;
    return payload;
}
inline int TagOf(const void* payload) {
    int tag = 0;
    // Copied rather than read through an int pointer, since the payload bytes may have no int
    // alignment.
    std::memcpy(&tag, payload, sizeof tag);
    return tag;
}

// A caller's object with a table of methods; the library calls the one at index 4.
struct RecordingSink {
    // Must stay the first member: the library takes the pointer at the start of the object as its
    // table.
    const void* const* table;
    // The tags in the order the sink was called, so a test can check the order of a search as well
    // as its hits.
    std::vector<int> tags;

    // Static, so it has no hidden argument and can be called as a plain function with the object
    // passed first.
    static int32_t Receive(void* sink, const void* payload) {
        static_cast<RecordingSink*>(sink)->tags.push_back(TagOf(payload));
        return 0;
    }
    static int32_t Unused(void*, const void*) { return 0; }
    static const void* const kTable[5];

    RecordingSink() : table(kTable) {}
};

// Only index 4 records. A call to one of the first three would leave tags empty, so a wrong index
// shows up as a missing result.
inline const void* const RecordingSink::kTable[5] = {
    reinterpret_cast<const void*>(&RecordingSink::Unused),
    reinterpret_cast<const void*>(&RecordingSink::Unused),
    reinterpret_cast<const void*>(&RecordingSink::Unused), nullptr,
    reinterpret_cast<const void*>(&RecordingSink::Receive)};

// Every entry of an enumeration, as "type/field/value/payload tag".
inline std::vector<std::string> Enumerate(Lexicon& api, LexiconHandle* handle) {
    std::vector<std::string> all;
    api.IterationStart(handle);
    int atEnd = 0;
    // Asked before the first entry is read, because an empty lexicon is at its end right after the
    // start.
    api.IterationAtEnd(handle, &atEnd);
    while (atEnd == 0) {
        int field = 0;
        LexiconKeyValue key;
        BTreeValue payload;
        // A failure is put into the list as an entry of its own, so a comparison with the expected
        // list fails instead of passing on a shortened one.
        if (api.IterationGetCurrent(handle, &field, &key, &payload) != 1) {
            all.push_back("failed");
            break;
        }
        std::string text = std::to_string(key.type) + "/" + std::to_string(field) + "/";
        if (key.type == LEXICON_KEY_STRING) {
            // The text is copied into the string at once, since the library keeps it valid only
            // until the next step.
            text += key.value.string;
        } else if (key.type == LEXICON_KEY_INTEGER) {
            text += std::to_string(key.value.integer);
        } else {
            // std::to_string writes six decimals, so a date of 2.5 appears as 2.500000.
            text += std::to_string(key.value.date);
        }
        all.push_back(text + "/" + std::to_string(TagOf(payload.bytes)));
        if (api.IterationNext(handle, &atEnd) != 1) {
            all.push_back("failed");
            break;
        }
    }
    // Reached after a failure too, since the loop is left by break, so no enumeration stays open
    // in the handle.
    api.IterationFinish(handle);
    return all;
}

}  // namespace lexicontest
