// The delete/trash worker with a stand-in panel, over real temporary
// folders: counting and removing trees, the update rule, failures, cancel,
// the real home Trash, the delete-instead offer and administrator rights.
#include "jobs/DeleteEngine.h"
#include "CopyTestSupport.h"
#include "platform/FileOps.h"
#include "platform/MountTable.h"
#include "platform/TrashMove.h"
#include "support/PrivilegedSessions.h"
#include "support/TempTree.h"
#include "util/SystemHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records what the engine tells its panel and scripts what the panel answers. The lists and plain
// counters have no lock, so a test reads them only after the run has returned or its worker thread
// was joined. What may be touched while a worker runs is `paused`, under the mutex, and the two
// atomics.
class FakeDeleteHost : public DeleteEngineHost {
public:
    // Pause and cancel are looked at again after each wake, so a cancel also frees a worker whose
    // pause was never lifted.
    void waitWhilePaused() override
    {
        QMutexLocker lock(&mutex);
        while (paused && !cancelled) {
            // Set with the mutex held, which is given up only inside wait(). A test that sees true
            // and then calls cancel() therefore cannot wake the condition too early.
            waitingInPause = true;
            condition.wait(&mutex);
        }
        waitingInPause = false;
    }
    bool isCancelled() const override { return cancelled; }
    void cancel()
    {
        // The flag changes under the mutex so that it cannot slip in between the waiter's check
        // and its sleep, where the wake would be lost.
        QMutexLocker lock(&mutex);
        cancelled = true;
        condition.wakeAll();
    }

    CopyCounters& counters() override { return counts; }
    void prepareDelete() override
    {
        ++prepareCalls;
        // Keeps the total as it stood at this call, which lets a test tell that the count was
        // complete before the panel was prepared.
        countedAtPrepare = counts.totalCount;
    }
    void updateTitle(const QString& text) override
    {
        titles << text;
        // Runs inside the engine's own call, so a test can step in at a known point of the job,
        // such as cancelling at the first title.
        if (onTitle)
            onTitle(text);
    }
    void updateTotal() override { ++totalUpdates; }
    bool askDeleteInstead(const QString& path) override
    {
        asked << path;
        // With no answer left the reply is No, so an unexpected question deletes nothing and still
        // shows up in `asked`.
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void addFailure(const QString& path) override { failures << path; }
    void showFailed() override { ++showFailedCalls; }
    void refreshFolderViews(const QString& folder) override { refreshed << folder; }

    CopyCounters counts;
    QMutex mutex;
    QWaitCondition condition;
    bool paused = false;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> waitingInPause{false};

    int prepareCalls = 0;
    quint64 countedAtPrepare = 0;
    int totalUpdates = 0;
    int showFailedCalls = 0;
    QStringList titles, asked, failures, refreshed;
    QList<bool> answers;
    std::function<void(const QString&)> onTitle;
};

// The real calls, except removals and listings of the names a test chose.
class FailingFileOps : public platform::FileOps {
public:
    // The seam is one for the whole process and the destructor sets it to null, not to an earlier
    // object. Two of these must not overlap, and the object has to outlive the run it serves.
    FailingFileOps() { platform::setFileOps(this); }
    ~FailingFileOps() override { platform::setFileOps(nullptr); }

    // Matched in whatever folder the name turns up, so the names in one test tree should be
    // distinct.
    QSet<QByteArray> refuseRemoval; // last path components
    QSet<QByteArray> refuseListing;

    int removeAt(const platform::Folder& parent, const QByteArray& name, platform::RemoveKind kind) override
    {
        // A refused name answers EACCES without a call to the real removal, so the entry stays on
        // disk and its parent stays non-empty. This also works for root, unlike a change of file
        // modes.
        return refuseRemoval.contains(name) ? EACCES : FileOps::removeAt(parent, name, kind);
    }
    int listFolder(const platform::Folder& folder, QList<QByteArray>& names) override
    {
        const QByteArray& path = folder.path();
        // Takes what follows the last slash: "/tmp/t/src/unreadable" gives "unreadable". Without a
        // slash lastIndexOf() is -1 and the whole path is compared.
        if (refuseListing.contains(path.mid(path.lastIndexOf('/') + 1)))
            return EACCES;
        return FileOps::listFolder(folder, names);
    }
};

// Neither kind of job has a target folder, hence the empty string. makeJob() looks at the disk
// here, so the files must exist already, and each item keeps the type it had at this moment even
// if the path changes later.
ActionPtr deleteJob(const QString& folder, const QStringList& names, ActionType type)
{
    return makeJob(folder, QString(), names, ConflictOptionAskConfirm, {}, type);
}

void run(FakeDeleteHost& host, const ActionPtr& job)
{
    // The trash flag comes from the job's type, so the two cannot disagree. The engine works on
    // the calling thread, and the host's records are complete when this returns.
    DeleteEngine engine(job, job->Type == ActionTypeTrash, host);
    engine.threadWork();
}

// Makes `count` files of five bytes each and returns their bare names in order. An empty folder
// name means the root of the tree.
QStringList numberedFiles(TempTree& tree, const QString& folder, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Padded to three digits, so 7 becomes "f007.txt" and sorting by name keeps the order of
        // creation for up to 1000 files.
        const QString name = QString("f%1.txt").arg(i, 3, 10, QChar('0'));
        tree.file(folder.isEmpty() ? name : folder + "/" + name, "12345");
        names << name;
    }
    return names;
}

// Looks at the effective user, whose rights decide what file calls may do, and not at the user who
// started the process.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

TEST(DeleteEngineTest, DeleteModeRemovesTreesAndLinksAndCountsEveryEntry)
{
    TempTree tree;
    numberedFiles(tree, "src/folder", 10);
    tree.file("src/file.txt", "abc");
    // The link's goal lies outside src. The source can then be checked for being empty while the
    // goal is checked for being untouched.
    const QString kept = tree.folder("kept");
    tree.file("kept/inside.txt", "stays");
    tree.symlink("src/link", kept);
    const QString source = tree.path("src");

    FakeDeleteHost host;
    const ActionPtr job = deleteJob(source, {"folder", "file.txt", "link"}, ActionTypeDelete);
    run(host, job);

    // 10 entries, the folder, the file and the link.
    EXPECT_EQ(host.countedAtPrepare, 13u);
    // The finished count must meet the planned one, or the bar would stop short of its end.
    EXPECT_EQ(host.counts.totalCount2.load(), 13u);
    EXPECT_EQ(host.counts.totalSize2.load(), host.counts.totalSize.load());
    EXPECT_EQ(host.prepareCalls, 1);
    EXPECT_TRUE(TempTree::snapshot(source).isEmpty());
    // The link went as a link.
    EXPECT_EQ(contentsOf(kept + "/inside.txt"), "stays");
    EXPECT_TRUE(host.failures.isEmpty());
    EXPECT_EQ(host.showFailedCalls, 0);
    EXPECT_EQ(host.refreshed, QStringList{source});
}

TEST(DeleteEngineTest, AFolderSwappedForALinkIsNeverEmptied)
{
    // Another user who may write in the tree puts a link to a victim's
    // folder where a subfolder was: while the walk is on its way to it, or
    // after the listing the job was made from.
    for (const bool duringWalk : {true, false}) {
        SCOPED_TRACE(duringWalk ? "during the walk" : "after the listing");
        TempTree tree;
        const QString source = tree.path("src");
        tree.file("src/dir/own.txt", "own");
        tree.file("src/dir/sub/mine.txt", "mine");
        tree.file("outside/victim/secret.txt", "secret");
        // Taken before the swap, so the comparison at the end covers the whole outside tree and
        // not just the one file.
        const auto outside = TempTree::snapshot(tree.path("outside"));
        // The walk has to be inside dir before its subfolder can be swapped under it. In the other
        // case the listed item itself is replaced before the engine starts.
        const QString swapped = duringWalk ? source + "/dir/sub" : source + "/dir";
        // The real folder is moved aside first, because a link cannot be made over an existing
        // name. The symlink helper takes a path relative to the tree, so the root and its slash
        // are cut off, leaving for example "src/dir/sub".
        const auto swap = [&] {
            QDir().rename(swapped, tree.path("aside"));
            tree.symlink(swapped.mid(tree.path().size() + 1), tree.path("outside/victim"));
        };
        // Must come before either swap: the item has to be recorded as a real folder for the job
        // to be out of date afterwards.
        const ActionPtr job = deleteJob(source, {"dir"}, ActionTypeDelete);
        ScriptedFileOps ops;
        bool done = false;
        if (duringWalk)
            ops.onEntry = [&](const QByteArray& path) {
                // The hook is called for other entries too, so the path picks the moment, and
                // `done` keeps a second visit from swapping again. It also proves below that the
                // walk did reach the subfolder.
                if (path == platform::toNative(swapped) && !done) {
                    done = true;
                    swap();
                }
            };
        else
            swap(); // the job still says dir is a folder
        FakeDeleteHost host;
        run(host, job);

        EXPECT_EQ(TempTree::snapshot(tree.path("outside")), outside);
        if (duringWalk) {
            EXPECT_TRUE(done);
            // The order is from the inside out: the swapped entry is refused first, and then dir
            // cannot go because it still holds that entry.
            EXPECT_EQ(host.failures, (QStringList{source + "/dir/sub", source + "/dir"}));
        } else {
            // What is there now is a link, and goes as a link.
            EXPECT_FALSE(lexists(source + "/dir"));
            EXPECT_TRUE(host.failures.isEmpty());
        }
    }
}

TEST(DeleteEngineTest, BigJobsUpdateOncePerHundredthOfTheItems)
{
    struct Case {
        int items;
        int titles;
    };
    // The step between titles is the item count divided by 100 in whole numbers. 100 and 150 both
    // give 1, so each item has a title; 250 gives 2, so there are 125.
    for (const Case c : {Case{100, 100}, Case{150, 150}, Case{250, 125}}) {
        SCOPED_TRACE(c.items);
        TempTree tree;
        const QStringList names = numberedFiles(tree, "", c.items);
        FakeDeleteHost host;
        run(host, deleteJob(tree.path(), names, ActionTypeDelete));
        EXPECT_EQ(host.titles.size(), c.titles);
        if (c.items == 250) {
            // With a step of 2 the titles belong to items 0, 2, 4 and so on up to 248, so the
            // second title names the third file.
            EXPECT_EQ(host.titles.value(1), tree.path(names[2]));
        }
        // A last update shows the bar at its end.
        EXPECT_EQ(host.totalUpdates, c.titles + 1);
        // Items without a title are counted all the same; the rule thins out the display, not the
        // progress.
        EXPECT_EQ(host.counts.totalCount2.load(), quint64(c.items));
    }
}

TEST(DeleteEngineTest, RemovalFailuresAreListedAndReported)
{
    TempTree tree;
    tree.file("src/folder/ok.txt", "x");
    tree.file("src/folder/locked.txt", "x");
    tree.file("src/folder/._.DS_Store", "x");
    tree.file("src/unreadable/inside.txt", "x");
    tree.file("src/gone.txt", "x");
    const QString source = tree.path("src");
    FailingFileOps ops;
    // One ordinary file and one "._.DS_Store" are refused in the same folder, to show that only
    // the first is reported although both stay.
    ops.refuseRemoval = {"locked.txt", "._.DS_Store"};
    ops.refuseListing = {"unreadable"};

    FakeDeleteHost host;
    // Capture starts right before the run and is read right after it, so only the engine's own
    // messages are searched.
    testing::internal::CaptureStderr();
    run(host, deleteJob(source, {"folder", "unreadable", "gone.txt"}, ActionTypeDelete));
    const std::string errors = testing::internal::GetCapturedStderr();

    // A folder that kept an entry cannot go either; "._.DS_Store" is never
    // listed.
    EXPECT_EQ(host.failures, QStringList({source + "/folder/locked.txt", source + "/folder", source + "/unreadable"}));
    // One report for the whole job, not one for each of the three failures.
    EXPECT_EQ(host.showFailedCalls, 1);
    EXPECT_NE(errors.find("DELETE FAILED: " + (source + "/folder/locked.txt").toStdString() + "\n"), std::string::npos);
    EXPECT_NE(errors.find("cannot open directory: " + (source + "/unreadable").toStdString() + "\n"),
              std::string::npos);
    EXPECT_EQ(errors.find("._.DS_Store"), std::string::npos);
    // A refused neighbour does not end the walk: the rest of the folder and the later items are
    // still removed.
    EXPECT_FALSE(lexists(source + "/folder/ok.txt"));
    EXPECT_FALSE(lexists(source + "/gone.txt"));
    // A folder that cannot be listed is left with its contents, since the walk never learns what
    // is in it.
    EXPECT_TRUE(lexists(source + "/unreadable/inside.txt"));
    EXPECT_EQ(host.refreshed, QStringList{source});
}

TEST(DeleteEngineTest, CancelStopsTheJobBetweenItems)
{
    TempTree tree;
    const QString source = tree.path("src");
    tree.file("src/a.txt", "a");
    tree.file("src/b.txt", "b");
    tree.file("src/c.txt", "c");
    {
        SCOPED_TRACE("cancelled after the first item");
        FakeDeleteHost host;
        // The cancel arrives with the first item's title. That item is still finished, and the
        // next one is not begun.
        host.onTitle = [&](const QString&) { host.cancel(); };
        run(host, deleteJob(source, {"a.txt", "b.txt", "c.txt"}, ActionTypeDelete));
        EXPECT_FALSE(lexists(source + "/a.txt"));
        EXPECT_TRUE(lexists(source + "/b.txt"));
        EXPECT_TRUE(lexists(source + "/c.txt"));
        // A cancelled job refreshes the folder too, because part of its contents may be gone
        // already.
        EXPECT_EQ(host.refreshed, QStringList{source});
    }
    {
        SCOPED_TRACE("cancelled while paused in the count");
        FakeDeleteHost host;
        host.paused = true;
        // The run would block the test inside waitWhilePaused(), so it needs a thread of its own.
        // `paused` is set before that thread exists and needs no lock.
        QThread* worker =
            QThread::create([&] { run(host, deleteJob(source, {"b.txt", "c.txt"}, ActionTypeDelete)); });
        worker->start();
        // Waits until the worker is really parked. An earlier cancel could end the job without the
        // pause ever being entered.
        ASSERT_TRUE(waitFor([&] { return host.waitingInPause.load(); }));
        host.cancel();
        ASSERT_TRUE(worker->wait(5000));
        delete worker;
        // The job ended while still counting, so the panel was never told to prepare and no file
        // was touched. Reading the counter is fine here because the thread has been joined.
        EXPECT_EQ(host.prepareCalls, 0);
        EXPECT_TRUE(lexists(source + "/b.txt"));
        EXPECT_EQ(host.refreshed, QStringList{source});
    }
}

TEST(DeleteEngineTest, TrashModeMovesItemsIntoTheHomeTrash)
{
    TempTree tree;
    // Names of this run alone: the home Trash lives as long as the process.
    const QString unique = QFileInfo(tree.path()).fileName();
    const QString note = "note-" + unique + ".txt";
    const QString folder = "folder-" + unique;
    tree.file("src/" + note, "note");
    tree.file("src/" + folder + "/inner.txt", "inner");
    const QString source = tree.path("src");
    FakeDeleteHost host;
    run(host, deleteJob(source, {note, folder}, ActionTypeTrash));

    const QString trash = platform::homeTrashFolder();
    EXPECT_EQ(contentsOf(trash + "/files/" + note), "note");
    EXPECT_EQ(contentsOf(trash + "/files/" + folder + "/inner.txt"), "inner");
    for (const QString& name : {note, folder}) {
        SCOPED_TRACE(name.toStdString());
        // The home Trash keeps an info file for each item, with its original path. The expected
        // line is not percent-encoded, which holds as long as the temporary path has only plain
        // characters.
        EXPECT_TRUE(contentsOf(trash + "/info/" + name + ".trashinfo")
                        .contains("Path=" + platform::toNative(source + "/" + name) + "\n"));
    }
    EXPECT_TRUE(TempTree::snapshot(source).isEmpty());
    // A trashed folder moves as one item, so its inner file is not counted: two items, where
    // deleting them would count three entries.
    EXPECT_EQ(host.countedAtPrepare, 2u);
    EXPECT_EQ(host.counts.totalCount2.load(), 2u);
    EXPECT_TRUE(host.asked.isEmpty());
    EXPECT_TRUE(host.failures.isEmpty());
}

// The trash refuses the chosen names (as GIO does on a tmpfs) and moves the
// others into a folder of the test.
class RefusingTrash {
public:
    RefusingTrash(const QString& bin, QStringList refused)
    {
        QDir().mkpath(bin);
        // The lambda holds its own copies of both values. False means the trash refused the item:
        // either its name is on the list, and it is not touched, or the rename failed, as
        // QFile::rename() does when the target name exists.
        platform::setTrashMoverForTesting([bin, refused](const QString& path) {
            const QString name = QFileInfo(path).fileName();
            return !refused.contains(name) && QFile::rename(path, bin + "/" + name);
        });
    }
    ~RefusingTrash() { platform::setTrashMoverForTesting({}); }
};

TEST(DeleteEngineTest, ItemThatCannotBeTrashedIsOfferedForDeletion)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TempTree tree;
        tree.file("src/first.txt", "1");
        tree.file("src/second/inner.txt", "2");
        tree.file("src/third.txt", "3");
        const QString source = tree.path("src");
        RefusingTrash trash(tree.path("bin"), {"second"});

        FakeDeleteHost host;
        host.answers = {yes};
        run(host, deleteJob(source, {"first.txt", "second", "third.txt"}, ActionTypeTrash));

        // Asked once, for the folder as a whole and not for the file in it. The items around it go
        // to the bin whichever way the answer falls.
        EXPECT_EQ(host.asked, QStringList{source + "/second"});
        EXPECT_TRUE(lexists(tree.path("bin/first.txt")));
        EXPECT_TRUE(lexists(tree.path("bin/third.txt")));
        // The folder's contents are not part of the job's progress.
        EXPECT_EQ(host.counts.totalCount2.load(), 3u);
        if (yes) {
            EXPECT_FALSE(lexists(source + "/second"));
            EXPECT_TRUE(host.failures.isEmpty());
            EXPECT_EQ(host.showFailedCalls, 0);
        } else {
            // A declined offer leaves the tree as it was and counts as a failure, so the item is
            // reported at the end.
            EXPECT_EQ(contentsOf(source + "/second/inner.txt"), "2");
            EXPECT_EQ(host.failures, QStringList{source + "/second"});
            EXPECT_EQ(host.showFailedCalls, 1);
        }
    }
}

TEST(DeleteEngineTest, ItemOnATmpfsIsOfferedForDeletion)
{
    // The real case: GIO has no Trash on a tmpfs.
    if (platform::mountEntryForPath("/dev/shm").fsType != "tmpfs")
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    QTemporaryDir dir("/dev/shm/fh-delete-XXXXXX");
    if (!dir.isValid())
        GTEST_SKIP() << "/dev/shm is not writable";
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    QFile(dir.filePath("x.txt")).open(QIODevice::WriteOnly);
    FakeDeleteHost host;
    host.answers = {true};
    run(host, deleteJob(dir.path(), {"x.txt"}, ActionTypeTrash));
    EXPECT_EQ(host.asked, QStringList{dir.filePath("x.txt")});
    EXPECT_FALSE(lexists(dir.filePath("x.txt")));
    EXPECT_TRUE(host.failures.isEmpty());
}

TEST(DeleteEngineTest, DSStoreThatCannotBeTrashedIsPassedOverSilently)
{
    TempTree tree;
    tree.file("src/._.DS_Store", "x");
    RefusingTrash trash(tree.path("bin"), {"._.DS_Store"});
    FakeDeleteHost host;
    // The host has no answers prepared, so a question would be recorded and answered No. The file
    // simply stays, neither asked about nor listed as failed.
    run(host, deleteJob(tree.path("src"), {"._.DS_Store"}, ActionTypeTrash));
    EXPECT_TRUE(host.asked.isEmpty());
    EXPECT_TRUE(host.failures.isEmpty());
    EXPECT_TRUE(lexists(tree.path("src/._.DS_Store")));
}

// The privileged helper, run with the test's own rights, given write access
// to the item's folder for the time of each request.
class HelperRunner {
public:
    explicit HelperRunner(const QString& folder)
    {
        setSandboxStateForTesting(0);
        sessions.runHelper = true;
        // The folder is opened up only when a request is made. Until then the engine meets the
        // read-only folder, which is what sends it to the helper. The path is captured by value,
        // as the hook runs long after the constructor.
        sessions.beforeRequest = [folder](const QList<QByteArray>&) {
            ::chmod(platform::toNative(folder).constData(), 0755);
        };
    }
    ~HelperRunner() { setSandboxStateForTesting(-1); }

    FakePrivilegedSessions sessions;
};

TEST(DeleteEngineTest, ItemsOfAReadOnlyFolderUseAdministratorRights)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root passes every permission check";
    struct Case {
        const char* name;
        ActionType type;
        bool refuse;
    };
    // Both job types, each with the rights granted and refused.
    const Case cases[] = {
        {"trash", ActionTypeTrash, false},
        {"trash refused", ActionTypeTrash, true},
        {"delete", ActionTypeDelete, false},
        {"delete refused", ActionTypeDelete, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        // The home Trash is shared by the cases and by other tests, so the name carries both the
        // case and the temporary folder. "trash refused" turns into "locked-trash-refused-" and
        // the folder's name.
        const QString stem = QString("locked-%1-%2").arg(c.name, QFileInfo(tree.path()).fileName()).replace(' ', '-');
        const QString name = stem + ".txt";
        const QString item = tree.file("src/" + name, "locked");
        const QString source = tree.path("src");
        const QString trash = platform::homeTrashFolder();
        // Something of that name is in the Trash already and must stay.
        platform::prepareTrashFolder(trash);
        // An empty file takes the name in advance. The item itself contains "locked", so an
        // overwrite would show in the contents.
        QFile(trash + "/files/" + name).open(QIODevice::WriteOnly);
        ::chmod(platform::toNative(source).constData(), 0555);

        HelperRunner runner(source);
        runner.sessions.refused = c.refuse;
        FakeDeleteHost host;
        run(host, deleteJob(source, {name}, c.type));
        ::chmod(platform::toNative(source).constData(), 0755);

        // Stops here on a wrong count, because the next line reads the first request.
        ASSERT_EQ(runner.sessions.requests.size(), 1);
        // The command is the first argument of the request.
        EXPECT_EQ(runner.sessions.requests[0].value(0), c.type == ActionTypeTrash ? "move-new" : "delete");
        EXPECT_EQ(runner.sessions.sessionsStarted, 1);
        // Even with the rights refused, a trash job does not fall back to offering deletion; the
        // item goes straight to the failures.
        EXPECT_TRUE(host.asked.isEmpty());
        EXPECT_EQ(lexists(item), c.refuse);
        EXPECT_EQ(host.failures, c.refuse ? QStringList{item} : QStringList());
        // contentsOf() gives "<missing>" for a file it cannot open, so an empty result means the
        // earlier file is still there and unchanged.
        EXPECT_EQ(contentsOf(trash + "/files/" + name), "");
        if (c.type == ActionTypeTrash && !c.refuse) {
            // As the plain name is taken, the new arrival is looked for as the stem, a space, some
            // addition and ".txt". The info file must carry that same changed name while its Path
            // still gives the original one.
            const QString stamped = QDir(trash + "/files").entryList({stem + " *.txt"}).value(0);
            ASSERT_FALSE(stamped.isEmpty());
            EXPECT_EQ(contentsOf(trash + "/files/" + stamped), "locked");
            EXPECT_TRUE(contentsOf(trash + "/info/" + stamped + ".trashinfo").contains("Path=" + platform::toNative(item) + "\n"));
        }
    }
}

} // namespace
