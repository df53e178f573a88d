// The folder history of a view, and the marks it keeps across a reload.
#include "RecordingFileView.h"

#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Walks a view through real folders of a temporary tree and checks what has to outlast a move or a
// reload: the list of visited paths with its position, and the marks on rows. The history tests
// enter folders with chDir, step with goBack and goNext, and compare dirHistory and curHistory
// with the paths that were entered. The mark tests change files on disk between two loads and then
// look the rows up again by name, because a reload replaces the row objects. The fixture gives
// each test its own tree and view.
std::shared_ptr<FileData> rowNamed(const FileViewController& view, const QString& fileName)
{
    for (const auto& row : view.listFiles())
        if (!row->isUpDirectory() && row->getFileName() == fileName)
            return row;
    return nullptr;
}

// The up row has an empty file name, so it is written as ".." to show up in a comparison. Sorting
// makes the result independent of the order of the rows.
QStringList markedNames(const FileViewController& view)
{
    QStringList names;
    for (const auto& row : view.listFiles())
        if (row->Marked())
            names << (row->isUpDirectory() ? QStringLiteral("..") : row->getFileName());
    names.sort();
    return names;
}

class FileViewHistory : public ::testing::Test {
protected:
    void SetUp() override { view = FileViewController::create<RecordingFileView>(); }
    void TearDown() override { view->uninstallFileMonitor(); }

    // Creates each folder, enters it, and returns the paths in visiting order, which is also the
    // history the view should then hold. A name such as "A/B" nests below the tree.
    QStringList visit(std::initializer_list<const char*> names)
    {
        QStringList paths;
        for (const char* name : names) {
            const QString path = tree.folder(QString::fromUtf8(name));
            // A fatal assertion needs a function that returns void, so a failed visit is reported
            // here and the loop goes on.
            EXPECT_TRUE(view->chDir(path));
            paths << path;
        }
        return paths;
    }

    TempTree tree;
    // Declared after the tree, so the view is released before the tree is destroyed.
    std::shared_ptr<RecordingFileView> view;
};

TEST_F(FileViewHistory, BackAndNextWalkTheHistory)
{
    const QStringList p = visit({"A", "B", "C"});
    EXPECT_EQ(view->dirHistory(), p);
    // The position counts from one: 3 is the last of three entries, and 1 leaves nothing to go
    // back to.
    EXPECT_EQ(view->curHistory(), 3);
    EXPECT_TRUE(view->canGoBack());
    EXPECT_FALSE(view->canGoNext());

    view->goBack();
    EXPECT_EQ(view->currentPath(), p[1]);
    EXPECT_EQ(view->curHistory(), 2);
    EXPECT_TRUE(view->canGoNext());
    view->goBack();
    EXPECT_EQ(view->currentPath(), p[0]);
    EXPECT_FALSE(view->canGoBack());
    view->goBack(); // nothing before the first entry
    EXPECT_EQ(view->curHistory(), 1);
    view->goNext();
    EXPECT_EQ(view->currentPath(), p[1]);
    EXPECT_EQ(view->dirHistory(), p); // moving records nothing
    EXPECT_FALSE(view->isNavigating());

    // A visit after going back drops the entries ahead.
    view->goBack();
    // The position is 1 here, so B and C are dropped and D is appended, which leaves A and D with
    // the position on 2.
    const QStringList d = visit({"D"});
    EXPECT_EQ(view->dirHistory(), (QStringList{p[0], d[0]}));
    EXPECT_EQ(view->curHistory(), 2);
    EXPECT_FALSE(view->canGoNext());
}

TEST_F(FileViewHistory, RepeatedVisitRecordsNothingButOtherSpellingDoes)
{
    const QStringList p = visit({"Music", "music"});
    EXPECT_EQ(view->dirHistory(), p); // two folders on Linux
    // Entering the shown folder again and refreshing it are both reloads, and neither adds an
    // entry.
    ASSERT_TRUE(view->chDir(p[1]));
    ASSERT_TRUE(view->refresh());
    EXPECT_EQ(view->dirHistory(), p);
    EXPECT_EQ(view->curHistory(), 2);
}

TEST_F(FileViewHistory, HistoryKeepsTheLastFortyVisits)
{
    QStringList all;
    for (int i = 0; i < 45; ++i) {
        const QString path = tree.folder(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(view->chDir(path));
        all << path;
    }
    // Of the visits f0 to f44 the five oldest fall out, so f5 to f44 remain and the position stays
    // on the fortieth.
    EXPECT_EQ(view->dirHistory(), all.mid(5));
    EXPECT_EQ(view->curHistory(), 40);
}

TEST_F(FileViewHistory, GoingBackToRemovedFolderKeepsItsEntry)
{
    const QStringList p = visit({"A", "A/B", "C"});
    ASSERT_TRUE(QDir(p[1]).removeRecursively());
    view->goBack();
    EXPECT_EQ(view->currentPath(), p[0]); // the nearest readable ancestor
    // The position stays on the entry for A/B although A is shown; otherwise the next step forward
    // would not lead to C.
    EXPECT_EQ(view->curHistory(), 2);
    EXPECT_EQ(view->dirHistory(), p);
    view->goNext();
    EXPECT_EQ(view->currentPath(), p[2]);
    EXPECT_EQ(view->curHistory(), 3);
}

TEST_F(FileViewHistory, MarksSurviveAReloadByExactName)
{
    for (const char* name : {"a.txt", "b.txt", "keep.txt", "other.txt"})
        tree.file(name);
    ASSERT_TRUE(view->chDir(tree.path()));
    for (const char* name : {"a.txt", "b.txt", "keep.txt"})
        rowNamed(*view, name)->setMarked(true);

    // On disk: one marked file goes, one changes only its letter case.
    ASSERT_TRUE(QFile::remove(tree.path("b.txt")));
    // Together with the new b.TXT this leaves two names that match a marked one except for case,
    // so a comparison that ignored case would mark them.
    ASSERT_TRUE(QFile::rename(tree.path("a.txt"), tree.path("A.txt")));
    tree.file("b.TXT");
    // Holding the old row keeps its address in use, so the new row cannot get the same address and
    // the inequality below means something.
    const auto oldKeep = rowNamed(*view, "keep.txt");
    ASSERT_TRUE(view->refresh());

    EXPECT_NE(rowNamed(*view, "keep.txt"), oldKeep); // new rows, marks put back
    EXPECT_EQ(markedNames(*view), QStringList{"keep.txt"});
}

TEST_F(FileViewHistory, UpRowIsNeverMarkedAgain)
{
    tree.file("x.txt");
    ASSERT_TRUE(view->chDir(tree.path()));
    view->listFiles().front()->setMarked(true); // ".." and its empty file name
    rowNamed(*view, "x.txt")->setMarked(true);
    ASSERT_TRUE(view->chDir(tree.path() + "/")); // the same folder: a reload too
    EXPECT_EQ(markedNames(*view), QStringList{"x.txt"});
}

TEST_F(FileViewHistory, MarksStayInTheFolderTheyWereMadeIn)
{
    // The same file name exists in the tree's own folder and in both subfolders, so marks carried
    // over by name alone would show.
    tree.file("same.txt");
    tree.file("sub/same.txt");
    tree.file("other/same.txt");

    // Loading another folder restores nothing.
    ASSERT_TRUE(view->chDir(tree.path("sub")));
    rowNamed(*view, "same.txt")->setMarked(true);
    ASSERT_TRUE(view->chDir(tree.path("other")));
    EXPECT_TRUE(markedNames(*view).isEmpty());

    // Nor does a reload that falls back to the ancestor of a deleted folder.
    ASSERT_TRUE(view->chDir(tree.path("sub")));
    rowNamed(*view, "same.txt")->setMarked(true);
    ASSERT_TRUE(QDir(tree.path("sub")).removeRecursively());
    ASSERT_TRUE(view->refresh());
    EXPECT_EQ(view->currentPath(), tree.path());
    EXPECT_TRUE(markedNames(*view).isEmpty());
}

} // namespace
