#pragma once
// The icons of files: the desktop theme's icon for the item's type (by MIME
// type from its name, never its content), else the theme's generic icon of
// that kind, else one of our own drawings (a bare X server has no theme).
//
// Icons are drawn on the main thread only: icon themes are not thread-safe.
// Every icon drawn is kept as a QImage in a table under its name and size,
// which any thread may read: a worker gets the table's picture, or a null
// image when the main thread has not drawn that icon yet.
#include <QImage>
#include <QSize>
#include <QString>

namespace fileicons {

// The theme's names of an icon: the type's own and its kind's generic one.
struct IconName {
    QString specific;
    QString generic;
};

// A file's icon by the MIME type of its name.
IconName forFileName(const QString& fileName);
IconName folder();
// A folder shown as a file (FileViewControllerEntries.h's packages).
IconName package();

// The icon at the size: drawn now on the main thread (and kept), else from
// the table; null on another thread before the main thread has drawn it.
QImage image(const IconName& name, const QSize& size);

// Our own drawing of the icon's kind at the size, never the theme's: what a
// worker draws where the main thread has drawn no icon. Any thread.
QImage drawingOfKind(const IconName& name, const QSize& size);

// Folders that count as files: one of the known bundle extensions, ignoring
// case.
bool isPackageName(const QString& name);

// The icon of the item at a path (links followed): folder, package or file.
QImage imageForPath(const QString& path, const QSize& size);
// The same for an item whose status the caller has: isFolder tells whether
// it is a folder once links are followed, name is its own name.
QImage imageForEntry(const QString& name, bool isFolder, const QSize& size);

} // namespace fileicons
