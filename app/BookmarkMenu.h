#pragma once
// The bookmark items of the Go menu: after the menu's own items, one item per
// bookmark in list order, tagged with its index, titled with its name, with
// the icon of its folder and the action "cmdQuickBookmarkMenu:". The first ten
// carry Ctrl+1 to Ctrl+9 and Ctrl+0; the menu holds the only live bookmark
// keys (the panes' quick menus show the same keys without acting on them).
#include "app/MainMenu.h"
#include "model/Bookmark.h"

#include <QList>

class QMenu;
class QMenuBar;

// The menu that holds the item of "cmdGoUpDir:", or null.
QMenu* goMenuOf(const QMenuBar* menuBar);

// Removes the bookmark items an earlier call added, then appends the current
// ones after the menu's own items; their triggers go to handler.
void rebuildBookmarkItems(QMenu* menu, const QList<Bookmark>& bookmarks, const CommandHandler& handler);

// The title of a bookmark item: the name as drawn (NativeName.h) with "&"
// doubled, so that it shows as written and makes no mnemonic.
QString bookmarkMenuTitle(const QString& name);
