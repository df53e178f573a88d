// What the shell shows of the maker's releases: the update check (a silent
// one at launch and one on request, asking the release server in the
// background, the answer judged on the main thread) and the recommendation
// panel.
#include "app/AppController.h"

#include "app/UpdateCheck.h"
#include "dialogs/AdPanel.h"
#include "util/MessageBox.h"
#include "util/SystemHelpers.h"

#include <QDesktopServices>

void AppController::cmdCheckUpdate(QObject*) { checkNewerVersion(true); }

void AppController::checkNewerVersion(bool manual)
{
    if (isSandboxed())
        return;
    const QUrl url = releaseInfoUrl();
    if (!url.isValid()) {
        // No server is set: nothing is sent, and only a requested check says so.
        if (manual)
            QMetaObject::invokeMethod(this, [this] { postCheckVersion(int(ReleaseCheck::NothingReceived)); },
                                      Qt::QueuedConnection);
        return;
    }
    // Each check asks on its own; two may run at once.
    auto* fetch = new ReleaseInfoFetch(this);
    connect(fetch, &ReleaseInfoFetch::finished, this, [this, fetch, manual](const std::optional<QByteArray>& body) {
        fetch->deleteLater();
        const ReleaseCheck outcome = judgeRelease(body, ownVersionNumber, ownBuildNumber);
        // The boxes run after the request has been let go.
        QMetaObject::invokeMethod(
            this,
            [this, outcome, manual] {
                if (outcome == ReleaseCheck::Newer)
                    notifyNewVersionReleased();
                else if (manual)
                    postCheckVersion(int(outcome));
            },
            Qt::QueuedConnection);
    });
    fetch->start(url);
}

void AppController::postCheckVersion(int code)
{
    switch (ReleaseCheck(code)) {
    case ReleaseCheck::NothingReceived:
        runMessageBox(MsgBoxIconWarning, tr("ERROR"),
                      tr("Failed to Get Update Information.\nIt might be Internet Connection or Server Problem."),
                      MsgBoxTypeOK, 1);
        break;
    case ReleaseCheck::NoVersion:
        runMessageBox(MsgBoxIconWarning, tr("ERROR"), tr("Failed to Get Version Information."), MsgBoxTypeOK, 1);
        break;
    case ReleaseCheck::NotNewer:
        runMessageBox(MsgBoxIconInformation, tr("Latest Version"),
                      tr("This is the latest version.\nYou don't need to update."), MsgBoxTypeOK, 1);
        break;
    default:
        break;
    }
}

void AppController::notifyNewVersionReleased()
{
    if (runMessageBox(MsgBoxIconInformation, tr("Newer Verson Exists !!"), tr("Do you want to check Newer Version ?"),
                      MsgBoxTypeYesNo, 1)
        != 1)
        return;
    // Only our own setting is opened, never an address from the answer.
    const QUrl page = productPageUrl();
    if (page.isValid())
        QDesktopServices::openUrl(page);
}

void AppController::checkAndShowAdPanel() { AdPanel::checkAndShowAdPanel(mainWindow); }

void AppController::cmdShowMoreApps(QObject*) { AdPanel::showAdPanel(mainWindow); }
