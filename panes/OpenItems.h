#pragma once
// What opening an item does, by its kind, decided without a window: the ".."
// row goes up, folders and links to folders are entered, packages and files
// go to their default application, and the preview-open types show in the
// own preview window first.
#include "model/FileData.h"

#include <QString>
#include <optional>

// The path with every symbolic link along it resolved, absolute and without
// "." or ".." components; none for a relative path or one whose parts do
// not all exist.
std::optional<QString> resolvedPath(const QString& path);

// A folder that shows and opens as one item: its extension names a bundle
// (app, bundle, framework, ...).
bool isFilePackageAtPath(const QString& path);

// A path's extension: the text after the last "." of its last component, ""
// when there is none (".profile", "notes.", "Makefile").
QString pathExtension(const QString& path);

// YES when the path's extension, lower-cased, equals one of the pieces of
// types split at ";". The pieces count as they stand, so the empty piece
// after a final ";" takes paths without an extension.
bool isPreviewOpenType(const QString& path, const QString& types);
// The same with the types of the settings (previewOpenTypes).
bool isPreviewOpenType(const QString& path);

// The desktop's open of a file or package: a desktop entry of the
// applications folders starts its application, anything else goes to the
// default application for its type. The item itself is never executed.
// YES when a launch was made; when the desktop refused it, error (may be
// null) receives its reason as plain text.
bool openWithWorkspace(const QString& path, QString* error = nullptr);

struct OpenDecision {
    enum class Kind {
        Nothing,     // no item, a broken link, a vanished item
        GoUp,        // the ".." row
        EnterFolder, // a folder or a link to one: chDir with the file name
        OpenPackage, // the zoom, then the default application
        ShowPreview, // the zoom, then the own preview window
        OpenFile,    // the zoom, then the default application; the preview closes
    };
    Kind kind = Kind::Nothing;
    // EnterFolder: the item's file name. OpenPackage and OpenFile: the
    // resolved path to open.
    QString path;

    bool operator==(const OpenDecision&) const = default;
};

// Whether the program has its own preview window to show files in.
enum class PreviewWindow { Exists, Missing };

// The everyday open of an item of the folder (Return, Enter, a double-click):
// a preview-open file goes to the preview window unless that is already on
// screen, so a second open hands it to its application. Without a preview
// window every file goes to its application at once.
OpenDecision decideOpen(const FileData* item, const QString& currentPath, bool isQuickLookVisible,
                        const QString& previewOpenTypes, PreviewWindow preview = PreviewWindow::Exists);
