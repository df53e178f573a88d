#pragma once
// The file list as it travels through the clipboard and through drags.
//
// Our own type carries the full paths as a binary property list holding an
// array of strings, in selection order; a path whose bytes are not UTF-8 is
// a data element of those bytes instead, so it comes back exactly. A cut adds
// the marker path as the last element. Beside it go the desktop's types with
// the real paths only, so other file managers and text fields understand what
// we copied: "text/uri-list", "x-special/gnome-copied-files" ("copy" or "cut",
// then the URIs), both percent-encoding the paths' bytes, and "text/plain"
// (each path followed by a line break, U+FFFD for a byte that is not UTF-8).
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

// What a drop onto a list, the thumbnails or the folder tree offers. Our own
// array counts only from a drag of this program (fromThisProcess: the drop
// event names a source of ours), since any program may put our type on a
// drag; its marker then says cut. From anywhere else only the local file URIs
// of "text/uri-list" count: scheme "file", no host or "localhost", the path
// percent-decoded to its bytes, absolute and without NUL; every other URI is
// passed over, and such a drop is never a cut. Nothing when no path remains.
std::optional<PastedFileList> fileListFromDrop(const QMimeData* data, bool fromThisProcess);

// Our type's bytes: a binary property list of one array of strings (data
// for the paths that are not UTF-8).
QByteArray encodePathArray(const QStringList& paths);
// Nothing when the bytes are not such a list (any other element type, a
// damaged or hostile file). The array may be empty.
std::optional<QStringList> decodePathArray(const QByteArray& bytes);

} // namespace platform
