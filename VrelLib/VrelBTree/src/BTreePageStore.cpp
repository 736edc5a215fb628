// The page store of the B-tree: opening or creating the file, the page index, copy-on-write
// pages, the free space, the view cache with its cache operations, and file growth.
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "BTreeFormat.h"
#include "VrelBTree/BTree.h"
#include "VrelBTree/BTreeException.h"
#include "VrelBTreeMsg.h"
#include "VrelBase/MessageInfo.h"
#include "VrelFile/CFile.h"
#include "VrelFile/Path.h"
#include "platform/FileEnv.h"

namespace VrelBTree {

using namespace Format;

namespace {

// CheckEnoughDiskSpace refuses to go on below this many free bytes, which is 10 MiB.
constexpr std::uint64_t kMinimumFreeDisk = 10485760;  // 0xA00000
// Add secures this many spare pages and page numbers before an outermost operation starts, because
// GetFreeDataSpace cannot grow the file once the operation holds page addresses.
constexpr std::uint32_t kReservePages = 20;

}  // namespace

// Checks the page size, derives the size limits from it and then either loads the file or creates
// it. The byte at kCreated decides which: a file without it counts as not there and is made anew.
// A read-only tree whose file is missing is created too; Create then reopens it for reading.
BTree::BTree(const std::string& path, bool allowDuplicates, bool fixedKeyLength, bool hasValues,
             bool fixedValueLength, std::uint32_t pageSize, std::uint32_t cacheSize, bool readOnly,
             bool deleteOnDestroy, platform::FileEnv& env)
    : m_allowDuplicates(allowDuplicates),
      m_fixedKey(fixedKeyLength),
      m_hasValues(hasValues),
      m_fixedValue(fixedValueLength),
      m_deleteOnDestroy(deleteOnDestroy),
      m_pageSize(0),
      m_granularity(0),
      m_maxRecordSize(0),
      m_viewCapacity(1),
      m_entriesPerIndexBlock(0),
      m_underflowThreshold(0),
      m_readOnly(readOnly),
      m_file(env, path),
      m_free(~0ull, 0),
      m_end(kNone, 0, this),
      m_constEnd(kNone, 0, this) {
    m_granularity = m_file.Granularity();
    // Both bounds guard the next division: a page size of 0 would divide by zero at once, and one
    // above the granularity gives a quotient of 0 that the outer division would then divide by.
    if (pageSize == 0 || pageSize > m_granularity) {
        ThrowMessage(VrelBTreeMsg::INVALID_PAGE_SIZE);
    }
    // Rounds the request up so that a whole number of pages fits in one unit. With a granularity
    // of 65536, a request of 40000 gives 65536 / 1 = 65536, and one of 30000 gives 65536 / 2 =
    // 32768. Different requests can thus end at the same size, and the result must equal
    // kPageSize.
    m_pageSize = m_granularity / (m_granularity / pageSize);
    if (m_pageSize != kPageSize) {
        ThrowMessage(VrelBTreeMsg::INVALID_PAGE_SIZE);
    }
    // A page must hold five records of the largest size, with four bytes of overhead for each.
    // Keys and values of variable length cost four more bytes apiece, taken off below.
    m_maxRecordSize = (m_pageSize - 5 * 4 - kHeaderSize) / 5;
    if (!m_fixedKey) {
        m_maxRecordSize -= 4;
    }
    if (m_hasValues && !m_fixedValue) {
        m_maxRecordSize -= 4;
    }
    // A cache size below one unit still leaves one view, so that the trimming in Remove has a
    // limit of at least 1.
    m_viewCapacity = std::max<std::uint32_t>(1, cacheSize / m_granularity);
    // An index entry is a file offset of eight bytes, so a unit of 65536 bytes describes 8192
    // pages.
    m_entriesPerIndexBlock = m_granularity / 8;
    m_underflowThreshold = (m_pageSize - kHeaderSize) / 2;
    // A fifth of the whole page is more than m_maxRecordSize, which is a fifth of the page less
    // its header and overhead, so a record within the limit fits either buffer.
    m_scratchSize = m_pageSize / 5;
    m_keyBuffer = new unsigned char[m_scratchSize];
    m_valueBuffer = new unsigned char[m_scratchSize];
    // The destructor does not run for an object whose constructor throws, so the two buffers have
    // to be released by the handler here.
    try {
        bool existing = false;
        if (m_readOnly) {
            existing = Exist();
        } else {
            // The probe and the load share one opening for writing (a file that is not there is
            // made empty by it, and anew by Create). A file too short for the load to map is
            // probed as it always was: Load refuses it when it says it was created.
            try {
                OpenFile();
                // Three units is the least that Load accepts. Below that the header is not mapped
                // here; Exist reads it with ordinary file reads instead.
                if (m_file.Size() >= 3ull * m_granularity) {
                    existing = Get8(Info(), kCreated) != 0;
                } else {
                    m_file.Close();
                    existing = Exist();
                }
            } catch (const VrelFile::FileException&) {
                m_file.Close();
                existing = Exist();
            }
            if (!existing) {
                // Create opens the file itself in CREATE mode, so the probing handle has to go
                // first. For an existing file the handle stays open, and Load uses it as it is.
                m_file.Close();
            }
        }
        if (existing) {
            Load();
        } else {
            Create();
        }
    } catch (...) {
        delete[] m_keyBuffer;
        delete[] m_valueBuffer;
        throw;
    }
}

// Commits nothing. Page changes that were not yet pre-committed live in new copies that the stable
// index does not name, so the next opening finds the last committed tree.
BTree::~BTree() {
    try {
        if (m_deleteOnDestroy) {
            m_file.Delete();
        }
        // Loading and committing flush what they write: a tree that nothing changed since has
        // clean views, which need no sync (a search session's close, a close after a commit).
        m_file.Close(m_unflushed || m_deleteOnDestroy);
    } catch (...) {
        // A destructor reports nothing; the file keeps its committed state.
    }
    delete[] m_keyBuffer;
    delete[] m_valueBuffer;
}

// Picks the exception type from the message id and attaches the file name; ids without a case of
// their own become a plain BTreeException. No path returns, and callers rely on that:
// GetStablePageOffset, for one, indexes m_indexBlocks straight after its range check.
void BTree::ThrowMessage(int id) const {
    Vrel::SmartPtr<Vrel::MessageInfo> info(
        new Vrel::MessageInfo(VrelBTreeMsg::kModule, id, "VrelBTree", __LINE__));
    info->AddParameter(m_file.GetFilename());
    switch (id) {
        case VrelBTreeMsg::INVALID_FIXED_SIZE:
            throw BTreeInvalidPageSizeException(info);
        case VrelBTreeMsg::NOT_ENOUGH_DISK_SPACE:
            throw BTreeNotEnoughDiskSpaceException(info);
        case VrelBTreeMsg::READ_ONLY:
            throw BTreeReadOnlyException(info);
        case VrelBTreeMsg::RECORD_TOO_LARGE:
            throw BTreeRecordTooLargeException(info);
        default:
            throw BTreeException(info);
    }
}

void BTree::ThrowInvalid() const {
    ThrowMessage(VrelBTreeMsg::INVALID_FILE);
}

// Takes the path as an argument and reads no member, unlike ThrowMessage, which asks m_file for
// the name.
void BTree::ThrowRecordTooLargeException(const std::string& path) {
    Vrel::SmartPtr<Vrel::MessageInfo> info(new Vrel::MessageInfo(
        VrelBTreeMsg::kModule, VrelBTreeMsg::RECORD_TOO_LARGE, "VrelBTree", __LINE__));
    info->AddParameter(path);
    throw BTreeRecordTooLargeException(info);
}

// Called ahead of a change. Both marks are set before the tests, so they mean that a change was
// asked for, even if it is then refused. After that Rollback no longer takes its shortcut but
// reloads the tree, and the destructor closes with a sync.
void BTree::CheckWritable() const {
    m_changedSinceLoad = true;
    m_unflushed = true;
    if (m_readOnly) {
        ThrowMessage(VrelBTreeMsg::READ_ONLY);
    }
    if (m_failed) {
        // A flush of a commit failed: the file is left as it is until it is opened again.
        ThrowMessage(VrelBTreeMsg::INVALID_FILE);
    }
}

// The system block sits at the start of the first unit. The address holds as long as that view
// stays mapped, which is why callers ask again after steps that may remap the file instead of
// keeping an old pointer.
unsigned char* BTree::Info() const {
    return static_cast<unsigned char*>(m_file.GetView(0, 0));
}

// A failed flush leaves it unknown what reached the disk, so the failure is remembered:
// CheckWritable then refuses further changes until Rollback clears the mark and reloads the tree.
void BTree::FlushInfo(std::uint32_t bytes) const {
    try {
        m_file.FlushView(0, bytes);
    } catch (...) {
        m_failed = true;
        throw;
    }
}

// Looks at the header through ordinary reads, without mapping the file. A missing file, a
// directory, a file that cannot be opened and one that is too short all answer false. So does a
// file whose creation was cut off, since Create sets the byte at kCreated after everything else in
// the file is flushed.
bool BTree::Exist() const {
    platform::FileEnv& env = m_file.Env();
    const std::string& name = m_file.GetFilename();
    const std::uint32_t attributes = env.Attributes(name.c_str());
    if (attributes == 0xFFFFFFFFu || (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    const platform::HANDLE file =
        env.OpenFile(name.c_str(), platform::GENERIC_READ,
                     platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE,
                     platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL);
    if (file == platform::INVALID_HANDLE_VALUE) {
        return false;
    }
    std::uint64_t size = 0;
    unsigned char head[kFixedInfoSize];
    std::size_t done = 0;
    // The order of the conditions matters: head is uninitialised until ReadAt has filled it
    // completely, so the created byte is looked at last.
    const bool created = env.Size(file, &size) && size >= kFixedInfoSize + 1 &&
                         env.ReadAt(file, head, kFixedInfoSize, 0, &done) &&
                         done == kFixedInfoSize && head[kCreated] != 0;
    env.Close(file);
    return created;
}

// Resets what is known in memory and leaves the file alone. The page count starts at 1 because a
// tree has at least its root, page 0. Load and Create fill the lists by appending, so they have to
// start from this state.
void BTree::Init() const {
    m_mappedIndexBlock = kNone;
    m_root = 0;
    m_pageCount = 1;
    m_recordCount = 0;
    m_reusable.Clear();
    m_free.Reset();
    m_indexBlocks.Clear();
    m_changed.Clear();
    m_freed.Clear();
    EmptyViewCache();
}

void BTree::OpenFile() {
    m_file.Open(m_readOnly ? VrelFile::MemoryMapFile::READ : VrelFile::MemoryMapFile::READ_WRITE);
}

// Writes an empty tree in an order that survives an interruption: the system block, the root page,
// the index entry that names it, and then the created byte. Until that byte is durable the file
// counts as not existing and the next opening creates it again.
void BTree::Create() {
    m_unflushed = true;
    Init();
    m_file.Open(VrelFile::MemoryMapFile::CREATE);
    // The free space takes its arguments as length and then offset, here and in the other calls of
    // AddBlock and RemoveBlock. The whole file is entered as free, and CreateSystemBlock then
    // takes its two units out.
    m_free.AddBlock(m_file.Size(), 0);
    Grow();
    CreateSystemBlock();
    std::uint64_t* entry = GetStablePageOffset(0);
    *entry = kNone;
    // Init set the page count to 1, so page 0 passes the range check. LoadFreshPage enters the new
    // place in m_changed, from where it is read back below.
    PageHeader* root = LoadFreshPage(0);
    std::memset(root, 0, kHeaderSize);
    Set64(root, kPageNumber, 0);
    Set64(root, kLeft, kNone);
    Set64(root, kRight, kNone);
    Set32(root, kEndOfData, kHeaderSize);
    Set8(root, kLeaf, 1);
    const std::uint64_t offset = m_changed.Find(0);
    // The root's bytes must be on disk before the index entry names them; otherwise an
    // interruption could leave an entry that points at unwritten data.
    m_file.FlushView(offset - offset % m_granularity, m_pageSize);
    *GetStablePageOffset(0) = offset;
    // From here on the root is a committed page. If it stayed in m_changed, LoadPageForUpdate
    // would take it for a copy of the running transaction and let it be written in place.
    m_changed.Erase(0);
    m_file.FlushView(m_indexBlocks[0], 8);
    Set8(Info(), kCreated, 1);
    FlushInfo(kFixedInfoSize);
    // The new file's name is durable only once its folder is.
    const std::string folder = VrelFile::PathT<char>(m_file.GetFilename()).Directory();
    if (!m_file.Env().SyncFolder(folder.empty() ? "." : folder.c_str())) {
        m_failed = true;
        ThrowMessage(VrelBTreeMsg::INVALID_FILE);
    }
    // Creation needs write access, so a read-only tree is reopened afterwards. The cached
    // addresses belong to the closed mapping and are dropped before the file is mapped again.
    if (m_readOnly) {
        m_file.Close();
        EmptyViewCache();
        m_mappedIndexBlock = kNone;
        m_file.Open(VrelFile::MemoryMapFile::READ);
    }
}

void BTree::CreateSystemBlock() {
    unsigned char* info = Info();
    // Clears the fixed fields and one further entry of eight bytes, the place of the first index
    // block in the table that follows them.
    std::memset(info, 0, kFixedInfoSize + 8);
    Set32(info, kVersion, kVersionTag);
    Set32(info, kPageSizeField, m_pageSize);
    Set32(info, kRecordCount, 0);
    Set64(info, kRoot, 0);
    Set64(info, kPageCount, 1);
    Set32(info, kPendingRecordCount, 0);
    Set64(info, kPendingRoot, kNone);
    Set64(info, kPendingPageCount, kNone);
    Set32(info, kIndexBlockCount, 1);
    Set64(info, kCommittedBlock, kNone);
    Set64(info, kIndexBlocks, m_granularity);
    FlushInfo(kFixedInfoSize + 8);
    // Unit 0 holds the system block and unit 1 the first index block. Both leave the free space
    // here, before Create asks for room for the root page.
    m_free.RemoveBlock(m_granularity, 0);
    m_free.RemoveBlock(m_granularity, m_granularity);
    m_indexBlocks.PushBack(m_granularity);
}

// Rebuilds the memory state from the file: the whole file is first entered as free, then the
// system block, the index blocks and the pages are taken out. An interrupted commit is finished on
// the way, and a commit that was only prepared stays pending. If a check fails, the file is closed
// before the exception leaves.
void BTree::Load() {
    Init();
    if (m_readOnly) {
        // A commit cut off half-way is completed by a writable open first.
        m_file.Open(VrelFile::MemoryMapFile::READ);
        const bool committing = m_file.Size() > kFixedInfoSize && Get8(Info(), kCommitting) != 0;
        m_file.Close();
        if (committing) {
            // The nested call sees a writable tree and skips this branch, so the recursion goes
            // one level deep. The flag is put back on both ways out.
            m_readOnly = false;
            try {
                Load();
            } catch (...) {
                m_readOnly = true;
                throw;
            }
            m_file.Close();
            m_readOnly = true;
            // The nested Load filled the lists; without this reset the index blocks would be
            // entered twice.
            Init();
        }
    }
    if (!m_file.IsOpen()) {
        OpenFile();
    }
    try {
        // A partial unit at the end is left out. With units of 65536 bytes, a file of 200000 bytes
        // has 196608 usable ones, and the last 3392 are ignored until Grow takes them in.
        const std::uint64_t usable = m_file.Size() - m_file.Size() % m_granularity;
        if (usable < 3ull * m_granularity) {
            ThrowInvalid();
        }
        m_free.AddBlock(usable, 0);
        unsigned char* info = Info();
        if (Get32(info, kVersion) != kVersionTag) {
            Vrel::SmartPtr<Vrel::MessageInfo> message(new Vrel::MessageInfo(
                VrelBTreeMsg::kModule, VrelBTreeMsg::INVALID_FILE, "VrelBTree", __LINE__));
            message->AddParameter(m_file.GetFilename());
            throw BTreeInvalidVersionException(message);
        }
        if (Get32(info, kPageSizeField) != m_pageSize) {
            Vrel::SmartPtr<Vrel::MessageInfo> message(new Vrel::MessageInfo(
                VrelBTreeMsg::kModule, VrelBTreeMsg::INVALID_FILE, "VrelBTree", __LINE__));
            message->AddParameter(m_file.GetFilename());
            throw BTreeInvalidPageSizeException(message);
        }
        m_free.RemoveBlock(m_granularity, 0);
        const std::uint32_t blocks = Get32(info, kIndexBlockCount);
        // The table of index blocks follows the fixed fields and has to end within the first unit,
        // so a larger count would read past the system block.
        if (blocks == 0 || blocks > (m_granularity - kFixedInfoSize) / 8) {
            ThrowInvalid();
        }
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const std::uint64_t offset = Get64(info, kIndexBlocks + 8 * b);
            // The subtraction cannot wrap, because usable was found above to be at least three
            // units.
            if (offset % m_granularity != 0 || offset > usable - m_granularity) {
                ThrowInvalid();
            }
            m_indexBlocks.PushBack(offset);
            m_free.RemoveBlock(m_granularity, offset);
        }
        const std::uint64_t capacity = static_cast<std::uint64_t>(blocks) * m_entriesPerIndexBlock;
        const bool preCommitted = Get8(info, kPreCommitted) != 0;
        const bool committing = Get8(info, kCommitting) != 0;
        // The pending values are checked before either flag is acted on, since the roll forward
        // below writes index entries on the strength of them.
        if (preCommitted || committing) {
            const std::uint64_t pendingCount = Get64(info, kPendingPageCount);
            if (pendingCount == 0 || pendingCount > capacity ||
                Get64(info, kPendingRoot) >= pendingCount) {
                ThrowInvalid();
            }
        }
        auto takeCommitted = [&]() {
            m_recordCount = Get32(Info(), kRecordCount);
            m_root = Get64(Info(), kRoot);
            m_pageCount = Get64(Info(), kPageCount);
            if (m_pageCount == 0 || m_pageCount > capacity || m_root >= m_pageCount) {
                ThrowInvalid();
            }
        };
        if (committing && !m_readOnly) {
            // With the page count already at the pending one, TakeCommittedCounts finds no surplus
            // numbers to strike from the reusable list.
            m_pageCount = Get64(info, kPendingPageCount);
            // The old copies are not handed back here, because the file apart from the system and
            // index blocks is still entered as free. LoadPageIndexBlock takes out the pages that
            // are in use once the index is final.
            ApplyCommittedBlock(false);
            // The changed index entries must be durable before the counts and the cleared flag are
            // written, or a second interruption would leave a half-applied index that nothing
            // completes.
            m_file.Flush();
            TakeCommittedCounts();
            takeCommitted();
            LoadPageIndexBlock(Info());
            // The counts and both flags cleared, in one write of the system block.
            info = Info();
            Set8(info, kPreCommitted, 0);
            Set8(info, kCommitting, 0);
            Set64(info, kCommittedBlock, kNone);
            FlushInfo(kFixedInfoSize);
        } else {
            takeCommitted();
            LoadPageIndexBlock(Info());
            if (preCommitted && IsCommittedBlockApplied(Info())) {
                // A roll forward that cleared the committing flag first (as files written
                // before this order do) left the block applied: the commit is complete.
                if (!m_readOnly) {
                    info = Info();
                    Set8(info, kPreCommitted, 0);
                    FlushInfo(kFixedInfoSize);
                    Set64(info, kCommittedBlock, kNone);
                    FlushInfo(kFixedInfoSize);
                }
            } else if (preCommitted) {
                // The commit is still undecided, so the tree shows its committed state. The copies
                // named by the block are taken out of the free space, so that new pages do not
                // overwrite them before Commit or Rollback settles the matter.
                LoadPageInfoCommittedBlock(Info());
            }
        }
        // A root without a place would fail at the first search; testing it here makes the opening
        // fail instead.
        if (*GetStablePageOffset(m_root) == kNone) {
            ThrowInvalid();
        }
        m_changedSinceLoad = false;
        m_unflushed = false;
    } catch (const VrelFile::EmptyListInvalidBlock&) {
        // Two pages at one place are reported by LoadPageIndexBlock as EmptyListInvalidBlock;
        // callers of Load get the usual invalid file error for it.
        m_file.Close();
        ThrowInvalid();
    } catch (...) {
        m_file.Close();
        throw;
    }
}

// Reads the index entries below m_pageCount and sorts them into two groups: numbers without a
// place become reusable, and places in use leave the free space.
void BTree::LoadPageIndexBlock(const unsigned char* /*info*/) const {
    // The loop maps and releases the same blocks itself, so the address kept by
    // GetStablePageOffset would not outlive it.
    if (m_mappedIndexBlock != kNone) {
        m_file.ReleaseView(m_mappedIndexBlock, false);
        m_mappedIndexBlock = kNone;
    }
    const std::uint64_t usable = m_file.Size() - m_file.Size() % m_granularity;
    // Free page numbers already known (a roll forward may have added some): a set, so that a
    // tree with thousands of free numbers opens in n log n.
    std::set<std::uint64_t> reusable(m_reusable.begin(), m_reusable.end());
    // The pages' offsets, taken out of the free space at the end in runs of neighbours: a tree's
    // pages mostly lie side by side, and one removal per run costs far less than one per page.
    // The free space keeps its blocks merged, so that the result is the same in any order.
    std::vector<std::uint64_t> used;
    // The reservation stops at 1048576 entries, or 8 MiB, so that a huge page count in the file
    // does not claim memory up front; the vector still grows beyond that if needed.
    used.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(m_pageCount, 1u << 20)));
    for (std::size_t b = 0; b < m_indexBlocks.Size(); ++b) {
        // Block b describes the pages from b times the entries per block. With 8192 entries and
        // 10000 pages, block 0 covers 0 to 8191 and block 1 covers 8192 to 9999; a third block
        // would end the loop.
        const std::uint64_t first = b * m_entriesPerIndexBlock;
        if (first >= m_pageCount) {
            break;
        }
        const std::uint64_t last =
            std::min<std::uint64_t>(first + m_entriesPerIndexBlock, m_pageCount);
        const auto* entries =
            static_cast<const unsigned char*>(m_file.GetView(m_indexBlocks[b], 0));
        for (std::uint64_t p = first; p < last; ++p) {
            const std::uint64_t offset = Get64(entries, 8 * (p - first));
            if (offset == kNone) {
                // The root's number is kept out of the list even if its entry is empty, so that
                // NewPage cannot hand it out; Load rejects such a file afterwards.
                if (p != m_root && reusable.insert(p).second) {
                    m_reusable.PushBack(p);
                }
                continue;
            }
            if (offset % m_pageSize != 0 || offset > usable - m_pageSize) {
                m_file.ReleaseView(m_indexBlocks[b], false);
                ThrowInvalid();
            }
            used.push_back(offset);
        }
        m_file.ReleaseView(m_indexBlocks[b], false);
    }
    std::sort(used.begin(), used.end());
    // With pages of 65536 bytes, the offsets 131072, 196608 and 327680 give two removals: one of
    // 131072 bytes at 131072 and one of 65536 bytes at 327680. Sorting puts equal offsets side by
    // side, and since an equal offset ends a run, the test after the inner loop catches it.
    for (std::size_t i = 0; i < used.size();) {
        std::size_t end = i + 1;
        while (end < used.size() && used[end] == used[end - 1] + m_pageSize) {
            ++end;
        }
        if (end < used.size() && used[end] == used[end - 1]) {
            throw VrelFile::EmptyListInvalidBlock();  // two pages at one place
        }
        m_free.RemoveBlock(static_cast<std::uint64_t>(end - i) * m_pageSize, used[i]);
        i = end;
    }
}

// Returns the address of the page's entry inside the mapped index block, so writing through it
// changes the file's index. One block is kept mapped at a time: a call for a page in another block
// releases it, and the earlier pointer is then no longer valid. With 8192 entries per block, page
// 8195 is entry 3 of block 1, at byte 24.
std::uint64_t* BTree::GetStablePageOffset(std::uint64_t page) const {
    const std::uint64_t block = page / m_entriesPerIndexBlock;
    if (block >= m_indexBlocks.Size()) {
        ThrowInvalid();
    }
    const std::uint64_t offset = m_indexBlocks[block];
    if (m_mappedIndexBlock == offset && m_mappedIndexAddress != nullptr) {
        return reinterpret_cast<std::uint64_t*>(static_cast<unsigned char*>(m_mappedIndexAddress) +
                                                8 * (page % m_entriesPerIndexBlock));
    }
    if (m_mappedIndexBlock != kNone && m_mappedIndexBlock != offset) {
        m_file.ReleaseView(m_mappedIndexBlock, false);
    }
    // Cleared before the mapping call, so that an exception from it does not leave a released
    // block marked as mapped.
    m_mappedIndexBlock = kNone;
    auto* entries = static_cast<unsigned char*>(m_file.GetView(offset, 0));
    m_mappedIndexBlock = offset;
    m_mappedIndexAddress = entries;
    return reinterpret_cast<std::uint64_t*>(entries + 8 * (page % m_entriesPerIndexBlock));
}

// The copy made in this transaction takes precedence over the committed one. The result may be
// kNone for a number that has no page.
std::uint64_t BTree::GetPageOffset(std::uint64_t page) const {
    const std::uint64_t changed = m_changed.Find(page);
    if (changed != kNone) {
        return changed;
    }
    std::uint64_t offset;
    std::memcpy(&offset, GetStablePageOffset(page), sizeof offset);
    return offset;
}

// Keeps the views in order of use, the most recent at the back, with a table from unit number to
// list position. The list may outgrow m_viewCapacity here, because callers may still hold
// addresses in older views; Remove trims it when the outermost operation ends.
BTree::CachedView& BTree::MapView(std::uint64_t unit) const {
    const std::uint64_t slot = unit / m_granularity;
    if (slot < m_viewTable.size() && m_viewTable[slot] != m_views.end()) {
        const auto found = m_viewTable[slot];
        // Splicing moves the node without copying it, so the iterator in the table and pointers
        // such as m_lastView stay valid.
        m_views.splice(m_views.end(), m_views, found);
        return *found;
    }
    void* address = m_file.GetView(unit, 0);
    m_views.push_back(CachedView{unit, address, kNone, 0, {}, {}, {}});
    // The end iterator marks a unit without a cached view, which is also what erasing a view puts
    // back in its slot.
    if (slot >= m_viewTable.size()) {
        m_viewTable.resize(static_cast<std::size_t>(slot) + 1, m_views.end());
    }
    m_viewTable[slot] = std::prev(m_views.end());
    return m_views.back();
}

void* BTree::MapUnit(std::uint64_t unit) const {
    CachedView& view = MapView(unit);
    view.Forget(kNone);  // the caller may write the unit
    return view.address;
}

// Used when a unit is about to become an index block or part of a committed block, so that no page
// view of its earlier use remains. The last page is forgotten first, as m_lastView may point into
// the node that is erased.
void BTree::DropCachedUnit(std::uint64_t unit) const {
    ForgetLastPage();
    const std::uint64_t slot = unit / m_granularity;
    if (slot < m_viewTable.size() && m_viewTable[slot] != m_views.end()) {
        m_views.erase(m_viewTable[slot]);
        m_viewTable[slot] = m_views.end();
    }
    m_file.ReleaseView(unit, false);
}

void BTree::ReleaseLeastRecentView() const {
    ForgetLastPage();
    if (m_views.empty()) {
        return;
    }
    const std::uint64_t unit = m_views.front().unit;
    // The slot is cleared before the node goes; otherwise MapView would find an iterator to an
    // erased element.
    m_viewTable[unit / m_granularity] = m_views.end();
    m_views.pop_front();
    m_file.ReleaseView(unit, false);
}

// Drops the records without releasing a view in m_file. The remembered checks go as well, so
// committed pages are checked again when they are next read.
void BTree::EmptyViewCache() const {
    ForgetLastPage();
    m_views.clear();
    m_viewTable.clear();
    m_checkedCopies.clear();
    m_changedPrefixes.clear();
}

// Finds the current copy of a page, first among the changes of this transaction and then in the
// stable index, and maps it. Repeated loads of one page are answered from m_lastPage, so code that
// moves a page or drops its view has to call ForgetLastPage.
BTree::PageHeader* BTree::LoadPage(std::uint64_t page) const {
    if (page == m_lastPage) {
        return m_lastAddress;
    }
    if (page >= m_pageCount) {
        ThrowInvalid();
    }
    std::uint64_t offset = m_changed.Find(page);
    const bool changed = offset != kNone;
    if (!changed) {
        std::memcpy(&offset, GetStablePageOffset(page), sizeof offset);
        if (offset == kNone) {
            ThrowInvalid();  // a link to a free page number: only NewPage makes such a page
        }
    }
    CachedView& view = MapView(offset - offset % m_granularity);
    auto* header = reinterpret_cast<PageHeader*>(static_cast<unsigned char*>(view.address) +
                                                 offset % m_granularity);
    // Where a unit holds several pages, the single checkedPage of a view cannot stand for them
    // all, so those pages take this path as well.
    if (changed || m_pageSize != m_granularity) {
        // A copy of this transaction changes under its pointers: checked at every load.
        view.Forget(kNone);
        CheckPage(header, page);
        m_lastView = nullptr;
    } else {
        if (view.checkedPage != page) {
            // A committed copy does not change while it is mapped: checked once, with its
            // records, when it is first read.
            view.Forget(kNone);
            if (page >= m_checkedCopies.size()) {
                m_checkedCopies.resize(static_cast<std::size_t>(m_pageCount), kNone);
            }
            // Remembers the place at which the page passed its checks. A view that was released
            // and mapped again is not checked a second time, while a later copy at another offset
            // is.
            if (m_checkedCopies[page] != offset) {
                CheckPage(header, page);
                CheckRecords(header);
                m_checkedCopies[page] = offset;
            }
            view.checkedPage = page;
        }
        // A view recorded here marks the last page as a committed copy; LoadPageForUpdate uses
        // that to take over the key prefixes gathered for it.
        m_lastView = &view;
    }
    m_lastPage = page;
    m_lastAddress = header;
    return header;
}

// Gives a page number a new place and returns it unchecked, with whatever bytes lay there before.
// The caller has to write the header before the page is loaded again through LoadPage.
BTree::PageHeader* BTree::LoadFreshPage(std::uint64_t page) const {
    if (page >= m_pageCount || m_changed.Contains(page)) {
        ThrowInvalid();
    }
    const std::uint64_t offset = GetFreeDataSpace(m_pageSize);
    m_changed.Set(page, offset);
    CachedView& view = MapView(offset - offset % m_granularity);
    view.Forget(kNone);
    auto* header = reinterpret_cast<PageHeader*>(static_cast<unsigned char*>(view.address) +
                                                 offset % m_granularity);
    m_lastView = nullptr;
    m_lastPage = page;
    m_lastAddress = header;
    return header;
}

// Makes a page writable. The first call in a transaction copies it to free space and enters the
// copy in m_changed; later calls return that same copy. Callers must go on with the returned
// address, as the old one still shows the committed page.
BTree::PageHeader* BTree::LoadPageForUpdate(std::uint64_t page) {
    if (m_changed.Contains(page)) {
        return LoadPage(page);
    }
    PageHeader* old = LoadPage(page);
    // The key prefixes gathered for the committed copy hold for the new one, which starts as
    // its copy; the committed copy is not read again in this transaction.
    std::vector<std::uint64_t> prefixes;
    if (m_lastView != nullptr && m_lastAddress == old) {
        prefixes = std::move(m_lastView->prefixes);
        m_lastView->prefixes.clear();
        m_lastView->runs.clear();
        m_lastView->offsets.clear();
    }
    // Without this, LoadPage would keep answering with the address of the committed copy, and
    // changes would miss the new one.
    ForgetLastPage();
    ForgetPrefixes(page);
    const std::uint64_t offset = GetFreeDataSpace(m_pageSize);
    m_changed.Set(page, offset);
    auto* address = static_cast<unsigned char*>(MapUnit(offset - offset % m_granularity)) +
                    offset % m_granularity;
    // The old address is still good here: neither GetFreeDataSpace nor MapUnit evicts a cached
    // view or grows the file.
    std::memcpy(address, old, m_pageSize);
    if (!prefixes.empty() && m_keyOrder == KeyOrder::kFieldString) {
        ChangedPrefixes& changed = PrefixesOf(page);
        changed.built = true;
        changed.prefixes = std::move(prefixes);
    }
    return reinterpret_cast<PageHeader*>(address);
}

// Takes a freed number if there is one and otherwise extends the page count. The page starts
// empty, linked to the given neighbours; linking them back to it is left to the caller.
BTree::PageHeader* BTree::NewPage(std::uint64_t left, std::uint64_t right, bool leaf,
                                  std::uint64_t* number) {
    std::uint64_t page;
    if (!m_reusable.Empty()) {
        page = m_reusable.Back();
        m_reusable.PopBack();
    } else {
        page = m_pageCount;
        // Fetched before the count goes up: if the index has no room for the number this throws,
        // and the count is still right.
        std::uint64_t* entry = GetStablePageOffset(page);
        ++m_pageCount;
        *entry = kNone;
    }
    PageHeader* header = LoadFreshPage(page);
    ForgetPrefixes(page);
    std::memset(header, 0, kHeaderSize);
    Set64(header, kPageNumber, page);
    Set64(header, kLeft, left);
    Set64(header, kRight, right);
    Set32(header, kEndOfData, kHeaderSize);
    // An inner page has one child more than it has keys, so its slot area starts with room for one
    // child, while a leaf starts with none.
    Set32(header, kSlotBytes, leaf ? 0 : kChildSize);
    Set8(header, kLeaf, leaf ? 1 : 0);
    *number = page;
    return header;
}

// The number goes to m_freed and not to m_reusable, because the committed tree still uses it until
// the commit is applied. The space of a copy made in this transaction is given back at once, while
// the committed copy stays where it is.
void BTree::FreePage(PageHeader* page) {
    ForgetLastPage();
    const std::uint64_t number = Get64(page, kPageNumber);
    ForgetPrefixes(number);
    m_freed.PushBack(number);
    const std::uint64_t copy = m_changed.Find(number);
    if (copy != kNone) {
        m_free.AddBlock(m_pageSize, copy);
        // Erased so that WriteCommittedBlock lists the page once, as freed, and not also with a
        // copy whose space may by then belong to another page.
        m_changed.Erase(number);
    }
}

std::uint64_t BTree::GetFreeDataSpace(std::uint64_t length) const {
    // Rounds up to whole pages: with pages of 65536 bytes, a length of 1 takes 65536 and one of
    // 65537 takes 131072.
    std::uint64_t wanted = (length + m_pageSize - 1) / m_pageSize * m_pageSize;
    std::uint64_t offset = 0;
    if (!m_free.GetBlock(wanted, offset, wanted)) {
        // The file grows only between operations, while no page address is held.
        ThrowMessage(VrelBTreeMsg::FILE_SIZE_LIMIT);
    }
    return offset;
}

// Reopens the file in the other mode. No Load runs, so the root, the counts, the page lists and
// the free space carry over; just the mapped addresses are dropped.
void BTree::ReadOnly(bool readOnly) {
    if (readOnly == m_readOnly) {
        return;
    }
    EmptyViewCache();
    if (m_file.IsOpen()) {
        m_file.Close();
        EmptyViewCache();
    }
    m_mappedIndexBlock = kNone;
    m_readOnly = readOnly;
    OpenFile();
}

// Takes effect at once and not as part of a transaction: Create writes an empty tree straight to
// the file, so Rollback does not bring the old records back.
void BTree::Clear() {
    CheckWritable();
    if (m_file.IsOpen()) {
        m_file.Close();
        EmptyViewCache();
    }
    Create();
}

// Enters an operation and returns the new nesting depth; Remove leaves it. Room is secured at the
// outermost level alone, since a failed growth unmaps the views and nested callers may hold page
// addresses.
int BTree::Add() const {
    if (m_depth == 0 && !m_readOnly && m_growthAllowed && !m_failed) {
        // Page numbers can run out before space does. With one index block of 8192 entries, a
        // second is added once the page count reaches 8172.
        if (m_pageCount + kReservePages >= m_indexBlocks.Size() * m_entriesPerIndexBlock) {
            m_changedSinceLoad = true;
            m_unflushed = true;
            AddPageIndexBlock();
        }
        // Units of the file that no structure uses: the whole, less the system block, the
        // index blocks, the pages of the tree and the new copies of this transaction.
        const auto units = static_cast<std::int64_t>(m_file.Size() / m_pageSize);
        // Signed, so that a shortage comes out negative and still counts as too little. With 100
        // units, one index block, 70 page numbers of which 5 are reusable, and 20 changed pages,
        // 100 - 1 - 1 - 65 - 20 leaves 13, and the file grows.
        const std::int64_t spare = units - 1 - static_cast<std::int64_t>(m_indexBlocks.Size()) -
                                   static_cast<std::int64_t>(m_pageCount - m_reusable.Size()) -
                                   static_cast<std::int64_t>(m_changed.Size());
        if (spare < static_cast<std::int64_t>(kReservePages)) {
            m_changedSinceLoad = true;
            m_unflushed = true;
            Grow();
        }
    }
    return ++m_depth;
}

int BTree::Remove() const {
    // The cache is trimmed while the outermost operation ends, the point at which page addresses
    // are given up. A call without a matching Add leaves the depth at 0.
    if (m_depth == 1) {
        while (m_views.size() > m_viewCapacity) {
            ReleaseLeastRecentView();
        }
    }
    if (m_depth > 0) {
        --m_depth;
    }
    return m_depth;
}

// Adds one unit to the page index and enters it in the system block. The entries are not filled
// here; NewPage sets an entry to kNone when it first gives out the number.
void BTree::AddPageIndexBlock() const {
    const std::uint32_t count = static_cast<std::uint32_t>(m_indexBlocks.Size());
    if (kFixedInfoSize + 8ull * (count + 1) > m_granularity) {
        ThrowMessage(VrelBTreeMsg::FILE_SIZE_LIMIT);
    }
    // Two units of room contain one aligned unit wherever they start. With units of 65536, room at
    // 70000 is misaligned by 4464, so the block goes to 131072; 61072 bytes before it and 4464
    // bytes at 196608 return to the free space.
    std::uint64_t length = 2ull * m_granularity;
    std::uint64_t offset = 0;
    if (!m_free.GetBlock(length, offset, length)) {
        Grow();
        length = 2ull * m_granularity;
        if (!m_free.GetBlock(length, offset, length)) {
            ThrowMessage(VrelBTreeMsg::FILE_SIZE_LIMIT);
        }
    }
    const std::uint64_t misalignment = offset % m_granularity;
    const std::uint64_t block = offset + m_granularity - misalignment;
    m_free.AddBlock(m_granularity - misalignment, offset);
    if (misalignment != 0) {
        m_free.AddBlock(misalignment, block + m_granularity);
    }
    DropCachedUnit(block);
    unsigned char* info = Info();
    Set64(info, kIndexBlocks + 8 * count, block);
    Set32(info, kIndexBlockCount, count + 1);
    FlushInfo(kFixedInfoSize + 8 * (count + 1));
    // Entered in memory after the flush, so that a failure there leaves the list without the new
    // block.
    m_indexBlocks.PushBack(block);
}

// Lengthens the file by about a tenth, with a minimum, and enters the addition as free space. If
// the file system refuses, the old length is restored as far as possible and the caller gets
// FILE_SIZE_LIMIT.
void BTree::Grow() const {
    const std::uint64_t length = m_file.Size();
    const std::uint64_t usable = length - length % m_granularity;
    // A file of 1000 units of 65536 bytes grows by 100 units. Dividing before multiplying keeps
    // the product from overflowing.
    std::uint64_t units = (length / 100 * 10) / m_granularity;
    // A small file still gains room for more than kReservePages pages; with pages as large as a
    // unit that is 21 units.
    units = std::max<std::uint64_t>(
        units, static_cast<std::uint64_t>(m_pageSize) * 20 / m_granularity + 1);
    units = std::max<std::uint64_t>(units, 10);
    const std::uint64_t added = units * m_granularity;
    // The sum is capped at kNone instead of being allowed to wrap to a small length.
    const std::uint64_t newLength = usable > kNone - added ? kNone : usable + added;
    // A growth keeps the file's views, and changes no page: the view cache and what is known
    // of the pages stay. A growth that fails unmaps the views.
    try {
        m_file.Resize(newLength);
    } catch (const VrelFile::FileException&) {
        EmptyViewCache();
        m_mappedIndexBlock = kNone;
        try {
            m_file.Resize(length);
        } catch (const VrelFile::FileException&) {
        }
        ThrowMessage(VrelBTreeMsg::FILE_SIZE_LIMIT);
    } catch (...) {
        EmptyViewCache();
        m_mappedIndexBlock = kNone;
        throw;
    }
    // Starts at usable and not at the old length, so that a partial unit at the old end, which
    // Load left out, joins the free space.
    m_free.AddBlock(newLength - usable, usable);
    // The minimum above already covers the reserve, so this can fail only when the length was
    // capped.
    if ((newLength - usable) / m_pageSize < kReservePages) {
        ThrowMessage(VrelBTreeMsg::FILE_SIZE_LIMIT);
    }
}

// Asks the file system only at multiples of m_checkInterval records: with an interval of 100, at
// 0, 100, 200 and so on. An interval of 0 asks on each call.
void BTree::CheckEnoughDiskSpace() const {
    if (m_checkInterval != 0 && m_recordCount % m_checkInterval != 0) {
        return;
    }
    // The space on the file system of the tree's folder.
    const std::string folder =
        VrelFile::PathT<char>(VrelFile::PathT<char>(m_file.GetFilename()).Directory()).Directory();
    std::uint64_t available = 0;
    // A query that fails is treated like a full disk, so the caller stops instead of writing on
    // without knowing the space.
    if (!m_file.Env().FreeSpace(folder.empty() ? "." : folder.c_str(), &available) ||
        available < kMinimumFreeDisk) {
        ThrowMessage(VrelBTreeMsg::NOT_ENOUGH_DISK_SPACE);
    }
}

}  // namespace VrelBTree
