// The Copy/Move dialog over real temporary folders: what it shows of the
// job and the settings, the target it resolves, the masks and their
// history, and the volume, bookmark and chooser picks.
#include "jobs/CopyPanel.h"
#include "jobs/JobShell.h"
#include "CopyTestSupport.h"
#include "support/MessageBoxAnswerer.h"
#include "model/Settings.h"
#include "model/Volumes.h"
#include "platform/MountTable.h"
#include "support/TempTree.h"
#include "util/PathHelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the dialog through the widgets and slots a user would reach, then reads the outcome from
// its return code, the job object, the settings or the recorded shell calls. The fixture puts its
// own shell, masks and bookmarks in place before each test and sets the saved values back
// afterwards, since all of these are shared by the whole program. A test makes a job from the
// fixture's folders, hands it to a new dialog and ends with OK, Cancel or a pick. OK is where a
// typed target and mask reach the job, while a conflict option reaches it as soon as it is picked.
class RecordingShell : public JobShell {
public:
    void openPathAtAnotherPane(const QString& folder) override { shown << folder; }
    QStringList shown;
};

// Texts in row order, so a comparison checks the order of the list as well as its content.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

class CopyPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setJobShell(&shell);
        // Masks, bookmarks and volume table are read before the lines below replace them; the
        // other way round, TearDown would put the test's own values back.
        savedFilters = appSettings->filters();
        savedBookmarks = appSettings->bookmarks();
        savedVolumes = volumePathsByTag();
        appSettings->setFilters({"*.txt", "*.doc"});
        appSettings->setBookmarks({Bookmark("Projects", tree.folder("projects")), Bookmark("Music", tree.folder("music"))});
        tree.folder("a");
        tree.folder("other");
        tree.symlink("link-to-other", tree.path("other"));
        tree.file("a/x.txt", "x");
        tree.file("plain.txt", "p");
    }
    // Runs before the fixture's members are destroyed, so the global shell pointer is cleared
    // while the shell it points to still exists.
    void TearDown() override
    {
        setJobShell(nullptr);
        appSettings->setFilters(savedFilters);
        appSettings->setBookmarks(savedBookmarks);
        setVolumePathsByTag(savedVolumes);
        platform::setMountTableSource({});
    }

    // A copy of a/x.txt to the folder first shown, as the shell builds it.
    ActionPtr job(qint64 option = ConflictOptionAskConfirm)
    {
        return makeJob(tree.path("a"), tree.path("projects"), {"x.txt"}, option);
    }
    std::unique_ptr<CopyPanel> shownDialog(const ActionPtr& action, bool moving = false)
    {
        auto dialog = std::make_unique<CopyPanel>(moving);
        dialog->setAction(action);
        dialog->show();
        // Typed after setAction and show, so the field holds this folder whatever those two put
        // there.
        dialog->txtTarget()->setText(tree.path("projects"));
        return dialog;
    }

    TempTree tree;
    RecordingShell shell;
    QStringList savedFilters;
    QList<Bookmark> savedBookmarks;
    VolumeTable savedVolumes;
};

TEST_F(CopyPanelTest, SetUpShowsTheJobTheHistoryVolumesAndBookmarks)
{
    const QString volumes = platform::volumesFolder();
    // The lambda is kept and called later, so it holds its own copy of the folder name.
    platform::setMountTableSource([volumes] {
        // Six mounts, of which three volumes and the root are expected in the menu: proc and the
        // mount nested inside Data are left out. USB10 stands ahead of usb2 here so that the menu
        // has to do the sorting.
        return QList<platform::MountEntry>{{"/", "/dev/vda", "ext4"},
                                           {"/proc", "proc", "proc"},
                                           {volumes + "/USB10", "/dev/sdc1", "vfat"},
                                           {volumes + "/usb2", "/dev/sdb1", "vfat"},
                                           {volumes + "/Data", "/dev/sdd1", "ext4"},
                                           {volumes + "/Data/inner", "/dev/sde1", "ext4"}};
    });
    // Tag 0 is in use by the menu and must be overwritten with "/". Tag 7 lies beyond the four
    // tags handed out, 0 to 3, and must survive.
    setVolumePathsByTag({{0, "/old0"}, {7, "/kept"}});

    // The second round meets the volume table that the first one filled, and must give the same
    // menu and tags.
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "move" : "copy");
        auto dialog = shownDialog(job(ConflictOptionKeepBothAll), moving);
        EXPECT_EQ(dialog->windowTitle().toStdString(), moving ? "Move" : "Copy");
        EXPECT_EQ(itemsOf(dialog->popupOption()),
                  QStringList({"Ask Confirm", "Skip All", "Overwrite All", "Overwrite Old All", "Keep Both All"}));
        // The rows of the popup stand in the order of the option values, so the index can be
        // compared with the option directly.
        EXPECT_EQ(dialog->popupOption()->currentIndex(), ConflictOptionKeepBothAll);
        // Newest mask first, under the "*.*" that is chosen.
        EXPECT_EQ(itemsOf(dialog->comboFilter()), QStringList({"*.*", "*.doc", "*.txt"}));
        EXPECT_EQ(dialog->comboFilter()->currentText().toStdString(), "*.*");

        EXPECT_EQ(dialog->quickTarget()->text().toStdString(), "Choose in Bookmarks");
        QStringList entries;
        QList<qint64> tags;
        for (QAction* item : dialog->quickTarget()->menu()->actions()) {
            entries << (item->isSeparator() ? QString("-") : item->text());
            // Volume tags are keys of the volume table, while bookmark tags start again at 0 as
            // positions in the bookmark list. The separator reads as 0 too, which explains the
            // three zeros in the expected list.
            tags << item->property("tag").toLongLong();
        }
        // The root is listed under its volume name if it has one, otherwise as "/".
        const QString root = volumeNameOfPath("/").value_or("/");
        // The order ignores case and compares digits as numbers: usb2 comes before USB10 because 2
        // is less than 10, where a plain text sort would reverse them.
        EXPECT_EQ(entries, QStringList({root, "Data", "usb2", "USB10", "-", "Projects", "Music"}));
        EXPECT_EQ(tags, QList<qint64>({0, 1, 2, 3, 0, 0, 1}));
        // The search goes through nested children as well. Other widgets, such as labels or the
        // line edit inside an editable combo box, are passed over.
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control)
                || control == dialog->txtTarget()) {
                EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
            }
        }
        const VolumeTable table = volumePathsByTag();
        EXPECT_EQ(table, VolumeTable({{0, "/"}, {1, volumes + "/Data"}, {2, volumes + "/usb2"},
                                      {3, volumes + "/USB10"}, {7, "/kept"}}));
    }
}

TEST_F(CopyPanelTest, OkResolvesTheTargetFromTheJobsFolder)
{
    struct Case {
        const char* name;
        QString text;
        QString expected; // "" when refused
    };
    // The job's source folder is "a", so "../other" leads from there to the folder "other" beside
    // it. An empty expected path marks a target that must be refused.
    const Case cases[] = {
        {"relative to the source folder", "../other", tree.path("other")},
        {"a link to a folder", tree.path("link-to-other"), tree.path("other")},
        {"dots inside", tree.path("music/../other/."), tree.path("other")},
        {"missing", tree.path("missing"), ""},
        {"a file", tree.path("plain.txt"), ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new job for each row, because an accepted OK writes the target into it.
        const ActionPtr action = job();
        auto dialog = shownDialog(action);
        dialog->txtTarget()->setText(c.text);
        // Has to exist before cmdOK, which shows its error box within the call.
        MessageBoxAnswerer boxes(MessageBoxAnswerer::Answer::PressReturn);
        dialog->cmdOK();
        if (c.expected.isEmpty()) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.titles[0].toStdString(), "ERROR");
            EXPECT_EQ(boxes.messages[0].toStdString(), "Target Directory dose not exist or invalid");
            // A refusal leaves the dialog open with its code still 0, so the user can correct the
            // text.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->retCode(), 0);
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->retCode(), 1);
            EXPECT_EQ(dialog->result(), 1);
            // The temporary folder may itself be reached through a link, so the expected path is
            // resolved as well before the comparison.
            EXPECT_EQ(action->targetPath, QFileInfo(c.expected).canonicalFilePath());
            // The items go where the job now goes.
            EXPECT_EQ(action->listItems[0].targetPath, action->targetPath + "/x.txt");
        }
    }
}

TEST_F(CopyPanelTest, MasksGoIntoTheJobAndTheHistory)
{
    struct Case {
        const char* text;
        QStringList filters;
        QStringList history;
    };
    // A typed text is split at the semicolons for the job but stays one entry in the history.
    // "*.*" stands for no filter: the job's list is empty and the history does not change.
    const Case cases[] = {
        {"*.jpg;*.png", {"*.jpg", "*.png"}, {"*.txt", "*.doc", "*.jpg;*.png"}},
        {"*.*", {}, {"*.txt", "*.doc"}},
        // One empty mask: it matches no file.
        {"", {""}, {"*.txt", "*.doc", ""}},
        // Moved to the end, as typed.
        {"*.TXT", {"*.TXT"}, {"*.doc", "*.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The previous row's OK changed the history, so every row starts again from the same two
        // masks.
        appSettings->setFilters({"*.txt", "*.doc"});
        const ActionPtr action = job();
        auto dialog = shownDialog(action);
        dialog->comboFilter()->setEditText(c.text);
        dialog->cmdOK();
        EXPECT_EQ(dialog->retCode(), 1);
        EXPECT_EQ(action->filters, c.filters);
        // The settings keep the newest mask last, the reverse of the order in the list on screen.
        EXPECT_EQ(appSettings->filters(), c.history);
    }
}

TEST_F(CopyPanelTest, MaskListKeepsATextOnceAndAtMostElevenEntries)
{
    // Ten stored masks and the fixed "*.*" fill the list to its limit of eleven.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QString("*.e%1").arg(i);
    appSettings->setFilters(ten);
    auto dialog = shownDialog(job());
    QComboBox* masks = dialog->comboFilter();
    ASSERT_EQ(masks->count(), 11);

    // Differs from the stored "*.e5" in case only, so it counts as present: no row is added and
    // the top row stays.
    dialog->addCombo("*.E5");
    EXPECT_EQ(masks->count(), 11);
    EXPECT_EQ(masks->itemText(0).toStdString(), "*.*");

    // A new text goes in at the top and pushes out the last row. That is "*.e0", stored first and
    // therefore shown lowest.
    dialog->addCombo("*.new");
    EXPECT_EQ(masks->count(), 11);
    EXPECT_EQ(masks->itemText(0).toStdString(), "*.new");
    // The oldest shown went.
    EXPECT_FALSE(itemsOf(masks).contains("*.e0"));
}

TEST_F(CopyPanelTest, PicksFillTheTargetAndShowItInTheOtherPane)
{
    setVolumePathsByTag({{0, "/"}, {1, tree.path("music")}});
    auto dialog = shownDialog(job());
    const ActionPtr action = dialog->action();

    // The argument is a tag of the volume table, here the music folder; the bookmark pick below
    // takes a position in the bookmark list, where 0 is Projects.
    dialog->cmdSelectVolume(1);
    EXPECT_EQ(dialog->txtTarget()->text(), tree.path("music"));
    dialog->cmdSelectQuickTarget(0);
    EXPECT_EQ(dialog->txtTarget()->text(), tree.path("projects"));
    EXPECT_EQ(shell.shown, QStringList({tree.path("music"), tree.path("projects")}));

    // The option changes at once, before OK.
    dialog->popupOption()->setCurrentIndex(ConflictOptionOverwriteAll);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself.
    Q_EMIT dialog->popupOption()->activated(ConflictOptionOverwriteAll);
    EXPECT_EQ(action->optionConflict.load(), ConflictOptionOverwriteAll);

    // A target that is no folder opens the chooser, as Return in the field does.
    dialog->txtTarget()->setText(tree.path("missing"));
    QTest::keyClick(dialog->txtTarget(), Qt::Key_Return);
    auto* chooser = dialog->findChild<QFileDialog*>();
    // Stops the test here if no chooser was opened, since the pointer is used below.
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    chooser->selectFile(tree.path("other"));
    // accept is public in QDialog but protected in QFileDialog, hence the cast. The call is
    // virtual, so the chooser's own version still runs.
    static_cast<QDialog*>(chooser)->accept();
    EXPECT_EQ(dialog->txtTarget()->text(), tree.path("other"));
    EXPECT_EQ(shell.shown.last(), tree.path("other"));

    // Return on a folder that exists is OK.
    QTest::keyClick(dialog->txtTarget(), Qt::Key_Return);
    EXPECT_EQ(dialog->retCode(), 1);
    EXPECT_EQ(action->targetPath, tree.path("other"));
}

TEST_F(CopyPanelTest, ModalRunAnswersItsRetCode)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CopyPanel dialog(false);
        dialog.setAction(job());
        dialog.txtTarget()->setText(tree.path("other"));
        // Queued before exec, which blocks: the timer fires once the dialog's own event loop is
        // running.
        QTimer::singleShot(0, &dialog, [&] { ok ? dialog.cmdOK() : dialog.cmdCancel(); });
        EXPECT_EQ(dialog.exec(), ok ? 1 : 0);
    }
    // The close box ends the run as Cancel does.
    CopyPanel dialog(true);
    dialog.setAction(job());
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.exec(), 0);
}

} // namespace
