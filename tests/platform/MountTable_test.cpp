/*
 * Checks how mount table text is parsed, which mount a path belongs to, and which volumes count as
 * removable. The FakeMounts tests swap two global sources, the mount table and the sysfs root, for
 * their own data, and put both back after each test. The replaced table is read through a lambda,
 * so a test may change its list at any time and the next query sees the change. The plain
 * MountTable tests that ask for the root mount and the volumes folder run against the real system.
 */
#include "platform/MountTable.h"

#include "support/TempTree.h"

#include <QDir>
#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using platform::MountEntry;

TEST(MountTable, ParsesMountInfo)
{
    // The number of optional fields before the lone "-" varies: none for /proc, one for "/", two
    // for the vfat disk. Type and device therefore have to be located from the separator, not by a
    // fixed column.
    const QByteArray text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "29 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 29 8:17 / /media/u/My\\040Disk rw,nosuid shared:5 master:2 - vfat /dev/sdb1 rw\n"
        "41 29 0:50 / /mnt/tab\\011and\\134slash rw - nfs4 server:/export rw\n"
        "garbage line\n"
        "42 29 0:51 / /mnt/x rw no-separator here at all\n"
        "\n";
    const QList<MountEntry> entries = platform::parseMountInfo(text);
    // Of seven lines, the garbage one, the one without a separator and the empty one are dropped,
    // without ending the parse or leaving blank entries.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1].mountPoint, QStringLiteral("/"));
    EXPECT_EQ(entries[1].device, QStringLiteral("/dev/sda1"));
    EXPECT_EQ(entries[1].fsType, QStringLiteral("ext4"));
    EXPECT_EQ(entries[2].mountPoint, QStringLiteral("/media/u/My Disk"));
    EXPECT_EQ(entries[2].fsType, QStringLiteral("vfat"));
    // Mount points carry octal escapes: \040 is a space, \011 a tab and \134 a backslash.
    EXPECT_EQ(entries[3].mountPoint, QStringLiteral("/mnt/tab\tand\\slash"));
    EXPECT_EQ(entries[3].device, QStringLiteral("server:/export"));
}

TEST(MountTable, RealTableHasARoot)
{
    const QList<MountEntry> entries = platform::readMountTable();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const MountEntry& e) { return e.mountPoint == QLatin1String("/"); }));
}

class FakeMounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds a pointer to this fixture, so it must not stay installed after the
        // fixture is gone; TearDown replaces it.
        platform::setMountTableSource([this] { return table; });
    }
    void TearDown() override
    {
        platform::setMountTableSource({});
        platform::setSysfsRoot(QString());
    }
    QList<MountEntry> table;
};

TEST_F(FakeMounts, MountEntryForPathTakesTheDeepestAndLatestMount)
{
    // The order of rows matters: of two mounts on the same folder, the later one hides the
    // earlier.
    table = {
        {"/", "/dev/sda1", "ext4"},
        {"/mnt/a", "/dev/sdb1", "ext4"},
        {"/mnt/a", "/dev/sdc1", "xfs"}, // mounted over the first
        {"/mnt/a/deep", "tmpfs", "tmpfs"},
    };
    // "/mnt/ab" begins with the letters of "/mnt/a" but is not below it, so it falls back to the
    // root mount. "/mnt/A" shows that case counts, and the last path that "." and a trailing slash
    // do not.
    const struct { const char* path; const char* device; } cases[] = {
        {"/etc/passwd", "/dev/sda1"}, {"/mnt/a", "/dev/sdc1"}, {"/mnt/a/file", "/dev/sdc1"},
        {"/mnt/ab", "/dev/sda1"}, {"/mnt/a/deep/x", "tmpfs"}, {"/mnt/A/file", "/dev/sda1"},
        {"/mnt/a/./file/", "/dev/sdc1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::mountEntryForPath(QString::fromUtf8(c.path)).device, QString::fromUtf8(c.device));
    }
    table.clear();
    // Without even a root mount nothing matches, and the result is an entry with an empty mount
    // point.
    EXPECT_TRUE(platform::mountEntryForPath(QStringLiteral("/x")).mountPoint.isEmpty());
}

TEST_F(FakeMounts, RemovableVolumes)
{
    // A fake sysfs: sdb is a removable disk, sdc an internal one, sdd sits on USB.
    TempTree sys;
    // The flag belongs to the disk, not the partition: for sdb1 it has to be found one folder
    // above the place its class link leads to.
    sys.file("devices/pci0/ata1/block/sdb/removable", "1\n");
    sys.file("devices/pci0/ata1/block/sdb/sdb1/partition", "1\n");
    sys.file("devices/pci0/ata2/block/sdc/removable", "0\n");
    sys.file("devices/pci0/ata2/block/sdc/sdc1/partition", "1\n");
    // This disk says "0", yet is expected to count as removable because its device path runs
    // through usb1.
    sys.file("devices/pci0/usb1/1-1/host6/block/sdd/removable", "0\n");
    sys.folder("class/block");
    sys.symlink("class/block/sdb1", sys.path("devices/pci0/ata1/block/sdb/sdb1"));
    sys.symlink("class/block/sdc1", sys.path("devices/pci0/ata2/block/sdc/sdc1"));
    sys.symlink("class/block/sdb", sys.path("devices/pci0/ata1/block/sdb"));
    sys.symlink("class/block/sdd", sys.path("devices/pci0/usb1/1-1/host6/block/sdd"));
    platform::setSysfsRoot(sys.path());

    // The two network mounts have no block device in the fake sysfs, so their answer cannot come
    // from a flag there; they are still expected to be removable, while tmpfs is not.
    table = {
        {"/", "/dev/sdc1", "ext4"},
        {"/media/u/card", "/dev/sdb1", "vfat"},
        {"/media/u/whole", "/dev/sdb", "vfat"},
        {"/media/u/stick", "/dev/sdd", "exfat"},
        {"/mnt/share", "server:/export", "nfs4"},
        {"/mnt/ssh", "me@host:", "fuse.sshfs"},
        {"/tmp", "tmpfs", "tmpfs"},
    };
    const struct { const char* mountPoint; bool removable; } cases[] = {
        {"/", false}, {"/media/u/card", true}, {"/media/u/whole", true},
        {"/media/u/stick", true}, {"/mnt/share", true}, {"/mnt/ssh", true},
        {"/tmp", false}, {"/not/mounted", false}, {"/media/u/card/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mountPoint);
        EXPECT_EQ(platform::isRemovableVolume(QString::fromUtf8(c.mountPoint)), c.removable);
    }
}

TEST(MountTable, VolumesFolderIsOneOfTheKnownPlaces)
{
    const QString user = qEnvironmentVariable("USER");
    const QString folder = platform::volumesFolder();
    EXPECT_TRUE(folder == QLatin1String("/media") || folder == "/media/" + user
                || folder == "/run/media/" + user);
    // Plain "/media" is accepted without checking that it exists; a folder per user has to be
    // there.
    if (folder != QLatin1String("/media")) {
        EXPECT_TRUE(QDir(folder).exists());
    }
}

} // namespace
