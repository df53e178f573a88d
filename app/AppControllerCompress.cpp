// Making a zip archive of the selection and unpacking one, with the
// system's zip and unzip run in the console window.
#include "app/AppController.h"
#include "app/CompressCommands.h"
#include "app/DialogImage.h"

#include "jobs/ConsolePanel.h"
#include "model/MenuHotkeys.h"
#include "panes/FileViewController.h"
#include "platform/FileAttributes.h"
#include "platform/NativeName.h"
#include "platform/OpenUrl.h"
#include "util/InputTextPanel.h"
#include "util/MessageBox.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The file's free helpers have no class tr() to call, so this one looks texts up in the same
// "AppController" context that the member functions use.
QString tr(const char* text) { return QCoreApplication::translate("AppController", text); }

QString parentFolderOf(const QString& path)
{
    // The path is cut in its native form and then converted back, so callers pass and get a
    // QString.
    return platform::fromNative(pathtext::parentFolder(platform::toNative(path)));
}

// A typed path is taken from the folder the command works in.
QString absolutePath(const QString& typed, const QString& folder)
{
    // Only a leading "/" counts as absolute: "old/b.zip" typed while working in /home/u gives
    // /home/u/old/b.zip.
    return typed.startsWith(QLatin1Char('/')) ? typed : pathtext::joinPath(folder, typed);
}

// The path's extension: the text after the last "." of its last component,
// unless that "." starts the component.
QString extensionOf(const QString& path)
{
    const QString name = pathtext::lastComponent(path);
    // One test covers both cases without an extension: no "." gives -1 and a leading "." gives 0.
    // So "Tool.app" yields "app", while ".app" and "Tool" yield an empty string.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

void showError(const QString& text) { runMessageBox(MsgBoxIconWarning, tr("ERROR"), text, MsgBoxTypeOK, 1); }

// Asks for a path with the input dialog; nothing unless OK.
std::optional<QString> askPath(const QString& icon, const QString& title, const QString& prompt,
                               const QString& proposal)
{
    InputTextPanel panel(mainWindow);
    panel.showWindow();
    panel.setWindowTitle(title);
    panel.txtMsg->setText(prompt);
    panel.txtInput->setText(proposal);
    panel.setIcon(dialogImage(icon));
    panel.updateControls();
    // Cancelling gives nullopt, which callers must tell apart from an empty text: that is returned
    // as typed.
    if (panel.runModal() != 1)
        return std::nullopt;
    return panel.txtInput->text();
}

// The command as the user reads it: the tool and its arguments, separated
// by blanks, bytes that are not UTF-8 as "\xNN".
QString commandLine(const QString& tool, const QStringList& arguments)
{
    // This text is for display only. The tool gets its arguments as a list, so blanks inside a
    // name need no quoting here.
    return platform::escapedName(QStringList(QStringList{tool} + arguments).join(QLatin1Char(' ')));
}

// updateDir is the folder handed to the console for updating, workingFolder the one the tool runs
// in; they differ when the archive goes elsewhere. The title and updateDir are set before the
// command starts.
void runInConsole(const QString& title, const QString& tool, const QStringList& arguments,
                  const QString& updateDir, const QString& workingFolder)
{
    auto* console = new ConsolePanel(mainWindow);
    console->setTitle(title, commandLine(tool, arguments));
    console->setUpdateDir(updateDir);
    console->showAttached();
    console->command(tool, arguments, workingFolder);
}

} // namespace

// unzip reads its archive argument as a wildcard pattern, so a "[", "*" or "?" in a real file name
// must be wrapped in brackets to stand for itself: "a[1].zip" becomes "a[[]1].zip".
QString unzipArchiveArgument(const QString& archivePath)
{
    QString escaped;
    escaped.reserve(archivePath.size());
    for (const QChar c : archivePath) {
        if (c == QLatin1Char('[') || c == QLatin1Char('*') || c == QLatin1Char('?')) {
            escaped += QLatin1Char('[');
            escaped += c;
            escaped += QLatin1Char(']');
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// "-r" takes in the contents of selected folders, and "--" keeps a name such as "-x.txt" from
// being read as an option.
QStringList zipArguments(const QString& archivePath, const QStringList& names)
{
    // zip takes "--" only after the archive.
    return QStringList{QStringLiteral("-r"), archivePath, QStringLiteral("--")} + names;
}

// "-D" leaves extracted folders with their current time instead of the archived one. The target is
// passed unescaped because "-d" takes a plain path, not a pattern.
QStringList unzipArguments(const QString& archivePath, const QString& targetFolder)
{
    return {QStringLiteral("-D"), unzipArchiveArgument(archivePath), QStringLiteral("-d"), targetFolder};
}

void AppController::cmdCompress(QObject* sender)
{
    FileViewController* active = fileViewController();
    if (!active || !fileViews_)
        return;
    const std::vector<std::shared_ptr<FileData>> selection = fileViews_->selectedItems(active);
    if (selection.empty())
        return;
    // One archive alone is unpacked instead; a folder named x.zip is not one.
    if (selection.size() == 1 && !selection.front()->isDirectory()
        && selection.front()->Ext().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0) {
        // Passing the main menu's item as the sender makes cmdUncompress ask for the target folder
        // instead of creating one beside the archive.
        cmdUncompress(menuItemWithAction(QStringLiteral("cmdUncompress:")));
        return;
    }

    const QString folder = active->currentPath();
    // The item's own extension stays: "notes.txt" alone proposes "notes.txt.zip", while several
    // items in /home/u/docs propose "docs.zip".
    const QString archiveName = (selection.size() == 1 ? selection.front()->getFileName()
                                                        : pathtext::lastComponent(folder))
        + QStringLiteral(".zip");
    const bool toOtherPane =
        sender && (sender == menuItemWithAction(QStringLiteral("cmdCompress:")) || sender == button7);
    FileViewController* another = anotherFileViewController(active);
    // This affects the proposal only; a relative path typed over it is still resolved against the
    // active folder.
    const QString defaultFolder = toOtherPane && another ? another->currentPath() : folder;
    const QString proposal = uniqueFilePath(pathtext::joinPath(defaultFolder, archiveName));

    const std::optional<QString> typed =
        askPath(QStringLiteral("zip-icon"), tr("Compress"), tr("Target Compressed File"), proposal);
    if (!typed)
        return;
    const QString archive = absolutePath(*typed, folder);
    const QString archiveFolder = parentFolderOf(archive);

    // Tested before anything is removed: a refused archive must not cost the
    // old one.
    QString realArchiveFolder = platform::resolvedPath(archiveFolder);
    // Links are resolved so that a second spelling of a folder is recognised too. If resolving
    // gives nothing, the unresolved path is compared.
    if (realArchiveFolder.isEmpty())
        realArchiveFolder = archiveFolder;
    for (const std::shared_ptr<FileData>& item : selection) {
        if (!item->isDirectory())
            continue;
        QString realItem = platform::resolvedPath(item->getFullPath());
        if (realItem.isEmpty())
            realItem = item->getFullPath();
        // An archive inside a folder being packed would become part of its own input: with /a/docs
        // selected, /a/docs/x.zip is refused.
        if (isPathInFolder(realArchiveFolder, realItem)) {
            showError(tr("Cannot Compress to Sub Directory"));
            return;
        }
    }

    // The proposal was made unique, but the user may have typed a name that is taken.
    if (platform::itemExists(archive)) {
        if (runMessageBox(MsgBoxIconQuestion, tr("Replace Item"),
                          tr("Same named item already exists.\nDo you want to overwrite on it ?"), MsgBoxTypeYesNo,
                          0)
            != 1)
            return;
        // zip would add to an archive left there.
        if (platform::removeItem(archive) != 0) {
            showError(tr("The existing item could not be removed."));
            return;
        }
    }

    // Bare names suffice because zip runs in the active folder, and they keep the archive's
    // entries relative to it, such as "docs/a.txt".
    QStringList names;
    for (const std::shared_ptr<FileData>& item : selection)
        names.append(item->getFileName());
    runInConsole(tr("Compress"), QStringLiteral("zip"), zipArguments(archive, names), archiveFolder, folder);
}

void AppController::cmdCompress2(QObject* sender)
{
    // The sender is passed on because cmdCompress chooses the proposed folder by it.
    cmdCompress(sender);
}

void AppController::cmdUncompress(QObject* sender)
{
    FileViewController* active = fileViewController();
    if (!active || !fileViews_)
        return;
    const std::vector<std::shared_ptr<FileData>> selection = fileViews_->selectedItems(active);
    // Unlike cmdCompress, this handles exactly one item; none or several end it silently.
    if (selection.size() != 1)
        return;
    const std::shared_ptr<FileData>& item = selection.front();
    if (item->isDirectory() || item->Ext().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0) {
        showError(tr("It's not a zip-compressed item"));
        return;
    }
    const QString folder = active->currentPath();
    const QString archive = pathtext::joinPath(folder, item->getFileName());

    QString target;
    QString updateDir;
    if (sender && sender == menuItemWithAction(QStringLiteral("cmdUncompress:"))) {
        FileViewController* another = anotherFileViewController(active);
        const std::optional<QString> typed = askPath(QStringLiteral("unzip-icon"), tr("Uncompress"),
                                                     tr("Target Directory"), another ? another->currentPath() : folder);
        if (!typed)
            return;
        target = absolutePath(*typed, folder);
        // The files land directly in the chosen folder, so that is the one to update.
        updateDir = target;
    } else {
        // An application's or installer's archive unpacks into a folder
        // named without ".app" or ".pkg".
        QString folderPath = pathtext::joinPath(folder, item->Name());
        const QString extension = extensionOf(folderPath).toLower();
        // The extra 1 removes the dot: "Tool.app" loses 4 characters and becomes "Tool".
        if (extension == QLatin1String("app") || extension == QLatin1String("pkg"))
            folderPath.chop(extension.size() + 1);
        target = uniqueFilePath(folderPath);
        // When the folder can't be made, for instance in a read-only location, the archive is
        // handed to the desktop's default application and no console opens.
        if (platform::makeFolder(target, 0755) != 0) {
            platform::openWithDefaultApplication(archive);
            return;
        }
        // The new folder itself is what appears, so its parent needs the update.
        updateDir = folder;
    }
    runInConsole(tr("Uncompress"), QStringLiteral("unzip"), unzipArguments(archive, target), updateDir, folder);
}
