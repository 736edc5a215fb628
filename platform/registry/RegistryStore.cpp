// The registry store over the files of its three roots.
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/FileEnv.h"
#include "platform/ProgramFolders.h"
#include "platform/RegistryFile.h"
#include "platform/SystemError.h"
#include "platform/Time.h"
#include "platform/Utf16.h"

namespace platform::registry {
namespace {

std::atomic<DamagedFileReporter> g_damagedFileReporter{nullptr};

struct RootInfo {
    HKEY key;
    const char* name;
};

constexpr std::size_t kRootCount = 3;
const RootInfo kRoots[kRootCount] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
};

// What identifies one version of a root's file.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

struct RootState {
    StoredKey tree;
    FileStamp stamp;
    std::uint64_t generation = 0;
    bool loaded = false;
    // The root's lock file, kept open between calls (an open per call cost more than the rest
    // of a read). Locks on it belong to this process's open description: a forked child opens
    // its own, and a lock file removed since it was opened (its folder deleted) is opened anew.
    int lockFile = -1;
    pid_t lockOwner = 0;
    std::string lockPath;
    // Inside a write batch: the lock file is locked exclusively until the batch ends, and the
    // tree holds changes that the file does not have yet.
    bool batchLocked = false;
    bool batchChanged = false;
};

void ForgetLockFile(RootState& state) {
    if (state.lockFile >= 0) {
        ::close(state.lockFile);
    }
    state.lockFile = -1;
    state.lockOwner = 0;
    state.lockPath.clear();
}

struct OpenKeyEntry {
    std::size_t root;
    std::vector<std::string> path;
    std::uint32_t access;
};

struct Store {
    std::recursive_mutex mutex;
    std::string folder;         // empty: the settings folder, found on first use
    bool folderMade = false;    // the folder was created (or found) once
    bool coarseStamps = false;  // a test's simulation of file times that never change
    void (*writeHook)(WriteStep) = nullptr;
    RootState roots[kRootCount];
    std::unordered_map<std::uintptr_t, OpenKeyEntry> handles;
    std::uintptr_t nextHandle = 0x1000;
    int batchDepth = 0;  // write batches open in this process
    pid_t batchOwner = 0;
};

// A child forked inside a batch has none: its calls read and write the files.
bool InBatch(const Store& store) {
    return store.batchDepth > 0 && store.batchOwner == ::getpid();
}

std::atomic<std::uint64_t> g_localChanges{0};

Store& TheStore() {
    static Store* store = new Store();
    return *store;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('\\', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        if (slash > start) {
            parts.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return parts;
}

std::string Utf16Bytes(const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Key and value names are stored one to a line: a control character would split or end it.
bool IsStorableName(const std::string& name) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

// The lock file of a root holds the generation of its data file in its first 8 bytes
// (little-endian; a shorter file is generation 0). Every rewrite raises it under the exclusive
// lock before the new file takes the old one's name, so a process whose cached tree has the
// current generation has the current file, however coarse the file times are and whichever
// inode numbers the renames reuse.
std::uint64_t ReadGeneration(int lockFile) {
    unsigned char bytes[8] = {};
    const ssize_t n = ::pread(lockFile, bytes, sizeof bytes, 0);
    std::uint64_t generation = 0;
    if (n == static_cast<ssize_t>(sizeof bytes)) {
        for (int i = 7; i >= 0; --i) {
            generation = generation << 8 | bytes[i];
        }
    }
    return generation;
}

bool WriteGeneration(int lockFile, std::uint64_t generation) {
    unsigned char bytes[8];
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generation & 0xFF);
        generation >>= 8;
    }
    return ::pwrite(lockFile, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
}

bool IsStringType(std::uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The work of one call: the store locked, the root's file locked and its latest version read.
class Transaction {
public:
    Transaction(std::size_t root, bool write)
        : m_store(TheStore()), m_lock(m_store.mutex), m_root(root) {
        m_error = Begin(write);
    }
    ~Transaction() {
        if (m_lockFile >= 0 && !m_store.roots[m_root].batchLocked) {
            ::flock(m_lockFile, LOCK_UN);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    std::uint32_t Error() const { return m_error; }
    StoredKey& Tree() { return m_store.roots[m_root].tree; }

    // Writes the root's file anew: temporary file, sync, rename, sync of the folder. When that
    // fails, the change is forgotten: the next call reads the file again.
    // Inside a write batch the file is written when the batch ends.
    std::uint32_t Commit() {
        g_localChanges.fetch_add(1, std::memory_order_release);
        if (InBatch(m_store)) {
            m_store.roots[m_root].batchChanged = true;
            return kErrorSuccess;
        }
        return WriteOrForget();
    }

    std::uint32_t WriteOrForget() {
        const std::uint32_t error = Write();
        if (error != kErrorSuccess) {
            m_store.roots[m_root].loaded = false;
        }
        return error;
    }

    // Writes the changes of a batch to the root's file and gives up the batch's lock.
    static std::uint32_t EndBatch(Store& store, std::size_t root) {
        RootState& state = store.roots[root];
        std::uint32_t error = kErrorSuccess;
        if (state.batchLocked && state.lockOwner == ::getpid()) {
            Transaction transaction(store, root, state.lockFile);
            if (state.batchChanged && state.loaded) {
                error = transaction.WriteOrForget();
            }
            state.batchLocked = false;  // the transaction's end unlocks the file
        }
        state.batchLocked = false;
        state.batchChanged = false;
        return error;
    }

private:
    // The root's file locked already (by a batch that is ending).
    Transaction(Store& store, std::size_t root, int lockFile)
        : m_store(store), m_lock(store.mutex), m_root(root), m_lockFile(lockFile) {}

    void Step(WriteStep step) {
        if (m_store.writeHook != nullptr) {
            m_store.writeHook(step);
        }
    }

    std::uint32_t Write() {
        const std::string text = FormatRegistryFile(Tree(), kRoots[m_root].name);
        const std::string path = FilePath();
        Step(WriteStep::kBegin);
        std::uint64_t generation = 0;
        bool renamed = false;
        // The generation rises under the lock once the new file is durable, before it takes
        // the old one's name.
        PosixFileEnv().ReplaceFile(
            path, path + ".tmp", text.data(), text.size(),
            [&] {
                Step(WriteStep::kSynced);
                generation = ReadGeneration(m_lockFile) + 1;
                if (!WriteGeneration(m_lockFile, generation)) {
                    SetLastErrorFromErrno();
                    return false;
                }
                Step(WriteStep::kGenerationRaised);
                return true;
            },
            &renamed);
        if (!renamed) {
            return GetLastError();
        }
        // In place (should the folder's sync have failed, it is still the file others read).
        Step(WriteStep::kRenamed);
        m_store.roots[m_root].stamp = StampOf(path);
        m_store.roots[m_root].generation = generation;
        return kErrorSuccess;
    }

    std::string Folder() {
        if (m_store.folder.empty()) {
            m_store.folder = SettingsFolder();
        }
        return m_store.folder;
    }
    std::string FilePath() { return Folder() + kRoots[m_root].name + ".reg"; }

    FileStamp StampOf(const std::string& path) const {
        FileStamp stamp;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) {
            return stamp;
        }
        stamp.size = info.st_size;
        if (!m_store.coarseStamps) {
            stamp.device = info.st_dev;
            stamp.inode = info.st_ino;
            stamp.modified =
                static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        }
        return stamp;
    }

    // The root's lock file, open in this process (the one kept from an earlier call when it is
    // still this process's and at this path).
    std::uint32_t OpenLockFile(RootState& state, const std::string& folder,
                               const std::string& lockPath) {
        if (state.lockFile >= 0 && state.lockOwner == ::getpid() && state.lockPath == lockPath) {
            return kErrorSuccess;
        }
        ForgetLockFile(state);
        const auto openLock = [&] {
            return ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        };
        // The folders are made once; again only when the folder has gone since.
        int fd = m_store.folderMade ? openLock() : -1;
        if (fd < 0 && (!m_store.folderMade || errno == ENOENT)) {
            if (!CreateFolders(folder)) {
                return GetLastError();
            }
            m_store.folderMade = true;
            fd = openLock();
        }
        if (fd < 0) {
            return SetLastErrorFromErrno();
        }
        state.lockFile = fd;
        state.lockOwner = ::getpid();
        state.lockPath = lockPath;
        return kErrorSuccess;
    }

    std::uint32_t Begin(bool write) {
        const std::string folder = Folder();
        const std::string lockPath = folder + kRoots[m_root].name + ".lock";
        RootState& state = m_store.roots[m_root];
        if (!InBatch(m_store)) {
            state.batchLocked = false;
            state.batchChanged = false;
        }
        // A batch that holds the lock has the latest tree once read: no one else writes until
        // the batch ends.
        if (state.batchLocked) {
            m_lockFile = state.lockFile;
            if (state.loaded) {
                return kErrorSuccess;
            }
        }
        // A batch locks each root it uses exclusively, for its reads too, until it ends.
        write = write || InBatch(m_store);
        // A kept lock file that has been removed since excludes no one: once more, opened anew.
        for (int attempt = 0; m_lockFile < 0; ++attempt) {
            const std::uint32_t error = OpenLockFile(state, folder, lockPath);
            if (error != kErrorSuccess) {
                return error;
            }
            while (::flock(state.lockFile, write ? LOCK_EX : LOCK_SH) != 0) {
                if (errno != EINTR) {
                    const std::uint32_t failure = SetLastErrorFromErrno();
                    ForgetLockFile(state);
                    return failure;
                }
            }
            struct stat info;
            if (attempt > 0 || (::fstat(state.lockFile, &info) == 0 && info.st_nlink > 0)) {
                m_lockFile = state.lockFile;
            } else {
                ::flock(state.lockFile, LOCK_UN);
                ForgetLockFile(state);
                m_store.folderMade = false;
            }
        }
        state.batchLocked = InBatch(m_store);
        const std::string path = FilePath();
        const FileStamp stamp = StampOf(path);
        const std::uint64_t generation = ReadGeneration(m_lockFile);
        if (state.loaded && generation == state.generation && stamp == state.stamp) {
            return kErrorSuccess;
        }
        state.tree = StoredKey();
        state.stamp = stamp;
        state.generation = generation;
        state.loaded = true;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            return errno == ENOENT ? kErrorSuccess : SetLastErrorFromErrno();
        }
        std::string text;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                const std::uint32_t error = SetLastErrorFromErrno();
                ::close(fd);
                state.loaded = false;
                return error;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        int skipped = 0;
        ParseRegistryFile(text, kRoots[m_root].name, state.tree, &skipped);
        const DamagedFileReporter reporter = g_damagedFileReporter.load();
        if (skipped > 0 && reporter != nullptr) {
            reporter(path, skipped);
        }
        return kErrorSuccess;
    }

    Store& m_store;
    std::lock_guard<std::recursive_mutex> m_lock;
    std::size_t m_root;
    int m_lockFile = -1;
    std::uint32_t m_error = kErrorSuccess;
};

std::size_t RootIndex(HKEY key) {
    for (std::size_t i = 0; i < kRootCount; ++i) {
        if (kRoots[i].key == key) {
            return i;
        }
    }
    return kRootCount;
}

// Where a key handle points: the root, the path and the access; false for an unknown handle.
bool Resolve(HKEY key, OpenKeyEntry* entry) {
    const std::size_t root = RootIndex(key);
    if (root < kRootCount) {
        *entry = OpenKeyEntry{root, {}, KEY_ALL_ACCESS};
        return true;
    }
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    auto it = store.handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == store.handles.end()) {
        return false;
    }
    *entry = it->second;
    return true;
}

StoredKey* Walk(StoredKey& root, const std::vector<std::string>& path) {
    StoredKey* key = &root;
    for (const std::string& name : path) {
        key = key->FindSubKey(name);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

HKEY NewHandle(const OpenKeyEntry& entry) {
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    const std::uintptr_t value = store.nextHandle;
    store.nextHandle += 4;
    store.handles.emplace(value, entry);
    return reinterpret_cast<HKEY>(value);
}

bool IsKnownRoot(HKEY key) {
    return key == HKEY_USERS || key == HKEY_PERFORMANCE_DATA || key == HKEY_CURRENT_CONFIG ||
           key == HKEY_DYN_DATA;
}

std::uint32_t Fail(std::uint32_t error) {
    SetLastError(error);
    return error;
}

std::uint32_t OpenOrCreate(HKEY parent, const std::string& subKey, std::uint32_t access,
                           HKEY* result, bool create, bool* created) {
    if (result == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    *result = nullptr;
    OpenKeyEntry entry;
    if (!Resolve(parent, &entry)) {
        return Fail(IsKnownRoot(parent) ? kErrorFileNotFound : kErrorInvalidHandle);
    }
    if (create && (entry.access & KEY_CREATE_SUB_KEY) == 0 && !SplitPath(subKey).empty()) {
        return Fail(kErrorAccessDenied);
    }
    if (create) {
        for (const std::string& name : SplitPath(subKey)) {
            if (!IsStorableName(name)) {
                return Fail(kErrorInvalidParameter);
            }
        }
    }
    Transaction transaction(entry.root, create);
    if (transaction.Error() != kErrorSuccess) {
        return transaction.Error();
    }
    StoredKey* key = Walk(transaction.Tree(), entry.path);
    if (key == nullptr) {
        return Fail(kErrorKeyDeleted);
    }
    bool madeAny = false;
    for (const std::string& name : SplitPath(subKey)) {
        StoredKey* sub = key->FindSubKey(name);
        if (sub == nullptr) {
            if (!create) {
                return Fail(kErrorFileNotFound);
            }
            auto made = std::make_unique<StoredKey>();
            made->name = name;
            made->lastWriteTime = CurrentFileTimeTicks();
            sub = made.get();
            key->subKeys.emplace(name, std::move(made));
            key->lastWriteTime = CurrentFileTimeTicks();
            madeAny = true;
        }
        key = sub;
        entry.path.push_back(key->name);
    }
    if (madeAny) {
        const std::uint32_t error = transaction.Commit();
        if (error != kErrorSuccess) {
            return error;
        }
    }
    if (created != nullptr) {
        *created = madeAny;
    }
    entry.access = access;
    *result = NewHandle(entry);
    return kErrorSuccess;
}

// Runs `action` on the key of an open handle, after checking the handle's access. A writing
// action that sets *unchanged leaves the file as it is.
template <class Action>
std::uint32_t WithKey(HKEY handle, std::uint32_t needed, bool write, Action action,
                      const bool* unchanged = nullptr) {
    OpenKeyEntry entry;
    if (!Resolve(handle, &entry)) {
        return Fail(kErrorInvalidHandle);
    }
    if ((entry.access & needed) != needed) {
        return Fail(kErrorAccessDenied);
    }
    Transaction transaction(entry.root, write);
    if (transaction.Error() != kErrorSuccess) {
        return transaction.Error();
    }
    StoredKey* key = Walk(transaction.Tree(), entry.path);
    if (key == nullptr) {
        return Fail(kErrorKeyDeleted);
    }
    const std::uint32_t error = action(*key);
    if (error != kErrorSuccess) {
        return Fail(error);
    }
    return write && (unchanged == nullptr || !*unchanged) ? transaction.Commit() : kErrorSuccess;
}

std::uint32_t CopyOut(const std::string& bytes, std::uint32_t storedType, std::uint32_t* type,
                      void* data, std::uint32_t* size) {
    if (type != nullptr) {
        *type = storedType;
    }
    if (size == nullptr) {
        return data == nullptr ? kErrorSuccess : kErrorInvalidParameter;
    }
    if (bytes.size() > 0xFFFFFFFFu) {
        return kErrorInvalidData;  // a damaged file's value beyond what a size can tell
    }
    const auto needed = static_cast<std::uint32_t>(bytes.size());
    if (data == nullptr) {
        *size = needed;
        return kErrorSuccess;
    }
    if (*size < needed) {
        *size = needed;
        return kErrorMoreData;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    *size = needed;
    return kErrorSuccess;
}

std::string NarrowForm(const StoredValue& value) {
    if (!IsStringType(value.type)) {
        return value.data;
    }
    std::u16string units(value.data.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(value.data[2 * i]) |
                                         (static_cast<unsigned char>(value.data[2 * i + 1]) << 8));
    }
    return Utf16ToUtf8(units);
}

std::string StoredForm(std::uint32_t type, const void* data, std::uint32_t size, bool wide) {
    const std::string bytes(static_cast<const char*>(data), data != nullptr ? size : 0);
    if (wide || !IsStringType(type)) {
        return bytes;
    }
    return Utf16Bytes(Utf8ToUtf16(bytes));
}

std::uint32_t Query(HKEY key, const std::string& name, std::uint32_t* type, void* data,
                    std::uint32_t* size, bool wide) {
    std::uint32_t result = kErrorSuccess;
    const std::uint32_t error = WithKey(key, KEY_QUERY_VALUE, false, [&](StoredKey& stored) {
        StoredValue* value = stored.FindValue(name);
        if (value == nullptr) {
            return static_cast<std::uint32_t>(kErrorFileNotFound);
        }
        result = CopyOut(wide ? value->data : NarrowForm(*value), value->type, type, data, size);
        return static_cast<std::uint32_t>(kErrorSuccess);
    });
    if (error != kErrorSuccess) {
        return error;
    }
    return result == kErrorSuccess ? result : Fail(result);
}

std::uint32_t Set(HKEY key, const std::string& name, std::uint32_t type, const void* data,
                  std::uint32_t size, bool wide) {
    if ((data == nullptr && size != 0) || !IsStorableName(name)) {
        return Fail(kErrorInvalidParameter);
    }
    // A value set to what it holds already writes nothing: the program sets many of its
    // settings at every start, and each write is a file written and synced twice.
    bool unchanged = false;
    return WithKey(
        key, KEY_SET_VALUE, true,
        [&](StoredKey& stored) {
            const std::string bytes = StoredForm(type, data, size, wide);
            if (StoredValue* value = stored.FindValue(name)) {
                if (value->type == type && value->data == bytes) {
                    unchanged = true;
                    return static_cast<std::uint32_t>(kErrorSuccess);
                }
                value->type = type;
                value->data = bytes;
            } else {
                stored.values.push_back(StoredValue{name, type, bytes});
            }
            stored.lastWriteTime = CurrentFileTimeTicks();
            return static_cast<std::uint32_t>(kErrorSuccess);
        },
        &unchanged);
}

std::uint32_t Utf16Length(const std::string& text) {
    return static_cast<std::uint32_t>(Utf8ToUtf16(text).size());
}

}  // namespace

std::uint32_t OpenKey(HKEY parent, const std::string& subKey, std::uint32_t access, HKEY* result) {
    return OpenOrCreate(parent, subKey, access, result, false, nullptr);
}

std::uint32_t CreateKey(HKEY parent, const std::string& subKey, std::uint32_t access, HKEY* result,
                        bool* created) {
    return OpenOrCreate(parent, subKey, access, result, true, created);
}

std::uint32_t CloseKey(HKEY key) {
    if (RootIndex(key) < kRootCount) {
        return kErrorSuccess;
    }
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    if (store.handles.erase(reinterpret_cast<std::uintptr_t>(key)) == 0) {
        return Fail(kErrorInvalidHandle);
    }
    return kErrorSuccess;
}

std::uint32_t DeleteKey(HKEY parent, const std::string& subKey) {
    std::vector<std::string> parts = SplitPath(subKey);
    if (parts.empty()) {
        return Fail(kErrorAccessDenied);
    }
    const std::string last = parts.back();
    parts.pop_back();
    return WithKey(parent, 0, true, [&](StoredKey& stored) {
        StoredKey* owner = Walk(stored, parts);
        StoredKey* victim = owner != nullptr ? owner->FindSubKey(last) : nullptr;
        if (victim == nullptr) {
            return static_cast<std::uint32_t>(kErrorFileNotFound);
        }
        if (!victim->subKeys.empty()) {
            return static_cast<std::uint32_t>(kErrorAccessDenied);
        }
        owner->subKeys.erase(last);
        owner->lastWriteTime = CurrentFileTimeTicks();
        return static_cast<std::uint32_t>(kErrorSuccess);
    });
}

std::uint32_t QueryValue(HKEY key, const std::string& name, std::uint32_t* type, void* data,
                         std::uint32_t* size) {
    return Query(key, name, type, data, size, false);
}

std::uint32_t QueryValueWide(HKEY key, const std::string& name, std::uint32_t* type, void* data,
                             std::uint32_t* size) {
    return Query(key, name, type, data, size, true);
}

std::uint32_t SetValue(HKEY key, const std::string& name, std::uint32_t type, const void* data,
                       std::uint32_t size) {
    return Set(key, name, type, data, size, false);
}

std::uint32_t SetValueWide(HKEY key, const std::string& name, std::uint32_t type, const void* data,
                           std::uint32_t size) {
    return Set(key, name, type, data, size, true);
}

std::uint32_t DeleteValue(HKEY key, const std::string& name) {
    return WithKey(key, KEY_SET_VALUE, true, [&](StoredKey& stored) {
        StoredValue* value = stored.FindValue(name);
        if (value == nullptr) {
            return static_cast<std::uint32_t>(kErrorFileNotFound);
        }
        stored.values.erase(stored.values.begin() + (value - stored.values.data()));
        stored.lastWriteTime = CurrentFileTimeTicks();
        return static_cast<std::uint32_t>(kErrorSuccess);
    });
}

std::uint32_t EnumKey(HKEY key, std::uint32_t index, std::string* name) {
    return WithKey(key, KEY_ENUMERATE_SUB_KEYS, false, [&](StoredKey& stored) {
        if (index >= stored.subKeys.size()) {
            return static_cast<std::uint32_t>(kErrorNoMoreItems);
        }
        auto it = stored.subKeys.begin();
        std::advance(it, index);
        *name = it->second->name;
        return static_cast<std::uint32_t>(kErrorSuccess);
    });
}

std::uint32_t EnumValue(HKEY key, std::uint32_t index, std::string* name) {
    return WithKey(key, KEY_QUERY_VALUE, false, [&](StoredKey& stored) {
        if (index >= stored.values.size()) {
            return static_cast<std::uint32_t>(kErrorNoMoreItems);
        }
        *name = stored.values[index].name;
        return static_cast<std::uint32_t>(kErrorSuccess);
    });
}

std::uint32_t QueryKeyInfo(HKEY key, KeyInfo* info) {
    return WithKey(key, KEY_QUERY_VALUE, false, [&](StoredKey& stored) {
        *info = KeyInfo();
        info->subKeys = static_cast<std::uint32_t>(stored.subKeys.size());
        info->values = static_cast<std::uint32_t>(stored.values.size());
        info->lastWriteTime = stored.lastWriteTime;
        for (const auto& [subName, sub] : stored.subKeys) {
            info->maxSubKeyLength = std::max(info->maxSubKeyLength, Utf16Length(sub->name));
        }
        for (const StoredValue& value : stored.values) {
            info->maxValueNameLength = std::max(info->maxValueNameLength, Utf16Length(value.name));
            info->maxValueLength =
                std::max(info->maxValueLength, static_cast<std::uint32_t>(value.data.size()));
        }
        return static_cast<std::uint32_t>(kErrorSuccess);
    });
}

WriteBatch::WriteBatch() {
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    if (!InBatch(store)) {
        store.batchDepth = 0;
        store.batchOwner = ::getpid();
    }
    ++store.batchDepth;
}

WriteBatch::~WriteBatch() {
    Finish();
}

std::uint32_t WriteBatch::Finish() {
    if (!m_open) {
        return kErrorSuccess;
    }
    m_open = false;
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    std::uint32_t error = kErrorSuccess;
    if (!InBatch(store)) {
        return error;  // opened by the parent of this forked process
    }
    if (--store.batchDepth == 0) {
        for (std::size_t root = 0; root < kRootCount; ++root) {
            const std::uint32_t written = Transaction::EndBatch(store, root);
            error = error != kErrorSuccess ? error : written;
        }
    }
    return error;
}

void SetStoreFolder(const std::string& folder) {
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    // What a batch changed goes to the folder it was read from.
    for (std::size_t root = 0; root < kRootCount; ++root) {
        Transaction::EndBatch(store, root);
    }
    store.folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    store.folderMade = false;
    for (RootState& root : store.roots) {
        ForgetLockFile(root);
        root = RootState();
    }
    g_localChanges.fetch_add(1, std::memory_order_release);
}

std::uint64_t LocalChangeCount() {
    return g_localChanges.load(std::memory_order_acquire);
}

void SetDamagedFileReporter(DamagedFileReporter reporter) {
    g_damagedFileReporter.store(reporter);
}

void SetCoarseFileStampsForTests(bool coarse) {
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    store.coarseStamps = coarse;
}

void SetWriteHookForTests(void (*hook)(WriteStep step)) {
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    store.writeHook = hook;
}

std::string StoreFolder() {
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    if (store.folder.empty()) {
        store.folder = SettingsFolder();
    }
    return store.folder;
}

}  // namespace platform::registry
