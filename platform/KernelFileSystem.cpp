/*
 * Classifies an open descriptor by the magic number of its file system, so the answer follows the
 * mount and not the path.
 */
#include "platform/KernelFileSystem.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace platform {

bool isOnKernelInterfaceFileSystem(int fd)
{
    struct statfs info;
    if (fstatfs(fd, &info) != 0)
        return false;
    // f_type can be signed, and a magic number with its top bit set would then compare as
    // negative.
    switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case 0x62656570: // configfs
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace platform
