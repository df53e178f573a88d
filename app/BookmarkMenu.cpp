/*
 * Puts bookmark actions at the end of a menu and finds the menu they belong in, the one holding
 * "cmdGoUpDir:". A marker property ties one rebuild to the next: it is set on each action made
 * here and is the sole test for what the next rebuild removes.
 */
#include "app/BookmarkMenu.h"

#include "model/MenuHotkeys.h"
#include "panes/LocationBarVolumes.h"
#include "platform/NativeName.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr int kBookmarkKeys = 10;
// Marks the items this file adds, so that a rebuild takes exactly those away.
constexpr const char* kBookmarkItem = "fhBookmarkItem";

} // namespace

QMenu* goMenuOf(const QMenuBar* menuBar)
{
    if (!menuBar)
        return nullptr;
    for (QAction* topLevel : menuBar->actions())
        if (QMenu* menu = topLevel->menu())
            if (menuItemWithActionInMenu(QStringLiteral("cmdGoUpDir:"), menu))
                return menu;
    return nullptr;
}

QString bookmarkMenuTitle(const QString& name)
{
    QString title = platform::displayName(name);
    title.replace(QLatin1Char('&'), QLatin1String("&&"));
    return title;
}

void rebuildBookmarkItems(QMenu* menu, const QList<Bookmark>& bookmarks, const CommandHandler& handler)
{
    if (!menu)
        return;
    // actions() returns a list of its own, so removing items from the menu does not disturb the
    // loop.
    for (QAction* item : menu->actions()) {
        if (!item->property(kBookmarkItem).toBool())
            continue;
        // Later: the item may be the one whose trigger is running.
        menu->removeAction(item);
        item->deleteLater();
    }
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        auto* item = new QAction(iconForPath(bookmarks[i].Path()), bookmarkMenuTitle(bookmarks[i].Name()), menu);
        item->setObjectName(QStringLiteral("cmdQuickBookmarkMenu:"));
        setMenuItemTag(item, i);
        item->setProperty(kBookmarkItem, true);
        // Index 0 gives key "1", index 8 gives "9", index 9 gives (9 + 1) % 10 = "0"; from index
        // 10 on there is no shortcut.
        if (i < kBookmarkKeys)
            item->setShortcut(keySequenceForHotkey(QString::number((i + 1) % kBookmarkKeys), commandKeyMask));
        const QString action = item->objectName();
        QObject::connect(item, &QAction::triggered, item, [handler, action, item] {
            if (handler)
                handler(action, item);
        });
        menu->addAction(item);
    }
}
