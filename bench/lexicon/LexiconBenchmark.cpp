// The lexicon library against LMDB on the same 1,000,000 string keys (field, word) with 20-byte
// payloads, in one run and one transaction each: insert, commit, exact finds in random order,
// prefix searches, full iteration, then payloads of a tenth of the keys read and rewritten (not
// committed). Prints operations per second for both, their ratio and the file sizes.
//   lexicon_benchmark [keys] [cache bytes per lexicon file] [folder]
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

struct Key {
    std::int32_t field;
    std::string word;
};

// Words of 3 to 12 letters, made unique by the index they are made from.
std::vector<Key> MakeKeys(std::size_t count) {
    std::mt19937_64 random(12345);
    std::vector<Key> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        const std::size_t letters = 3 + random() % 10;
        for (std::size_t j = 0; j < letters; ++j) {
            word += static_cast<char>('a' + random() % 26);
        }
        std::size_t n = i;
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
    const std::uint32_t field = static_cast<std::uint32_t>(key.field) ^ 0x80000000u;
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(field >> (24 - 8 * i));
    }
    return bytes + key.word;
}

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
const void* const CountingSink::kTable[5] = {nullptr, nullptr, nullptr, nullptr,
                                             reinterpret_cast<const void*>(&CountingSink::Add)};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

template <class F>
void Bind(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    if (function == nullptr) {
        std::fprintf(stderr, "missing export %s\n", name);
        std::exit(1);
    }
}

Figures RunLexicon(const std::vector<Key>& keys, const std::vector<std::size_t>& order,
                   const std::vector<std::string>& prefixes,
                   const std::vector<std::int32_t>& prefixFields, int cache,
                   const fs::path& folder) {
    void* library = ::dlopen(LEXICON_LIBRARY, RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        std::exit(1);
    }
    LexiconCreateFunction create;
    LexiconDestroyFunction destroy;
    LexiconAddFunction add;
    LexiconHandleFunction preCommit;
    LexiconHandleFunction commit;
    LexiconFindFunction find;
    LexiconFindFunction findPrefix;
    LexiconHandleFunction start;
    LexiconAtEndFunction atEnd;
    LexiconAtEndFunction next;
    LexiconGetCurrentFunction current;
    LexiconHandleFunction finish;
    LexiconBeginUpdateFunction beginUpdate;
    LexiconEndUpdateFunction endUpdate;
    Bind(library, beginUpdate, "LexiconBeginUpdate");
    Bind(library, endUpdate, "LexiconEndUpdate");
    Bind(library, create, "LexiconCreate");
    Bind(library, destroy, "LexiconDestroy");
    Bind(library, add, "LexiconAdd");
    Bind(library, preCommit, "LexiconPreCommit");
    Bind(library, commit, "LexiconCommit");
    Bind(library, find, "LexiconFind");
    Bind(library, findPrefix, "LexiconFindPrefix");
    Bind(library, start, "LexiconIterationStart");
    Bind(library, atEnd, "LexiconIterationAtEnd");
    Bind(library, next, "LexiconIterationNext");
    Bind(library, current, "LexiconIterationGetCurrent");
    Bind(library, finish, "LexiconIterationFinish");

    const fs::path strings = folder / "bench.ksb";
    LexiconHandle* handle = create(strings.c_str(), (folder / "bench.kib").c_str(),
                                   (folder / "bench.kdb").c_str(), cache, cache, cache);
    if (handle == nullptr) {
        std::fprintf(stderr, "LexiconCreate failed\n");
        std::exit(1);
    }
    Figures figures;
    BTreeValue payload;
    std::memset(payload.bytes, 7, sizeof payload.bytes);
    auto begin = std::chrono::steady_clock::now();
    for (const std::size_t i : order) {
        LexiconKeyValue key = {};
        key.type = LEXICON_KEY_STRING;
        key.value.string = keys[i].word.c_str();
        if (add(handle, keys[i].field, &key, &payload) != 1) {
            std::fprintf(stderr, "LexiconAdd failed\n");
            std::exit(1);
        }
    }
    figures.insert = Seconds(begin);
    begin = std::chrono::steady_clock::now();
    if (preCommit(handle) != 1 || commit(handle) != 1) {
        std::fprintf(stderr, "commit failed\n");
        std::exit(1);
    }
    figures.commit = Seconds(begin);
    CountingSink sink;
    begin = std::chrono::steady_clock::now();
    for (std::size_t n = order.size(); n-- > 0;) {
        const Key& k = keys[order[n]];
        LexiconKeyValue key = {};
        key.type = LEXICON_KEY_STRING;
        key.value.string = k.word.c_str();
        int found = 0;
        find(handle, k.field, &key, &found, &sink);
    }
    figures.find = Seconds(begin);
    if (sink.count != keys.size()) {
        std::fprintf(stderr, "lexicon found %zu of %zu\n", sink.count, keys.size());
    }
    CountingSink prefixSink;
    begin = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        LexiconKeyValue key = {};
        key.type = LEXICON_KEY_STRING;
        key.value.string = prefixes[i].c_str();
        int found = 0;
        findPrefix(handle, prefixFields[i], &key, &found, &prefixSink);
    }
    figures.prefix = Seconds(begin);
    figures.prefixHits = prefixSink.count;
    begin = std::chrono::steady_clock::now();
    std::size_t visited = 0;
    int end = 0;
    start(handle);
    atEnd(handle, &end);
    while (end == 0) {
        int field = 0;
        LexiconKeyValue key;
        BTreeValue value;
        current(handle, &field, &key, &value);
        ++visited;
        next(handle, &end);
    }
    finish(handle);
    figures.iterate = Seconds(begin);
    if (visited != keys.size()) {
        std::fprintf(stderr, "lexicon iterated %zu of %zu\n", visited, keys.size());
    }
    // Read and rewrite the payloads of a tenth of the keys, as the index does with a keyword's.
    begin = std::chrono::steady_clock::now();
    std::size_t updated = 0;
    for (std::size_t n = 0; n < order.size() / 10; ++n) {
        const Key& k = keys[order[n * 10]];
        LexiconKeyValue key = {};
        key.type = LEXICON_KEY_STRING;
        key.value.string = k.word.c_str();
        void* update = nullptr;
        BTreeValue current;
        if (beginUpdate(handle, k.field, &key, &update, &current) == 1 && update != nullptr) {
            current.bytes[0] = 8;
            updated += endUpdate(handle, update, &current) == 1 ? 1 : 0;
        }
    }
    figures.update = Seconds(begin);
    if (updated != order.size() / 10) {
        std::fprintf(stderr, "lexicon updated %zu of %zu\n", updated, order.size() / 10);
    }
    destroy(handle);
    figures.bytes = fs::file_size(strings) + fs::file_size(folder / "bench.kib") +
                    fs::file_size(folder / "bench.kdb");
    return figures;
}

void Check(int result, const char* what) {
    if (result != MDB_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", what, mdb_strerror(result));
        std::exit(1);
    }
}

Figures RunLmdb(const std::vector<Key>& keys, const std::vector<std::size_t>& order,
                const std::vector<std::string>& prefixes,
                const std::vector<std::int32_t>& prefixFields, const fs::path& folder) {
    const fs::path path = folder / "lmdb";
    fs::create_directories(path);
    MDB_env* env = nullptr;
    Check(mdb_env_create(&env), "mdb_env_create");
    Check(mdb_env_set_mapsize(env, 8ull << 30), "mdb_env_set_mapsize");
    Check(mdb_env_open(env, path.c_str(), 0, 0644), "mdb_env_open");
    Figures figures;
    std::vector<std::string> encoded(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        encoded[i] = LmdbKey(keys[i]);
    }
    unsigned char payload[20];
    std::memset(payload, 7, sizeof payload);
    MDB_txn* txn = nullptr;
    MDB_dbi dbi = 0;
    auto begin = std::chrono::steady_clock::now();
    Check(mdb_txn_begin(env, nullptr, 0, &txn), "mdb_txn_begin");
    Check(mdb_dbi_open(txn, nullptr, 0, &dbi), "mdb_dbi_open");
    for (const std::size_t i : order) {
        MDB_val key{encoded[i].size(), encoded[i].data()};
        MDB_val value{sizeof payload, payload};
        Check(mdb_put(txn, dbi, &key, &value, MDB_NOOVERWRITE), "mdb_put");
    }
    figures.insert = Seconds(begin);
    begin = std::chrono::steady_clock::now();
    Check(mdb_txn_commit(txn), "mdb_txn_commit");
    figures.commit = Seconds(begin);
    Check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "mdb_txn_begin");
    std::size_t found = 0;
    begin = std::chrono::steady_clock::now();
    for (std::size_t n = order.size(); n-- > 0;) {
        const std::string& k = encoded[order[n]];
        MDB_val key{k.size(), const_cast<char*>(k.data())};
        MDB_val value;
        if (mdb_get(txn, dbi, &key, &value) == MDB_SUCCESS) {
            unsigned char copy[20];
            std::memcpy(copy, value.mv_data, sizeof copy);
            found += copy[0] == 7 ? 1 : 0;
        }
    }
    figures.find = Seconds(begin);
    if (found != keys.size()) {
        std::fprintf(stderr, "lmdb found %zu of %zu\n", found, keys.size());
    }
    MDB_cursor* cursor = nullptr;
    Check(mdb_cursor_open(txn, dbi, &cursor), "mdb_cursor_open");
    begin = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        const std::string start = LmdbKey({prefixFields[i], prefixes[i]});
        MDB_val key{start.size(), const_cast<char*>(start.data())};
        MDB_val value;
        int result = mdb_cursor_get(cursor, &key, &value, MDB_SET_RANGE);
        while (result == MDB_SUCCESS && key.mv_size >= start.size() &&
               std::memcmp(key.mv_data, start.data(), start.size()) == 0) {
            unsigned char copy[20];
            std::memcpy(copy, value.mv_data, sizeof copy);
            ++figures.prefixHits;
            result = mdb_cursor_get(cursor, &key, &value, MDB_NEXT);
        }
    }
    figures.prefix = Seconds(begin);
    begin = std::chrono::steady_clock::now();
    std::size_t visited = 0;
    MDB_val key;
    MDB_val value;
    for (int result = mdb_cursor_get(cursor, &key, &value, MDB_FIRST); result == MDB_SUCCESS;
         result = mdb_cursor_get(cursor, &key, &value, MDB_NEXT)) {
        std::string copy(static_cast<const char*>(key.mv_data), key.mv_size);
        ++visited;
    }
    figures.iterate = Seconds(begin);
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    begin = std::chrono::steady_clock::now();
    Check(mdb_txn_begin(env, nullptr, 0, &txn), "mdb_txn_begin");
    std::size_t updated = 0;
    for (std::size_t n = 0; n < order.size() / 10; ++n) {
        const std::string& k = encoded[order[n * 10]];
        MDB_val mkey{k.size(), const_cast<char*>(k.data())};
        MDB_val current;
        if (mdb_get(txn, dbi, &mkey, &current) == MDB_SUCCESS) {
            unsigned char copy[20];
            std::memcpy(copy, current.mv_data, sizeof copy);
            copy[0] = 8;
            MDB_val replacement{sizeof copy, copy};
            Check(mdb_put(txn, dbi, &mkey, &replacement, 0), "mdb_put");
            ++updated;
        }
    }
    mdb_txn_abort(txn);
    figures.update = Seconds(begin);
    if (updated != order.size() / 10) {
        std::fprintf(stderr, "lmdb updated %zu of %zu\n", updated, order.size() / 10);
    }
    mdb_env_close(env);
    figures.bytes = fs::file_size(path / "data.mdb");
    return figures;
}

void Row(const char* name, std::size_t operations, double lexicon, double lmdb) {
    const double a = operations / lexicon;
    const double b = operations / lmdb;
    std::printf("%-22s %14.0f %14.0f %8.2f\n", name, a, b, a / b);
}

// A whole decimal number above 0, or 0.
unsigned long long PositiveNumber(const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return text[0] >= '0' && text[0] <= '9' && end != text && *end == 0 ? value : 0;
}

int Usage(const char* program, bool asked) {
    std::fprintf(asked ? stdout : stderr,
                 "usage: %s [keys] [cache bytes per lexicon file] [folder]\n"
                 "  keys: 1000000 unless given; cache: 67108864 unless given; the folder is a new\n"
                 "  temporary one, removed at the end, unless given\n",
                 program);
    return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return Usage(argv[0], true);
        }
        if ((arg.size() > 1 && arg[0] == '-') || (i < 3 && PositiveNumber(argv[i]) == 0) || i > 3 ||
            arg.empty()) {
            return Usage(argv[0], false);
        }
    }
    if (argc > 2 && PositiveNumber(argv[2]) > 0x7FFFFFFF) {
        return Usage(argv[0], false);
    }
    const std::size_t count = argc > 1 ? PositiveNumber(argv[1]) : 1000000;
    const int cache = argc > 2 ? static_cast<int>(PositiveNumber(argv[2])) : 64 << 20;
    char pattern[] = "/tmp/lexicon-bench-XXXXXX";
    const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::path(::mkdtemp(pattern));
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
        const Key& key = keys[order[i * 7 % count]];
        prefixes.push_back(key.word.substr(0, 3));
        prefixFields.push_back(key.field);
    }
    const Figures lexicon = RunLexicon(keys, order, prefixes, prefixFields, cache, folder);
    const Figures lmdb = RunLmdb(keys, order, prefixes, prefixFields, folder);
    std::printf("%zu keys, lexicon cache %d bytes per file, in %s\n", count, cache, folder.c_str());
    std::printf("%-22s %14s %14s %8s\n", "operations per second", "lexicon", "LMDB", "ratio");
    Row("insert", count, lexicon.insert, lmdb.insert);
    Row("commit (keys)", count, lexicon.commit, lmdb.commit);
    Row("exact find", count, lexicon.find, lmdb.find);
    Row("prefix search", prefixes.size(), lexicon.prefix, lmdb.prefix);
    Row("full iteration", count, lexicon.iterate, lmdb.iterate);
    Row("update (read, rewrite)", count / 10, lexicon.update, lmdb.update);
    std::printf("prefix hits: lexicon %zu, LMDB %zu\n", lexicon.prefixHits, lmdb.prefixHits);
    std::printf("seconds: insert %.3f / %.3f, commit %.3f / %.3f\n", lexicon.insert, lmdb.insert,
                lexicon.commit, lmdb.commit);
    std::printf("file bytes: lexicon %llu, LMDB %llu\n",
                static_cast<unsigned long long>(lexicon.bytes),
                static_cast<unsigned long long>(lmdb.bytes));
    if (argc <= 3) {
        fs::remove_all(folder);
    }
    return 0;
}
