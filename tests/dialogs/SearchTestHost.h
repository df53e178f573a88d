#pragma once
// A host for the search walk that records what the walk tells it, answers
// fixed folder options, and can pause or cancel on cue.
#include "dialogs/SearchWalk.h"

#include "platform/NativeName.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class RecordingSearchHost : public SearchWalkHost {
public:
    FolderOptions options;
    std::vector<std::shared_ptr<FileData>> results;
    QStringList searched;
    int added = 0;
    int folderReads = 0;
    quint64 totalCount = 0;
    quint64 totalSize = 0;
    // What the walk did, in order: "searching", "result", "added", "wait".
    QStringList events;
    // Asked at every check; YES cancels from then on.
    std::function<bool()> cancelWhen;
    // Asked at every check; YES makes the walk wait once.
    std::function<bool()> pauseWhen;

    bool isPaused() const override { return pauseWhen && pauseWhen(); }
    void waitWhilePaused() override
    {
        if (isPaused())
            events << "wait";
    }
    bool isCancelled() const override
    {
        if (!cancelled && cancelWhen && cancelWhen())
            cancelled = true;
        return cancelled;
    }
    FolderOptions folderOptions() override
    {
        ++folderReads;
        return options;
    }
    void itemSearching(const QString& folder) override
    {
        searched << folder;
        events << "searching";
    }
    void itemAdded() override
    {
        ++added;
        events << "added";
    }
    void addResult(std::shared_ptr<FileData> result) override
    {
        events << "result";
        ++totalCount;
        if (!result->isDirectory())
            totalSize += result->Size();
        results.push_back(std::move(result));
    }

    // The results' paths relative to root ("sub/a.txt"), in walk order.
    QStringList relative(const QString& root) const
    {
        QStringList out;
        for (const auto& result : results)
            out << result->Name().mid(root.size() + 1);
        return out;
    }

private:
    mutable bool cancelled = false;
};
