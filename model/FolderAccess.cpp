#include "model/FolderAccess.h"

#include "model/Settings.h"
#include "platform/NativeName.h"
#include "util/MessageBox.h"
#include "util/SystemHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>

#include <cstdlib>
#include <unistd.h>

namespace {

// Made on first use; grows during the run, walked once at termination.
QStringList& accessedURLs()
{
    static QStringList urls;
    return urls;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("FolderAccess", text);
}

bool isReadable(const QString& path)
{
    return ::access(platform::toNative(path).constData(), R_OK) == 0;
}

// The folder the user chose, or "" when the chooser was cancelled.
QString chooseFolder(const QString& startFolder)
{
    QFileDialog dialog(nullptr, tr("Select Folder"));
    dialog.setObjectName(QStringLiteral("SelectFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Start inside the folder itself; given to the constructor, a path that is
    // not a readable folder would be offered as the name to choose.
    dialog.setDirectory(startFolder);
    // The desktop's own chooser has no room for a message; Qt's does.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(tr("Choose the folder you want to display contents in.\n\n"
                                      "You have to select at least one time for the folder otherwise "
                                      "you cannot use this app properly."),
                                   &dialog);
        message->setObjectName(QStringLiteral("message"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void startAccessingBookmarks(const QList<QByteArray>* bookmarks)
{
    if (!isSandboxed() || !bookmarks)
        return;
    for (const QByteArray& data : *bookmarks) {
        // The granted folder's own bytes.
        const QString path = platform::fromNative(data);
        if (!path.startsWith(QLatin1Char('/')))
            continue;
        // A folder that has moved since is taken as it is, like a stale grant.
        accessedURLs().append(QUrl::fromLocalFile(path).toString());
    }
}

bool requestFolderAccess(const QString& path, QString* out)
{
    if (out)
        *out = path;
    if (!isSandboxed() || isReadable(path))
        return true;

    const QString chosen = chooseFolder(path);
    if (!chosen.isEmpty()) {
        if (out)
            *out = chosen;
        accessedURLs().append(QUrl::fromLocalFile(chosen).toString());
        appSettings->bookmarkLocations().append(platform::toNative(chosen));
    }

    if (isReadable(path))
        return true;
    if (appSettings->bookmarkLocations().isEmpty()) {
        runMessageBox(MsgBoxIconInformation, tr("Information"),
                      tr("You didn't select any folder to display.\nThis app will be closed."), MsgBoxTypeOK, 1);
        std::exit(0);
    }
    return false;
}

void stopAccessingBookmarks()
{
    // Grants here are plain folder paths: nothing stays open to be ended.
    accessedURLs().clear();
}

QStringList accessedFolderURLs()
{
    return accessedURLs();
}
