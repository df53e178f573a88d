// The shell's preferences and information commands over two fake panes:
// the preferences window is made once, a shortcut set in its hotkey sheet
// lands on the real menus and runs its command, and Get Info opens one
// window per command for the selection, listed until it closes, and what
// that window measures and draws comes back to the list.
#include "CommandFixture.h"

#include "app/MainMenu.h"
#include "dialogs/ConfigPanel.h"
#include "dialogs/GetInfoPanel.h"
#include "dialogs/HotkeyView.h"
#include "model/KeyNames.h"
#include "model/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

namespace {

class PreferencesInfoTest : public CommandFixture {
protected:
    ConfigPanel* preferences() const { return qobject_cast<ConfigPanel*>(controller->configPanel.data()); }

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
    controller->performCommand(QStringLiteral("cmdPreferences:"), mainMenuItem("cmdPreferences:"));
    QPointer<ConfigPanel> first = preferences();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    first->close();
    controller->performCommand(QStringLiteral("cmdPreferences:"), nullptr);
    EXPECT_EQ(preferences(), first.data());
    EXPECT_TRUE(first->isVisible());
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
    const QList<Hotkey>& hotkeys = *appSettings->hotKeys();
    const auto home = std::find_if(hotkeys.begin(), hotkeys.end(),
                                   [](const Hotkey& h) { return h.name() == QLatin1String("cmdHome:"); });
    ASSERT_NE(home, hotkeys.end());
    panel->hotkeyView->selectRow(int(home - hotkeys.begin()));
    panel->doubleClickInHotkeyView();
    panel->chkCommandFlag->setChecked(true);
    panel->chkShiftFlag->setChecked(true);
    panel->chkOptionFlag->setChecked(false);
    panel->chkControlFlag->setChecked(false);
    panel->comboKey->setCurrentIndex(keyRow("K"));
    panel->cmdInputOK();
    ASSERT_FALSE(panel->hotkeyPanel->isVisible());

    QAction* item = menuItemWithAction(QStringLiteral("cmdHome:"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    panel->close();
    focus(fakes.left->lists.at(0));
    QTest::keyClick(fakes.left->lists.at(0), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // Home goes to the special folder of tag 0 through the active pane.
    ASSERT_TRUE(waitFor([&] { return fakes.left->performed.contains(QStringLiteral("cmdGotoSpecialFolder:")); }));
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
    QPointer<GetInfoPanel> single = qobject_cast<GetInfoPanel*>(controller->listFileInfoWindows.first());
    ASSERT_TRUE(single);
    EXPECT_EQ(single->filePaths(), QStringList{tree.path(QStringLiteral("one.txt"))});
    EXPECT_EQ(single->windowTitle(), QStringLiteral("one.txt Info"));

    mark(leftView(), {QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    controller->performCommand(QStringLiteral("cmdGetInfo:"), nullptr);
    ASSERT_EQ(controller->listFileInfoWindows.size(), 2);
    auto* both = qobject_cast<GetInfoPanel*>(controller->listFileInfoWindows.last());
    EXPECT_EQ(both->txtFileName->text(), QStringLiteral("2 items (one.txt, ...)"));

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
    tree.file(QStringLiteral("Thing.app/Contents/blob"), QByteArray(1000, 'b'));
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(tree.folder(QStringLiteral("album")) + QStringLiteral("/red.png")));
    appSettings->setIsCalcPkgSize(true);
    showFolders(tree.path(), tree.path());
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
    EXPECT_TRUE(waitFor([&] { return row(QStringLiteral("Thing.app"))->Size() == 1000u; }, 10000));

    // The folder's preview the window drew: the list's row shows it.
    mark(leftView(), {QStringLiteral("album")});
    const std::shared_ptr<FileData> album = row(QStringLiteral("album"));
    album->setLoadedIcon(false);
    controller->performCommand(QStringLiteral("cmdGetInfo:"), nullptr);
    EXPECT_TRUE(album->loadedIcon());
    EXPECT_FALSE(album->Image().isNull());

    for (QWidget* window : controller->listFileInfoWindows)
        window->close();
    EXPECT_TRUE(waitFor([&] { return controller->listFileInfoWindows.isEmpty(); }));
}

} // namespace
