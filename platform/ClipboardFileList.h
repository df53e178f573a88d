#pragma once
// The file list as it travels through the clipboard and through drags.
//
// Our own type carries the full paths as a binary property list holding an
// array of strings, in selection order; a cut adds the marker path as the
// last element. Beside it go the desktop's types with the real paths only,
// so other file managers and text fields understand what we copied:
// "text/uri-list", "x-special/gnome-copied-files" ("copy" or "cut", then the
// URIs) and "text/plain" (each path followed by a line break).
//
// A reader takes our own type first, else the desktop's file URIs, so files
// copied in another file manager paste here too. The cut marker is honoured
// only from our own type: a cut made elsewhere is never removed from here.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QMimeData;

namespace platform {

// Our own type of the file list.
inline constexpr char fileListMimeType[] = "application/x-fernhollow-file-list";
// Stands for no item: it is only ever an element of our own array, where it
// says that the list was cut.
inline constexpr char cutMarkerPath[] = "/!@#$/CUT_MAGIC";

// The clipboard contents for the paths; with cut the marker ends our array
// (never the desktop's types, whose "cut" word says it there). The caller
// owns the result (QClipboard::setMimeData and QDrag take it over).
QMimeData* fileListMimeData(const QStringList& paths, bool cut);

struct PastedFileList {
    // The full paths in order, without the marker.
    QStringList paths;
    // The marker was in our own array.
    bool cut = false;
};

// What a paste or a drop offers: our own array when present and readable,
// else the local files of the desktop's URI list. Nothing when the data
// offers neither, or the array is empty.
std::optional<PastedFileList> fileListFromMimeData(const QMimeData* data);

// What a drop offers: our own array only when the drag comes from this
// process; from anywhere else only the local files of its "text/uri-list"
// (scheme "file", no host or "localhost", percent-decoded to the path's
// bytes, absolute, without NUL), never a cut. Nothing when no item is left.
std::optional<PastedFileList> fileListFromDrop(const QMimeData* data, bool fromThisProcess);

// Our type's bytes: a binary property list of one array of strings.
QByteArray encodePathArray(const QStringList& paths);
// Nothing when the bytes are not such a list (any other element type, a
// damaged or hostile file). The array may be empty.
std::optional<QStringList> decodePathArray(const QByteArray& bytes);

} // namespace platform
