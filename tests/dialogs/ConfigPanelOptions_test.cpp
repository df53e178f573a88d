// The view and general pages over the live settings: the switches through
// the shell, the pane widths, the preview types, the copy buffer during and
// after a job, saving, and the reset of all settings.
#include "ConfigPanelFixture.h"

#include "model/AppPaths.h"
#include "model/GlobalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr quint64 kMiB = 1024 * 1024;

TEST_F(ConfigPanelTest, ASwitchGoesThroughItsShellCommandAndShowsTheSetting)
{
    // Both switches start from a known state, because a click only flips what is there. Had hidden
    // items been shown already, the click would turn them off.
    appSettings->setIsShowingHiddenItems(false);
    appColorFont->setBEmbraceDir(false);
    // The command is listed before the window is made, so the box is found disabled without any
    // further step.
    unavailable << QStringLiteral("cmdPackageDir:");
    ConfigPanel& p = make();
    EXPECT_FALSE(p.chkShowHidden->isChecked());
    p.chkShowHidden->click();
    // The log holds exactly one command, which shows that the box goes through the shell and does
    // not write the setting itself. It is checked before the next click can add another entry.
    EXPECT_EQ(commands, QStringList{QStringLiteral("cmdShowHiddenItem:")});
    EXPECT_TRUE(appSettings->isShowingHiddenItems());
    EXPECT_TRUE(p.chkShowHidden->isChecked());
    p.chkEmbraceDir->click();
    EXPECT_TRUE(appColorFont->bEmbraceDir());
    EXPECT_TRUE(p.chkEmbraceDir->isChecked());
    // A command this build does not carry leaves its box off and as it is.
    EXPECT_FALSE(p.chkPackageDir->isEnabled());
    // Both settings are put back to off, the state the test started from.
    appSettings->setIsShowingHiddenItems(false);
    appColorFont->setBEmbraceDir(false);
}

TEST_F(ConfigPanelTest, TheWidthFieldsFollowTheTree)
{
    ConfigPanel& p = make();
    // The Apply button is in the list with the three fields, so widths can neither be typed nor
    // applied while the tree is hidden.
    const QList<QWidget*> widthControls{p.txtLeftPane, p.txtCenterPane, p.txtRightPane, p.butApply};
    for (QWidget* control : widthControls)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    p.chkShowTree->click();
    EXPECT_TRUE(appSettings->isShowingTree());
    for (QWidget* control : widthControls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // The fields show the stored widths, 42 and 16, which leave 42 of the 100 for the right pane.
    EXPECT_EQ(p.txtLeftPane->text(), QStringLiteral("42"));
    EXPECT_EQ(p.txtCenterPane->text(), QStringLiteral("16"));
}

// The widths are text because they are typed into fields, which lets a case leave a field empty.
struct WidthCase {
    const char* name;
    const char* left;
    const char* center;
    const char* right;
    bool accepted;
};

class ConfigPanelWidthTest : public ConfigPanelTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ConfigPanelWidthTest, OnlyASumOf100OfWholeNumbersIsTaken)
{
    const WidthCase& c = GetParam();
    // The tree must be on before the window is made. With it off the Apply button is disabled, and
    // click() on a disabled button does nothing.
    appSettings->setIsShowingTree(true);
    ConfigPanel& p = make();
    p.txtLeftPane->setText(QLatin1String(c.left));
    p.txtCenterPane->setText(QLatin1String(c.center));
    p.txtRightPane->setText(QLatin1String(c.right));
    MessageBoxAnswerer answerer = MessageBoxAnswerer::always(true);
    p.butApply->click();
    if (c.accepted) {
        EXPECT_EQ(answerer.count(), 0);
        // The expected number is read from the same text. An empty text converts to 0, which is
        // the value the EmptyReadsAsZero case needs for the centre.
        EXPECT_EQ(appSettings->leftWidth(), QByteArray(c.left).toLongLong());
        EXPECT_EQ(appSettings->centerWidth(), QByteArray(c.center).toLongLong());
        EXPECT_EQ(appSettings->rightWidth(), QByteArray(c.right).toLongLong());
        // One entry for one click: the panes are reloaded once after the three widths are set.
        EXPECT_EQ(reloadedPanes, QList<bool>{true});
    } else {
        ASSERT_EQ(answerer.count(), 1);
        EXPECT_EQ(answerer.titles.first(), QStringLiteral("Input Error"));
        EXPECT_EQ(answerer.messages.first(), QStringLiteral("Sum of these values should be 100 (percentage)."));
        // A refused input must leave all of it alone, so the widths are still the ones set before
        // and no pane is reloaded.
        EXPECT_EQ(appSettings->leftWidth(), 42);
        EXPECT_EQ(appSettings->centerWidth(), 16);
        EXPECT_TRUE(reloadedPanes.isEmpty());
    }
}

// The Negative case adds up to 100 (-10 + 60 + 50) and is refused all the same, so checking the
// sum is not enough. The other refused cases miss it on either side: 40 + 20 + 30 is 90 and 41 +
// 18 + 42 is 101.
INSTANTIATE_TEST_SUITE_P(Widths, ConfigPanelWidthTest,
                         ::testing::Values(WidthCase{"FiftyZeroFifty", "50", "0", "50", true},
                                           WidthCase{"EmptyReadsAsZero", "50", "", "50", true},
                                           WidthCase{"SumOf90", "40", "20", "30", false},
                                           WidthCase{"Negative", "-10", "60", "50", false},
                                           WidthCase{"SumOf101", "41", "18", "42", false}),
                         [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigPanelTest, PreviewTypesAreStoredLowerCased)
{
    ConfigPanel& p = make();
    p.txtPreviewOpenTypes->setText(QStringLiteral("JPG;PNG"));
    // setText does not emit editingFinished, so the signal is sent by hand to stand for the user
    // leaving the field.
    Q_EMIT p.txtPreviewOpenTypes->editingFinished();
    EXPECT_EQ(appSettings->previewOpenTypes(), QStringLiteral("jpg;png"));
    // The field is rewritten as well, so it shows what was stored and not what was typed.
    EXPECT_EQ(p.txtPreviewOpenTypes->text(), QStringLiteral("jpg;png"));
    p.butPreviewOpenTypesReset->click();
    EXPECT_EQ(appSettings->previewOpenTypes(), ConfigPanel::defaultPreviewOpenTypes());
    EXPECT_EQ(p.txtPreviewOpenTypes->text(), ConfigPanel::defaultPreviewOpenTypes());
}

TEST_F(ConfigPanelTest, TheEditorIsTheDesktopEntryChosen)
{
    ConfigPanel& p = make();
    const QString entry = tree.file(QStringLiteral("applications/editor.desktop"), "[Desktop Entry]\n");
    // What is stored is the path of the .desktop file itself, not a command read from it.
    p.takeEditorPath(entry);
    EXPECT_EQ(appSettings->textEditorPath(), entry);
    EXPECT_EQ(p.txtEditorPath->text(), entry);
}

TEST(ConfigPanelCopyBuffer, TheItemForABufferSize)
{
    // The items 0 to 4 mean 2, 4, 8, 16 and 32 MB. Sizes between two items take the larger one: 3
    // MiB gives item 1 and 5 MiB gives item 2. Sizes above the largest do not stay at the top but
    // fall back to item 1, so 33 MiB and 64 MiB both show 4MB.
    const std::pair<quint64, int> cases[] = {{1 * kMiB, 0},  {2 * kMiB, 0},  {3 * kMiB, 1},  {4 * kMiB, 1},
                                             {5 * kMiB, 2},  {8 * kMiB, 2},  {16 * kMiB, 3}, {32 * kMiB, 4},
                                             {64 * kMiB, 1}, {33 * kMiB, 1}};
    for (const auto& [bytes, index] : cases)
        EXPECT_EQ(ConfigPanel::copyBufferIndexForBytes(bytes), index) << bytes / kMiB << " MiB";
}

TEST_F(ConfigPanelTest, AStoredIndexOutsideTheListShows4MB)
{
    GlobalSettings store(tree.path(QStringLiteral("store.settings")), QStringLiteral("store.settings"));
    // The last valid index is 4, so 5 is the first one outside the list. It is read as 4 MiB,
    // 4194304 bytes, and not as the nearest valid item.
    store.setInteger(5, QStringLiteral("copyBufferSize"));
    setUpSettingsTypeFrom(store);
    EXPECT_EQ(copyBufferBytes(), 4 * kMiB);
    ConfigPanel& p = make();
    EXPECT_EQ(p.copyBufferSize->currentText(), QStringLiteral("4MB"));
    QStringList items;
    // The order of the items matters as much as their text, because the setting is stored as an
    // index into this list.
    for (int i = 0; i < p.copyBufferSize->count(); ++i)
        items << p.copyBufferSize->itemText(i);
    EXPECT_EQ(items, (QStringList{"2MB", "4MB", "8MB", "16MB", "32MB"}));
}

TEST_F(ConfigPanelTest, TheCopyBufferIsRefusedDuringAJobAndTakenAfterIt)
{
    GlobalSettings* store = GlobalSettings::standardUserDefaults();
    // Index 1 is the 4MB item, the value that the refused change must come back to.
    store->setInteger(1, QStringLiteral("copyBufferSize"));
    ConfigPanel& p = make();
    jobRunning = true;
    {
        MessageBoxAnswerer answerer = MessageBoxAnswerer::always(true);
        // Moving the box and calling the handler are two steps. The single warning counted below
        // shows that moving it from code does not run the handler as well.
        p.copyBufferSize->setCurrentIndex(4);
        p.cmdChangedCopyBufferSize(4);
        ASSERT_EQ(answerer.count(), 1);
        EXPECT_EQ(answerer.titles.first(), QStringLiteral("WARNING"));
        EXPECT_EQ(answerer.messages.first(),
                  QStringLiteral("File job is working now\nYou cannot change the option before file job has been "
                                 "finished."));
    }
    // A refusal brings the running job forward once and undoes the choice in three places: the
    // size in use, the stored index and the box.
    EXPECT_EQ(broughtJobs, 1);
    EXPECT_EQ(copyBufferBytes(), 4 * kMiB);
    EXPECT_EQ(store->integerForKey(QStringLiteral("copyBufferSize")), 1);
    EXPECT_EQ(p.copyBufferSize->currentText(), QStringLiteral("4MB"));
    // The refused change asks for a save too, so the count after the accepted one below is 2.
    EXPECT_EQ(saves, 1);

    // The same two steps are repeated without a job, so the job is the one thing that differs
    // between the refusal and the change.
    jobRunning = false;
    p.copyBufferSize->setCurrentIndex(4);
    p.cmdChangedCopyBufferSize(4);
    EXPECT_EQ(copyBufferBytes(), 32 * kMiB);
    // The store holds the index, 4, while the size in use is the 32 MiB it stands for.
    EXPECT_EQ(store->integerForKey(QStringLiteral("copyBufferSize")), 4);
    // The store is on disk at once.
    EXPECT_EQ(GlobalSettings(GlobalSettings::savePath(), GlobalSettings::appName() + QStringLiteral(".settings"))
                  .integerForKey(QStringLiteral("copyBufferSize")),
              4);
    EXPECT_EQ(saves, 2);
}

TEST_F(ConfigPanelTest, SaveSaysSo)
{
    ConfigPanel& p = make();
    MessageBoxAnswerer answerer = MessageBoxAnswerer::always(true);
    p.butSaveSettings->click();
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(answerer.count(), 1);
    EXPECT_EQ(answerer.titles.first(), QStringLiteral("Information"));
    EXPECT_EQ(answerer.messages.first(), QStringLiteral("Saved All Current Settings."));
}

class ConfigPanelResetTest : public ConfigPanelTest {
protected:
    QStringList preferencesFiles() const
    {
        // filesLeft counts over this list, so the 4 and 0 that the tests expect change with its
        // length.
        return {settingsFilePath(), userDefaultsFilePath(), colorFontFilePath(), defaultHotkeysFilePath()};
    }
    void writeFiles()
    {
        for (const QString& path : preferencesFiles()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The content does not matter, since the tests only ask whether the files still exist.
            file.write("kept");
        }
        // The probe goes into the store, which the reset must spare. It is synchronized to disk
        // here because it is later read back through a new GlobalSettings object, which sees the
        // file and not this one's memory.
        GlobalSettings::standardUserDefaults()->setString(QStringLiteral("kept"), QStringLiteral("reset.probe"));
        ASSERT_TRUE(GlobalSettings::standardUserDefaults()->synchronize());
    }
    int filesLeft() const
    {
        const QStringList files = preferencesFiles();
        return int(std::count_if(files.begin(), files.end(), [](const QString& path) { return QFile::exists(path); }));
    }
};

TEST_F(ConfigPanelResetTest, NoAndAJobKeepEverything)
{
    writeFiles();
    ConfigPanel& p = make();
    {
        MessageBoxAnswerer no = MessageBoxAnswerer::always(false);
        p.butResetSettings->click();
        ASSERT_EQ(no.count(), 1);
        EXPECT_EQ(no.titles.first(), QStringLiteral("Reset to Default Settings"));
        EXPECT_EQ(no.messages.first(), QStringLiteral("Do you want to reset all settings to default ?\nIf so Program "
                                                      "will be restarted automatically.\nDo you want to proceed ?"));
    }
    jobRunning = true;
    {
        MessageBoxAnswerer yes = MessageBoxAnswerer::always(true);
        p.butResetSettings->click();
        // The question comes first and the job is checked after a yes, so this press shows two
        // boxes where the refused one showed a single box.
        ASSERT_EQ(yes.count(), 2);
        EXPECT_EQ(yes.titles.last(), QStringLiteral("WARNING"));
        EXPECT_EQ(yes.messages.last(),
                  QStringLiteral("File job is working now\nYou cannot quit application before file job has been "
                                 "finished."));
    }
    EXPECT_EQ(broughtJobs, 1);
    EXPECT_EQ(filesLeft(), 4);
    // Neither a no nor a running job may leave the reset half done: the files stay, saving on quit
    // stays on and nothing is relaunched.
    EXPECT_FALSE(saveOnQuitCleared);
    EXPECT_EQ(relaunches, 0);
}

TEST_F(ConfigPanelResetTest, YesRemovesTheFourFilesAndRelaunches)
{
    writeFiles();
    ConfigPanel& p = make();
    // This answerer lives to the end of the test, so it also answers the question of the second
    // press.
    MessageBoxAnswerer yes = MessageBoxAnswerer::always(true);
    p.butResetSettings->click();
    EXPECT_EQ(filesLeft(), 0);
    EXPECT_TRUE(saveOnQuitCleared);
    // The relaunch is just counted here and the test runs on, which makes the second press
    // possible.
    EXPECT_EQ(relaunches, 1);
    // The store survives.
    EXPECT_EQ(GlobalSettings(GlobalSettings::savePath(), GlobalSettings::appName() + QStringLiteral(".settings"))
                  .stringForKey(QStringLiteral("reset.probe")),
              QStringLiteral("kept"));
    // Files already gone are passed over.
    p.butResetSettings->click();
    EXPECT_EQ(relaunches, 2);
}

} // namespace
