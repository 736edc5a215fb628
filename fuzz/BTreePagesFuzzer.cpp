// libFuzzer target for the B-tree's pages as read back from a damaged file: a committed tree
// of several pages, with free page numbers left by merges, is made once; each input is a list
// of patches (a 32-bit offset, taken modulo the file's size, a length byte and that many bytes)
// written over a copy of it, which is then opened, read whole forwards and backwards, checked,
// searched and written to. Refusing the file as invalid is an answer like any other; reading
// past a page, a crash, a hang or memory out of proportion to the file is not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestTree.h"
#include "VrelBTree/BTreeException.h"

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
    return 0;
}
