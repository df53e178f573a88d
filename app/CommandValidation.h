#pragma once
// The rules that enable, check and retitle the commands and the function-key
// buttons, over facts the controller gathers once per validation pass. Kept
// apart from the widgets so the whole rule table runs headless.
#include "model/FileData.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <optional>

class Settings;

// What one validation pass knows about the active file view. Everything but
// the flags of the settings comes from here; a pass without the keyboard
// focus on a file view leaves the selection empty and hasView false.
struct ValidationContext {
    // The key window's focus is on a list or thumbnail view.
    bool focusOnFileView = false;
    // With that focus: the active file view exists.
    bool hasView = false;

    // The selection: the marked items, or the cursor item when none is marked.
    qsizetype count = 0;
    std::shared_ptr<const FileData> first;
    bool firstExists = false; // something is at the first item's full path
    bool anyFolder = false;

    // The active view.
    QString viewFolder; // its currentPath
    QString colSortBy;
    bool canGoBack = false;
    bool canGoNext = false;
    bool thumbnailMode = false;
    // Its pane.
    bool paneUnmountable = false;
    // The pane that holds the focus (also from its path field or tab bar)
    // would reopen a closed tab.
    bool paneHasClosedTabs = false;

    // The selection of the opposite pane's current view.
    qsizetype oppositeCount = 0;
    std::shared_ptr<const FileData> oppositeFirst;
};

// The answer for one menu item or button: whether it is enabled, and the
// check state and title it should take (nothing leaves them as they are).
struct CommandState {
    bool enabled = true;
    std::optional<bool> checked;
    std::optional<QString> title;
};

// The rule of the first row of the rule table that names the action; the
// tag matters for the sort items only.
CommandState validateCommand(const QString& action, qint64 tag, const ValidationContext& context,
                             const Settings& settings);

// The sort column named by a sort item's tag: 1 "Name", 2 "Ext", 3 "Size",
// 4 "Date", 5 "Kind"; nothing for any other tag.
std::optional<QString> sortColumnForTag(qint64 tag);

// The function-key bar, left to right.
inline constexpr int functionKeyButtonCount = 8;
// The command whose shortcut each button shows and which it sends.
extern const std::array<const char*, functionKeyButtonCount> functionKeyCommands;
// Which buttons are enabled for the selection of the context.
std::array<bool, functionKeyButtonCount> functionKeyButtonsEnabled(const ValidationContext& context);
