/*
 * Checks the path helpers against real files, folders and symbolic links that a test lays out in a
 * temporary tree of its own, or against plain text where no disk access is needed. The kind tests
 * take their expected texts from Qt's MIME database at run time, so they hold for whatever types
 * and language are installed. The volume test replaces the device root and the mount table for the
 * whole process, and so must put both back before it ends.
 */
#include "util/PathHelpers.h"

#include "platform/MountTable.h"
#include "support/TempTree.h"
#include "util/KindCache.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Asks for the effective user, since that is the one permission checks go by. Mode bits such as
// 0444 do not stop root from writing.
bool runningAsRoot()
{
    return geteuid() == 0;
}

TEST(PathHelpers, ExistenceFollowsLinks)
{
    TempTree tree;
    const QString file = tree.file("f.txt", "x");
    const QString folder = tree.folder("d");
    tree.symlink("toFile", file);
    tree.symlink("toFolder", folder);
    // The link is there but its target is not, so a check that follows links finds nothing and all
    // three answers are false.
    tree.symlink("dangling", tree.path("nowhere"));
    const struct { QString path; bool exists, isFile, isFolder; } cases[] = {
        {file, true, true, false},
        {folder, true, false, true},
        {tree.path("toFile"), true, true, false},
        {tree.path("toFolder"), true, false, true},
        {tree.path("dangling"), false, false, false},
        {tree.path("missing"), false, false, false},
        {QString(), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(pathExists(c.path), c.exists);
        EXPECT_EQ(isFilePath(c.path), c.isFile);
        EXPECT_EQ(isDirectoryPath(c.path), c.isFolder);
    }
}

TEST(PathHelpers, WritableLocation)
{
    TempTree tree;
    const QString readOnly = tree.file("ro.txt", "x", 0444);
    const QString writable = tree.file("rw.txt", "x", 0644);
    // The parent folder is missing as well, so nothing could be created here. In the next check
    // only the last component is new and its folder decides.
    EXPECT_FALSE(isWritableLocation(tree.path("no/such/new.txt")));
    EXPECT_TRUE(isWritableLocation(tree.path("new.txt")));
    EXPECT_TRUE(isWritableLocation(writable));
    EXPECT_TRUE(isWritableLocation(tree.folder("existingFolder")));
    // A regular file stands where a folder would have to be, so no item can exist below it.
    EXPECT_FALSE(isWritableLocation(tree.file("plain", "x") + "/below"));
    EXPECT_TRUE(canOverwriteFile(tree.path("new.txt")));
    EXPECT_TRUE(canOverwriteFile(writable));
    // The checks above hold for every user. Those below need the kernel to refuse a write, so they
    // come last and the skip loses nothing else.
    if (runningAsRoot())
        GTEST_SKIP() << "root passes every permission check";
    EXPECT_FALSE(isWritableLocation(readOnly));
    EXPECT_FALSE(canOverwriteFile(readOnly));
    // Mode 0555 lets the folder be entered and listed, but no entry can be added. The mode is
    // restored afterwards so that its contents can be changed again.
    tree.folder("locked", 0555);
    EXPECT_FALSE(isWritableLocation(tree.path("locked/new.txt")));
    ::chmod(QFile::encodeName(tree.path("locked")).constData(), 0755);
}

// A folder counts as inside itself. "/home/xy" begins with the text "/home/x", but the next
// character is no separator, so a bare prefix test would be wrong. The root already ends in a
// separator: adding another before comparing would look for "//" and miss "/home".
TEST(PathHelpers, PathInFolderComparesExactlyAtComponentBoundaries)
{
    const struct { const char* path; const char* folder; bool inside; } cases[] = {
        {"/home/x/Doc", "/home/x", true},
        {"/home/x", "/home/x", true},
        {"/home/xy", "/home/x", false},
        {"/home/x/Doc", "/home/X", false}, // another folder on a case-sensitive volume
        {"/home/x/Doc", "/home/x/doc", false},
        {"/home/x", "/home/x/Doc", false},
        {"/home", "/", true},
        {"/", "/", true},
        {"/home/x/a", "/home/x/", true},
    };
    for (const auto& c : cases) {
        // Starting from a std::string makes the plus signs join text; two char pointers cannot be
        // added.
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(isPathInFolder(QString::fromUtf8(c.path), QString::fromUtf8(c.folder)), c.inside);
    }
}

TEST(PathHelpers, AppleDoubleDSStore)
{
    EXPECT_TRUE(isAppleDoubleDSStore(QStringLiteral("/a/b/._.DS_Store")));
    EXPECT_TRUE(isAppleDoubleDSStore(QStringLiteral("._.DS_Store")));
    EXPECT_FALSE(isAppleDoubleDSStore(QStringLiteral("/a/.DS_Store")));
    // The name has to be the whole last component, not just its ending.
    EXPECT_FALSE(isAppleDoubleDSStore(QStringLiteral("/a/x._.DS_Store")));
    EXPECT_TRUE(isAppleDoubleDSStoreCPath("/a/b/._.DS_Store"));
    EXPECT_TRUE(isAppleDoubleDSStoreCPath("._.DS_Store"));
    // After the trailing slash the last component is empty, so nothing matches.
    EXPECT_FALSE(isAppleDoubleDSStoreCPath("/a/b/._.DS_Store/"));
    EXPECT_FALSE(isAppleDoubleDSStoreCPath("/a/b/._.DS_Storex"));
    EXPECT_FALSE(isAppleDoubleDSStoreCPath(nullptr));
}

TEST(PathHelpers, DirectoryPathResolvingLink)
{
    TempTree tree;
    const QString shared = tree.folder("shared");
    tree.folder("a");
    // A relative link text counts from the folder that holds the link, so this is a/../shared,
    // whatever the working directory is.
    tree.symlink("a/link", "../shared");
    tree.symlink("absolute", shared);
    const QString file = tree.file("file.txt", "x");
    tree.symlink("toFile", file);
    // Longer than any fixed buffer the resolver could have used.
    QString longText;
    // 900 times two characters plus the six of "shared" make 1806, still under the 4096 bytes
    // Linux allows for a path. Each "./" stays in place, so the link leads to the same folder.
    for (int i = 0; i < 900; ++i)
        longText += QStringLiteral("./");
    longText += QStringLiteral("shared");
    tree.symlink("long", longText);

    EXPECT_EQ(directoryPathResolvingLink(tree.path("a/link")), std::optional<QString>(shared));
    EXPECT_EQ(directoryPathResolvingLink(tree.path("absolute")), std::optional<QString>(shared));
    EXPECT_EQ(directoryPathResolvingLink(shared), std::optional<QString>(shared));
    EXPECT_EQ(directoryPathResolvingLink(tree.path("long")), std::optional<QString>(shared));
    // Only a folder at the end of the path gives a result; a file, a link to a file and a missing
    // item all give none.
    EXPECT_EQ(directoryPathResolvingLink(file), std::nullopt);
    EXPECT_EQ(directoryPathResolvingLink(tree.path("toFile")), std::nullopt);
    EXPECT_EQ(directoryPathResolvingLink(tree.path("missing")), std::nullopt);
}

TEST(PathHelpers, FileOwnerIDReadsTheLinkItself)
{
    TempTree tree;
    const QString file = tree.file("f", "x");
    tree.symlink("link", file);
    EXPECT_EQ(fileOwnerID(file), quint32(geteuid()));
    EXPECT_EQ(fileOwnerID(tree.path("link")), quint32(geteuid()));
    // A missing item gives 0, which is also root's id, so the number alone does not tell the two
    // apart.
    EXPECT_EQ(fileOwnerID(tree.path("missing")), 0u);
}

TEST(PathHelpers, UniqueFilePath)
{
    TempTree tree;
    tree.file("report.txt");
    tree.file("report-1.txt");
    tree.folder("Photos");
    tree.file("a.tar.gz");
    tree.file("notes.md");
    tree.symlink("notes-1.md", tree.path("nowhere")); // taken, though dangling
    // Counting starts at 1 and goes on until a name is free: report-1.txt is taken, so 2 is next.
    EXPECT_EQ(uniqueFilePath(tree.path("report.txt")), tree.path("report-2.txt"));
    EXPECT_EQ(uniqueFilePath(tree.path("Photos")), tree.path("Photos-1"));
    // Only the last extension is split off, so the number lands between "a.tar" and ".gz".
    EXPECT_EQ(uniqueFilePath(tree.path("a.tar.gz")), tree.path("a.tar-1.gz"));
    EXPECT_EQ(uniqueFilePath(tree.path("free.txt")), tree.path("free.txt"));
    // The existence check has to look at the link itself. One that follows links, as pathExists
    // does, would call notes-1.md free and hand out a name already in use.
    EXPECT_EQ(uniqueFilePath(tree.path("notes.md")), tree.path("notes-2.md"));
}

TEST(PathHelpers, KindTexts)
{
    TempTree tree;
    const QMimeDatabase db;
    const QString folderKind = db.mimeTypeForName(QStringLiteral("inode/directory")).comment();
    // With an empty text here, the folder comparisons below would also pass for a helper that
    // finds nothing.
    EXPECT_FALSE(folderKind.isEmpty());
    EXPECT_EQ(kindStringOfPath(tree.folder("pics.png")), folderKind); // a folder, whatever its name
    // The content is plain text, yet the name decides the kind.
    EXPECT_EQ(kindStringOfPath(tree.file("a.png", "not really a picture")),
              db.mimeTypeForName(QStringLiteral("image/png")).comment());
    EXPECT_EQ(kindStringOfPath(tree.file("a.qqqzzz")), QString());
    EXPECT_EQ(kindStringOfPath(QString()), QString());
    EXPECT_EQ(kindStringOfPath(QStringLiteral("~")), folderKind);
    // The mode alone makes this a folder; no item of that name has to exist.
    EXPECT_EQ(kindStringOfName(QStringLiteral("x.png"), S_IFDIR | 0755), folderKind);
}

TEST(PathHelpers, KindCacheGivesWhatTheTypeDatabaseGives)
{
    // Names whose type depends on more than the last extension, looked up
    // after a plain name of the same extension filled the cache.
    const QStringList names = {
        "a.txt", "CMakeLists.txt", "meson_options.txt", "b.gz", "a.tar.gz", "x.c", "x.C",
        "lib.so", "libfoo.so.1", "page.1", "Makefile", "Makefile.am", "README.md", "c.md",
        "backup.txt~", "noext", "x.JPG", "y.jpg", "core", "core.js", ".bashrc", "trailing.",
    };
    const QMimeDatabase db;
    // The second pass asks again once every name has been seen, so a wrong entry left by a later
    // name shows up too.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const QList<QMimeType> types = db.mimeTypesForFileName(name);
            // The database's default type means that nothing matched, for which the helper gives
            // an empty text rather than the default type's description.
            const QString expected = types.isEmpty() || types.first().isDefault()
                ? QString() : types.first().comment();
            EXPECT_EQ(kindTextForFileName(name), expected);
        }
    }
}

// Names made from every pattern of the type database, with each wildcard
// filled in several ways, in other letter cases, and with text before and
// after: each must get the database's own answer although the cache has seen
// names of the same suffix, and of the same pattern, before.
TEST(PathHelpers, KindCacheAgreesWithTheDatabaseOnEveryPattern)
{
    const QMimeDatabase db;
    // Gives 21 names for a pattern: three fillings for the star, seven variants of each. With "x",
    // "*.txt" becomes x.txt, X.TXT, x.txt, prex.txt, x.txtpost, x.txt.txt and x.txt~.
    const auto instances = [](const QString& glob) {
        QStringList out;
        for (const QString& star : {QString(), QStringLiteral("x"), QStringLiteral("Ab-12")}) {
            QString name;
            for (qsizetype i = 0; i < glob.size(); ++i) {
                const QChar c = glob.at(i);
                if (c == QLatin1Char('*')) {
                    name += star;
                } else if (c == QLatin1Char('?')) {
                    name += QLatin1Char('q');
                } else if (c == QLatin1Char('[')) {
                    // The search starts two places on because a bracket directly after the opening
                    // one is a member of the set: in "[]a]" the set ends at index 3.
                    const qsizetype end = glob.indexOf(QLatin1Char(']'), i + 2);
                    if (end < 0) {
                        name += c;
                        continue;
                    }
                    const QString set = glob.mid(i + 1, end - i - 1);
                    // "[0-9]" gives 0, its first member; a negated set gives #. Should # not fit
                    // the pattern, the name is still a valid case, as the database supplies the
                    // expected answer.
                    name += set.startsWith(QLatin1Char('!')) || set.startsWith(QLatin1Char('^'))
                                ? QChar(QLatin1Char('#')) : set.at(0);
                    i = end;
                } else {
                    name += c;
                }
            }
            out << name << name.toUpper() << name.toLower() << QStringLiteral("pre") + name
                << name + QStringLiteral("post") << name + QStringLiteral(".txt") << name + QLatin1Char('~');
        }
        return out;
    };
    QStringList names = {QStringLiteral("plain"), QStringLiteral("report-1"), QStringLiteral(".hidden"),
                         QStringLiteral("ends."), QStringLiteral(".tar.gz"), QStringLiteral("x.tar.gz")};
    for (const QMimeType& type : db.allMimeTypes())
        for (const QString& glob : type.globPatterns())
            names << instances(glob);
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& name : std::as_const(names)) {
            // A pattern that is a lone star, filled with nothing, gives an empty name.
            if (name.isEmpty())
                continue;
            const QList<QMimeType> types = db.mimeTypesForFileName(name);
            const QString expected = types.isEmpty() || types.first().isDefault() ? QString() : types.first().comment();
            ASSERT_EQ(kindTextForFileName(name), expected) << name.toStdString();
        }
    }
}

TEST(PathHelpers, VolumeNameOfPath)
{
    TempTree tree;
    // A fake device and its udev label.
    const QString device = tree.file("dev/vda1");
    tree.folder("dev/disk/by-label");
    // udev writes a space in a label as \x20. The doubled backslash puts one real backslash in the
    // link's name, and the volume name must come back with the space.
    tree.symlink("dev/disk/by-label/Main\\x20Disk", device);
    platform::setDevRoot(tree.path("dev"));
    // The device path is captured by value because the source is called later, from inside the
    // helper.
    platform::setMountTableSource([device] {
        return QList<platform::MountEntry>{
            {"/", device, "ext4"},
            {"/media/u/USB STICK", "/dev/sdb1", "vfat"},
        };
    });
    EXPECT_EQ(volumeNameOfPath(QStringLiteral("/media/u/USB STICK/photos/a.jpg")),
              std::optional<QString>(QStringLiteral("USB STICK")));
    // "USB STICKER" only shares its first letters with the mount point, so the path belongs to
    // "/", whose device has the label.
    EXPECT_EQ(volumeNameOfPath(QStringLiteral("/media/u/USB STICKER")),
              std::optional<QString>(QStringLiteral("Main Disk")));
    // Without the label folder the mount point's last component would be the name, but the root
    // has none, so its path is used.
    platform::setDevRoot(tree.path("nothing"));
    EXPECT_EQ(volumeNameOfPath(QStringLiteral("/")), std::optional<QString>(QStringLiteral("/")));
    platform::setMountTableSource({});
    platform::setDevRoot(QString());
}

TEST(PathHelpers, HomeAndAlias)
{
    EXPECT_EQ(homeDirectory(), QString::fromLocal8Bit(qgetenv("HOME")));
    EXPECT_EQ(readableHomeDirectory(), homeDirectory());

    TempTree tree;
    const QString target = tree.file("target.txt", "x");
    EXPECT_TRUE(createAliasFile(target, tree.path("alias")));
    EXPECT_EQ(QFileInfo(tree.path("alias")).symLinkTarget(), target);
    EXPECT_FALSE(createAliasFile(target, tree.path("alias"))); // never replaces an item
    // A missing parent folder is a failure; it is not created.
    EXPECT_FALSE(createAliasFile(target, tree.path("missing/alias")));
}

} // namespace
