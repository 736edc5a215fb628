// libFuzzer target for the B-tree's pages as read back from a damaged file: a committed tree
// of several pages is made once; each input is a list of patches (a 32-bit offset, taken
// modulo the file's size, a length byte and that many bytes) written over a copy of it, which
// is then opened, read whole, checked, searched and written to. Refusing the file as invalid
// is an answer like any other; reading past a page, a crash or a hang is not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

const Files& Base() {
    static const Files files = [] {
        char folder[] = "/tmp/vrel-fuzz-btree-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::abort();
        }
        Files made;
        made.tree = std::string(folder) + "/tree.bt";
        {
            btreetest::TestTree tree(made.tree);
            for (int i = 0; i < 1200; ++i) {
                tree.Put(Key(i), std::string(static_cast<std::size_t>(40 + i % 90), 'v'));
            }
            tree.PreCommit();
            tree.Commit();
        }
        std::ifstream in(made.tree, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        made.bytes = bytes.str();
        return made;
    }();
    return files;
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
    try {
        btreetest::TestTree tree(base.tree);
        tree.All();
        tree.ValidateTree();
        std::string value;
        tree.Get(Key(600), &value);
        tree.Put("new", "value");
        tree.Rollback();
    } catch (const VrelBTree::BTreeException&) {
    }
    return 0;
}
