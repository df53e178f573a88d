// Starting, pausing, clearing and ending searches, and what the worker of
// the current search posts. Posts of any other search are dropped: that
// search was replaced or cleared, and its rows and totals are not ours.
#include "dialogs/SearchPanel.h"

#include "model/RecentList.h"
#include "model/Settings.h"
#include "platform/NativeName.h"
#include "util/TextHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

void SearchPanel::cmdSearch() { doWork(); }

// Replaces the running search, if there is one, with a new one built from the fields. The old
// worker is cancelled but not waited for, so two threads may overlap for a while; the isCurrent
// test in the receiver methods keeps the old one's posts out of the list.
void SearchPanel::doWork()
{
    const QString masks = cbFindItem->currentText();
    if (!masks.isEmpty()) {
        addCombo(cbFindItem, masks);
        addToRecentList(appSettings->filters(), masks);
    }
    const QString location = cbLocation->currentText();
    if (!location.isEmpty()) {
        addCombo(cbLocation, location);
        addToRecentList(appSettings->locations(), location);
    }

    if (current_) {
        // Cancel comes before the resume in cmdPause, so a worker that wakes from its pause finds
        // itself already cancelled and does not walk on.
        current_->control().cancel();
        if (pause)
            cmdPause();
    }
    resultView->clearSelection();
    results->setRows({});
    totalCount = 0;
    totalSize = 0;
    pause = false;

    criteria = SearchCriteria();
    if (chkSize->isChecked()) {
        // The field holds 0 to 2,147,483,647, so the limit is never negative.
        criteria.sizeLimit = quint64(qint64(txtSize->text().toInt()));
        // Index 0 keeps files of at least the limit, any other index files of at most the limit.
        // The walk applies the size unit later, folder by folder.
        criteria.compareOption = comboSize->currentIndex();
    }
    if (chkDate->isChecked()) {
        criteria.dateFrom = fromDate->dateTime();
        criteria.dateTo = toDate->dateTime();
    }
    criteria.filters = masksFromText(masks);
    // An empty text counts as no content test, even with the box checked.
    if (chkText->isChecked())
        criteria.findText = txtFindText->text();
    publishFolderOptions();

    auto work = std::make_shared<SearchWork>(location, criteria, folderOptions_, walkLock_, this,
                                             static_cast<SearchWorkReceiver*>(this));
    current_ = work;
    QThread* thread = QThread::create([work] { work->threadWork(); });
    thread->setObjectName(QStringLiteral("SearchWork"));
    thread->setParent(this);
    // The worker pointer and both finished connections are set up before start(), so even a search
    // that ends at once is cleaned up.
    work->control().setWorker(thread);
    // The search outlives its thread (its posts may still be queued); it
    // must not keep a pointer to the thread once that is gone.
    connect(thread, &QThread::finished, thread, [work] { work->control().setWorker(nullptr); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Entries whose thread pointer is null are dropped here, which keeps the list from growing
    // with each search.
    workers_.erase(std::remove_if(workers_.begin(), workers_.end(), [](const Worker& w) { return !w.thread; }),
                   workers_.end());
    // Replaced searches stay listed as well, so that isWorking and stopAllWorkers still reach them
    // after current_ has moved on.
    workers_.push_back({thread, work});
    threadWork = thread;
    thread->start();
}

void SearchPanel::prepareWork(const std::shared_ptr<SearchWork>& work)
{
    if (!isCurrent(work))
        return;
    // A range of 0 to 0 makes the bar show endless activity, as the number of folders is not known
    // beforehand.
    progStatus->setRange(0, 0);
    progStatus->show();
    pauseButton->setEnabled(true);
    pauseButton->setText(tr("Pause"));
    // While a search runs, a new one can be started from this button only after a pause; cmdPause
    // enables it then.
    searchButton->setEnabled(false);
    showTotals();
}

void SearchPanel::itemSearching(const std::shared_ptr<SearchWork>& work, const QString& folder)
{
    if (isCurrent(work))
        txtSearching->setText(platform::displayName(folder));
}

void SearchPanel::itemAdded(const std::shared_ptr<SearchWork>& work)
{
    if (!isCurrent(work))
        return;
    takeResults(work);
    resultView->scrollToBottom();
    showTotals();
}

void SearchPanel::doneWork(const std::shared_ptr<SearchWork>& work)
{
    if (!isCurrent(work))
        return;
    // Fetches the rows found since the last itemAdded post, which would otherwise never reach the
    // table.
    takeResults(work);
    resultView->scrollToBottom();
    progStatus->setRange(0, 1);
    progStatus->hide();
    pauseButton->setEnabled(false);
    searchButton->setEnabled(true);
    searchButton->setText(tr("Search"));
    showTotals();
    txtSearching->setText(tr("[Search Completed !!]"));
    if (!listItems().empty()) {
        resultView->setFocus();
        setReturnButton(gotoButton);
    }
}

// Callers check isCurrent first. The totals are assigned, not added, so a handover has to carry
// the sums for the whole search, while its items are only the new rows.
void SearchPanel::takeResults(const std::shared_ptr<SearchWork>& work)
{
    SearchWork::Handover handover = work->takePending();
    totalCount = handover.totalCount;
    totalSize = handover.totalSize;
    results->appendRows(std::move(handover.items));
}

void SearchPanel::showTotals()
{
    txtResult->setText(tr("Total: %1 item, Size: %2")
                           .arg(stringFromInteger(qint64(totalCount)), stringFromFileSize(double(totalSize))));
}

// A toggle, so callers that want to end a pause must test the flag first, as doWork, cmdClear and
// windowWillClose do.
void SearchPanel::cmdPause()
{
    pause = !pause;
    if (current_)
        current_->control().setPaused(pause);
    pauseButton->setText(pause ? tr("Resume") : tr("Pause"));
    searchButton->setText(tr("Re-Search"));
    // A determinate bar at rest is the spinner standing still.
    progStatus->setRange(0, pause ? 1 : 0);
    searchButton->setEnabled(pause);
}

void SearchPanel::cmdClear()
{
    if (current_) {
        current_->control().cancel();
        // This must precede the reset below: cmdPause passes the new state on through current_.
        if (pause)
            cmdPause();
    }
    current_.reset();
    threadWork = nullptr;
    results->setRows({});
    totalCount = 0;
    totalSize = 0;
    txtFindText->clear();
    // Also undoes the "Re-Search" label and the busy bar that cmdPause may just have set.
    showIdle();
}

void SearchPanel::showIdle()
{
    pause = false;
    progStatus->setRange(0, 1);
    progStatus->hide();
    pauseButton->setEnabled(false);
    pauseButton->setText(tr("Pause"));
    searchButton->setText(tr("Search"));
    txtSearching->clear();
    updateControls();
    showTotals();
}

void SearchPanel::cmdClose() { close(); }

// Every way out (the close box, Escape, Close, Go to) ends here.
void SearchPanel::done(int result)
{
    windowWillClose();
    QDialog::done(result);
}

// The rows and current_ are kept; only the search and the preview are stopped.
void SearchPanel::windowWillClose()
{
    if (current_)
        current_->control().cancel();
    host_->hideQuickLook();
    if (pause)
        cmdPause();
}

bool SearchPanel::isWorking() const
{
    for (const Worker& worker : workers_)
        if (worker.thread && worker.thread->isRunning())
            return true;
    return false;
}

void SearchPanel::stopAllWorkers()
{
    // All are cancelled before the first wait, so they wind down side by side: three workers
    // needing a second each take about one second, not three. The wait blocks the calling thread.
    for (const Worker& worker : workers_)
        worker.work->control().cancel();
    for (const Worker& worker : workers_)
        if (worker.thread)
            worker.thread->wait();
    workers_.clear();
}
