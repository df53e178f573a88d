/*
 * Replaces the view's hooks with ones that append a line to a shared call log, so a test can check
 * what the controller asked for and in what order. None of the overrides calls its base version,
 * so the widgets are not touched by them. The selection is reduced to one cursor number, which a
 * test may set and which selectIndexes keeps up to date, so the controller reads back what it last
 * chose. Switching the thumbnail mode is the exception: it also changes the view's real state.
 */
#pragma once
// A file view whose hooks record what the controller asks of the pane and the
// list, and whose cursor a test can set.
#include "panes/FileViewController.h"

#include <QString>
#include <QStringList>
#include <functional>

class RecordingFileView : public FileViewController {
public:
    // The hook calls in order, e.g. "processingTab:1", "selectIndexes:3".
    QStringList calls;
    // What selectedIndex answers.
    qint64 cursor = -1;
    // Runs inside processingTab(YES), before the folder is read.
    std::function<void()> onBusy;
    int loads = 0; // completed loads (updateTabBar is sent once per load)

    // Empties only the log, while the cursor and the load count carry on.
    void clearCalls() { calls.clear(); }
    // Searches from the newest call back and skips cleared selections, so it gives the last row
    // asked for even if the selection was dropped later. The prefix is 14 characters long, so
    // "selectIndexes:3" gives 3. An empty selection reads as -1, and -2 means there was no such
    // call.
    qint64 lastSelectedRow() const
    {
        for (qsizetype i = calls.size() - 1; i >= 0; --i)
            if (calls[i].startsWith(QLatin1String("selectIndexes:")) && calls[i] != QLatin1String("selectIndexes:nil"))
                return calls[i].mid(14).toLongLong();
        return -2;
    }
    using FileViewController::setThumbnialView;

protected:
    void processingTab(bool processing) override
    {
        // Logged before the callback runs, so whatever the callback triggers comes after
        // "processingTab:1" in the log.
        calls << QStringLiteral("processingTab:%1").arg(processing);
        if (processing && onBusy)
            onBusy();
    }
    void updateTabBar() override
    {
        // Counted apart from the log, so the number survives clearCalls.
        ++loads;
        calls << QStringLiteral("updateTabBar");
    }
    void updateVolumeBar() override { calls << QStringLiteral("updateVolumeBar"); }
    void closeQuickLook() override { calls << QStringLiteral("closeQuickLook"); }
    void sortByColumn(const QString&, bool) override { calls << QStringLiteral("sortByColumn"); }
    qint64 selectedIndex() override { return cursor; }
    void selectIndexes(const std::optional<std::vector<qint64>>& indexes, bool) override
    {
        // A missing list and an empty one both put the cursor at -1 but are logged differently, as
        // "nil" and "-1". Of several rows, only the first is kept.
        if (!indexes) {
            calls << QStringLiteral("selectIndexes:nil");
            cursor = -1;
            return;
        }
        calls << QStringLiteral("selectIndexes:%1").arg(indexes->empty() ? -1 : indexes->front());
        cursor = indexes->empty() ? -1 : indexes->front();
    }
    void scrollToVisible(qint64 index) override { calls << QStringLiteral("scrollToVisible:%1").arg(index); }
    bool selectItem(const QString& name) override
    {
        calls << QStringLiteral("selectItem:") + name;
        // Reports that nothing was selected and leaves the cursor alone.
        return false;
    }
    void updateInfo() override { calls << QStringLiteral("updateInfo"); }
    void filterResetTimerProc() override { calls << QStringLiteral("filterResetTimerProc"); }
    void refreshTree(const QString& path) override { calls << QStringLiteral("refreshTree:") + path; }
    void onScroll() override { calls << QStringLiteral("onScroll"); }
    void setImageBrowserMode(bool thumbnail) override
    {
        calls << QStringLiteral("setImageBrowserMode:%1").arg(thumbnail);
        // Only a real change is stored, both in the view and as the mode of the current folder.
        // The request itself is logged either way.
        if (thumbnail != isThumbnialView()) {
            setThumbnialView(thumbnail);
            folderViewModes().insert(currentPath(), thumbnail);
        }
    }
};
