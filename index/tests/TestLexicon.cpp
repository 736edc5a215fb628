// A lexicon library for the index engine's tests: the 20 exports over three ordered in-memory
// maps kept in files, with a two-phase commit (the new maps written under ".pre" names, then
// renamed), a hook on every write and rename, and a commit that can be made to fail at a map.
// Thread-safe as the index uses it: one caller per handle at a time.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "lexicon/LexiconApi.h"

namespace {

using Value = std::array<std::uint8_t, 20>;
// LexiconAdd, the update calls and LexiconIterationGetCurrent copy this many bytes to or from a
// BTreeValue, so it must stay equal to the size of Value.
constexpr int kLexiconValueSize = 20;

// A key of one map: the field ID, then the string, integer or date.
struct Key {
    // Unlike the members below it, this has no initial value. The exports declare an empty Key and
    // let MapOf assign all of it before it is read.
    std::int32_t field;
    std::string text;
    std::int32_t integer = 0;
    double date = 0;
    // Entries sort by field first, so those of one field lie side by side, which Deliver relies
    // on. Within one map two of the other three members keep their defaults, so the member the map
    // uses decides the rest of the order.
    bool operator<(const Key& o) const {
        return std::tie(field, text, integer, date) < std::tie(o.field, o.text, o.integer, o.date);
    }
};

// Shared by every handle in the process. It runs synchronously, before the file operation it
// names, with "write", "rename" or "delete" and the path.
void (*g_hook)(const char*, const char*) = nullptr;
int g_failCommitAtMap = 0;
int g_failCommitTimes = 0;

void Notify(const char* op, const std::string& path) {
    if (g_hook != nullptr) {
        g_hook(op, path.c_str());
    }
}

// A rename changes the folder, not the file, so syncing the file alone would not make the new name
// durable. The path needs a folder part: for "/tmp/t/text" the folder synced is "/tmp/t".
bool SyncFolder(const std::string& path) {
    std::string folder = path.substr(0, path.rfind('/'));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

struct Map {
    std::string path;
    int kind = 0;  // 0 text, 1 integer, 2 date
    std::map<Key, Value> entries;

    // Replaces the entries with those of the file, so uncommitted changes go and iterators to
    // entries become invalid. On false the entries read before the damaged one are still in the
    // map.
    bool Load() {
        entries.clear();
        FILE* f = std::fopen(path.c_str(), "rb");
        // A failed open gives an empty map and success, which lets LexiconCreate work on paths
        // where nothing has been committed yet.
        if (f == nullptr) {
            return true;
        }
        bool ok = true;
        std::int32_t head[2];
        // An entry is two 4-byte integers, then the key's remainder, then the 20 value bytes. The
        // first integer is the field; the second is the text length, the integer key, or an unused
        // 0 for a date. The text "cat" takes 8 + 3 + 20 = 31 bytes, an integer 28 and a date 36.
        while (std::fread(head, 4, 2, f) == 2) {
            Key key{head[0], {}, 0, 0};
            if (kind == 0) {
                // The length comes from the file, so it is checked before it sizes the string. The
                // shift binds tighter than the comparison: the limit is 1,048,576 bytes.
                if (head[1] < 0 || head[1] > 1 << 20) {
                    ok = false;
                    break;
                }
                key.text.resize(static_cast<std::size_t>(head[1]));
                ok = std::fread(key.text.data(), 1, key.text.size(), f) == key.text.size();
            } else if (kind == 1) {
                key.integer = head[1];
            } else {
                ok = std::fread(&key.date, 8, 1, f) == 1;
            }
            Value value;
            // The value is read only when the key was read whole; otherwise the stream is no
            // longer at an entry's value.
            ok = ok && std::fread(value.data(), 1, value.size(), f) == value.size();
            if (!ok) {
                break;
            }
            entries[key] = value;
        }
        std::fclose(f);
        return ok;
    }

    // Writes to a ".tmp" file, syncs it and renames it over the target, so a reader of the target
    // finds either the old file or the complete new one. LexiconPreCommit passes the ".pre" name,
    // so the data first lands in ".pre.tmp".
    bool Write(const std::string& target) const {
        const std::string temp = target + ".tmp";
        Notify("write", temp);
        // The user's alone, as the program's lexicon files are.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The open above has already truncated the file and set its mode; fdopen only wraps the
        // descriptor, and after it succeeds fclose closes both.
        FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (f == nullptr) {
            if (fd >= 0) {
                ::close(fd);
            }
            return false;
        }
        for (const auto& [key, value] : entries) {
            std::int32_t head[2] = {
                key.field, kind == 0 ? static_cast<std::int32_t>(key.text.size()) : key.integer};
            std::fwrite(head, 4, 2, f);
            if (kind == 0) {
                std::fwrite(key.text.data(), 1, key.text.size(), f);
            } else if (kind == 2) {
                std::fwrite(&key.date, 8, 1, f);
            }
            std::fwrite(value.data(), 1, value.size(), f);
        }
        // The order matters: fflush moves the buffered bytes to the kernel, and only then can
        // fsync put them on disk.
        bool ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        // fclose stands on the left so that it runs even when the sync failed; the other way round
        // the stream would leak.
        ok = std::fclose(f) == 0 && ok;
        Notify("rename", target);
        return ok && std::rename(temp.c_str(), target.c_str()) == 0 && SyncFolder(target);
    }
};

// What the opaque update pointer refers to. It holds the key rather than an iterator, so it stays
// usable when Load rebuilds the map, but the map pointer reaches into the handle, which must
// outlive it.
struct Update {
    Map* map;
    Key key;
};

}  // namespace

struct LexiconHandle {
    Map maps[3];
    // -1 means no iteration, 0 to 2 the map being walked, 3 the end.
    int iterMap = -1;
    std::map<Key, Value>::iterator iter;
    // Owns the text whose pointer LexiconIterationGetCurrent hands out. The next text entry
    // fetched, or destroying the handle, ends that pointer's life.
    std::string currentText;

    // Moves on from a finished map to the next one that has entries, or to 3. With text and
    // integers empty and one date, a start at map 0 settles on map 2. The iterator is reset with
    // each move because it may be compared only with the end of its own map, and the index is
    // tested first so that maps[3] is not touched.
    void Settle() {
        while (iterMap < 3 && iter == maps[iterMap].entries.end()) {
            if (++iterMap < 3) {
                iter = maps[iterMap].entries.begin();
            }
        }
    }
};

namespace {

using Lexicon = LexiconHandle;

// The sink is treated as an object whose first word points to a table of functions. The entry at
// index 4 is called with the sink itself as first argument and the value's bytes as payload.
void CallSink(void* sink, const void* payload) {
    auto* table = *static_cast<LexiconSinkFunction**>(sink);
    table[4](sink, payload);
}

// Picks the map by the record's key type and builds the matching key, resetting the members that
// type doesn't use so that equal keys compare equal. An unknown type gives a null map, which
// callers turn into a 0 result.
Map* MapOf(Lexicon* lex, const LexiconKeyValue* record, Key& key, std::int32_t field) {
    key = Key{field, {}, 0, 0};
    switch (record->type) {
        case LEXICON_KEY_STRING:
            // A null string is taken as the empty text; assigning a null pointer to a std::string
            // would be undefined.
            key.text = record->value.string != nullptr ? record->value.string : "";
            return &lex->maps[0];
        case LEXICON_KEY_INTEGER:
            key.integer = record->value.integer;
            return &lex->maps[1];
        case LEXICON_KEY_DATE:
            key.date = record->value.date;
            return &lex->maps[2];
        default:
            return nullptr;
    }
}

// Walks the entries of one field in key order and passes the value of each match to the sink. A
// null sink is allowed and leaves just the found flag. The result is 1 even without a match, so
// callers must look at found.
template <typename Pred>
std::int32_t Deliver(Map& map, int field, Pred pred, int* found, void* sink) {
    *found = 0;
    // This key sorts before every entry of the field: empty text is lowest, and an integer of
    // INT32_MIN lies below the 0 that text and date keys hold. The walk ends at the first entry of
    // another field.
    for (auto it = map.entries.lower_bound(Key{field, {}, INT32_MIN, -1e300});
         it != map.entries.end() && it->first.field == field; ++it) {
        if (pred(it->first)) {
            *found = 1;
            if (sink != nullptr) {
                CallSink(sink, it->second.data());
            }
        }
    }
    return 1;
}

// Leaves the field out, since Deliver passes only keys of the wanted one. The kind must be that of
// the map both keys belong to.
int Compare(const Key& a, const Key& b, int kind) {
    if (kind == 0) {
        int c = a.text.compare(b.text);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (kind == 1) {
        return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    }
    return a.date < b.date ? -1 : (a.date > b.date ? 1 : 0);
}

}  // namespace

extern "C" {

// Passing null turns the notifications off again.
__attribute__((visibility("default"))) void TestLexiconSetHook(void (*hook)(const char*,
                                                                            const char*)) {
    g_hook = hook;
}

// The next `times` commits fail just before they install map n (1 to 3); n 0: never.
__attribute__((visibility("default"))) void TestLexiconFailCommitAtMap(int n, int times) {
    g_failCommitAtMap = n;
    g_failCommitTimes = times;
}

// The order of the three paths fixes each map's kind, 0 to 2, which must be set before Load
// because it decides how the entries are parsed. The paths must not be null; the last three
// arguments are ignored. The caller frees the result with LexiconDestroy.
__attribute__((visibility("default"))) LexiconHandle* LexiconCreate(const char* text,
                                                                    const char* integer,
                                                                    const char* date, int, int,
                                                                    int) {
    auto* lex = new Lexicon;
    const char* paths[3] = {text, integer, date};
    for (int i = 0; i < 3; ++i) {
        lex->maps[i].path = paths[i];
        lex->maps[i].kind = i;
        // One damaged file fails the whole call, and the maps already loaded go with the handle.
        if (!lex->maps[i].Load()) {
            delete lex;
            return nullptr;
        }
    }
    return lex;
}

// Writes nothing, so changes that were not committed are lost.
__attribute__((visibility("default"))) void LexiconDestroy(LexiconHandle* handle) {
    delete handle;
}

// Counts the maps in memory, so additions not yet committed are included.
__attribute__((visibility("default"))) int LexiconGetCount(LexiconHandle* handle, int* count) {
    auto* lex = handle;
    *count = 0;
    for (auto& m : lex->maps) {
        *count += static_cast<std::int32_t>(m.entries.size());
    }
    return 1;
}

// Settles at once, so that LexiconIterationGetCurrent has an entry to read even when the text map
// is empty.
__attribute__((visibility("default"))) std::int32_t LexiconIterationStart(LexiconHandle* handle) {
    auto* lex = handle;
    lex->iterMap = 0;
    lex->iter = lex->maps[0].entries.begin();
    lex->Settle();
    return 1;
}

__attribute__((visibility("default"))) std::int32_t LexiconIterationAtEnd(LexiconHandle* handle,
                                                                          int* flag) {
    auto* lex = handle;
    *flag = lex->iterMap >= 3 ? 1 : 0;
    return 1;
}

// Returns 0 and leaves the outputs untouched when no iteration is running or it has reached the
// end. The value is copied out, while a text key is lent as a pointer.
__attribute__((visibility("default"))) std::int32_t LexiconIterationGetCurrent(
    LexiconHandle* handle, int* field, LexiconKeyValue* key, BTreeValue* value) {
    auto* lex = handle;
    if (lex->iterMap < 0 || lex->iterMap >= 3) {
        return 0;
    }
    *field = lex->iter->first.field;
    std::memset(key, 0, sizeof *key);
    if (lex->iterMap == 0) {
        lex->currentText = lex->iter->first.text;
        key->type = LEXICON_KEY_STRING;
        key->value.string = lex->currentText.c_str();
    } else if (lex->iterMap == 1) {
        key->type = LEXICON_KEY_INTEGER;
        key->value.integer = lex->iter->first.integer;
    } else {
        key->type = LEXICON_KEY_DATE;
        key->value.date = lex->iter->first.date;
    }
    std::memcpy(value->bytes, lex->iter->second.data(), kLexiconValueSize);
    return 1;
}

// Needs LexiconIterationStart first, since only that sets the iterator. Called again at the end it
// moves nothing and reports the end once more.
__attribute__((visibility("default"))) std::int32_t LexiconIterationNext(LexiconHandle* handle,
                                                                         int* atEnd) {
    auto* lex = handle;
    if (lex->iterMap < 3) {
        ++lex->iter;
        lex->Settle();
    }
    *atEnd = lex->iterMap >= 3 ? 1 : 0;
    return 1;
}

__attribute__((visibility("default"))) std::int32_t LexiconIterationFinish(LexiconHandle* handle) {
    handle->iterMap = -1;
    return 1;
}

// Writes all three maps, changed or not, and leaves the installed files alone. If one write fails,
// the ".pre" files of the maps before it remain until LexiconRollback deletes them.
__attribute__((visibility("default"))) std::int32_t LexiconPreCommit(LexiconHandle* handle) {
    auto* lex = handle;
    for (auto& m : lex->maps) {
        if (!m.Write(m.path + ".pre")) {
            return 0;
        }
    }
    return 1;
}

// Installs the maps one by one and can be called again after a failure. If it fails at map 2, map
// 1 is already renamed and has no ".pre" file, so the next call skips it and resumes at map 2.
__attribute__((visibility("default"))) std::int32_t LexiconCommit(LexiconHandle* handle) {
    auto* lex = handle;
    for (int i = 0; i < 3; ++i) {
        Map& m = lex->maps[i];
        const std::string pre = m.path + ".pre";
        if (::access(pre.c_str(), F_OK) != 0) {
            continue;
        }
        if (g_failCommitAtMap == i + 1 && g_failCommitTimes > 0) {
            --g_failCommitTimes;
            return 0;
        }
        Notify("rename", m.path);
        if (std::rename(pre.c_str(), m.path.c_str()) != 0 || !SyncFolder(m.path)) {
            return 0;
        }
        // Memory is refilled from the installed file, so a change made to this map after
        // LexiconPreCommit is dropped here.
        if (!m.Load()) {
            return 0;
        }
    }
    return 1;
}

// Drops the prepared files and reloads the installed ones, undoing additions and updates made in
// memory. A map that a partly failed commit has already installed keeps its new contents. The
// unlink result is ignored because there may be no prepared file.
__attribute__((visibility("default"))) std::int32_t LexiconRollback(LexiconHandle* handle) {
    auto* lex = handle;
    for (auto& m : lex->maps) {
        const std::string pre = m.path + ".pre";
        Notify("delete", pre);
        ::unlink(pre.c_str());
        if (!m.Load()) {
            return 0;
        }
    }
    return 1;
}

__attribute__((visibility("default"))) std::int32_t LexiconAdd(LexiconHandle* handle, int field,
                                                               const LexiconKeyValue* record,
                                                               const BTreeValue* value) {
    Key key;
    Map* map = MapOf(handle, record, key, field);
    // An existing key is refused rather than overwritten; replacing a value goes through
    // LexiconBeginUpdate.
    if (map == nullptr || map->entries.count(key) != 0) {
        return 0;
    }
    std::memcpy(map->entries[key].data(), value->bytes, kLexiconValueSize);
    return 1;
}

// A missing key still returns 1, with *update null; 0 means an unknown key type. When *update is
// set, the caller must pass it once to either LexiconEndUpdate or LexiconCancelUpdate, which free
// it.
__attribute__((visibility("default"))) std::int32_t LexiconBeginUpdate(
    LexiconHandle* handle, int field, const LexiconKeyValue* record, void** update,
    BTreeValue* value) {
    Key key;
    Map* map = MapOf(handle, record, key, field);
    *update = nullptr;
    if (map == nullptr) {
        return 0;
    }
    auto it = map->entries.find(key);
    if (it != map->entries.end()) {
        std::memcpy(value->bytes, it->second.data(), kLexiconValueSize);
        *update = new Update{map, key};
    }
    return 1;
}

__attribute__((visibility("default"))) std::int32_t LexiconEndUpdate(LexiconHandle*,
                                                                     void* updateHandle,
                                                                     const BTreeValue* value) {
    auto* update = static_cast<Update*>(updateHandle);
    // Looks the key up again, so an entry that has gone since LexiconBeginUpdate is created anew.
    std::memcpy(update->map->entries[update->key].data(), value->bytes, kLexiconValueSize);
    delete update;
    return 1;
}

__attribute__((visibility("default"))) std::int32_t LexiconCancelUpdate(LexiconHandle*,
                                                                        void* updateHandle) {
    delete static_cast<Update*>(updateHandle);
    return 1;
}

__attribute__((visibility("default"))) std::int32_t LexiconFind(LexiconHandle* handle, int field,
                                                                const LexiconKeyValue* record,
                                                                int* found, void* sink) {
    Key key;
    Map* map = MapOf(handle, record, key, field);
    if (map == nullptr) {
        return 0;
    }
    *found = 0;
    // An exact lookup in the tree, unlike the other searches, which walk the whole field.
    auto it = map->entries.find(key);
    if (it != map->entries.end()) {
        *found = 1;
        CallSink(sink, it->second.data());
    }
    return 1;
}

__attribute__((visibility("default"))) std::int32_t LexiconFindPrefix(LexiconHandle* handle,
                                                                      int field,
                                                                      const LexiconKeyValue* record,
                                                                      int* found, void* sink) {
    // Only text has prefixes; for integers and dates the search becomes an exact one.
    if (record->type != LEXICON_KEY_STRING) {
        return LexiconFind(handle, field, record, found, sink);
    }
    Key key;
    Map* map = MapOf(handle, record, key, field);
    return Deliver(
        *map, field,
        // As the program's lexicon: an empty prefix finds nothing.
        [&key](const Key& k) {
            // A key shorter than the prefix compares unequal: for the prefix "cat", "cats" and
            // "cat" match but "ca" does not.
            return !key.text.empty() && k.text.compare(0, key.text.size(), key.text) == 0;
        },
        found, sink);
}

__attribute__((visibility("default"))) std::int32_t LexiconFindLowerThan(
    LexiconHandle* handle, int field, const LexiconKeyValue* record, int orEqual, int* found,
    void* sink) {
    Key key;
    Map* map = MapOf(handle, record, key, field);
    if (map == nullptr) {
        return 0;
    }
    // With integers 3, 5 and 9 and a record of 5, the sink gets the value of 3, and that of 5 too
    // when orEqual is nonzero. The entries above are still visited, as Deliver stops only at the
    // field's end.
    return Deliver(
        *map, field,
        [&](const Key& k) {
            int c = Compare(k, key, map->kind);
            return c < 0 || (orEqual != 0 && c == 0);
        },
        found, sink);
}

__attribute__((visibility("default"))) std::int32_t LexiconFindHigherThan(
    LexiconHandle* handle, int field, const LexiconKeyValue* record, int orEqual, int* found,
    void* sink) {
    Key key;
    Map* map = MapOf(handle, record, key, field);
    if (map == nullptr) {
        return 0;
    }
    // The mirror of LexiconFindLowerThan: with 3, 5 and 9 and a record of 5 it delivers 9, or 5
    // and 9 with orEqual.
    return Deliver(
        *map, field,
        [&](const Key& k) {
            int c = Compare(k, key, map->kind);
            return c > 0 || (orEqual != 0 && c == 0);
        },
        found, sink);
}

__attribute__((visibility("default"))) std::int32_t LexiconFindNotEqual(
    LexiconHandle* handle, int field, const LexiconKeyValue* record, int* found, void* sink) {
    Key key;
    Map* map = MapOf(handle, record, key, field);
    if (map == nullptr) {
        return 0;
    }
    return Deliver(
        *map, field, [&](const Key& k) { return Compare(k, key, map->kind) != 0; }, found, sink);
}
}
