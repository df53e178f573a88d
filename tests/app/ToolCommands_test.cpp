// The tool commands on the active list: Select All and Invert never mark
// "..", select by mask with "*.*" marks every item, the copied name and path
// are plain text of the name's own bytes, a measured package size reaches
// only the active list, and the main window comes back when its terminal
// ends, but not for a terminal that handed over at once or after the user
// came back first.
#include "FakePanes.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ModalHelpers.h"
#include "support/TempTree.h"
#include "support/TestBus.h"

#include "dialogs/SelectPanel.h"
#include "panes/FileCaches.h"
#include "platform/DesktopServices.h"
#include "platform/NativeName.h"
#include "platform/TerminalLauncher.h"

#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QMimeData>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// A file view whose rows the test sets itself.
class RowsView : public FileViewController {
public:
    using FileViewController::listFilesForUpdate;

protected:
    friend class FileViewController;
    RowsView() = default;
};

class ToolCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = startController(fakes);
        ASSERT_NE(controller, nullptr);
        tree.file(QStringLiteral("left/a.txt"), "a");
        tree.file(QStringLiteral("left/b.md"), "bb");
        tree.folder(QStringLiteral("left/sub"));
        ASSERT_TRUE(view()->chDir(tree.path(QStringLiteral("left"))));
        ASSERT_TRUE(fakes.right->tabs.at(0)->chDir(tree.path(QStringLiteral("right"))) || true);
        ASSERT_TRUE(giveFocus(fakes.left->lists.at(0)));
    }

    FileViewController* view() const { return fakes.left->tabs.at(0).get(); }
    // A dialog or another window took the activation: back to the left list.
    void focusLeft()
    {
        controller->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window));
        ASSERT_TRUE(giveFocus(fakes.left->lists.at(0)));
    }
    // "x" for a marked row, "." for the others, in row order.
    QString marks() const
    {
        QString out;
        for (const std::shared_ptr<FileData>& row : view()->listFiles())
            out += row->Marked() ? QLatin1Char('x') : QLatin1Char('.');
        return out;
    }
    void setMarks(const QString& pattern)
    {
        for (size_t i = 0; i < view()->listFiles().size(); ++i)
            view()->listFiles()[i]->setMarked(pattern.at(qsizetype(i)) == QLatin1Char('x'));
    }

    TempTree tree;
    FakePanesFactory fakes;
    std::unique_ptr<AppController> controller;
};

} // namespace

TEST_F(ToolCommandsTest, SelectAllAndInvertNeverMarkTheUpFolder)
{
    ASSERT_TRUE(view()->listFiles().front()->isUpDirectory());
    ASSERT_EQ(view()->listFiles().size(), 4u);
    const struct {
        const char* command;
        const char* before;
        const char* after;
    } cases[] = {
        {"selectAll:", "....", ".xxx"},
        {"selectAll:", ".x..", ".xxx"},
        {"cmdInvertSelection:", ".x..", "..xx"},
        {"cmdInvertSelection:", "....", ".xxx"},
        {"cmdInvertSelection:", ".xxx", "...."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.before);
        setMarks(QString::fromLatin1(c.before));
        view()->updateInfo();
        controller->performCommand(QString::fromLatin1(c.command), nullptr);
        EXPECT_EQ(marks(), QString::fromLatin1(c.after));
        // The status line counts the new marks at once (the folder "sub"
        // is the first row after "..").
        EXPECT_TRUE(view()->infoText().contains(QStringLiteral("DIRs: %1/1").arg(c.after[1] == 'x' ? 1 : 0)))
            << view()->infoText().toStdString();
    }
    // The list's own Select All (Ctrl+A there) is the same command.
    setMarks(QStringLiteral("...."));
    view()->listSelectAll();
    EXPECT_EQ(marks(), QStringLiteral(".xxx"));
}

TEST_F(ToolCommandsTest, SelectByMaskWithEveryItemMarksAllButTheUpFolder)
{
    const struct {
        const char* mask;
        const char* after;
    } cases[] = {{"*.*", ".xxx"}, {"*.md", "...x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        setMarks(QStringLiteral("...."));
        whenModalAppears<SelectPanel>([&](SelectPanel* panel) {
            panel->comboFilter->setCurrentText(QString::fromLatin1(c.mask));
            panel->cmdOK();
        });
        controller->performCommand(QStringLiteral("cmdSelect:"), nullptr);
        EXPECT_EQ(marks(), QString::fromLatin1(c.after));
        focusLeft();
    }
    // Cancel changes no mark.
    setMarks(QStringLiteral(".x.."));
    whenModalAppears<SelectPanel>([](SelectPanel* panel) { panel->cmdCancel(); });
    controller->performCommand(QStringLiteral("cmdSelect:"), nullptr);
    EXPECT_EQ(marks(), QStringLiteral(".x.."));
}

TEST_F(ToolCommandsTest, NameAndPathArePlainTextOfTheNamesOwnBytes)
{
    // A row whose name is not UTF-8, in a view the test fills itself.
    auto rows = FileViewController::create<RowsView>();
    ASSERT_TRUE(rows->chDir(tree.path(QStringLiteral("left"))));
    const QString name = platform::fromNative(QByteArray("caf\xe9"));
    rows->listFilesForUpdate().push_back(std::make_shared<FileData>(
        tree.path(QStringLiteral("left")), name, QStringLiteral("txt"), 1, QDateTime::currentDateTimeUtc(), 0644,
        FileDataTypeFile, QImage(), FileData::AddedDate{}));
    rows->reloadData();
    fakes.left->tabs.at(0) = rows;
    fakes.views->views[fakes.left->lists.at(0)] = rows.get();

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    rows->selectIndexes(std::nullopt, false);
    controller->performCommand(QStringLiteral("cmdCopyFullPath:"), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "no cursor item: nothing copied";

    ASSERT_TRUE(rows->selectItem(name + QStringLiteral(".txt")));
    controller->performCommand(QStringLiteral("cmdCopyFullPath:"), nullptr);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(data->data(QStringLiteral("text/plain")),
              platform::toNative(tree.path(QStringLiteral("left"))) + "/caf\xe9.txt");
    controller->performCommand(QStringLiteral("cmdCopyFileName:"), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")), QByteArray("caf\xe9.txt"));
}

TEST_F(ToolCommandsTest, AMeasuredPackageSizeReachesOnlyTheActiveList)
{
    const QString package = tree.folder(QStringLiteral("left/Thing.app"));
    tree.folder(QStringLiteral("left/thing.APP"));
    const QString other = tree.folder(QStringLiteral("right/Other.app"));
    ASSERT_TRUE(view()->chDir(QString()));
    FileViewController* right = fakes.right->tabs.at(0).get();
    ASSERT_TRUE(right->chDir(tree.path(QStringLiteral("right"))));
    const auto row = [](FileViewController* in, const QString& name) {
        for (const std::shared_ptr<FileData>& item : in->listFiles())
            if (item->getFileName() == name)
                return item;
        return std::shared_ptr<FileData>();
    };
    ASSERT_TRUE(row(view(), QStringLiteral("Thing.app"))->Package());

    controller->updateFolderSize(package, 123456);
    EXPECT_EQ(row(view(), QStringLiteral("Thing.app"))->Size(), 123456u);
    EXPECT_NE(row(view(), QStringLiteral("thing.APP"))->Size(), 123456u);
    const QString key = filecaches::fileKey(package, row(view(), QStringLiteral("Thing.app"))->dateSeconds());
    EXPECT_EQ(filecaches::packageSizeCache().find(key), std::optional<quint64>(123456));

    // Shown in the inactive pane only: nothing changes, not even the cache.
    const qsizetype cached = filecaches::packageSizeCache().count();
    controller->updateFolderSize(other, 777);
    EXPECT_NE(row(right, QStringLiteral("Other.app"))->Size(), 777u);
    EXPECT_EQ(filecaches::packageSizeCache().count(), cached);
    // The folder compares exactly, and a path that is no folder counts for nothing.
    controller->updateFolderSize(tree.path(QStringLiteral("LEFT/Thing.app")), 1);
    controller->updateFolderSize(tree.path(QStringLiteral("left/a.txt")), 1);
    EXPECT_EQ(row(view(), QStringLiteral("Thing.app"))->Size(), 123456u);
    EXPECT_EQ(filecaches::packageSizeCache().count(), cached);
}

TEST_F(ToolCommandsTest, TheFileManagerShowsTheSelectionOrTheUserHearsOfNone)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus";
    fakes.views->selections[view()] = {view()->listFiles().at(2), view()->listFiles().at(3)};
    platform::setFileManagerServiceForTesting(uniqueBusName("nobody"));
    {
        MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::ClickFirstButton);
        controller->performCommand(QStringLiteral("cmdOpenInFinder:"), nullptr);
        ASSERT_TRUE(waitFor([&] { return answerer.count() == 1; }));
        EXPECT_EQ(answerer.messages, QStringList{QStringLiteral("No file manager answered to show the item.")});
    }

    FakeFileManager manager;
    const QString name = uniqueBusName("filemanager");
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerService(name));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
    platform::setFileManagerServiceForTesting(name);
    focusLeft();
    controller->performCommand(QStringLiteral("cmdOpenInFinder:"), nullptr);
    ASSERT_TRUE(waitFor([&] { return manager.calls.size() == 1; }));
    const QString folder = QUrl::fromLocalFile(tree.path(QStringLiteral("left"))).toString();
    EXPECT_EQ(manager.calls.first(),
              qMakePair(QStringLiteral("ShowItems"),
                        QStringList{folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/b.md")}));
    platform::setFileManagerServiceForTesting(QString());
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    bus.unregisterService(name);
}

namespace {

class TerminalCommandTest : public ToolCommandsTest {
protected:
    void SetUp() override
    {
        ToolCommandsTest::SetUp();
        out = tree.folder(QStringLiteral("out"));
        const QByteArray o = QFile::encodeName(out);
        const QString recorder = tree.file(QStringLiteral("recorder.sh"),
                                           "#!/bin/sh\necho $$ > '" + o + "/pid.part' && mv '" + o + "/pid.part' '"
                                               + o + "/pid'\nwhile [ ! -e '" + o + "/end' ] && [ -d '" + o + "' ]; do sleep 0.05; done\n",
                                           0700);
        platform::setTerminalProgramForTesting(recorder);
        platform::TerminalWatcher::setClockForTesting([this] { return now.load(); });
        other.setWindowTitle(QStringLiteral("the terminal"));
        other.resize(200, 100);
    }
    void TearDown() override
    {
        // No recorder outlives the test, whatever it stopped at.
        for (const qint64 pid : started)
            EXPECT_TRUE(endTerminal(pid));
        platform::setTerminalProgramForTesting(QString());
        platform::TerminalWatcher::setClockForTesting({});
    }

    // The terminal starts and takes the activation, as a terminal window does.
    qint64 startTerminal()
    {
        QFile::remove(out + QStringLiteral("/pid"));
        QFile::remove(out + QStringLiteral("/end"));
        controller->performCommand(QStringLiteral("cmdTerminal:"), nullptr);
        if (!waitFor([this] { return QFile::exists(out + QStringLiteral("/pid")); }, 10000))
            return -1;
        activate(&other);
        QFile pid(out + QStringLiteral("/pid"));
        const qint64 id = pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : -1;
        if (id > 0)
            started.push_back(id);
        return id;
    }
    // Ends the terminal and waits until it has been collected.
    bool endTerminal(qint64 pid)
    {
        tree.file(QStringLiteral("out/end"));
        return waitFor([pid] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 10000);
    }
    // What the window system was asked meanwhile has been carried out.
    static void settle()
    {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    static void activate(QWidget* window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QString out;
    std::atomic<qint64> now{50000};
    QWidget other;
    std::vector<qint64> started;
};

} // namespace

TEST_F(TerminalCommandTest, TheWindowReturnsWhenTheTerminalEnds)
{
    const qint64 pid = startTerminal();
    ASSERT_GT(pid, 0);
    now += 2000;
    ASSERT_TRUE(endTerminal(pid));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == controller->window; }));
}

TEST_F(TerminalCommandTest, NotForAHandOverNorAfterTheUserCameBack)
{
    // Ended at once: a launcher that handed its window to a terminal server.
    qint64 pid = startTerminal();
    ASSERT_GT(pid, 0);
    now += 300;
    ASSERT_TRUE(endTerminal(pid));
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &other);

    // The user came back to the main window and left again meanwhile.
    focusLeft();
    pid = startTerminal();
    ASSERT_GT(pid, 0);
    activate(controller->window);
    activate(&other);
    now += 5000;
    ASSERT_TRUE(endTerminal(pid));
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &other);
}
