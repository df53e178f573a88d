// The enabling rules of the commands and the function-key buttons, over the
// facts of one validation pass.
#include "app/CommandValidation.h"

#include "model/Settings.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The name is split at its last dot: "notes.txt" becomes "notes" and "txt", "a.tar.gz" would
// become "a.tar" and "gz". Every item lies in "/data", whatever folder the context claims to show.
std::shared_ptr<const FileData> item(const QString& fileName, qint64 type = FileDataTypeFile)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // lastIndexOf gives -1 without a dot and 0 for a name such as ".profile"; both keep the whole
    // name and an empty extension.
    const bool hasExt = dot > 0;
    const QString name = hasExt ? fileName.left(dot) : fileName;
    const QString ext = hasExt ? fileName.mid(dot + 1) : QString();
    return std::make_shared<FileData>(QStringLiteral("/data"), name, ext, 0, QDateTime::currentDateTimeUtc(), 0,
                                      type, QImage(), FileData::AddedDate{});
}

// The split in item() applies here too, so folder("old.zip") carries the extension "zip". The
// table uses that to show that the type counts, not just the extension.
std::shared_ptr<const FileData> folder(const QString& name) { return item(name, FileDataTypeFolder); }

// The entries must not be null, since each is asked whether it is a directory. An empty selection
// is valid: it leaves count at 0 and first and firstExists as the context was constructed.
ValidationContext focused(std::vector<std::shared_ptr<const FileData>> selection)
{
    ValidationContext context;
    context.focusOnFileView = true;
    context.hasView = true;
    context.viewFolder = QStringLiteral("/data/Photos");
    context.colSortBy = QStringLiteral("Name");
    context.count = qsizetype(selection.size());
    // front() of an empty vector is undefined, so the first item is only taken when there is one.
    if (!selection.empty()) {
        context.first = selection.front();
        context.firstExists = true;
    }
    // One folder anywhere is enough: for {"a.txt", folder "B"} the flag goes from false to true on
    // the second entry, although first is a file.
    for (const auto& entry : selection)
        context.anyFolder = context.anyFolder || entry->isDirectory();
    return context;
}

// The context comes in by value, so the caller's own stays as it was. Only the count and the first
// item of the other side are kept: {"b", "c"} gives oppositeCount 2 with oppositeFirst "b".
ValidationContext withOpposite(ValidationContext context, std::vector<std::shared_ptr<const FileData>> selection)
{
    context.oppositeCount = qsizetype(selection.size());
    if (!selection.empty())
        context.oppositeFirst = selection.front();
    return context;
}

// One case of the table, filled by position, so the order of the fields matters. A command named
// in neither list goes unchecked in that case, while the buttons are compared as a whole.
struct Row {
    const char* name;
    ValidationContext context;
    QStringList enabled;  // these must be enabled
    QStringList disabled; // these must be disabled
    std::array<bool, functionKeyButtonCount> buttons;
};

// Rename, View, Edit, Copy To, Move To, New Folder, Trash, Compress.
constexpr std::array<bool, 8> onlyNewFolder = {false, false, false, false, false, true, false, false};
constexpr std::array<bool, 8> allButtons = {true, true, true, true, true, true, true, true};
// Only the third entry, Edit, is false. The rows whose selection holds a folder expect this, also
// when a file comes first.
constexpr std::array<bool, 8> allButEdit = {true, true, false, true, true, true, true, true};

// These depend on the number of selected items: off in the three rows where nothing is selected,
// on for one item or several, and still on when the first item no longer exists.
const QStringList selectionCommands = {
    "cmdOpenInFinder:", "cmdGetInfo:", "cmdCopyFullPath:", "cmdCopyFileName:", "cut:", "copy:",
    "cmdSetDateTime:", "cmdChangePermission:", "cmdChangeOwnership:", "cmdMakeAliasToDesktop:", "cmdRename:",
    "cmdCopyTo:", "cmdMoveTo:", "cmdTrash:", "cmdCompress:", "cmdView:", "cmdEdit:", "cmdCompress2:"};
// These need the focus on a file view but no selection, so the empty selection enables them and
// both rows without that focus disable them.
const QStringList focusCommands = {"cmdNewDocument:", "cmdSearch:",   "cmdMakeNewDir:", "cmdInvertSelection:",
                                   "selectAll:",      "cmdSelect:",   "cmdGoUpDir:"};
// These hold even for a context in which no fact was set.
const QStringList alwaysEnabled = {"paste:", "cmdNewTab:", "cmdHome:", "cmdPreferences:", "cmdListView:",
                                   "cmdRefresh:", "cmdEditBookmark:", "cmdShowTree:"};

std::vector<Row> rows()
{
    ValidationContext none;
    // Only hasView differs from the context above, and the focus commands are expected off all the
    // same: knowing a view is not enough.
    ValidationContext focusInTreeOrField; // the key window's focus is elsewhere
    focusInTreeOrField.hasView = true;
    // The count stays 1 and first stays set; only firstExists is turned off. That separates
    // cmdOpen, which needs the item on disk, from the selection commands, which do not.
    ValidationContext vanished = focused({item("gone.txt")});
    vanished.firstExists = false;
    // Only going back is possible, so the row can check that cmdBack and cmdNext follow separate
    // facts.
    ValidationContext history = focused({});
    history.canGoBack = true;

    // Each entry gives name, context, enabled, disabled and buttons. "SET.ZIP" has the extension
    // "ZIP", so the archive check must ignore case. Uncompress is off for two archives, and
    // Compare needs exactly one file on each side: a count of 2 or a folder opposite turns it off.
    return {
        {"no focus on a file view", none, alwaysEnabled,
         selectionCommands + focusCommands + QStringList{"cmdOpen:", "cmdSortBy:", "cmdBack:", "cmdUncompress:"},
         onlyNewFolder},
        {"focus elsewhere, view known", focusInTreeOrField, alwaysEnabled, selectionCommands + focusCommands,
         onlyNewFolder},
        {"empty selection", focused({}), focusCommands + alwaysEnabled + QStringList{"cmdSortBy:"},
         selectionCommands + QStringList{"cmdOpen:", "cmdOpenNewTab:", "cmdBack:", "cmdNext:"}, onlyNewFolder},
        {"one folder", focused({folder("Music")}),
         selectionCommands + QStringList{"cmdOpen:", "cmdOpenNewTab:", "cmdOpenAnotherPane:",
                                         "cmdShowPackageContents:"},
         {"cmdCompare:", "cmdUncompress:"}, allButEdit},
        {"one file", focused({item("notes.txt")}), selectionCommands + QStringList{"cmdOpen:"},
         {"cmdOpenNewTab:", "cmdUncompress:", "cmdCompare:"}, allButtons},
        {"a file and a folder", focused({item("a.txt"), folder("B")}), selectionCommands + QStringList{"cmdOpenNewTab:"},
         {"cmdCompare:"}, allButEdit},
        {"cursor item vanished", vanished, selectionCommands, {"cmdOpen:"}, allButtons},
        {"history back", history, {"cmdBack:"}, {"cmdNext:"}, onlyNewFolder},
        {"archive in capitals", focused({item("SET.ZIP")}), {"cmdUncompress:"}, {}, allButtons},
        {"folder named like an archive", focused({folder("old.zip")}), {}, {"cmdUncompress:"}, allButEdit},
        {"two archives", focused({item("a.zip"), item("b.zip")}), {}, {"cmdUncompress:", "cmdCompare:"}, allButtons},
        {"one file on each side", withOpposite(focused({item("a.txt")}), {item("b.txt")}), {"cmdCompare:"}, {},
         allButtons},
        {"opposite side holds a folder", withOpposite(focused({item("a.txt")}), {folder("b")}), {}, {"cmdCompare:"},
         allButtons},
        {"opposite side holds two files", withOpposite(focused({item("a.txt")}), {item("b"), item("c")}), {},
         {"cmdCompare:"}, allButtons},
    };
}

} // namespace

// Every command is validated with tag 1, which is a valid column for cmdSortBy. The EXPECT checks
// let the walk go on after a failure, and the two nested traces name the row and the command that
// failed.
TEST(CommandValidation, EnablingFollowsFocusAndSelection)
{
    const Settings settings;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        for (const QString& action : row.enabled) {
            SCOPED_TRACE(action.toStdString());
            EXPECT_TRUE(validateCommand(action, 1, row.context, settings).enabled);
        }
        for (const QString& action : row.disabled) {
            SCOPED_TRACE(action.toStdString());
            EXPECT_FALSE(validateCommand(action, 1, row.context, settings).enabled);
        }
        EXPECT_EQ(functionKeyButtonsEnabled(row.context), row.buttons);
    }
}

TEST(CommandValidation, TitlesNameTheItems)
{
    const Settings settings;
    // The title must name the item of the other side, b.txt, not the selected a.txt.
    const ValidationContext compare = withOpposite(focused({item("a.txt")}), {item("b.txt")});
    EXPECT_EQ(validateCommand("cmdCompare:", 0, compare, settings).title, QStringLiteral("Compare with 'b.txt'"));
    // A disabled Compare keeps whatever title it had.
    EXPECT_FALSE(validateCommand("cmdCompare:", 0, focused({}), settings).title.has_value());

    EXPECT_EQ(validateCommand("cmdOpen:", 0, focused({item("notes.txt")}), settings).title,
              QStringLiteral("Open notes.txt"));
    // With firstExists off the title falls back to the bare verb, although the name is still in
    // first.
    ValidationContext vanished = focused({item("gone.txt")});
    vanished.firstExists = false;
    EXPECT_EQ(validateCommand("cmdOpen:", 0, vanished, settings).title, QStringLiteral("Open"));

    // The archive is named after the first item without its extension, or
    // after the folder when nothing is selected.
    EXPECT_EQ(validateCommand("cmdCompress2:", 0, focused({item("report.pdf"), item("x")}), settings).title,
              QStringLiteral("Compress to 'report.zip'"));
    // The folder's name is the last part of the viewFolder set by focused(), "/data/Photos". The
    // title is given although the table expects this command to be disabled for an empty
    // selection.
    EXPECT_EQ(validateCommand("cmdCompress2:", 0, focused({}), settings).title,
              QStringLiteral("Compress to 'Photos.zip'"));
}

TEST(CommandValidation, CheckStatesFollowTheViewAndTheSettings)
{
    Settings settings;
    ValidationContext context = focused({});
    // This replaces the "Name" that focused() sets, so the check must land on the third column.
    context.colSortBy = QStringLiteral("Size");
    for (qint64 tag = 1; tag <= 5; ++tag) {
        SCOPED_TRACE(tag);
        // checked is optional, and an empty optional does not equal false. The other four tags
        // must therefore clear their check explicitly, not merely leave it unset.
        EXPECT_EQ(validateCommand("cmdSortBy:", tag, context, settings).checked, tag == 3);
    }
    // A tag outside the columns leaves the check alone.
    EXPECT_FALSE(validateCommand("cmdSortBy:", 9, context, settings).checked.has_value());

    // The values are mixed on purpose of the checks below: on, off, on, so a constant answer could
    // not pass all three.
    settings.setIsShowingHiddenItems(true);
    settings.setIsCalcPkgSize(false);
    settings.setIsShowingTree(true);
    EXPECT_EQ(validateCommand("cmdShowHiddenItem:", 0, context, settings).checked, true);
    EXPECT_EQ(validateCommand("cmdPackageDir:", 0, context, settings).checked, false);
    EXPECT_EQ(validateCommand("cmdShowTree:", 0, context, settings).checked, true);
    // Compared with the setting's own value, so this holds whatever its default is.
    EXPECT_EQ(validateCommand("cmdFolderThumbnail:", 0, context, settings).checked, settings.isThumbnailLoad());
}
