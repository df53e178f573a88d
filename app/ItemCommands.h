#pragma once
// The file side of the rename, new-folder and new-document commands, kept
// apart from the dialogs so it runs headless over real folders.
//
// Nothing here replaces an item unless the user said Yes to the overwrite
// question: every rename is a rename that fails on a taken name (RENAME_NOREPLACE
// through platform::fileOps), so a name taken between the check and the
// rename survives. Every file call goes through platform::fileOps, whose test
// stand-in can play a case-insensitive file system. Paths are QString text
// whose native bytes (platform/NativeName.h) are what the calls get.
#include <QString>
#include <functional>
#include <optional>

namespace items {

// A typed name that may become an item's name: not empty, not "." or "..",
// without "/" and without NUL. Checked before any file call.
bool isAcceptableName(const QString& name);
// The refusal shown for any other name.
QString refusedNameMessage();

// The length of the name without its extension ("notes.txt" -> 5,
// ".profile" -> 8): the part the rename dialog selects.
qsizetype lengthWithoutExtension(const QString& name);
// The new name from the typed text: a typed extension of exactly "*" takes
// the old name's extension ("plan.*" for "notes.txt" gives "plan.txt"; for a
// name without extension, "plan").
QString nameFromTypedText(const QString& typed, const QString& oldName);
// A new document's name: "txt" appended when the name has no extension.
QString documentName(const QString& typed);

enum class RenameError {
    None,
    RefusedName, // the name is not acceptable: nothing was touched
    Failed,      // "Failed to rename item."
};

struct RenameOutcome {
    std::optional<QString> name; // the new name, when the item has it now
    RenameError error = RenameError::None;
};

struct RenameQuestions {
    // The overwrite question; YES replaces.
    std::function<bool()> confirmReplace;
    // The rename with administrator rights; YES when it ran and succeeded.
    std::function<bool(const QString& from, const QString& to)> privilegedMove;
};

// Renames folder/oldName to folder/newName. A taken new name asks first
// (unless one of the two is a folder and the other not: then it fails), and
// on Yes the item there is moved aside to the first free "-N" name, the
// rename made, and the item aside deleted; a failed rename moves it back.
// A change of letter case only is a plain rename on a case-sensitive file
// system; on one that ignores case (the new name leads to the item itself)
// the move aside and back gives the item its new letter case, and succeeds
// only when the folder's listing shows the item under exactly the new name.
// A folder the user may not write goes through privilegedMove, which counts
// only when the new name then holds the item.
RenameOutcome renameItem(const QString& folder, const QString& oldName, const QString& newName,
                         const RenameQuestions& questions);

enum class MakeFolderOutcome {
    Made,
    RefusedName,
    Failed,  // "Cannot create directory"
    NotMade, // the privileged command did not run: no message
};

// Makes folder/name with mode 0755 (less the umask), or through
// privilegedMakeDir when the user may not write the folder.
MakeFolderOutcome makeFolder(const QString& folder, const QString& name,
                             const std::function<bool(const QString& path)>& privilegedMakeDir);

// Creates an empty file, only when nothing at all (not even a dangling link)
// is at the path; an existing item is never touched. YES when it was made.
bool createEmptyDocument(const QString& path);

} // namespace items
