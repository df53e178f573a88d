/*
 * Decides how a command's menu item or button should look from a context gathered beforehand and
 * the settings, without touching widgets. validateCommand is a chain of tests on the action name
 * in which the first match returns, so the place of a row matters if a name is ever listed twice.
 * functionKeyButtonsEnabled reads the same context but holds its own conditions: a change to a row
 * here does not reach the buttons.
 */
#include "app/CommandValidation.h"

#include "model/Settings.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("AppController", text); }

bool isOneOf(const QString& action, std::initializer_list<const char*> actions)
{
    for (const char* name : actions)
        if (action == QLatin1String(name))
            return true;
    return false;
}

// Trailing slashes go first, since the text after the last slash would otherwise be empty:
// "/home/docs/" becomes "/home/docs" and gives "docs".
QString lastComponent(const QString& path)
{
    if (path == QLatin1String("/"))
        return path;
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

// Check state and title stay unset, so the item keeps those it has.
CommandState enabledWhen(bool condition)
{
    CommandState state;
    state.enabled = condition;
    return state;
}

// The command stays enabled, as that is the default of CommandState.
CommandState toggle(bool on)
{
    CommandState state;
    state.checked = on;
    return state;
}

} // namespace

// Positions must agree with the array functionKeyButtonsEnabled returns and with the titles in
// FunctionKeyBar.cpp, as the bar joins all three by index.
const std::array<const char*, functionKeyButtonCount> functionKeyCommands = {
    "cmdRename:", "cmdView:", "cmdEdit:", "cmdCopyTo:", "cmdMoveTo:", "cmdMakeNewDir:", "cmdTrash:", "cmdCompress:",
};

std::optional<QString> sortColumnForTag(qint64 tag)
{
    static const QStringList columns = {QStringLiteral("Name"), QStringLiteral("Ext"), QStringLiteral("Size"),
                                        QStringLiteral("Date"), QStringLiteral("Kind")};
    // Tags count from 1 and the list from 0, so tag 3 reads index 2, "Size". The range test must
    // come before at(), which requires a valid index.
    if (tag < 1 || tag > columns.size())
        return std::nullopt;
    return columns.at(tag - 1);
}

std::array<bool, functionKeyButtonCount> functionKeyButtonsEnabled(const ValidationContext& context)
{
    const bool some = context.count > 0;
    // Rename, View, Edit, Copy To, Move To, New Folder, Trash, Compress.
    return {some, some, some && !context.anyFolder, some, some, true, some, some};
}

CommandState validateCommand(const QString& action, qint64 tag, const ValidationContext& context,
                             const Settings& settings)
{
    const bool view = context.focusOnFileView && context.hasView;
    const qsizetype n = context.count;
    const FileData* first = context.first.get();
    // True only when first is not null, which lets later rows use first after testing oneFile
    // alone.
    const bool oneFile = n == 1 && first && !first->isDirectory();

    if (action == QLatin1String("cmdSortBy:")) {
        CommandState state = enabledWhen(view);
        // With a known tag and no view, checked becomes false instead of staying unset, so an old
        // check mark is cleared. An unknown tag leaves the mark alone.
        if (const std::optional<QString> column = sortColumnForTag(tag))
            state.checked = view && context.colSortBy == *column;
        return state;
    }
    if (action == QLatin1String("cmdPackageDir:"))
        return toggle(settings.isCalcPkgSize());
    if (action == QLatin1String("cmdCheckThumbnailViewAuto:"))
        return toggle(settings.isThumbnailViewAuto());
    if (action == QLatin1String("cmdShowHiddenItem:"))
        return toggle(settings.isShowingHiddenItems());
    if (action == QLatin1String("cmdFolderThumbnail:"))
        return toggle(settings.isThumbnailLoad());
    if (isOneOf(action, {"cmdShowPackageContents:", "cmdOpenNewTab:", "cmdOpenAnotherPane:"}))
        return enabledWhen(view && context.anyFolder);
    if (action == QLatin1String("cmdUnmountVolume:"))
        return enabledWhen(view && context.paneUnmountable);
    if (action == QLatin1String("cmdBack:"))
        return enabledWhen(view && context.canGoBack);
    if (action == QLatin1String("cmdNext:"))
        return enabledWhen(view && context.canGoNext);
    if (action == QLatin1String("cmdOpen:")) {
        CommandState state = enabledWhen(context.focusOnFileView && first && context.firstExists);
        // Enabled implies that first is set, so the name is read only then; otherwise the title
        // returns to the plain one.
        state.title = state.enabled ? tr("Open %1").arg(first->getFileName()) : tr("Open");
        return state;
    }
    if (action == QLatin1String("cmdCompress2:")) {
        CommandState state = enabledWhen(n > 0);
        // With nothing selected the command is disabled but still takes a title from the view's
        // folder: "/home/docs" gives "Compress to 'docs.zip'". Without a view either, the title is
        // left as it is.
        if (n > 0 && first)
            state.title = tr("Compress to '%1.zip'").arg(first->Name());
        else if (view)
            state.title = tr("Compress to '%1.zip'").arg(lastComponent(context.viewFolder));
        return state;
    }
    if (isOneOf(action, {"cmdView:", "cmdEdit:"}))
        return enabledWhen(n > 0);
    if (action == QLatin1String("cmdCompare:")) {
        const FileData* other = context.oppositeFirst.get();
        // The null test on other stands before its use, and the title below relies on it through
        // state.enabled.
        CommandState state =
            enabledWhen(oneFile && context.oppositeCount == 1 && other && !other->isDirectory());
        if (state.enabled)
            state.title = tr("Compare with '%1'").arg(other->getFileName());
        return state;
    }
    if (action == QLatin1String("cmdShowTree:"))
        return toggle(settings.isShowingTree());
    // oneFile comes first because it guards the use of first; "ZIP" and "zip" both count.
    if (action == QLatin1String("cmdUncompress:"))
        return enabledWhen(oneFile && first->Ext().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0);
    if (isOneOf(action, {"cmdOpenInFinder:", "cmdGetInfo:", "cmdCopyFullPath:", "cmdCopyFileName:", "cut:", "copy:",
                         "cmdSetDateTime:", "cmdChangePermission:", "cmdChangeOwnership:", "cmdMakeAliasToDesktop:",
                         "cmdRename:", "cmdCopyTo:", "cmdMoveTo:", "cmdTrash:", "cmdCompress:"}))
        return enabledWhen(n > 0);
    if (isOneOf(action, {"cmdNewDocument:", "cmdSearch:", "cmdMakeNewDir:", "cmdInvertSelection:", "selectAll:",
                         "cmdSelect:", "cmdGoUpDir:"}))
        return enabledWhen(context.focusOnFileView);
    // The pane's own command, reached through the menu: it can reopen only
    // while the stack of closed tabs holds a folder.
    if (action == QLatin1String("cmdReopenClosedTab:"))
        return enabledWhen(context.paneHasClosedTabs);
    // An action no row names stays enabled, with its check state and title untouched.
    return {};
}
