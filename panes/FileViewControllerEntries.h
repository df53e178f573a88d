#pragma once
// The rules by which the file view turns folder entries into rows: which
// names are listed, how a name splits into name and extension, which folders
// are packages, which files count as media, and the reading of link texts.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>
#include <optional>

namespace fileview {

// The text of a symbolic link (platform::fromNative of its bytes), read with
// a buffer sized from its lstat size (grown for the file systems that report
// 0); nothing when unreadable.
std::optional<QString> readLinkText(const QByteArray& nativePath, quint64 lstatSize);
// The same for a name inside an open folder (or an absolute path), as bytes.
std::optional<QByteArray> readLinkBytesAt(int folderFd, const char* name, quint64 lstatSize);

// The hidden-items rule: "." and ".." always; with hidden items off also
// every name beginning with ".", and names beginning with "~" whose second
// character is "$" or that contain ".tmp" or ".TMP" (office lock and temp
// files).
bool isSkippedName(const QString& name, bool showingHidden);

// Splits at the last dot: "a.tar.gz" -> "a.tar" and "gz"; ".profile", "a."
// and "Makefile" have no extension (ext becomes a null string).
void splitExtension(const QString& name, QString& base, QString& ext);

// A folder shown and opened as a file: one of the known bundle extensions,
// ignoring case.
bool isPackageName(const QString& name);

// Pictures, films and PDFs: what makes a folder open as thumbnails. Asked of
// every entry of a load, so it allocates nothing.
bool isMediaExtension(const QString& ext);

// A picture fitted into the 22 x 22 icon square, centred.
QImage fittedIcon(const QImage& picture);

} // namespace fileview
