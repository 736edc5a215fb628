// The drives of this system: the mount points of /proc/self/mounts, each with its kind
// (fixed, removable, remote, CD-ROM, RAM disk or unknown) from its file-system type, as the
// indexing filter and the download-folder discovery see them. Paths are UTF-8 and end with "/".
// Thread-safe: the mount table is read on every call; the test override is set before use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Crawlers {

enum class TDriveType : std::int32_t {
    dtUnknown = 0,
    dtNoRootDir = 1,
    dtRemovable = 2,
    dtFixed = 3,
    dtRemote = 4,
    dtCdRom = 5,
    dtRamDisk = 6,
};

struct TMountPoint {
    std::string root;  // with a trailing "/"
    std::string type;  // as the mount table names it ("ext4", "nfs4", "fuse.sshfs" ...)
    TDriveType driveType = TDriveType::dtUnknown;
};

// The mount table to read (tests give a fixture; empty: /proc/self/mounts).
void SetMountTableForTesting(const std::string& fileName);
// Every mount point, in the table's order, without repeats of a root (the last mount of a
// root is the one seen).
std::vector<TMountPoint> ReadMountPoints();
// The kind of a file-system type: FAT and exFAT (memory cards and sticks) are removable, and
// so is a mount of a local disk type under /media/ or /run/media/.
TDriveType DriveTypeOf(const std::string& type, const std::string& root);
// The mount point that holds the path (the longest root that prefixes it); false when none.
bool FindMountPoint(const std::string& path, TMountPoint& mount);

}  // namespace Crawlers
