// The shell's preferences and information commands over two fake panes:
// the preferences window is made once, its boxes and the View menu agree
// both ways, a theme it chooses reaches the folder tree, a shortcut set in
// its hotkey sheet lands on the real menus and runs its command, and Get
// Info opens one window per command for the selection, listed until it
// closes, and what that window measures and draws comes back to the list.
#include "CommandFixture.h"

#include "app/MainMenu.h"
#include "dialogs/ConfigPanel.h"
#include "dialogs/GetInfoPanel.h"
#include "dialogs/HotkeyView.h"
#include "model/ColorFont.h"
#include "model/KeyNames.h"
#include "model/Settings.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

namespace {

// The tests send commands to the controller by name and then compare three places: the settings,
// the dialog and the main menu or fake pane that should have followed.
class PreferencesInfoTest : public CommandFixture {
protected:
    // Null before the window is first opened, and also if the controller's panel is of another
    // type, so the tests check the result before using it.
    ConfigPanel* preferences() const { return qobject_cast<ConfigPanel*>(controller->configPanel.data()); }

    // Turns a key's name into its row in keyNameTable, which is also its index in the sheet's key
    // box. An unknown name gives -1, which in a combo box means no selection.
    static int keyRow(const char* name)
    {
        for (int i = 0; i < keyNameTableSize; ++i)
            if (QLatin1String(keyNameTable.at(size_t(i)).name) == QLatin1String(name))
                return i;
        return -1;
    }
};

TEST_F(PreferencesInfoTest, ThePreferencesWindowIsMadeOnceAndKept)
{
    // Opened once with the menu item as the sender and later with none, since the command has to
    // work either way.
    controller->performCommand(QStringLiteral("cmdPreferences:"), mainMenuItem("cmdPreferences:"));
    // The guarded pointer becomes null if closing deletes the window. The comparison after the
    // second command therefore shows that the same object survived, not that a new one was made.
    QPointer<ConfigPanel> first = preferences();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    first->close();
    controller->performCommand(QStringLiteral("cmdPreferences:"), nullptr);
    EXPECT_EQ(preferences(), first.data());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(PreferencesInfoTest, TheBoxesAndTheViewMenuAgreeBothWays)
{
    // Each row ties together a box, the menu action for the same switch and a reader of the stored
    // value. The box is a pointer to a member because the table is written before the panel
    // exists. The readers ask two objects, appSettings and appColorFont, depending on where the
    // value lives.
    const struct {
        QCheckBox* ConfigPanel::*box;
        const char* action;
        std::function<bool()> flag;
    } switches[] = {
        {&ConfigPanel::chkShowHidden, "cmdShowHiddenItem:", [] { return appSettings->isShowingHiddenItems(); }},
        {&ConfigPanel::chkFolderThumbnail, "cmdFolderThumbnail:", [] { return appSettings->isThumbnailLoad(); }},
        {&ConfigPanel::chkShowTree, "cmdShowTree:", [] { return appSettings->isShowingTree(); }},
        {&ConfigPanel::chkFillCursorColor, "cmdFillCursorColor:", [] { return appColorFont->bFillCursor(); }},
        {&ConfigPanel::chkPackageDir, "cmdPackageDir:", [] { return appSettings->isCalcPkgSize(); }},
        {&ConfigPanel::chkThumbnailViewAuto, "cmdCheckThumbnailViewAuto:",
         [] { return appSettings->isThumbnailViewAuto(); }},
        {&ConfigPanel::chkJustAddedFirst, "cmdCheckJustAddedFirst:", [] { return appSettings->justAddedFirst(); }},
        {&ConfigPanel::chkCursorInactive, "cmdCheckCursorInactive:", [] { return appColorFont->bCursorInactive(); }},
        {&ConfigPanel::chkEmbraceDir, "cmdCheckEmbraceDir:", [] { return appColorFont->bEmbraceDir(); }},
    };
    controller->performCommand(QStringLiteral("cmdPreferences:"), nullptr);
    ConfigPanel* panel = preferences();
    ASSERT_TRUE(panel);
    // A box on a page that is not the current one does not count as visible, so the page at index
    // 1 is brought forward first.
    panel->pages->setCurrentIndex(1);
    ASSERT_TRUE(panel->chkShowHidden->isVisible());
    // What the View menu shows and what the tree's box governs.
    const auto agree = [&](QCheckBox* box, const char* action, bool on) {
        // Menu items get their state when they are validated, so this must run before the check
        // mark is read; otherwise the mark could be from before the last change.
        controller->validateAll();
        EXPECT_EQ(box->isChecked(), on);
        auto* item = qobject_cast<QAction*>(mainMenuItem(action));
        ASSERT_TRUE(item);
        // Some of these actions may show no check mark, and for those the box and the stored value
        // are what is compared.
        if (item->isCheckable()) {
            EXPECT_EQ(item->isChecked(), on);
        }
        // The tree's width field and its Apply button are of use only while the tree is shown, so
        // they must be enabled and disabled along with this box.
        if (box == panel->chkShowTree) {
            EXPECT_EQ(panel->txtLeftPane->isEnabled(), on);
            EXPECT_EQ(panel->butApply->isEnabled(), on);
        }
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.action);
        QCheckBox* box = panel->*s.box;
        // click() does nothing on a disabled box, which would then look like a switch that failed
        // to reach the settings.
        ASSERT_TRUE(box->isEnabled());
        // The start value is read, not assumed. The box flips it and the menu flips it back, so a
        // switch that starts on goes on, off, on, and each setting ends the loop as it began.
        const bool before = s.flag();
        agree(box, s.action, before);

        box->click();
        EXPECT_EQ(s.flag(), !before);
        agree(box, s.action, !before);

        qobject_cast<QAction*>(mainMenuItem(s.action))->trigger();
        EXPECT_EQ(s.flag(), before);
        agree(box, s.action, before);
    }
}

TEST_F(PreferencesInfoTest, AThemeChangeReachesTheFolderTree)
{
    controller->performCommand(QStringLiteral("cmdPreferences:"), nullptr);
    ConfigPanel* panel = preferences();
    ASSERT_TRUE(panel);
    QWidget* tree = controller->treeView;
    ASSERT_TRUE(tree);
    // A copy of the whole object, assigned back at the end, because the theme and the font are
    // shared with the other tests.
    const ColorFont saved = *appColorFont;
    // The theme is looked up by name and passed on as a row number. indexOf gives -1 for an
    // unknown name, so the index is checked before the panel gets it.
    const int midnight = int(builtinThemeNames().indexOf(QStringLiteral("Midnight")));
    ASSERT_GE(midnight, 0);
    panel->comboBoxSelectionDidChange(midnight);
    // If the background were still white, the comparison with the tree could pass without the
    // theme having reached it.
    ASSERT_NE(appColorFont->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(tree->palette().color(QPalette::Base), appColorFont->backgroundColor());
    EXPECT_EQ(tree->palette().color(QPalette::Text), appColorFont->textColor());

    // The font is set to 20 points, and the tree is expected to use that number as 20 pixels. The
    // cell height becomes 27, and the tree's rows must take up the same height.
    QFont large = appColorFont->fontDefault();
    large.setPointSize(20);
    panel->changeFontDefault(large);
    EXPECT_EQ(appColorFont->cellHeight(), 27);
    EXPECT_EQ(tree->font().pixelSize(), 20);
    auto* outline = qobject_cast<QAbstractItemView*>(tree);
    // sizeHintForRow() gives -1 without a model or without that row, so both are made sure of
    // before the height is compared.
    ASSERT_TRUE(outline && outline->model() && outline->model()->rowCount() > 0);
    EXPECT_EQ(outline->sizeHintForRow(0), 27);
    *appColorFont = saved;
}

TEST_F(PreferencesInfoTest, AShortcutSetInTheSheetRunsItsCommand)
{
    TempTree tree;
    tree.folder(QStringLiteral("away"));
    showFolders(tree.path(QStringLiteral("away")), tree.path());
    // The table the launch installs.
    appSettings->setHotKeys(defaultHotkeysFromMenu(controller->window->menuBar()));
    controller->performCommand(QStringLiteral("cmdPreferences:"), nullptr);
    ConfigPanel* panel = preferences();
    ASSERT_TRUE(panel);
    // A reference to the live list, so the position is worked out before the sheet changes
    // anything. The rows of the hotkey view follow the order of this list, which makes the
    // distance from its start the row to select.
    const QList<Hotkey>& hotkeys = *appSettings->hotKeys();
    const auto home = std::find_if(hotkeys.begin(), hotkeys.end(),
                                   [](const Hotkey& h) { return h.name() == QLatin1String("cmdHome:"); });
    ASSERT_NE(home, hotkeys.end());
    panel->hotkeyView->selectRow(int(home - hotkeys.begin()));
    panel->doubleClickInHotkeyView();
    // The four modifier boxes are each set, including those that stay off, because the sheet may
    // open with the command's present shortcut filled in.
    panel->chkCommandFlag->setChecked(true);
    panel->chkShiftFlag->setChecked(true);
    panel->chkOptionFlag->setChecked(false);
    panel->chkControlFlag->setChecked(false);
    panel->comboKey->setCurrentIndex(keyRow("K"));
    panel->cmdInputOK();
    ASSERT_FALSE(panel->hotkeyPanel->isVisible());

    QAction* item = menuItemWithAction(QStringLiteral("cmdHome:"));
    ASSERT_TRUE(item);
    // The command flag becomes Ctrl in the key sequence, so command, shift and K read back as
    // Ctrl+Shift+K.
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    // A menu shortcut works while its own window is active. The preferences window is closed and
    // the list focused, so that the key press arrives in the main window.
    panel->close();
    focus(fakes.left->lists.at(0));
    QTest::keyClick(fakes.left->lists.at(0), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // Home goes to the special folder of tag 0 through the active pane.
    ASSERT_TRUE(waitFor([&] { return fakes.left->performed.contains(QStringLiteral("cmdGotoSpecialFolder:")); }));
    // The fake pane records names and tags side by side; the last tag belongs to the command just
    // seen.
    EXPECT_EQ(fakes.left->performedTags.last(), 0);
}

TEST_F(PreferencesInfoTest, GetInfoOpensAWindowForTheSelectionUntilItCloses)
{
    TempTree tree;
    tree.file(QStringLiteral("one.txt"), QByteArray(1536, '1'));
    tree.file(QStringLiteral("two.txt"), "2");
    showFolders(tree.path(), tree.path());
    mark(leftView(), {QStringLiteral("one.txt")});
    controller->performCommand(QStringLiteral("cmdGetInfo:"), nullptr);
    ASSERT_EQ(controller->listFileInfoWindows.size(), 1);
    // Guarded so that the test can later see the window being deleted, not merely hidden.
    QPointer<GetInfoPanel> single = qobject_cast<GetInfoPanel*>(controller->listFileInfoWindows.first());
    ASSERT_TRUE(single);
    EXPECT_EQ(single->filePaths(), QStringList{tree.path(QStringLiteral("one.txt"))});
    EXPECT_EQ(single->windowTitle(), QStringLiteral("one.txt Info"));

    // A second command adds a window and leaves the first open, even though both cover one.txt.
    // The new one is at the end of the list.
    mark(leftView(), {QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    controller->performCommand(QStringLiteral("cmdGetInfo:"), nullptr);
    ASSERT_EQ(controller->listFileInfoWindows.size(), 2);
    auto* both = qobject_cast<GetInfoPanel*>(controller->listFileInfoWindows.last());
    EXPECT_EQ(both->txtFileName->text(), QStringLiteral("2 items (one.txt, ...)"));

    // The list lets go of the window during close(), while the object itself is deleted later by
    // the event loop. That is why the size is checked at once and the pointer with a wait.
    single->close();
    EXPECT_EQ(controller->listFileInfoWindows.size(), 1);
    EXPECT_TRUE(waitFor([&] { return single.isNull(); }));
    both->close();
    EXPECT_TRUE(controller->listFileInfoWindows.isEmpty());

    // Without a cursor row nothing opens.
    fakes.views->cursors[leftView()] = -1;
    controller->performCommand(QStringLiteral("cmdGetInfo:"), nullptr);
    EXPECT_TRUE(controller->listFileInfoWindows.isEmpty());
}

TEST_F(PreferencesInfoTest, WhatTheInformationWindowFindsReachesTheList)
{
    TempTree tree;
    // A folder whose name ends in .app is taken as a package here. The blob is its only file, so
    // the measured size must come to exactly 1000.
    tree.file(QStringLiteral("Thing.app/Contents/blob"), QByteArray(1000, 'b'));
    // A picture inside the album gives the information window something to draw as the folder's
    // preview.
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(tree.folder(QStringLiteral("album")) + QStringLiteral("/red.png")));
    appSettings->setIsCalcPkgSize(true);
    showFolders(tree.path(), tree.path());
    // Searches the list anew on each call, so a wait that uses it also sees a row that was
    // replaced meanwhile. A missing name gives an empty pointer, spelled with its type so that
    // both returns agree.
    const auto row = [&](const QString& name) {
        for (const std::shared_ptr<FileData>& item : leftView()->listFiles())
            if (item->getFileName() == name)
                return item;
        return std::shared_ptr<FileData>();
    };

    // The package's measured size: the list's row, once the window has it.
    mark(leftView(), {QStringLiteral("Thing.app")});
    ASSERT_TRUE(row(QStringLiteral("Thing.app"))->Package());
    controller->performCommand(QStringLiteral("cmdGetInfo:"), nullptr);
    // The measuring goes on after the command has returned, so the row is asked again until the
    // size arrives or ten seconds pass.
    EXPECT_TRUE(waitFor([&] { return row(QStringLiteral("Thing.app"))->Size() == 1000u; }, 10000));

    // The folder's preview the window drew: the list's row shows it.
    mark(leftView(), {QStringLiteral("album")});
    const std::shared_ptr<FileData> album = row(QStringLiteral("album"));
    // Reset first, so that a true value afterwards can only have come from the command. It is
    // checked without a wait, so the preview has to reach the row before performCommand() returns.
    album->setLoadedIcon(false);
    controller->performCommand(QStringLiteral("cmdGetInfo:"), nullptr);
    EXPECT_TRUE(album->loadedIcon());
    EXPECT_FALSE(album->Image().isNull());

    for (QWidget* window : controller->listFileInfoWindows)
        window->close();
    EXPECT_TRUE(waitFor([&] { return controller->listFileInfoWindows.isEmpty(); }));
}

} // namespace
