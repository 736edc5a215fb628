// Transactions of the B-tree: the two phases of a commit, rollback and the recovery of an
// interrupted commit.
//
// States of a tree's file (system block flags at 72 and 73, committed block offset at 64):
//   clean         flags 0, no committed block          entered by Commit, Rollback, creation
//   changed       as clean; changes live in new copies  entered by any change (memory only)
//   pre-committed flag 72 = 1, pending counts and the committed block durable
//                                                       entered by PreCommit (WriteCommittedBlock)
//   committing    flag 73 = 1                           entered by Commit; left at its end, or by
//                                                       the roll forward in Load
// Invariants:
//   1. No page of the committed tree is ever written: a change copies the page first
//      (LoadPageForUpdate), and the page index points at the old copy until a commit.
//   2. Flag 72 reaches the disk only after every new copy and the committed block (Flush).
//   3. Flag 73 reaches the disk (in the same write as flag 72 cleared) before any index entry
//      changes, and is cleared only after the index blocks are durable, in the one write of
//      the system block that sets the committed counts (its 80 bytes lie in one sector of the
//      disk); applying a committed block twice gives the same index, so a cut-off commit is
//      rolled forward at the next open.
//   4. Flag 72 set with flag 73 clear means a block not yet applied, unless the stable index
//      and the committed counts already equal it (a roll forward cut off after clearing 73
//      first, as files written before invariant 3 did): that commit is complete.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "BTreeFormat.h"
#include "VrelBTree/BTree.h"
#include "VrelBTree/BTreeException.h"
#include "VrelBTreeMsg.h"

namespace VrelBTree {

using namespace Format;

void BTree::PreCommit() {
    BTree* const trees[] = {this};
    PreCommit(trees, 1);
}

void BTree::Commit() {
    BTree* const trees[] = {this};
    Commit(trees, 1);
}

template <typename Step>
void BTree::ForEachTree(BTree* const trees[], std::size_t count, Step step) {
    for (std::size_t i = 0; i < count; ++i) {
        BTree* tree = trees[i];
        if (tree == nullptr) {
            continue;
        }
        try {
            step(*tree);
        } catch (...) {
            tree->m_failed = true;
            throw;
        }
    }
}

// Each step writes on every tree, starts the write-back of them all, then waits for each.
void BTree::PreCommit(BTree* const trees[], std::size_t count) {
    BTree* writable[8] = {};
    std::vector<BTree*> many;
    BTree** list = count <= 8 ? writable : (many.resize(count), many.data());
    for (std::size_t i = 0; i < count; ++i) {
        list[i] = trees[i] != nullptr && !trees[i]->m_readOnly ? trees[i] : nullptr;
        if (list[i] != nullptr) {
            list[i]->CheckWritable();
        }
    }
    ForEachTree(list, count, [](BTree& tree) { tree.WriteCommittedBlock(); });
    ForEachTree(list, count, [](BTree& tree) { tree.m_file.StartFlush(); });
    // Flag 72 reaches the disk after every new copy and the committed block.
    ForEachTree(list, count, [](BTree& tree) {
        tree.m_file.Flush();
        Set8(tree.Info(), kPreCommitted, 1);
    });
    ForEachTree(list, count, [](BTree& tree) { tree.m_file.StartFlush(); });
    ForEachTree(list, count, [](BTree& tree) { tree.FlushInfo(kFixedInfoSize); });
}

void BTree::Commit(BTree* const trees[], std::size_t count) {
    BTree* pending[8] = {};
    std::vector<BTree*> many;
    BTree** list = count <= 8 ? pending : (many.resize(count), many.data());
    for (std::size_t i = 0; i < count; ++i) {
        list[i] = nullptr;
        if (trees[i] == nullptr) {
            continue;
        }
        trees[i]->CheckWritable();
        if (Get8(trees[i]->Info(), kPreCommitted) == 1) {
            list[i] = trees[i];
        }
    }
    // Flag 73 with flag 72 cleared, in one write of the system block: from here on an opening
    // rolls the block forward.
    ForEachTree(list, count, [](BTree& tree) {
        unsigned char* info = tree.Info();
        Set8(info, kCommitting, 1);
        Set8(info, kPreCommitted, 0);
        tree.m_file.StartFlush();
    });
    ForEachTree(list, count, [](BTree& tree) { tree.FlushInfo(kFixedInfoSize); });
    ForEachTree(list, count, [](BTree& tree) {
        tree.ApplyCommittedBlock(true);
        tree.m_file.StartFlush();
    });
    // Every index block reaches the disk before the counts that make its entries current: the
    // counts, flag 73 cleared and the block gone, in one write.
    ForEachTree(list, count, [](BTree& tree) {
        tree.m_file.Flush();
        tree.TakeCommittedCounts();
        unsigned char* info = tree.Info();
        Set8(info, kCommitting, 0);
        Set64(info, kCommittedBlock, kNone);
        tree.m_file.StartFlush();
    });
    ForEachTree(list, count, [](BTree& tree) {
        tree.FlushInfo(kFixedInfoSize);
        tree.m_unflushed = false;
    });
}

void BTree::WriteCommittedBlock() {
    unsigned char* info = Info();
    Set32(info, kPendingRecordCount, m_recordCount);
    Set64(info, kPendingRoot, m_root);
    Set64(info, kPendingPageCount, m_pageCount);

    const std::uint64_t entries = m_changed.Size() + m_freed.Size();
    const std::uint64_t length = 4 + 16 * entries;
    if (length > 0xFFFFFFFFull) {
        ThrowMessage(VrelBTreeMsg::FILE_SIZE_LIMIT);
    }
    const std::uint64_t G = m_granularity;
    std::uint64_t space = length + 2 * G - length % G;
    std::uint64_t offset = 0;
    for (int attempt = 0; !m_free.GetBlock(space, offset, space); ++attempt) {
        if (attempt == 64) {
            ThrowMessage(VrelBTreeMsg::FILE_SIZE_LIMIT);
        }
        Grow();
        space = length + 2 * G - length % G;
    }
    const std::uint64_t misalignment = offset % G;
    const std::uint64_t start = offset + G - misalignment;
    m_free.AddBlock(G - misalignment, offset);
    if (misalignment != 0) {
        m_free.AddBlock((space + offset) % G, start + space - G);
    }
    const std::uint64_t blockBytes = space - G;
    for (std::uint64_t unit = start; unit < start + blockBytes; unit += G) {
        DropCachedUnit(unit);
    }
    auto* block =
        static_cast<unsigned char*>(m_file.GetView(start, static_cast<unsigned>(blockBytes)));
    Set32(block, 0, static_cast<std::uint32_t>(length));
    std::size_t at = 4;
    for (const auto& [page, copy] : m_changed) {
        Set64(block, at, page);
        Set64(block, at + 8, copy);
        at += 16;
    }
    for (const std::uint64_t page : m_freed) {
        Set64(block, at, page);
        Set64(block, at + 8, kNone);
        at += 16;
    }
    Set64(Info(), kCommittedBlock, start);
    m_free.AddBlock(blockBytes, start);
    EmptyViewCache();
    m_mappedIndexBlock = kNone;
}

// Maps the committed block at `offset` after checking it against the file; returns the number
// of its entries.
std::uint64_t BTree::MapCommittedBlock(std::uint64_t offset, const unsigned char** block) const {
    const std::uint64_t G = m_granularity;
    const std::uint64_t usable = m_file.Size() - m_file.Size() % G;
    if (offset % G != 0 || offset >= usable) {
        ThrowInvalid();
    }
    auto* view = static_cast<const unsigned char*>(m_file.GetView(offset, 0));
    const std::uint32_t length = Get32(view, 0);
    if (length < 4 || (length - 4) % 16 != 0) {
        ThrowInvalid();
    }
    if (length + 3ull >= G) {
        const std::uint64_t bytes = ((length + 3ull) / G + 1) * G;
        if (bytes > usable - offset || bytes > 0xFFFFFFFFull) {
            ThrowInvalid();
        }
        m_file.ReleaseView(offset, false);
        view =
            static_cast<const unsigned char*>(m_file.GetView(offset, static_cast<unsigned>(bytes)));
    }
    *block = view;
    return (length - 4) / 16;
}

void BTree::ApplyCommittedBlock(bool freeOldCopies) {
    unsigned char* info = Info();
    const std::uint64_t blockOffset = Get64(info, kCommittedBlock);
    const std::uint64_t pendingCount = Get64(info, kPendingPageCount);
    const std::uint64_t usable = m_file.Size() - m_file.Size() % m_granularity;
    const unsigned char* block = nullptr;
    const std::uint64_t count = MapCommittedBlock(blockOffset, &block);
    std::map<std::uint64_t, std::uint64_t> entries;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t page = Get64(block, 4 + 16 * i);
        const std::uint64_t copy = Get64(block, 12 + 16 * i);
        if (page >= pendingCount ||
            (copy != kNone && (copy % m_pageSize != 0 || copy > usable - m_pageSize))) {
            ThrowInvalid();
        }
        entries[page] = copy;
    }
    m_file.ReleaseView(blockOffset, false);
    ForgetLastPage();
    for (const auto& [page, copy] : entries) {
        std::uint64_t* entry = GetStablePageOffset(page);
        if (freeOldCopies && *entry != kNone) {
            m_free.AddBlock(m_pageSize, *entry);
        }
        *entry = copy;
        auto reusable = std::find(m_reusable.begin(), m_reusable.end(), page);
        if (copy == kNone) {
            if (page < pendingCount && reusable == m_reusable.end()) {
                m_reusable.PushBack(page);
            }
            auto freed = std::find(m_freed.begin(), m_freed.end(), page);
            if (freed != m_freed.end()) {
                m_freed.Erase(freed);
            }
        } else {
            m_changed.Erase(page);
            if (reusable != m_reusable.end()) {
                m_reusable.Erase(reusable);
            }
        }
    }
    EmptyViewCache();
    m_mappedIndexBlock = kNone;
}

void BTree::TakeCommittedCounts() {
    unsigned char* info = Info();
    const std::uint64_t pendingCount = Get64(info, kPendingPageCount);
    Set32(info, kRecordCount, Get32(info, kPendingRecordCount));
    Set64(info, kRoot, Get64(info, kPendingRoot));
    Set64(info, kPageCount, pendingCount);
    if (pendingCount < m_pageCount) {
        for (auto it = m_reusable.begin(); it != m_reusable.end();) {
            if (*it >= pendingCount && *it < m_pageCount) {
                it = m_reusable.Erase(it);
            } else {
                ++it;
            }
        }
    }
    m_recordCount = Get32(info, kRecordCount);
    m_root = Get64(info, kRoot);
    m_pageCount = pendingCount;
}

bool BTree::IsCommittedBlockApplied(const unsigned char* info) const {
    if (Get32(info, kRecordCount) != Get32(info, kPendingRecordCount) ||
        Get64(info, kRoot) != Get64(info, kPendingRoot) ||
        Get64(info, kPageCount) != Get64(info, kPendingPageCount)) {
        return false;
    }
    const std::uint64_t blockOffset = Get64(info, kCommittedBlock);
    const std::uint64_t pageCount = Get64(info, kPageCount);
    const unsigned char* block = nullptr;
    const std::uint64_t count = MapCommittedBlock(blockOffset, &block);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t page = Get64(block, 4 + 16 * i);
        if (page >= pageCount) {
            m_file.ReleaseView(blockOffset, false);
            return false;
        }
        entries.emplace_back(page, Get64(block, 12 + 16 * i));
    }
    m_file.ReleaseView(blockOffset, false);
    for (const auto& [page, copy] : entries) {
        std::uint64_t stable;
        std::memcpy(&stable, GetStablePageOffset(page), sizeof stable);
        if (stable != copy) {
            return false;
        }
    }
    return true;
}

void BTree::LoadPageInfoCommittedBlock(const unsigned char* info) const {
    const std::uint64_t blockOffset = Get64(info, kCommittedBlock);
    const std::uint64_t usable = m_file.Size() - m_file.Size() % m_granularity;
    const unsigned char* block = nullptr;
    const std::uint64_t count = MapCommittedBlock(blockOffset, &block);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t copy = Get64(block, 12 + 16 * i);
        if (copy == kNone) {
            continue;
        }
        if (copy % m_pageSize != 0 || copy > usable - m_pageSize) {
            ThrowInvalid();
        }
        m_free.RemoveBlock(m_pageSize, copy);
    }
    m_file.ReleaseView(blockOffset, false);
}

void BTree::Rollback() {
    if (m_readOnly) {
        return;
    }
    if (!m_failed && !m_changedSinceLoad && m_file.IsOpen() && Get8(Info(), kPreCommitted) == 0 &&
        Get8(Info(), kCommitting) == 0 && Get64(Info(), kCommittedBlock) == kNone) {
        // Nothing changed since the tree was loaded and no commit is pending on the file: a
        // reload would give the same tree, so the file is neither written nor reopened.
        return;
    }
    if (!m_failed) {
        unsigned char* info = Info();
        Set8(info, kPreCommitted, 0);
        FlushInfo(kFixedInfoSize);
        Set64(info, kCommittedBlock, kNone);
        FlushInfo(kFixedInfoSize);
    }
    m_file.Close();
    EmptyViewCache();
    m_failed = false;
    Load();
}

}  // namespace VrelBTree
