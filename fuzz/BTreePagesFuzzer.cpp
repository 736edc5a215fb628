// libFuzzer target for the B-tree's pages as read back from a damaged file: a committed tree
// of several pages, with free page numbers left by merges, is made once; each input is a list
// of patches (a 32-bit offset, taken modulo the file's size, a length byte and that many bytes)
// written over a copy of it, which is then opened, read whole forwards and backwards, checked,
// searched and written to, both as it is and as the lexicon's kind of map of (field, text) keys.
// Refusing the file as invalid is an answer like any other; reading past a page, a crash, a hang
// or memory out of proportion to the file is not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "VrelBTree/BTreeException.h"
#include "VrelBTree/BTreeMap.h"
#include "vrelbtreetest/TestTree.h"

namespace {

std::string Key(int i) {
    return "key-" + std::to_string(100000 + i);
}

struct Files {
    std::string tree;
    std::string bytes;
};

// The made folder, removed at exit (kept apart from Base(), whose copy is gone by then).
char g_folder[64];

void RemoveFolder() {
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
}

const Files& Base() {
    static const Files files = [] {
        // In memory where the system has such a folder: the tree syncs what it writes, and a
        // sync that waits for a busy disk is no finding.
        char folder[] = "/dev/shm/vrel-fuzz-btree-XXXXXX";
        char fallback[] = "/tmp/vrel-fuzz-btree-XXXXXX";
        const char* place = mkdtemp(folder);
        if (place == nullptr) {
            place = mkdtemp(fallback);
        }
        if (place == nullptr || std::strlen(place) >= sizeof g_folder) {
            std::abort();
        }
        Files made;
        made.tree = std::string(place) + "/tree.bt";
        {
            btreetest::TestTree tree(made.tree);
            for (int i = 0; i < 1200; ++i) {
                tree.Put(Key(i), std::string(static_cast<std::size_t>(40 + i % 90), 'v'));
            }
            tree.PreCommit();
            tree.Commit();
            // A leaf emptied and merged away: its page number is free in the committed tree.
            for (int i = 300; i < 700; ++i) {
                tree.Remove(Key(i));
            }
            tree.PreCommit();
            tree.Commit();
        }
        std::ifstream in(made.tree, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        made.bytes = bytes.str();
        std::memcpy(g_folder, place, std::strlen(place) + 1);
        std::atexit(RemoveFolder);
        return made;
    }();
    return files;
}

// The field of a (field, text) key whose record is `key`: its first four bytes.
std::int32_t FieldOf(const std::string& key) {
    std::int32_t field = 0;
    std::memcpy(&field, key.data(), sizeof field);
    return field;
}

using FieldTextMap =
    VrelBTree::BTreeMap<std::pair<std::int32_t, std::string>, VrelBTree::BTreeValue>;

// What the reads add up to, so that they are not left out.
volatile std::size_t g_sink = 0;

// Runs one use of the tree; a refusal of the file ends that use only.
template <class Use>
void Try(Use use) {
    try {
        use();
    } catch (const VrelBTree::BTreeException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Files& base = Base();
    std::string bytes = base.bytes;
    for (std::size_t at = 0; at + 5 <= size;) {
        std::uint32_t offset = 0;
        std::memcpy(&offset, data + at, 4);
        const std::size_t length = std::min<std::size_t>(data[at + 4], size - at - 5);
        const std::size_t to = offset % bytes.size();
        std::memcpy(&bytes[to], data + at + 5, std::min(length, bytes.size() - to));
        at += 5 + length;
    }
    std::ofstream(base.tree, std::ios::binary | std::ios::trunc) << bytes;
    Try([&] {
        btreetest::TestTree tree(base.tree);
        Try([&] { tree.All(); });
        Try([&] { tree.ValidateTree(); });
        Try([&] {
            // Backwards from the end; a walk that stops short of the first record ends too.
            VrelBTree::BTreeIterator it = tree.End();
            for (unsigned int n = 0; n <= tree.Size() && it != tree.Begin(); ++n) {
                --it;
                std::string value;
                VrelBTree::CacheOperation operation(&tree);
                tree.GetRecord(it.GetCurrentPage(), it.GetCurrentRecord());
            }
        });
        Try([&] {
            std::string value;
            tree.Get(Key(200), &value);
            tree.Get(Key(900), &value);
        });
        Try([&] {
            tree.Put("new", "value");
            tree.Remove(Key(1000));
        });
        tree.Rollback();
    });
    // The same file as the lexicon's kind of map reads it: a (field, text) key of the record's
    // bytes, records read where their leaf is mapped, searches of a page many times over its
    // key prefixes, and a payload written under a key as the record holds it.
    Try([&] {
        FieldTextMap map(base.tree, false, false, 65536, 4 * 65536, false, false);
        Try([&] {
            std::size_t n = 0;
            for (auto it = map.begin(); !it.IsEnd() && n <= map.size(); ++it, ++n) {
                g_sink = g_sink + it->first.second.size() + it->second.bytes[0];
            }
        });
        Try([&] {
            for (int round = 0; round < 12; ++round) {
                for (int i = 0; i < 1200; i += 61) {
                    const std::string key = Key(i);
                    auto it = map.lower_bound({FieldOf(key), key.substr(6)});
                    if (!it.IsEnd()) {
                        g_sink = g_sink + map.value_at(it).bytes[1];
                    }
                }
            }
        });
        Try([&] {
            const std::string key = Key(200);
            auto it = map.find({FieldOf(key), key.substr(6)});
            if (!it.IsEnd()) {
                VrelBTree::BTreeValue value{};
                map.update_value(it, value);
            }
        });
        map.Rollback();
    });
    return 0;
}
