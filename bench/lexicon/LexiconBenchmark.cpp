// The lexicon library against LMDB on the same 1,000,000 string keys (field, word) with 20-byte
// payloads, in one run and one transaction each: insert, commit, exact finds in random order,
// prefix searches, full iteration, then payloads of a tenth of the keys read and rewritten (not
// committed). Each phase runs on both sides one after the other. Prints operations per second
// for both, their ratio and the file sizes.
//   lexicon_benchmark [--lmdb-first] [keys] [cache bytes per lexicon file] [folder]
#include <dlfcn.h>
#include <lmdb.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lexicon/LexiconApi.h"

namespace {

namespace fs = std::filesystem;

// One entry's key: the field number and the word together identify it. Both sides are fed from the
// same vector of these, LMDB by way of LmdbKey.
struct Key {
    std::int32_t field;
    std::string word;
};

// Words of 3 to 12 letters, made unique by the index they are made from.
std::vector<Key> MakeKeys(std::size_t count) {
    // The fixed seed gives the same keys on every run, so figures of different runs compare.
    std::mt19937_64 random(12345);
    std::vector<Key> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        // At least 3 random letters come first, which main relies on when it takes a word's first
        // 3 letters as a search prefix.
        const std::size_t letters = 3 + random() % 10;
        for (std::size_t j = 0; j < letters; ++j) {
            word += static_cast<char>('a' + random() % 26);
        }
        std::size_t n = i;
        // Writes the index in base 26, lowest digit first: 0 gives "a", 26 gives "ab" and 27 gives
        // "bb". The test comes last so that index 0 still adds a letter.
        do {
            word += static_cast<char>('a' + n % 26);
            n /= 26;
        } while (n != 0);
        keys.push_back({static_cast<std::int32_t>(random() % 16), word});
    }
    return keys;
}

// LMDB orders keys by their bytes: the field goes first, big-endian with the sign bit flipped.
std::string LmdbKey(const Key& key) {
    // As unsigned bytes a negative field would sort after the positive ones. With the bit flipped,
    // -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000, which keeps -1 first.
    const std::uint32_t field = static_cast<std::uint32_t>(key.field) ^ 0x80000000u;
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // The shifts are 24, 16, 8 and 0, and the cast keeps the low byte: field 5 becomes the
        // bytes 80 00 00 05 in hexadecimal.
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(field >> (24 - 8 * i));
    }
    return bytes + key.word;
}

// A hand-made object for the library to call back: its first member points to a table of
// functions, as in a C++ object with virtual functions. That member has to stay first. Find and
// Prefix read the count after their searches.
struct CountingSink {
    const void* const* table;
    std::size_t count = 0;
    static int32_t Add(void* sink, const void*) {
        ++static_cast<CountingSink*>(sink)->count;
        return 0;
    }
    static const void* const kTable[5];
    CountingSink() : table(kTable) {}
};
// Just the fifth slot is filled, so a call through one of the first four would jump to a null
// pointer. The position of Add is part of the binary contract with the library.
const void* const CountingSink::kTable[5] = {nullptr, nullptr, nullptr, nullptr,
                                             reinterpret_cast<const void*>(&CountingSink::Add)};

// The steady clock does not jump when the system time is set, so a difference is real elapsed
// time.
double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One side's results: seconds for each phase, then the size of its files and the number of prefix
// hits. Main keeps one for each side, and Both writes the times through references to its fields.
struct Figures {
    double insert = 0;
    double commit = 0;
    double find = 0;
    double prefix = 0;
    double iterate = 0;
    double update = 0;
    std::uint64_t bytes = 0;
    std::size_t prefixHits = 0;
};

// F is deduced from the member passed in, so the symbol is cast to whatever type that member
// declares. Nothing compares that type with the library's real signature; the two must be kept in
// step by hand.
template <class F>
void Bind(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    if (function == nullptr) {
        std::fprintf(stderr, "missing export %s\n", name);
        std::exit(1);
    }
}

// The work both sides do, phase by phase: the keys, their insertion order and the prefixes.
struct Work {
    // These are references, so main's vectors must outlive this object and the two sides that keep
    // a reference to it.
    const std::vector<Key>& keys;
    // A permutation of the indices into keys. Insert follows it forwards and Find backwards.
    const std::vector<std::size_t>& order;
    // Entry i belongs with entry i of prefixFields: a search is for one prefix within one field.
    const std::vector<std::string>& prefixes;
    const std::vector<std::int32_t>& prefixFields;
};

// Drives the library through function pointers looked up at run time. The constructor creates the
// store; the phases then run in the order Insert, Commit, Find, Prefix, Iterate, Update, and Close
// ends the use of the handle. A failed add or commit ends the process, while a wrong count in a
// later phase is reported on stderr and the run goes on.
class LexiconSide {
public:
    LexiconSide(const Work& work, int cache, const fs::path& folder)
        : m_work(work), m_folder(folder) {
        // A saved build's library may be given, to measure it beside this one.
        const char* saved = std::getenv("BENCH_LEXICON_LIBRARY");
        // An empty variable counts as unset. RTLD_NOW resolves the library's functions at load, so
        // a missing one fails here and no lookup falls into a timed phase. The library stays
        // loaded, which keeps the bound pointers valid.
        void* library =
            ::dlopen(saved != nullptr && *saved != 0 ? saved : LEXICON_LIBRARY, RTLD_NOW);
        if (library == nullptr) {
            std::fprintf(stderr, "%s\n", ::dlerror());
            std::exit(1);
        }
        Bind(library, m_beginUpdate, "LexiconBeginUpdate");
        Bind(library, m_endUpdate, "LexiconEndUpdate");
        Bind(library, m_create, "LexiconCreate");
        Bind(library, m_destroy, "LexiconDestroy");
        Bind(library, m_add, "LexiconAdd");
        Bind(library, m_preCommit, "LexiconPreCommit");
        Bind(library, m_commit, "LexiconCommit");
        Bind(library, m_find, "LexiconFind");
        Bind(library, m_findPrefix, "LexiconFindPrefix");
        Bind(library, m_start, "LexiconIterationStart");
        Bind(library, m_atEnd, "LexiconIterationAtEnd");
        Bind(library, m_next, "LexiconIterationNext");
        Bind(library, m_current, "LexiconIterationGetCurrent");
        Bind(library, m_finish, "LexiconIterationFinish");
        // The same cache figure is passed once for each of the three files, so the default of
        // 67,108,864 bytes adds up to three times that.
        m_handle = m_create((folder / "bench.ksb").c_str(), (folder / "bench.kib").c_str(),
                            (folder / "bench.kdb").c_str(), cache, cache, cache);
        if (m_handle == nullptr) {
            std::fprintf(stderr, "LexiconCreate failed\n");
            std::exit(1);
        }
    }

    void Insert() {
        BTreeValue payload;
        // Every key gets this same payload of sevens. Update later writes an 8 into the first
        // byte, so a rewritten payload differs from an inserted one.
        std::memset(payload.bytes, 7, sizeof payload.bytes);
        for (const std::size_t i : m_work.order) {
            const LexiconKeyValue key = StringKey(m_work.keys[i].word);
            if (m_add(m_handle, m_work.keys[i].field, &key, &payload) != 1) {
                std::fprintf(stderr, "LexiconAdd failed\n");
                std::exit(1);
            }
        }
    }
    void Commit() {
        // The second call runs only when the first has returned 1, so a failed preparation is
        // never followed by a commit.
        if (m_preCommit(m_handle) != 1 || m_commit(m_handle) != 1) {
            std::fprintf(stderr, "commit failed\n");
            std::exit(1);
        }
    }
    void Find() {
        CountingSink sink;
        // The test reads n before it is lowered, so three keys are visited as 2, 1, 0 and an empty
        // order not at all, although n is unsigned. The key inserted last is looked up first.
        for (std::size_t n = m_work.order.size(); n-- > 0;) {
            const Key& k = m_work.keys[m_work.order[n]];
            const LexiconKeyValue key = StringKey(k.word);
            int found = 0;
            m_find(m_handle, k.field, &key, &found, &sink);
        }
        // Hits are counted by the sink, not by the found flag. Each key should reach Add once, so
        // the total must equal the number of keys.
        if (sink.count != m_work.keys.size()) {
            std::fprintf(stderr, "lexicon found %zu of %zu\n", sink.count, m_work.keys.size());
        }
    }
    // Returns the hits of all prefixes together. Main prints them beside LMDB's count, which shows
    // whether both sides did the same work.
    std::size_t Prefix() {
        CountingSink sink;
        for (std::size_t i = 0; i < m_work.prefixes.size(); ++i) {
            const LexiconKeyValue key = StringKey(m_work.prefixes[i]);
            int found = 0;
            m_findPrefix(m_handle, m_work.prefixFields[i], &key, &found, &sink);
        }
        return sink.count;
    }
    void Iterate() {
        std::size_t visited = 0;
        int end = 0;
        // The end flag is fetched before the first entry is asked for, so the loop body is skipped
        // when there is none. After that m_next both advances and refreshes the flag.
        m_start(m_handle);
        m_atEnd(m_handle, &end);
        while (end == 0) {
            int field = 0;
            LexiconKeyValue key;
            BTreeValue value;
            // The entry is not used, but fetching it puts the cost of reading it into the measured
            // time.
            m_current(m_handle, &field, &key, &value);
            ++visited;
            m_next(m_handle, &end);
        }
        m_finish(m_handle);
        if (visited != m_work.keys.size()) {
            std::fprintf(stderr, "lexicon iterated %zu of %zu\n", visited, m_work.keys.size());
        }
    }
    // Reads and rewrites the payloads of a tenth of the keys, as the index does with a keyword's.
    void Update() {
        const std::vector<std::size_t>& order = m_work.order;
        std::size_t updated = 0;
        // Takes every tenth position of the shuffled order: with 1,000,000 keys 100,000 updates at
        // positions 0, 10 and so on to 999,990; with 25 keys two, at 0 and 10. Fewer than 10 keys
        // give no update.
        for (std::size_t n = 0; n < order.size() / 10; ++n) {
            const Key& k = m_work.keys[order[n * 10]];
            const LexiconKeyValue key = StringKey(k.word);
            void* update = nullptr;
            BTreeValue current;
            // An update has two halves: this call fills in the current payload and a token, and
            // m_endUpdate takes the token back with the changed payload. The second half runs only
            // if the first returned 1 and set the token.
            if (m_beginUpdate(m_handle, k.field, &key, &update, &current) == 1 &&
                update != nullptr) {
                current.bytes[0] = 8;
                updated += m_endUpdate(m_handle, update, &current) == 1 ? 1 : 0;
            }
        }
        if (updated != order.size() / 10) {
            std::fprintf(stderr, "lexicon updated %zu of %zu\n", updated, order.size() / 10);
        }
    }
    std::uint64_t Close() {
        // The store is destroyed before the files are measured, so what it still writes while
        // closing is counted.
        m_destroy(m_handle);
        return fs::file_size(m_folder / "bench.ksb") + fs::file_size(m_folder / "bench.kib") +
               fs::file_size(m_folder / "bench.kdb");
    }

private:
    // The key holds a pointer into the text and no copy, so the string must outlive every use of
    // the key. The callers pass strings owned by the Work vectors, which last the whole run.
    static LexiconKeyValue StringKey(const std::string& text) {
        LexiconKeyValue key = {};
        key.type = LEXICON_KEY_STRING;
        key.value.string = text.c_str();
        return key;
    }

    const Work& m_work;
    fs::path m_folder;
    LexiconHandle* m_handle = nullptr;
    // The function pointers have no initial value; the constructor must bind each one before it is
    // called.
    LexiconCreateFunction m_create;
    LexiconDestroyFunction m_destroy;
    LexiconAddFunction m_add;
    LexiconHandleFunction m_preCommit;
    LexiconHandleFunction m_commit;
    LexiconFindFunction m_find;
    LexiconFindFunction m_findPrefix;
    LexiconHandleFunction m_start;
    LexiconAtEndFunction m_atEnd;
    // Shares its type with m_atEnd because it too reports through an int whether the end is
    // reached.
    LexiconAtEndFunction m_next;
    LexiconGetCurrentFunction m_current;
    LexiconHandleFunction m_finish;
    LexiconBeginUpdateFunction m_beginUpdate;
    LexiconEndUpdateFunction m_endUpdate;
};

// For LMDB calls that have to succeed. Lookups, where a missing key is an ordinary answer, test
// the result themselves.
void Check(int result, const char* what) {
    if (result != MDB_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", what, mdb_strerror(result));
        std::exit(1);
    }
}

// LMDB in one write transaction for the inserts, one read transaction for the searches and the
// iteration, and a write transaction, aborted, for the updates.
class LmdbSide {
public:
    LmdbSide(const Work& work, const fs::path& folder) : m_work(work), m_path(folder / "lmdb") {
        fs::create_directories(m_path);
        Check(mdb_env_create(&m_env), "mdb_env_create");
        // The map size is the upper limit of the database, here 8 GiB; a write beyond it fails
        // with MDB_MAP_FULL. It reserves address space rather than memory, and is set before the
        // environment is opened.
        Check(mdb_env_set_mapsize(m_env, 8ull << 30), "mdb_env_set_mapsize");
        Check(mdb_env_open(m_env, m_path.c_str(), 0, 0644), "mdb_env_open");
        // Keys are encoded here, outside the timed phases, so that LMDB is not charged for the
        // conversion. Entry i belongs to key i of the work.
        m_encoded.resize(work.keys.size());
        for (std::size_t i = 0; i < work.keys.size(); ++i) {
            m_encoded[i] = LmdbKey(work.keys[i]);
        }
    }

    void Insert() {
        unsigned char payload[20];
        std::memset(payload, 7, sizeof payload);
        // The transaction stays open when Insert returns, and Commit ends it. The database handle
        // opened in it remains usable in later transactions once it is committed.
        Check(mdb_txn_begin(m_env, nullptr, 0, &m_txn), "mdb_txn_begin");
        Check(mdb_dbi_open(m_txn, nullptr, 0, &m_dbi), "mdb_dbi_open");
        for (const std::size_t i : m_work.order) {
            MDB_val key{m_encoded[i].size(), m_encoded[i].data()};
            MDB_val value{sizeof payload, payload};
            // With MDB_NOOVERWRITE a key that is already there gives MDB_KEYEXIST, and Check ends
            // the run. This also happens in a folder that still holds the LMDB data of an earlier
            // run, since the keys are the same each time.
            Check(mdb_put(m_txn, m_dbi, &key, &value, MDB_NOOVERWRITE), "mdb_put");
        }
    }
    void Commit() {
        Check(mdb_txn_commit(m_txn), "mdb_txn_commit");
        // The commit frees the old transaction, so the searches need a new one, begun afterwards
        // to see the inserted keys. Opening it and the cursor counts towards the commit time.
        Check(mdb_txn_begin(m_env, nullptr, MDB_RDONLY, &m_txn), "mdb_txn_begin");
        Check(mdb_cursor_open(m_txn, m_dbi, &m_cursor), "mdb_cursor_open");
    }
    void Find() {
        std::size_t found = 0;
        for (std::size_t n = m_work.order.size(); n-- > 0;) {
            const std::string& k = m_encoded[m_work.order[n]];
            MDB_val key{k.size(), const_cast<char*>(k.data())};
            MDB_val value;
            if (mdb_get(m_txn, m_dbi, &key, &value) == MDB_SUCCESS) {
                unsigned char copy[20];
                // LMDB returns a pointer into its memory map. Copying the payload and testing its
                // first byte makes the search really read the data.
                std::memcpy(copy, value.mv_data, sizeof copy);
                found += copy[0] == 7 ? 1 : 0;
            }
        }
        if (found != m_work.keys.size()) {
            std::fprintf(stderr, "lmdb found %zu of %zu\n", found, m_work.keys.size());
        }
    }
    std::size_t Prefix() {
        std::size_t hits = 0;
        for (std::size_t i = 0; i < m_work.prefixes.size(); ++i) {
            const std::string start = LmdbKey({m_work.prefixFields[i], m_work.prefixes[i]});
            MDB_val key{start.size(), const_cast<char*>(start.data())};
            MDB_val value;
            // Moves to the first key not below the start. Keys are sorted by bytes, so the ones
            // sharing the prefix follow each other: for "abc", "abca" and "abcz" are counted and
            // "abda" ends the loop.
            int result = mdb_cursor_get(m_cursor, &key, &value, MDB_SET_RANGE);
            // The length is tested before memcmp, which would otherwise read past the end of a
            // shorter key.
            while (result == MDB_SUCCESS && key.mv_size >= start.size() &&
                   std::memcmp(key.mv_data, start.data(), start.size()) == 0) {
                unsigned char copy[20];
                std::memcpy(copy, value.mv_data, sizeof copy);
                ++hits;
                result = mdb_cursor_get(m_cursor, &key, &value, MDB_NEXT);
            }
        }
        return hits;
    }
    void Iterate() {
        std::size_t visited = 0;
        MDB_val key;
        MDB_val value;
        // Any result but success ends the loop, an error as well as the normal MDB_NOTFOUND; an
        // early end then shows as a wrong count.
        for (int result = mdb_cursor_get(m_cursor, &key, &value, MDB_FIRST); result == MDB_SUCCESS;
             result = mdb_cursor_get(m_cursor, &key, &value, MDB_NEXT)) {
            std::string copy(static_cast<const char*>(key.mv_data), key.mv_size);
            ++visited;
        }
        if (visited != m_work.keys.size()) {
            std::fprintf(stderr, "lmdb iterated %zu of %zu\n", visited, m_work.keys.size());
        }
    }
    void Update() {
        // A thread may have only one LMDB transaction at a time, so the read transaction ends
        // before the write one begins, its cursor first. Prefix and Iterate cannot be called after
        // this.
        mdb_cursor_close(m_cursor);
        mdb_txn_abort(m_txn);
        const std::vector<std::size_t>& order = m_work.order;
        Check(mdb_txn_begin(m_env, nullptr, 0, &m_txn), "mdb_txn_begin");
        std::size_t updated = 0;
        for (std::size_t n = 0; n < order.size() / 10; ++n) {
            const std::string& k = m_encoded[order[n * 10]];
            MDB_val mkey{k.size(), const_cast<char*>(k.data())};
            MDB_val current;
            if (mdb_get(m_txn, m_dbi, &mkey, &current) == MDB_SUCCESS) {
                unsigned char copy[20];
                // The payload is changed in a copy because the returned pointer leads into the
                // map, which is read-only here, and holds only until the next write.
                std::memcpy(copy, current.mv_data, sizeof copy);
                copy[0] = 8;
                MDB_val replacement{sizeof copy, copy};
                Check(mdb_put(m_txn, m_dbi, &mkey, &replacement, 0), "mdb_put");
                ++updated;
            }
        }
        // Discards the rewrites, so the data stays as Commit left it. The abort is part of the
        // measured time.
        mdb_txn_abort(m_txn);
        if (updated != order.size() / 10) {
            std::fprintf(stderr, "lmdb updated %zu of %zu\n", updated, order.size() / 10);
        }
    }
    std::uint64_t Close() {
        mdb_env_close(m_env);
        // Counts the data file alone, not the lock file LMDB keeps beside it.
        return fs::file_size(m_path / "data.mdb");
    }

private:
    const Work& m_work;
    fs::path m_path;
    std::vector<std::string> m_encoded;
    MDB_env* m_env = nullptr;
    MDB_txn* m_txn = nullptr;
    MDB_dbi m_dbi = 0;
    MDB_cursor* m_cursor = nullptr;
};

// Times one phase on both sides, one right after the other (the machine's load changes less
// between them than between whole runs), in the order asked for.
template <class Phase>
void Both(bool lmdbFirst, double& lexicon, double& lmdb, Phase phase) {
    for (int side = 0; side < 2; ++side) {
        // With lmdbFirst set, side 0 gives true and side 1 false; without it the two are swapped.
        // Each side therefore runs exactly once.
        const bool onLmdb = (side == 0) == lmdbFirst;
        const auto begin = std::chrono::steady_clock::now();
        phase(onLmdb);
        (onLmdb ? lmdb : lexicon) = Seconds(begin);
    }
}

void Row(const char* name, std::size_t operations, double lexicon, double lmdb) {
    // Turns seconds into operations per second. The last column is the lexicon's rate over LMDB's:
    // 500,000 against 250,000 prints 2.00, so above 1 the lexicon is faster.
    const double a = operations / lexicon;
    const double b = operations / lmdb;
    std::printf("%-22s %14.0f %14.0f %8.2f\n", name, a, b, a / b);
}

// A whole decimal number above 0, or 0.
unsigned long long PositiveNumber(const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull would accept leading blanks and a sign, so the first character must be a digit:
    // "-1" and " 5" give 0. So does "12x", where the parse stops before the end of the text.
    return text[0] >= '0' && text[0] <= '9' && end != text && *end == 0 ? value : 0;
}

int Usage(const char* program, bool asked) {
    std::fprintf(asked ? stdout : stderr,
                 "usage: %s [--lmdb-first] [keys] [cache bytes per lexicon file] [folder]\n"
                 "  keys: 1000000 unless given; cache: 67108864 unless given; the folder is a new\n"
                 "  temporary one, removed at the end, unless given. Each phase runs on both\n"
                 "  sides one after the other, the lexicon first unless --lmdb-first.\n",
                 program);
    return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool lmdbFirst = false;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return Usage(argv[0], true);
        }
        if (arg == "--lmdb-first") {
            lmdbFirst = true;
            continue;
        }
        // Refuses unknown options, empty arguments, a fourth positional argument, and a key count
        // or cache size that is not a positive number. The third argument is a folder and is not
        // parsed as a number.
        if ((arg.size() > 1 && arg[0] == '-') || arg.empty() || args.size() == 3 ||
            (args.size() < 2 && PositiveNumber(argv[i]) == 0)) {
            return Usage(argv[0], false);
        }
        args.push_back(argv[i]);
    }
    // The cache size is passed on as an int, so anything above 2,147,483,647 is refused before the
    // cast below.
    if (args.size() > 1 && PositiveNumber(args[1]) > 0x7FFFFFFF) {
        return Usage(argv[0], false);
    }
    const std::size_t count = !args.empty() ? PositiveNumber(args[0]) : 1000000;
    const int cache = args.size() > 1 ? static_cast<int>(PositiveNumber(args[1])) : 64 << 20;
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/lexicon-bench-XXXXXX";
    const bool ownFolder = args.size() < 3;
    const fs::path folder = ownFolder ? fs::path(::mkdtemp(pattern)) : fs::path(args[2]);
    fs::create_directories(folder);
    const std::vector<Key> keys = MakeKeys(count);
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937_64(99));
    std::vector<std::string> prefixes;
    std::vector<std::int32_t> prefixFields;
    for (std::size_t i = 0; i < 10000 && i < count; ++i) {
        // Steps through the shuffled order seven at a time, wrapping at the end: i = 3 takes
        // position 21, and with 10 keys i = 2 takes position 4. Each prefix comes from an existing
        // key, so a search has at least that one hit.
        const Key& key = keys[order[i * 7 % count]];
        prefixes.push_back(key.word.substr(0, 3));
        prefixFields.push_back(key.field);
    }
    const Work work{keys, order, prefixes, prefixFields};
    LexiconSide ours(work, cache, folder);
    LmdbSide peer(work, folder);
    Figures lexicon;
    Figures lmdb;
    // The order of the phases matters: the searches need the committed keys, and Update comes last
    // because it ends LMDB's read transaction and leaves changes uncommitted.
    Both(lmdbFirst, lexicon.insert, lmdb.insert,
         [&](bool onLmdb) { onLmdb ? peer.Insert() : ours.Insert(); });
    Both(lmdbFirst, lexicon.commit, lmdb.commit,
         [&](bool onLmdb) { onLmdb ? peer.Commit() : ours.Commit(); });
    Both(lmdbFirst, lexicon.find, lmdb.find,
         [&](bool onLmdb) { onLmdb ? peer.Find() : ours.Find(); });
    Both(lmdbFirst, lexicon.prefix, lmdb.prefix, [&](bool onLmdb) {
        (onLmdb ? lmdb : lexicon).prefixHits = onLmdb ? peer.Prefix() : ours.Prefix();
    });
    Both(lmdbFirst, lexicon.iterate, lmdb.iterate,
         [&](bool onLmdb) { onLmdb ? peer.Iterate() : ours.Iterate(); });
    Both(lmdbFirst, lexicon.update, lmdb.update,
         [&](bool onLmdb) { onLmdb ? peer.Update() : ours.Update(); });
    lexicon.bytes = ours.Close();
    lmdb.bytes = peer.Close();
    std::printf("%zu keys, lexicon cache %d bytes per file, in %s%s\n", count, cache,
                folder.c_str(), lmdbFirst ? ", LMDB first in each phase" : "");
    std::printf(
        "warm: both stores are written and then read in this one process, their files in the "
        "page cache\n");
    std::printf("%-22s %14s %14s %8s\n", "operations per second", "lexicon", "LMDB", "ratio");
    Row("insert", count, lexicon.insert, lmdb.insert);
    Row("commit (keys)", count, lexicon.commit, lmdb.commit);
    // Adds the times, not the rates: 1,000,000 keys in 1.5 s plus 0.5 s are 500,000 per second.
    Row("insert and commit", count, lexicon.insert + lexicon.commit, lmdb.insert + lmdb.commit);
    Row("exact find", count, lexicon.find, lmdb.find);
    // An operation here is one search, however many keys it hits.
    Row("prefix search", prefixes.size(), lexicon.prefix, lmdb.prefix);
    Row("full iteration", count, lexicon.iterate, lmdb.iterate);
    Row("update (read, rewrite)", count / 10, lexicon.update, lmdb.update);
    std::printf("prefix hits: lexicon %zu, LMDB %zu\n", lexicon.prefixHits, lmdb.prefixHits);
    std::printf("seconds: insert %.3f / %.3f, commit %.3f / %.3f\n", lexicon.insert, lmdb.insert,
                lexicon.commit, lmdb.commit);
    std::printf("file bytes: lexicon %llu, LMDB %llu\n",
                static_cast<unsigned long long>(lexicon.bytes),
                static_cast<unsigned long long>(lmdb.bytes));
    // Only the temporary folder is removed, after both stores are closed. A folder named by the
    // caller keeps its files.
    if (ownFolder) {
        fs::remove_all(folder);
    }
    return 0;
}
