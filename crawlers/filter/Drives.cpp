/*
 * Turns the mount table into a list of mounts with a drive type, and finds the mount that holds a
 * path. ReadMountPoints reads the table line by line, decodes the root, and asks DriveTypeOf for a
 * type by file system name; where the name says nothing, the number from statfs goes through
 * DriveTypeOfMagic. FindMountPoint runs on top of that list and reads the table anew on each call.
 * The one piece of shared state is the name of the table file, kept under a mutex.
 */
#include "crawlers/filter/Drives.h"

#include <sys/vfs.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace Crawlers {

namespace {

std::mutex g_mutex;
// Empty stands for the live table of the system.
std::string g_mountTable;  // guarded by g_mutex

// Skipped lines count towards this bound too, so a huge table cannot hold the reader forever.
constexpr std::size_t kMaxMountLines = 100000;

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// The mount table escapes blanks, tabs, new lines and backslashes as three octal digits.
std::string Unescape(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A first digit up to 3 keeps the value within a byte, as \377 is 255. For example \040
        // gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three such digits is copied
        // as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3]) && field[i + 1] <= '3') {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            text.push_back(static_cast<char>(value));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The kind of a file system that the table names in a way we do not know, from statfs.
TDriveType DriveTypeOfMagic(long magic) {
    // Where long has 32 bits, a number such as 0x9123683E arrives negative; unsigned, it meets its
    // case label again.
    switch (static_cast<unsigned long>(magic)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0xF2F52010:  // f2fs
        case 0x2FC12FC1:  // zfs
        case 0x794C7630:  // overlay
        case 0x5346544E:  // ntfs
            return TDriveType::dtFixed;
        case 0x4D44:      // vfat
        case 0x2011BAB0:  // exfat
            return TDriveType::dtRemovable;
        case 0x6969:      // nfs
        case 0xFF534D42:  // cifs
        case 0xFE534D42:  // smb2
            return TDriveType::dtRemote;
        case 0x9660:      // iso9660
        case 0x15013346:  // udf
            return TDriveType::dtCdRom;
        case 0x01021994:  // tmpfs
        case 0x858458F6:  // ramfs
            return TDriveType::dtRamDisk;
        default:
            return TDriveType::dtUnknown;
    }
}

}  // namespace

void SetMountTableForTesting(const std::string& fileName) {
    std::lock_guard lock(g_mutex);
    g_mountTable = fileName;
}

// Names are compared whole, and the root counts only for the kFixed names: ext4 on /home/ is
// fixed, while ext4 on /media/disk/ is taken as a plugged-in drive and so removable.
TDriveType DriveTypeOf(const std::string& type, const std::string& root) {
    static const char* const kFixed[] = {"ext2", "ext3",  "ext4",    "xfs",      "btrfs",
                                         "f2fs", "zfs",   "jfs",     "reiserfs", "overlay",
                                         "ntfs", "ntfs3", "hfsplus", "fuseblk"};
    // File systems of memory cards and sticks.
    static const char* const kRemovable[] = {"vfat", "exfat", "msdos"};
    static const char* const kRemote[] = {"nfs", "nfs4",       "cifs", "smb3", "smbfs",
                                          "9p",  "fuse.sshfs", "afs",  "ceph", "glusterfs"};
    static const char* const kCdRom[] = {"iso9660", "udf"};
    static const char* const kRamDisk[] = {"tmpfs", "ramfs"};
    for (const char* name : kFixed) {
        if (type == name) {
            const bool media = StartsWith(root, "/media/") || StartsWith(root, "/run/media/");
            return media ? TDriveType::dtRemovable : TDriveType::dtFixed;
        }
    }
    for (const char* name : kRemovable) {
        if (type == name) {
            return TDriveType::dtRemovable;
        }
    }
    for (const char* name : kRemote) {
        if (type == name) {
            return TDriveType::dtRemote;
        }
    }
    for (const char* name : kCdRom) {
        if (type == name) {
            return TDriveType::dtCdRom;
        }
    }
    for (const char* name : kRamDisk) {
        if (type == name) {
            return TDriveType::dtRamDisk;
        }
    }
    return TDriveType::dtUnknown;
}

std::vector<TMountPoint> ReadMountPoints() {
    std::string table;
    {
        // The name is copied out so that the lock is not held while files are read and statfs
        // runs.
        std::lock_guard lock(g_mutex);
        table = g_mountTable;
    }
    // Also switches off the statfs fallback for a substitute table, whose roots need not exist on
    // this machine.
    const bool system = table.empty();
    std::ifstream file(system ? "/proc/self/mounts" : table);
    std::vector<TMountPoint> mounts;
    std::string line;
    std::size_t lines = 0;
    while (std::getline(file, line) && ++lines <= kMaxMountLines) {
        std::istringstream fields(line);
        std::string device;
        std::string root;
        std::string type;
        // Drops lines with fewer than three fields and mounts without an absolute root. What
        // remains starts with a slash, so back() below has a character to look at.
        if (!(fields >> device >> root >> type) || root.empty() || root[0] != '/') {
            continue;
        }
        TMountPoint mount;
        mount.root = Unescape(root);
        // The closing slash makes prefix tests stop at folder borders: /home/ does not match
        // /homework/a.
        if (mount.root.back() != '/') {
            mount.root += '/';
        }
        mount.type = type;
        mount.driveType = DriveTypeOf(type, mount.root);
        struct statfs info {};
        // An automounted or FUSE mount is not asked: the call could mount it or wait for it.
        if (system && mount.driveType == TDriveType::dtUnknown && !StartsWith(type, "fuse") &&
            type != "autofs" && type != "binfmt_misc" && statfs(mount.root.c_str(), &info) == 0) {
            mount.driveType = DriveTypeOfMagic(static_cast<long>(info.f_type));
        }
        // A later mount on the same root hides the earlier one, so the earlier entry goes. Roots
        // thus stay unique in the list, and one erase is enough.
        for (auto it = mounts.begin(); it != mounts.end(); ++it) {
            if (it->root == mount.root) {
                mounts.erase(it);
                break;
            }
        }
        mounts.push_back(mount);
    }
    return mounts;
}

bool FindMountPoint(const std::string& path, TMountPoint& mount) {
    // With the slash added, /home itself matches the root /home/. An empty path stays empty and
    // matches nothing.
    const std::string folder = !path.empty() && path.back() != '/' ? path + "/" : path;
    bool found = false;
    for (const TMountPoint& candidate : ReadMountPoints()) {
        // The longest matching root wins: for /home/a/b the root /home/ beats /. The size of
        // mount.root is read only after a first match, so what the caller left in mount has no
        // influence, and without a match it is not touched.
        if (folder.compare(0, candidate.root.size(), candidate.root) == 0 &&
            (!found || candidate.root.size() > mount.root.size())) {
            mount = candidate;
            found = true;
        }
    }
    return found;
}

}  // namespace Crawlers
