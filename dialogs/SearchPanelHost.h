#pragma once
// What the find window asks of the application: the active file view (Go
// to), the icon of an item, the file pasteboard, the system preview, and
// the user's shortcuts for the window's own commands. The shell answers;
// tests give their own.
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class FileViewController;
class QWidget;

class SearchPanelHost {
public:
    virtual ~SearchPanelHost() = default;

    // The active file view; null when there is none.
    virtual FileViewController* fileViewController() = 0;
    // The desktop's 22 x 22 icon for a path (null: none yet).
    virtual QImage iconForFile(const QString& path) = 0;
    // Clears the clipboard and writes the paths as a file list, marked as a
    // cut when cut.
    virtual void writeFileList(const QStringList& paths, bool cut) = 0;

    // Whether the program has the system preview at all; without it the
    // window's View command stays disabled.
    virtual bool hasQuickLook() = 0;
    virtual void showQuickLookPath(const QString& path, QWidget* owner) = 0;
    virtual void setQuickLookItemPath(const QString& path) = 0;
    virtual void hideQuickLook() = 0;

    // The keys the user gave a command of the main menu ("copy:",
    // "cmdView:"); none when it has none.
    virtual QList<QKeySequence> shortcutsFor(const QString& action) = 0;
};
