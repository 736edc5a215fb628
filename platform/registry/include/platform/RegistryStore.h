// The registry: keys under the roots HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT
// with typed, binary-safe values, key enumeration and last-write times. Each root is kept for
// the user as a text file in the registry export format in the settings folder, rewritten
// atomically under a file lock, so that a crash or a second process never sees a torn file.
// Thread-safe: one lock guards the store; every call sees the other processes' last write.
// Names are UTF-8 and compare without regard to ASCII case; a key or value name with a control
// character is refused (87) when it would be stored. Results are the system's error
// codes (platform/SystemError.h): 0 for success.
#pragma once

#include <cstdint>
#include <string>

namespace platform::registry {

struct RegistryKey;
using HKEY = RegistryKey*;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t(0x80000003u));
inline const HKEY HKEY_PERFORMANCE_DATA = reinterpret_cast<HKEY>(std::uintptr_t(0x80000004u));
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(std::uintptr_t(0x80000005u));
inline const HKEY HKEY_DYN_DATA = reinterpret_cast<HKEY>(std::uintptr_t(0x80000006u));

// Value types.
enum ValueType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// Access rights of an open key.
enum Access : std::uint32_t {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_NOTIFY = 0x0010,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

struct KeyInfo {
    std::uint32_t subKeys = 0;
    std::uint32_t maxSubKeyLength = 0;  // in UTF-16 units
    std::uint32_t values = 0;
    std::uint32_t maxValueNameLength = 0;  // in UTF-16 units
    std::uint32_t maxValueLength = 0;      // in bytes
    std::uint64_t lastWriteTime = 0;       // FILETIME: 100 ns since 1601-01-01 UTC
};

// Opens an existing key below `parent` (a root or an open key); an empty sub-key opens
// `parent` again. 2 when it does not exist.
std::uint32_t OpenKey(HKEY parent, const std::string& subKey, std::uint32_t access, HKEY* result);
// Opens the key, creating it and its missing parents.
std::uint32_t CreateKey(HKEY parent, const std::string& subKey, std::uint32_t access, HKEY* result,
                        bool* created = nullptr);
std::uint32_t CloseKey(HKEY key);
// Deletes a key that has no sub-keys (5 when it has some, 2 when it does not exist).
std::uint32_t DeleteKey(HKEY parent, const std::string& subKey);

// Reads a value. With data null, only type and size are told. A buffer smaller than the data
// gives 234 (more data) with the needed size. String types come as UTF-8 here and as UTF-16 in
// the Wide form; other types as stored.
std::uint32_t QueryValue(HKEY key, const std::string& name, std::uint32_t* type, void* data,
                         std::uint32_t* size);
std::uint32_t QueryValueWide(HKEY key, const std::string& name, std::uint32_t* type, void* data,
                             std::uint32_t* size);
// Writes a value; string types are given as UTF-8 here and as UTF-16 in the Wide form.
std::uint32_t SetValue(HKEY key, const std::string& name, std::uint32_t type, const void* data,
                       std::uint32_t size);
std::uint32_t SetValueWide(HKEY key, const std::string& name, std::uint32_t type, const void* data,
                           std::uint32_t size);
std::uint32_t DeleteValue(HKEY key, const std::string& name);

// The name of the sub-key or value at `index`; 259 (no more items) past the last one.
// Sub-keys come in alphabetical order, values in the order they were first written.
std::uint32_t EnumKey(HKEY key, std::uint32_t index, std::string* name);
std::uint32_t EnumValue(HKEY key, std::uint32_t index, std::string* name);
std::uint32_t QueryKeyInfo(HKEY key, KeyInfo* info);

// Gathers the writes of a run of calls into one rewrite of each root's file. From a batch's
// first call on a root until it ends, this process holds that root's file lock exclusively:
// other processes wait for it. While a batch is open every call of the process, from any
// thread, reads and writes the tree in memory; what was set is written (temporary file, sync,
// rename, the generation raised once) when the last open batch ends, so that another process
// sees all of it at once or none of it. A batch opened while another is open joins it; an
// exception that leaves a batch's scope still writes what was set. A batch's scope must not
// wait for another process that uses the store.
class WriteBatch {
public:
    WriteBatch();
    ~WriteBatch();  // Finish(), unless called already
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Ends the batch: the first error of the files' writes (0 inside an outer batch, which
    // writes when it ends). A root whose write failed is read from its file again.
    std::uint32_t Finish();

private:
    bool m_open = true;
};

// The folder of the store's files; by default the settings folder. Tests point it at a folder
// of their own. Forgets what was read from the previous folder.
void SetStoreFolder(const std::string& folder);
std::string StoreFolder();

// Raised by every write of this process to the store (made or failed) and by a change of its
// folder: a reader that keeps values read earlier knows that this process changed none since.
std::uint64_t LocalChangeCount();

// Told of every file of the store read with lines that could not be read (they are skipped):
// the file and the number of lines. Called with the store's lock held: it must not use the
// store. Null (the default) tells no one.
using DamagedFileReporter = void (*)(const std::string& fileName, int skippedLines);
void SetDamagedFileReporter(DamagedFileReporter reporter);

// For tests. Coarse stamps: the store tells its files' versions apart by size alone, as if file
// times never changed and renames always reused the inode. The write hook is called at each step
// of a root file's rewrite (a test may end the process there).
enum class WriteStep { kBegin, kSynced, kGenerationRaised, kRenamed };
void SetCoarseFileStampsForTests(bool coarse);
void SetWriteHookForTests(void (*hook)(WriteStep step));

}  // namespace platform::registry
