// Connect to server: the address asked in the input dialog, the volume that
// holds it mounted through the desktop, the server's login asked in a panel
// over the main window, and the mounted folder opened in the active view.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "dialogs/MountPasswordPanel.h"
#include "panes/FileViewController.h"
#include "platform/DesktopServices.h"
#include "util/InputTextPanel.h"
#include "util/MessageBox.h"
#include "util/PathHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <memory>

namespace {

// The kinds of server the command connects to; a local or unknown scheme is
// refused before the desktop is asked.
bool isServerAddress(const QString& text)
{
    static const QStringList schemes = {QStringLiteral("smb"), QStringLiteral("sftp"), QStringLiteral("ftp"),
                                        QStringLiteral("dav"), QStringLiteral("davs"), QStringLiteral("nfs")};
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && schemes.contains(url.scheme().toLower()) && !url.host().isEmpty();
}

} // namespace

void AppController::cmdNetwork(QObject*)
{
    InputTextPanel panel(window);
    panel.showWindow();
    panel.setWindowTitle(tr("Connect to Server"));
    panel.txtMsg->setText(tr("Server address:"));
    panel.updateControls();
    if (panel.runModal() != 1)
        return;
    const QString address = panel.txtInput->text().trimmed();
    if (!isServerAddress(address)) {
        runMessageBox(MsgBoxIconError, tr("ERROR"),
                      tr("The address must begin with smb://, sftp://, ftp://, dav://, davs:// or nfs://."),
                      MsgBoxTypeOK, 1);
        return;
    }

    // A login the user cancelled ends the command without a message.
    auto cancelled = std::make_shared<bool>(false);
    QPointer<QWidget> parent = window;
    const platform::AskMountPassword askPassword = [parent, cancelled](const QString& message, const QString& user,
                                                                      const QString& domain) {
        MountPasswordPanel login(parent);
        std::optional<platform::MountCredentials> answer = login.ask(message, user, domain);
        *cancelled = !answer;
        return answer;
    };
    QPointer<AppController> self(this);
    platform::mountEnclosingVolume(address, askPassword, [self, address, cancelled](bool ok, const QString& error) {
        if (!self)
            return;
        if (!ok) {
            if (!*cancelled)
                runMessageBox(MsgBoxIconError, tr("ERROR"), error, MsgBoxTypeOK, 1);
            return;
        }
        const std::optional<QString> folder = platform::localPathForUri(address);
        if (folder && isDirectoryPath(*folder))
            if (FileViewController* view = self->fileViewController())
                view->chDir(*folder);
    });
}
