// Folder grants: unsandboxed every folder may be listed; sandboxed, an
// unreadable folder asks for a folder, stores the grant, and quits after the
// "Information" alert when no grant exists at all.
#include "model/FolderAccess.h"
#include "support/ModalHelpers.h"

#include "model/Settings.h"
#include "support/TempTree.h"
#include "util/MessageBox.h"
#include "util/SystemHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Saves and clears the process-wide grant list before a test and puts it back afterwards, so no
// test depends on grants left by another.
class FolderAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must come before clear(), which empties the settings' own list and not a
        // duplicate of it.
        savedBookmarks = appSettings->bookmarkLocations();
        appSettings->bookmarkLocations().clear();
        stopAccessingBookmarks();
    }
    void TearDown() override
    {
        appSettings->setBookmarkLocations(savedBookmarks);
        stopAccessingBookmarks();
        // The sandbox state is shared by the whole process. The tests force it to 0 or 1, and -1
        // drops that choice again.
        setSandboxStateForTesting(-1);
    }
    QList<QByteArray> savedBookmarks;
    // Unreadable for every user, root included: it does not exist.
    const QString missing = QStringLiteral("/nonexistent/fernhollow-folder");
};

TEST_F(FolderAccess, UnsandboxedEveryFolderMayBeListed)
{
    setSandboxStateForTesting(0);
    bool asked = false;
    // No dialog should appear here, so the watcher may still be waiting at the end. The unique_ptr
    // deletes its timer before a late call could write to the dead local asked.
    std::unique_ptr<QTimer> watch(whenModalAppears<QWidget>([&](QWidget* w) {
        asked = true;
        w->close();
    }));
    QString out;
    EXPECT_TRUE(requestFolderAccess(missing, &out));
    EXPECT_EQ(out, missing);
    // Gives the timer a turn; without it asked could be false merely because nothing had looked
    // yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(appSettings->bookmarkLocations().isEmpty());

    // Even an absolute path that would count as a grant in the sandbox is not taken up outside it.
    const QList<QByteArray> grants{QByteArray("/tmp")};
    startAccessingBookmarks(&grants);
    EXPECT_TRUE(accessedFolderURLs().isEmpty());
}

TEST_F(FolderAccess, SandboxedReadableFolderNeedsNoGrant)
{
    setSandboxStateForTesting(1);
    TempTree tree;
    // A null out pointer is allowed. No watcher is set, since a readable folder must return
    // without opening a dialog.
    EXPECT_TRUE(requestFolderAccess(tree.path(), nullptr));
    EXPECT_TRUE(appSettings->bookmarkLocations().isEmpty());
}

TEST_F(FolderAccess, SandboxedChoiceIsStoredAsAGrant)
{
    setSandboxStateForTesting(1);
    TempTree tree;
    const QString chosen = tree.folder(QStringLiteral("Grant ü"));
    QString title, message;
    // Set up before the request, because the request blocks inside the modal dialog and only this
    // callback can end it.
    whenModalAppears<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("message")))
            message = label->text();
        dialog->setDirectory(chosen);
        dialog->selectFile(chosen);
        // QFileDialog makes accept() protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QString out;
    // The result speaks for the folder asked for, while out carries the one chosen, so false comes
    // together with a usable path.
    EXPECT_FALSE(requestFolderAccess(missing, &out)) << "the asked-for folder is still unreadable";
    EXPECT_EQ(title, QStringLiteral("Select Folder"));
    EXPECT_EQ(message, QStringLiteral("Choose the folder you want to display contents in.\n\nYou have to select at "
                                      "least one time for the folder otherwise you cannot use this app properly."));
    EXPECT_EQ(out, chosen);
    // The grant is stored as the UTF-8 bytes of the path, whereas the accessed list holds file
    // URLs. The ü in the folder name tests both forms.
    EXPECT_EQ(appSettings->bookmarkLocations(), QList<QByteArray>{chosen.toUtf8()});
    EXPECT_EQ(accessedFolderURLs(), QStringList{QUrl::fromLocalFile(chosen).toString()});

    // With a grant stored, cancelling answers NO and the program goes on.
    whenModalAppears<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(requestFolderAccess(missing, &out));
    // out still held the chosen folder from the first request; cancelling must overwrite it with
    // the folder asked for.
    EXPECT_EQ(out, missing);
}

TEST_F(FolderAccess, SandboxedCancelWithoutAnyGrantQuitsAfterTheAlert)
{
    // The threadsafe style starts the binary anew for the child instead of going on in a fork of a
    // process where Qt already runs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setSandboxStateForTesting(1);
            whenModalAppears<QFileDialog>([](QFileDialog* dialog) {
                dialog->reject();
                // The alert opens only after the dialog has closed, so its watcher is set from
                // within the first callback. The child deletes the whole HOME folder, so HOME must
                // be a throwaway one.
                whenModalAppears<MessageBox>([](MessageBox* box) {
                    // The line break in the message becomes "~", so the expected pattern can be
                    // written on one line.
                    std::fprintf(stderr, "alert[%s|%s|%s]", qPrintable(box->windowTitle()),
                                 qPrintable(box->message->text().replace(QLatin1Char('\n'), QLatin1Char('~'))),
                                 qPrintable(box->buttonOK->text()));
                    // The process ends without the test main's clean-up.
                    QDir(QString::fromLocal8Bit(qgetenv("HOME"))).removeRecursively();
                    // Return closes the alert and thereby ends the process, so the printing and
                    // the clean-up have to come before it.
                    QTest::keyClick(box, Qt::Key_Return);
                });
            });
            requestFolderAccess(QStringLiteral("/nonexistent/fernhollow-folder"), nullptr);
            std::fprintf(stderr, "still running");
        },
        ::testing::ExitedWithCode(0),
        "alert\\[Information\\|You didn't select any folder to display\\.~This app will be closed\\.\\|OK\\]");
}

TEST_F(FolderAccess, StoredGrantsAreTakenUpWhenSandboxed)
{
    setSandboxStateForTesting(1);
    // Of these four, the relative and the empty entry are dropped. The other two are kept in their
    // order, with ü decoded from UTF-8.
    const QList<QByteArray> grants{QByteArray("/media/disk/Photos"), QByteArray("relative/path"), QByteArray(),
                                   QStringLiteral("/home/ü").toUtf8()};
    // A null list is accepted and takes up nothing.
    startAccessingBookmarks(nullptr);
    EXPECT_TRUE(accessedFolderURLs().isEmpty());
    startAccessingBookmarks(&grants);
    EXPECT_EQ(accessedFolderURLs(), (QStringList{QUrl::fromLocalFile(QStringLiteral("/media/disk/Photos")).toString(),
                                                 QUrl::fromLocalFile(QStringLiteral("/home/ü")).toString()}));
    stopAccessingBookmarks();
    EXPECT_TRUE(accessedFolderURLs().isEmpty());
}

} // namespace
