// The kernel's folder events as the watcher reports them.
#include "platform/InotifyWatcher.h"

#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::InotifyWatch;
using platform::InotifyWatcher;

namespace {

// Keeps what one watch reports, in order of arrival. The lambdas made in attach() hold this
// recorder's address, so it must not be copied or moved once it is attached.
struct Recorder {
    QList<QPair<InotifyWatch::Events, QString>> events;
    int dropped = 0;

    void attach(InotifyWatch* watch)
    {
        // The watch is also the context object, so both connections end when the watch is
        // destroyed.
        QObject::connect(watch, &InotifyWatch::changed, watch,
                         [this](InotifyWatch::Events e, const QString& name) { events.append({e, name}); });
        QObject::connect(watch, &InotifyWatch::dropped, watch, [this] { ++dropped; });
    }
    bool saw(InotifyWatch::Event event, const QString& name) const
    {
        // `e` is a set of flags, so one bit is tested rather than the whole value. Other reports
        // in the list are ignored, which leaves the tests independent of how many events one
        // change causes.
        for (const auto& [e, n] : events)
            if ((e & event) && n == name)
                return true;
        return false;
    }
};

// The kernel queues an event before the system call that caused it returns,
// so draining the descriptor right away sees everything.
void drain()
{
    // Calling the reader directly lets a test look at the recorder on the next line, without
    // running an event loop.
    InotifyWatcher::instance()->readEvents();
}

TEST(InotifyWatcher, ReportsChangesOfTheFoldersOwnEntries)
{
    TempTree tree;
    // These entries are made before the watch starts, since inotify reports only what happens
    // after a watch is added. Their own creation therefore cannot satisfy a row below.
    tree.file("old.txt", "x");
    tree.file("mode.txt");
    tree.file("write.txt");
    tree.folder("sub");
    auto watch = InotifyWatcher::instance()->watchFolder(tree.path());
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->path(), tree.path());
    Recorder recorder;
    recorder.attach(watch.get());

    // The rows depend on their order and on a recorder that is not cleared between them. "rename
    // away" needs the new.txt that "create" made, and "rename to" changes nothing: it looks for
    // the second half of the rename that the row before it already drained.
    const struct {
        const char* what;
        std::function<void()> change;
        InotifyWatch::Event event;
        const char* name;
    } cases[] = {
        {"create", [&] { tree.file("new.txt"); }, InotifyWatch::Created, "new.txt"},
        {"delete", [&] { QFile::remove(tree.path("old.txt")); }, InotifyWatch::Deleted, "old.txt"},
        {"rename away", [&] { QFile::rename(tree.path("new.txt"), tree.path("renamed.txt")); },
         InotifyWatch::MovedFrom, "new.txt"},
        {"rename to", [] {}, InotifyWatch::MovedTo, "renamed.txt"},
        {"chmod", [&] { ::chmod(QFile::encodeName(tree.path("mode.txt")).constData(), 0600); },
         InotifyWatch::AttributesChanged, "mode.txt"},
        {"write", [&] {
             // The file closes when the lambda ends, which pushes the buffered bytes to the kernel
             // before drain() runs. A failed ASSERT_TRUE here leaves only the lambda, not the
             // test.
             QFile f(tree.path("write.txt"));
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("more");
         }, InotifyWatch::Modified, "write.txt"},
        {"subfolder made", [&] { tree.folder("made"); }, InotifyWatch::Created, "made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        drain();
        EXPECT_TRUE(recorder.saw(c.event, QString::fromUtf8(c.name)));
    }

    // Deeper changes are not the folder's.
    recorder.events.clear();
    tree.file("sub/deep.txt", "x");
    drain();
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_EQ(recorder.dropped, 0);
}

TEST(InotifyWatcher, EventsArriveThroughTheEventLoop)
{
    TempTree tree;
    auto watch = InotifyWatcher::instance()->watchFolder(tree.path());
    ASSERT_TRUE(watch);
    Recorder recorder;
    recorder.attach(watch.get());
    tree.file("x");
    // There is no drain() here on purpose: the event has to reach the watch by itself while
    // waitFor() waits.
    EXPECT_TRUE(waitFor([&] { return recorder.saw(InotifyWatch::Created, "x"); }));
}

TEST(InotifyWatcher, DeletedFolderDropsItsWatch)
{
    TempTree tree;
    const QString folder = tree.folder("doomed");
    auto watch = InotifyWatcher::instance()->watchFolder(folder);
    ASSERT_TRUE(watch);
    Recorder recorder;
    recorder.attach(watch.get());

    ASSERT_TRUE(QDir(folder).removeRecursively());
    drain();
    // The name is empty because the event is about the watched folder and not about an entry in
    // it.
    EXPECT_TRUE(recorder.saw(InotifyWatch::SelfDeleted, QString()));
    // inotify follows the deletion of a watched folder with a notice that the watch itself is
    // gone. Together they must give one dropped signal, not two.
    EXPECT_EQ(recorder.dropped, 1);
    EXPECT_TRUE(watch->isDropped());

    // A folder made again under the name is a new folder: the old watch stays silent.
    recorder.events.clear();
    tree.folder("doomed");
    tree.file("doomed/x");
    drain();
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST(InotifyWatcher, MovedFolderReportsItself)
{
    TempTree tree;
    const QString folder = tree.folder("before");
    auto watch = InotifyWatcher::instance()->watchFolder(folder);
    ASSERT_TRUE(watch);
    Recorder recorder;
    recorder.attach(watch.get());
    ASSERT_TRUE(QDir().rename(folder, tree.path("after")));
    drain();
    // inotify follows the folder itself and not its path, so a rename is reported but does not end
    // the watch.
    EXPECT_TRUE(recorder.saw(InotifyWatch::SelfMoved, QString()));
    EXPECT_EQ(recorder.dropped, 0);
}

TEST(InotifyWatcher, PathsNamingOneFolderShareTheKernelWatch)
{
    TempTree tree;
    const QString folder = tree.folder("real");
    const QString link = tree.symlink("alias", folder);
    auto first = InotifyWatcher::instance()->watchFolder(folder);
    // inotify hands out the same descriptor when a folder is added again, here through a symbolic
    // link. Both watch objects then hang on one descriptor, and each event has to be passed on to
    // both.
    auto second = InotifyWatcher::instance()->watchFolder(link);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    Recorder one;
    Recorder two;
    one.attach(first.get());
    two.attach(second.get());

    tree.file("real/a");
    drain();
    EXPECT_TRUE(one.saw(InotifyWatch::Created, "a"));
    EXPECT_TRUE(two.saw(InotifyWatch::Created, "a"));

    // Ending one watch must not end the other's kernel watch.
    first.reset();
    tree.file("real/b");
    drain();
    EXPECT_TRUE(two.saw(InotifyWatch::Created, "b"));
    EXPECT_FALSE(second->isDropped());
}

TEST(InotifyWatcher, RefusesWhatIsNoFolder)
{
    TempTree tree;
    const QString file = tree.file("plain.txt");
    EXPECT_FALSE(InotifyWatcher::instance()->watchFolder(tree.path("missing")));
    // inotify can watch a plain file as well, so this refusal needs a test for a folder and not
    // just a failed system call.
    EXPECT_FALSE(InotifyWatcher::instance()->watchFolder(file));
    EXPECT_FALSE(InotifyWatcher::instance()->watchFolder(QString()));
}

TEST(InotifyWatcher, WatchMayBeDestroyedFromItsOwnSignal)
{
    TempTree tree;
    auto watch = InotifyWatcher::instance()->watchFolder(tree.path());
    ASSERT_TRUE(watch);
    int seen = 0;
    QObject::connect(watch.get(), &InotifyWatch::changed, [&](InotifyWatch::Events, const QString&) {
        ++seen;
        // This destroys the sender while its own signal is still being delivered, so the watcher
        // must not touch the watch after emitting.
        watch.reset();
    });
    // All five events are queued before the first is delivered. Four are still waiting when the
    // watch goes away, and `seen` stays at 1 only if they are discarded.
    for (int i = 0; i < 5; ++i)
        tree.file(QStringLiteral("f%1").arg(i));
    drain();
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(watch);
}

} // namespace
