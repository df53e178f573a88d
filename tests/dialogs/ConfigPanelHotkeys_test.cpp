// The hotkey page: the table's texts, the edit sheet and what its OK
// changes, the clashes it refuses, and the reset to the default table.
#include "ConfigPanelFixture.h"

#include "dialogs/HotkeyConflicts.h"
#include "dialogs/HotkeyView.h"
#include "model/AppPaths.h"
#include "model/KeyNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace {

// Keys that print nothing are held as one private-use character. SetUp uses 0xF706, which the
// table test expects as F3, so 0xF708 two places on is F5.
const QString F5 = QString(QChar(0xF708));
// The expected text for this character is "Ctrl+Alt+" with nothing after the last plus, so it
// stands for a key that the display has no name for.
const QString Home = QString(QChar(0xF729));
// These names follow the stored mask, not the desktop's words: cmd is shown as Ctrl and ctl as
// Meta. Swapping the two gives a different shortcut, not another spelling of the same one.
constexpr qint64 cmd = commandKeyMask;
constexpr qint64 alt = optionKeyMask;
constexpr qint64 shift = shiftKeyMask;
constexpr qint64 ctl = controlKeyMask;

// key and mask go in and text is what the user should read. name becomes the suffix of the test's
// name, so it must be unique in the suite and hold no blanks or punctuation.
struct TextCase {
    const char* name;
    QString key;
    qint64 mask;
    const char* text;
};

class HotkeyTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(HotkeyTextTest, DesktopWordsThenTheKeyName)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(hotkeyDisplayText(Hotkey(QStringLiteral("cmdX:"), QStringLiteral("X"), c.key, c.mask, 0)),
              QString::fromUtf8(c.text));
}

// An upper-case letter carries its own Shift: "T" with cmd alone reads "Ctrl+Shift+T" although the
// shift bit is not set. A lower-case "q" needs the bit to get the word.
INSTANTIATE_TEST_SUITE_P(
    Keys, HotkeyTextTest,
    ::testing::Values(TextCase{"AllFourBits", QStringLiteral("q"), cmd | alt | shift | ctl, "Ctrl+Alt+Shift+Meta+Q"},
                      TextCase{"FunctionKey", F5, 0, "F5"},
                      TextCase{"UpperCaseLetterShowsItsShift", QStringLiteral("T"), cmd, "Ctrl+Shift+T"},
                      TextCase{"KeyWithoutNameShowsTheWordsOnly", Home, cmd | alt, "Ctrl+Alt+"},
                      TextCase{"NoModifiers", QStringLiteral(","), 0, ","}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The order of the words is fixed and does not depend on how the mask was put together. Each word
// brings its own plus sign, so a key name can be appended directly and an empty mask adds nothing.
TEST(ModifierSymbols, InTheDesktopsOrder)
{
    EXPECT_EQ(modifierSymbolsFromMask(0), QString());
    EXPECT_EQ(modifierSymbolsFromMask(ctl | shift), QStringLiteral("Shift+Meta+"));
    EXPECT_EQ(modifierSymbolsFromMask(cmd | alt | shift | ctl), QStringLiteral("Ctrl+Alt+Shift+Meta+"));
}

// The menu gets six items but the settings get five records: Alpha has no record, which the clash
// test for a menu item without one depends on. A record's place in defaults is also its table row,
// so the tests' row numbers 0 to 4 mean Open, Home, the two sort items and Quit.
class HotkeyPageTest : public ConfigPanelTest {
protected:
    void SetUp() override
    {
        ConfigPanelTest::SetUp();
        open = addItem(QStringLiteral("cmdOpen:"), QStringLiteral("Open"), QStringLiteral("o"), cmd);
        home = addItem(QStringLiteral("cmdHome:"), QStringLiteral("Home"), QStringLiteral("H"), cmd);
        // Both sort items share one action and differ by tag 1 and 2, so the action alone cannot
        // identify a record's menu item.
        sortName = addItem(QStringLiteral("cmdSortBy:"), QStringLiteral("Sort by Name"), QString(QChar(0xF706)), cmd, 1);
        sortExt = addItem(QStringLiteral("cmdSortBy:"), QStringLiteral("Sort by Extension"), QString(QChar(0xF707)),
                          cmd, 2);
        quit = addItem(QStringLiteral("terminate:"), QStringLiteral("Quit"), QStringLiteral("Q"), cmd);
        bookmark = addItem(QStringLiteral("cmdQuickBookmarkMenu:"), QStringLiteral("Alpha"), QStringLiteral("1"), cmd);
        defaults = {Hotkey(QStringLiteral("cmdOpen:"), QStringLiteral("Open"), QStringLiteral("o"), cmd, 0),
                    Hotkey(QStringLiteral("cmdHome:"), QStringLiteral("Home"), QStringLiteral("H"), cmd, 0),
                    Hotkey(QStringLiteral("cmdSortBy:"), QStringLiteral("Sort by Name"), QString(QChar(0xF706)), cmd, 1),
                    Hotkey(QStringLiteral("cmdSortBy:"), QStringLiteral("Sort by Extension"), QString(QChar(0xF707)),
                           cmd, 2),
                    Hotkey(QStringLiteral("terminate:"), QStringLiteral("Quit"), QStringLiteral("Q"), cmd, 0)};
        appSettings->setHotKeys(defaults);
    }

    void TearDown() override
    {
        // The list is taken out again while the base fixture still stands, so the records set here
        // do not remain in the settings.
        appSettings->setHotKeys(std::nullopt);
        ConfigPanelTest::TearDown();
    }

    // Selects the record's row and opens its sheet as a double-click does.
    void openSheet(ConfigPanel& p, int row)
    {
        // The row has to be selected before the signal, because OK works on the selected row and
        // does nothing without one. The assertion below ends just this helper when it fails; the
        // calling test carries on.
        p.hotkeyView->selectRow(row);
        Q_EMIT p.hotkeyView->doubleClickInHotkeyView();
        ASSERT_TRUE(p.hotkeyPanel->isVisible());
    }

    // The parameters use the desktop's words while the boxes are named after the stored bits, so
    // ctrl goes to chkCommandFlag and meta to chkControlFlag. An unknown key name arrives as -1,
    // which leaves the combo box without a current item.
    void choose(ConfigPanel& p, bool ctrl, bool altKey, bool shiftKey, bool meta, int keyRow)
    {
        p.chkCommandFlag->setChecked(ctrl);
        p.chkOptionFlag->setChecked(altKey);
        p.chkShiftFlag->setChecked(shiftKey);
        p.chkControlFlag->setChecked(meta);
        p.comboKey->setCurrentIndex(keyRow);
    }

    // A letter's name stands in the table twice, the lower-case row before the upper-case one. The
    // search therefore stops at the first match for lower case and runs on to the last match for
    // upper case. A name that is not found gives -1.
    static int row(const char* name, bool upper = false)
    {
        int found = -1;
        for (int i = 0; i < keyNameTableSize; ++i)
            if (QLatin1String(keyNameTable.at(size_t(i)).name) == QLatin1String(name)) {
                found = i;
                if (!upper)
                    break;
            }
        return found;
    }

    QList<Hotkey> defaults;
    QAction* open = nullptr;
    QAction* home = nullptr;
    QAction* sortName = nullptr;
    QAction* sortExt = nullptr;
    QAction* quit = nullptr;
    QAction* bookmark = nullptr;
};

TEST_F(HotkeyPageTest, TheTableShowsTheSettingsOwnList)
{
    ConfigPanel& p = make();
    QAbstractItemModel* model = p.hotkeyView->model();
    // Five rows for six menu items: the table is filled from the records, so Alpha does not
    // appear.
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(HotkeyView::columnIdentifiers(), (QStringList{"Command", "Hotkey"}));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Home"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("Ctrl+Shift+H"));
    EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("Ctrl+F3"));
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(HotkeyPageTest, OkStoresTheShortcutAndPutsItOnBothMenus)
{
    ConfigPanel& p = make();
    openSheet(p, 1);
    // The sheet shows the record: Ctrl, and the upper-case H row.
    EXPECT_TRUE(p.chkCommandFlag->isChecked());
    // The table shows this record as Ctrl+Shift+H, yet the Shift box is off, because the Shift
    // lies in the upper-case "H" and not in the mask.
    EXPECT_FALSE(p.chkShiftFlag->isChecked());
    EXPECT_EQ(p.comboKey->currentIndex(), row("H", true));
    choose(p, true, false, true, false, row("K"));
    p.cmdInputOK();
    EXPECT_FALSE(p.hotkeyPanel->isVisible());
    const Hotkey& stored = appSettings->hotKeys()->at(1);
    // The lower-case row was chosen with the Shift box on, so the record becomes "k" with cmd and
    // shift. "K" with cmd alone would read the same on screen but be stored differently.
    EXPECT_EQ(stored.key(), QStringLiteral("k"));
    EXPECT_EQ(stored.mask(), cmd | shift);
    EXPECT_EQ(home->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    // The context menu's item is looked up by action and tag, which checks that the new shortcut
    // reached it as well as the item that addItem returned.
    EXPECT_EQ(menuItemWithActionAndTagInMenu(QStringLiteral("cmdHome:"), 0, contextMenu.get())->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    EXPECT_EQ(p.hotkeyView->model()->index(1, 1).data().toString(), QStringLiteral("Ctrl+Shift+K"));
    EXPECT_EQ(buttonRetitles, 1);
}

TEST_F(HotkeyPageTest, AnUpperCaseKeyStaysUpperCaseAndTypedTextOutsideTheListKeepsTheKey)
{
    ConfigPanel& p = make();
    openSheet(p, 4);
    EXPECT_EQ(p.comboKey->currentIndex(), row("Q", true));
    // This guards the check above: if both Q rows were the same row, it could not tell the cases
    // apart.
    EXPECT_NE(row("Q", true), row("Q"));
    // OK on an unchanged sheet must go through, so a record's own shortcut does not count as
    // taken.
    p.cmdInputOK();
    EXPECT_EQ(appSettings->hotKeys()->at(4).key(), QStringLiteral("Q"));

    openSheet(p, 4);
    p.chkOptionFlag->setChecked(true);
    // Text that matches no row leaves the key alone, but the modifiers are still taken: the record
    // ends as "Q" with cmd and alt.
    p.comboKey->setEditText(QStringLiteral("no such key"));
    p.cmdInputOK();
    EXPECT_EQ(appSettings->hotKeys()->at(4).key(), QStringLiteral("Q"));
    EXPECT_EQ(appSettings->hotKeys()->at(4).mask(), cmd | alt);
}

TEST_F(HotkeyPageTest, OneActionWithTwoTagsChangesOnlyTheRecordsItem)
{
    ConfigPanel& p = make();
    openSheet(p, 3);
    choose(p, true, true, false, false, row("F7"));
    p.cmdInputOK();
    // Row 3 has tag 2, so Ctrl+Alt+F7 lands on Sort by Extension, while tag 1 of the same action
    // keeps Ctrl+F3.
    EXPECT_EQ(sortExt->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F7));
    EXPECT_EQ(sortName->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F3));
}

TEST_F(HotkeyPageTest, WithoutASelectedRowOkKeepsTheSheetOpen)
{
    ConfigPanel& p = make();
    openSheet(p, 0);
    // The selection is dropped while the sheet is already open, so OK finds no record to change.
    // Cancel must still close the sheet.
    p.hotkeyView->clearSelection();
    p.cmdInputOK();
    EXPECT_TRUE(p.hotkeyPanel->isVisible());
    p.cmdInputCancel();
    EXPECT_FALSE(p.hotkeyPanel->isVisible());
    EXPECT_EQ(*appSettings->hotKeys(), defaults);
}

// The four flags are in the order choose takes them, and upper picks the second of a letter's two
// rows. owner is the name that the warning must show.
struct ClashCase {
    const char* name;
    bool ctrl, alt, shift, meta;
    const char* keyName;
    bool upper;
    const char* owner;
};

// The fixture is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class HotkeyClashTest : public HotkeyPageTest, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(HotkeyClashTest, ATakenShortcutIsRefusedAndTheSheetStays)
{
    const ClashCase& c = GetParam();
    ConfigPanel& p = make();
    openSheet(p, 1);
    choose(p, c.ctrl, c.alt, c.shift, c.meta, row(c.keyName, c.upper));
    // The answerer has to exist before OK is pressed, since the warning comes up and is answered
    // inside that call.
    MessageBoxAnswerer answerer = MessageBoxAnswerer::always(true);
    p.cmdInputOK();
    ASSERT_EQ(answerer.count(), 1);
    EXPECT_EQ(answerer.titles.first(), QStringLiteral("WARNING"));
    EXPECT_EQ(answerer.messages.first(), QStringLiteral("This shortcut is already used by '%1'.").arg(QLatin1String(c.owner)));
    EXPECT_TRUE(p.hotkeyPanel->isVisible());
    EXPECT_EQ(*appSettings->hotKeys(), defaults);
    EXPECT_EQ(home->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
}

// The owner comes from one of three places: another record's title, the title of a menu item
// without a record, or "File List" for keys that the list itself uses. The Q case picks "q" with
// Shift while Quit is stored as "Q" without it, so the comparison must treat both spellings as one
// shortcut.
INSTANTIATE_TEST_SUITE_P(
    Clashes, HotkeyClashTest,
    ::testing::Values(ClashCase{"AnotherRecord", true, false, false, false, "O", false, "Open"},
                      // Ctrl with the upper-case Q row is Ctrl+Shift+Q, Quit's shortcut.
                      ClashCase{"AnotherRecordsUpperCaseLetter", true, false, true, false, "Q", false, "Quit"},
                      ClashCase{"AMenuItemWithoutRecord", true, false, false, false, "1", false, "Alpha"},
                      ClashCase{"SpaceForTheList", false, false, false, false, "Space", false, "File List"},
                      ClashCase{"ArrowsWithModifiersForTheList", true, true, false, false, "Up", false, "File List"},
                      ClashCase{"APlainLetterForTheTypeAhead", false, false, false, false, "J", false, "File List"},
                      ClashCase{"AMetaDigitForTheTypeAhead", false, false, false, true, "7", false, "File List"},
                      ClashCase{"TheGraveAccent", true, false, false, false, "`", false, "File List"}),
    [](const ::testing::TestParamInfo<ClashCase>& info) { return std::string(info.param.name); });

TEST_F(HotkeyPageTest, FreeShortcutsAndTheRecordsOwn)
{
    const QList<Hotkey>& list = defaults;
    // The second argument is the record being edited, which is left out of the search. The same
    // key and mask are free for row 1, Home itself, but taken when asked for row 0 in the last
    // check.
    EXPECT_FALSE(hotkeyConflict(list, 1, QStringLiteral("H"), cmd, contextMenu.get()));
    // A plain J belongs to the list, but Shift+J is free, whether it is written as "j" with the
    // shift bit or as "J" without it.
    EXPECT_FALSE(hotkeyConflict(list, 1, QStringLiteral("j"), shift, contextMenu.get()));
    EXPECT_FALSE(hotkeyConflict(list, 1, QStringLiteral("J"), 0, contextMenu.get()));
    EXPECT_FALSE(hotkeyConflict(list, 1, F5, 0, contextMenu.get()));
    // A record without a key cannot clash with anything.
    EXPECT_FALSE(hotkeyConflict(list, 1, QString(), 0, contextMenu.get()));
    EXPECT_EQ(hotkeyConflict(list, 0, QStringLiteral("H"), cmd, contextMenu.get()), QStringLiteral("Home"));
}

TEST_F(HotkeyPageTest, ResetAnsweredNoChangesNothingYesTakesTheDefaultTable)
{
    // The reset reads its table from this file, so it must be written before the button is
    // pressed.
    ASSERT_TRUE(writeDefaultHotkeys(defaults, defaultHotkeysFilePath()));
    QList<Hotkey> edited = defaults;
    edited[0].setKey(QStringLiteral("p"));
    edited[4].setMask(cmd | alt);
    appSettings->setHotKeys(edited);
    // The menus get the edited shortcuts too, Ctrl+P for Open and Ctrl+Alt+Shift+Q for Quit.
    // Otherwise the menu checks after the reset would pass without it having done anything.
    applyHotkeys(edited, contextMenu.get());
    ConfigPanel& p = make();
    {
        // The block ends this answerer before the next one is made, so the two answers do not
        // overlap.
        MessageBoxAnswerer no = MessageBoxAnswerer::always(false);
        p.butResetHotkeys->click();
        ASSERT_EQ(no.count(), 1);
        EXPECT_EQ(no.titles.first(), QStringLiteral("Reset to Default Hotkeys"));
        EXPECT_EQ(no.messages.first(), QStringLiteral("Do you really want to all reset to default hotkeys ?"));
    }
    EXPECT_EQ(*appSettings->hotKeys(), edited);
    {
        MessageBoxAnswerer yes = MessageBoxAnswerer::always(true);
        p.butResetHotkeys->click();
    }
    EXPECT_EQ(*appSettings->hotKeys(), defaults);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    EXPECT_EQ(p.hotkeyView->model()->index(0, 1).data().toString(), QStringLiteral("Ctrl+O"));
    // One retitling in all: the refused reset caused none and the accepted one caused one.
    EXPECT_EQ(buttonRetitles, 1);

    // An unreadable table leaves the shortcuts as they are, silently.
    appSettings->setHotKeys(edited);
    // The default table is overwritten with text that is not a table, and the file is closed so
    // that the bytes are on disk before the reset reads them.
    QFile file(defaultHotkeysFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage");
    file.close();
    MessageBoxAnswerer yes = MessageBoxAnswerer::always(true);
    p.butResetHotkeys->click();
    // The single box is the question itself; a second one would mean that the failure was
    // reported.
    EXPECT_EQ(yes.count(), 1);
    EXPECT_EQ(*appSettings->hotKeys(), edited);
}

} // namespace
