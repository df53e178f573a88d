#pragma once
// What the main window's toolbar can hold: the 25 labels (each the item's
// identifier, palette label and tool tip), the image items with their
// pictures and commands, and the allowed, default and selectable lists.
#include <QString>
#include <QStringList>
#include <optional>

// The localized label of one of the English keys ("Refresh" ... "File Job
// Running"); the labels are computed once, on first use.
QString toolbarLabel(const char* key);
// Computes the labels now (the class set-up does, before any toolbar).
void computeToolbarLabels();

// One button of the toolbar: its English key, its picture and its command.
struct ToolbarImageItem {
    const char* key;
    const char* image;  // the picture's name, drawn from ":/images/toolbar/<name>.svg"
    const char* action; // the command's action name
};

// The image item whose label is the identifier.
std::optional<ToolbarImageItem> toolbarImageItemForIdentifier(const QString& identifier);
QString toolbarImageResource(const char* image);

QStringList toolbarAllowedItemIdentifiers();
QStringList toolbarDefaultItemIdentifiers();
QStringList toolbarSelectableItemIdentifiers();
