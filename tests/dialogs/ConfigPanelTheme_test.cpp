// The theme page over the live theme: colours and their bursts, fonts and
// the row height, the extension rules, the presets and theme files.
#include "ConfigPanelFixture.h"

#include "dialogs/ColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The preset box has eight items, 0 to 7. Items before this one name built-in themes; this one
// changes nothing when chosen and is where the box goes once the theme is altered by hand.
constexpr int kLastPreset = 7;

// Stands in for the font a user picks. The family is fixed because the expected button text names
// it.
QFont chooserFont(int size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(size);
    return font;
}

TEST_F(ConfigPanelTest, TheWindowShowsTheThemeAndSelectsTheLastPreset)
{
    appColorFont->setBExtColor(false);
    ConfigPanel& p = make();
    EXPECT_EQ(p.comboPresets->count(), 8);
    EXPECT_EQ(p.comboPresets->currentIndex(), kLastPreset);
    EXPECT_EQ(p.backgroundColor->color(), appColorFont->backgroundColor());
    EXPECT_EQ(p.textColorMarked->color(), appColorFont->textColorMarked());
    // The label is compared with the family that QFontInfo reports, the font really in use, which
    // may differ from the one asked for when that is not installed.
    EXPECT_EQ(p.fontButton->text(), QStringLiteral("%1, 12pt").arg(QFontInfo(appColorFont->fontDefault()).family()));
    // The rule controls follow the extension switch.
    EXPECT_FALSE(p.chkExtColor->isChecked());
    // The list's type is spelled out because the controls are of different classes, and no common
    // pointer type could be deduced from them.
    for (QWidget* control : std::initializer_list<QWidget*>{p.extColorView, p.extensionColor, p.addExtColor,
                                                            p.removeExtColor, p.editExtColor})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    p.chkExtColor->click();
    EXPECT_TRUE(appColorFont->bExtColor());
    EXPECT_TRUE(p.addExtColor->isEnabled());
    // Unlike a colour change, this switch reloads at once, without waiting for a timer.
    EXPECT_EQ(reloads, 1);
}

TEST_F(ConfigPanelTest, AColourChangeReachesTheThemeAndABurstReloadsOnce)
{
    ConfigPanel& p = make();
    // The box is moved off its last item first; otherwise its return there after the change could
    // not be seen.
    p.comboPresets->setCurrentIndex(2);
    for (int shade = 0; shade < 40; ++shade) {
        p.cursorColor->setColor(QColor(shade, 10, 200));
        p.changeColor(p.cursorColor);
    }
    // The theme takes each shade immediately, so it already holds the last of the 40, which is 39.
    // The reload is put off, and the count is still 0 until events are processed.
    EXPECT_EQ(appColorFont->cursorColor(), QColor(39, 10, 200));
    EXPECT_EQ(p.comboPresets->currentIndex(), kLastPreset);
    EXPECT_EQ(reloads, 0);
    // One timer for the whole burst: the first reload is the only one.
    ASSERT_TRUE(waitFor([this] { return reloads > 0; }));
    EXPECT_EQ(reloads, 1);

    // Pairs each well with the getter of the colour it should set, as member function pointers, so
    // one loop covers them. The cursor well was checked above and the extension well has its own
    // test.
    const std::pair<ColorWell*, QColor (ColorFont::*)() const> wells[] = {
        {p.backgroundColor, &ColorFont::backgroundColor}, {p.backgroundColorAlternated, &ColorFont::backgroundColorAlternated},
        {p.textColor, &ColorFont::textColor},             {p.textColorMarked, &ColorFont::textColorMarked},
        {p.directoryColor, &ColorFont::directoryColor},
    };
    for (const auto& [well, getter] : wells) {
        well->setColor(QColor(1, 2, 3));
        p.changeColor(well);
        EXPECT_EQ(((*appColorFont).*getter)(), QColor(1, 2, 3)) << well->objectName().toStdString();
    }
}

TEST_F(ConfigPanelTest, TheExtensionWellColoursTheSelectedRuleOnly)
{
    appColorFont->setBExtColor(true);
    ConfigPanel& p = make();
    p.comboPresets->setCurrentIndex(3);
    // No rule selected: nothing at all happens.
    p.extensionColor->setColor(Qt::green);
    p.changeColor(p.extensionColor);
    // The fixture's rule keeps its magenta and the preset box stays at 3, so a change without a
    // target does not even mark the theme as altered.
    EXPECT_EQ(appColorFont->colorMapTable().first().color(), QColor(255, 0, 255));
    EXPECT_EQ(p.comboPresets->currentIndex(), 3);

    // Selecting the rule loads its colour into the well and replaces the green set before. The
    // green has to be set again to reach the rule.
    p.extColorView->selectRow(0);
    EXPECT_TRUE(p.extensionColor->isActive());
    EXPECT_EQ(p.extensionColor->color(), QColor(255, 0, 255));
    p.extensionColor->setColor(Qt::green);
    p.changeColor(p.extensionColor);
    EXPECT_EQ(appColorFont->colorMapTable().first().color(), QColor(Qt::green));
    // The map is the lookup by single extension and the table is the list of rules. A recoloured
    // rule must show up in both.
    EXPECT_EQ(appColorFont->colorMap().value(QStringLiteral("zip")), QColor(Qt::green));
    EXPECT_EQ(p.comboPresets->currentIndex(), kLastPreset);
}

struct FontCase {
    const char* name;
    int defaultSize;   // chosen for the list font first (0: none)
    int selectedSizes[2]; // then chosen for the second font (0: none)
    int defaultPixels;
    int selectedPixels;
    qint64 rowHeight;
};

class ConfigPanelFontTest : public ConfigPanelTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(ConfigPanelFontTest, RowHeightFollowsTheLargerFont)
{
    const FontCase& c = GetParam();
    ConfigPanel& p = make();
    // Both fonts start at 12 so that a case which changes one of them has a known size for the
    // other.
    appColorFont->setFontDefault(defaultThemeFont(12));
    appColorFont->setFontSelected(defaultThemeFont(12));
    if (c.defaultSize)
        p.changeFontDefault(chooserFont(c.defaultSize));
    for (int size : c.selectedSizes)
        if (size)
            p.changeFontSelected(chooserFont(size));
    EXPECT_EQ(themeFontPixels(appColorFont->fontDefault()), c.defaultPixels);
    EXPECT_EQ(themeFontPixels(appColorFont->fontSelected()), c.selectedPixels);
    EXPECT_EQ(appColorFont->cellHeight(), c.rowHeight);
    EXPECT_EQ(p.fontButtonSelected->text(), QStringLiteral("DejaVu Sans, %1pt").arg(c.selectedPixels));
    // A case can change fonts more than once, as SelectedBackDown does, so the number of reloads
    // is not fixed.
    EXPECT_GE(reloads, 1);
}

// The row height is the larger of the two sizes plus 7: 18 over 12 gives 25, and going back down
// to 10 leaves the 12 in charge and gives 19. Choosing the list font sets the second font too, and
// a size of 500 is held at 200, for a row of 207.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ConfigPanelFontTest,
    ::testing::Values(FontCase{"DefaultSetsBoth", 14, {0, 0}, 14, 14, 21},
                      FontCase{"LargerSelected", 0, {18, 0}, 12, 18, 25},
                      FontCase{"SelectedBackDown", 0, {18, 10}, 12, 10, 19},
                      FontCase{"SizeBeyondTheRange", 500, {0, 0}, 200, 200, 207}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigPanelTest, RulesAreAddedRemovedAndEditedInPlace)
{
    appColorFont->setBExtColor(true);
    ConfigPanel& p = make();
    p.cmdAdd();
    ASSERT_TRUE(p.inputTextPanel->isVisible());
    EXPECT_EQ(p.txtInputMsg->text(), QStringLiteral("(for Example) jpg;png;gif"));
    EXPECT_TRUE(p.txtInputResult->text().isEmpty());
    p.txtInputResult->setText(QStringLiteral("JPG;webp"));
    p.comboPresets->setCurrentIndex(1);
    p.cmdInputOK();
    EXPECT_FALSE(p.inputTextPanel->isVisible());
    // The fixture's own rule and the new one make two.
    ASSERT_EQ(ConfigPanel::listExtColors().size(), 2);
    // A new rule keeps its extensions as typed and starts with the theme's text colour, while the
    // lookup map below holds them in lower case, so "JPG" is found as "jpg".
    EXPECT_EQ(ConfigPanel::listExtColors().last(), ExtColor(QStringLiteral("JPG;webp"), appColorFont->textColor()));
    EXPECT_EQ(appColorFont->colorMap().value(QStringLiteral("jpg")), appColorFont->textColor());
    EXPECT_EQ(p.comboPresets->currentIndex(), kLastPreset);
    EXPECT_EQ(p.extColorView->model()->rowCount(), 2);

    // Cancel adds nothing.
    p.cmdAdd();
    p.txtInputResult->setText(QStringLiteral("never"));
    p.cmdInputCancel();
    EXPECT_EQ(ConfigPanel::listExtColors().size(), 2);

    // Edit and remove need a selected rule.
    p.extColorView->clearSelection();
    p.cmdRemove();
    EXPECT_EQ(ConfigPanel::listExtColors().size(), 2);
    p.extColorView->selectRow(1);
    // Writing through the model is what editing the cell does. The rule's text is replaced whole,
    // and the lookup is rebuilt from it: "jpg" is gone afterwards.
    p.extColorView->model()->setData(p.extColorView->model()->index(1, 0), QStringLiteral("tif; png"));
    EXPECT_EQ(ConfigPanel::listExtColors().at(1).listExts(), QStringLiteral("tif; png"));
    EXPECT_TRUE(appColorFont->colorMap().contains(QStringLiteral(" png")));
    EXPECT_FALSE(appColorFont->colorMap().contains(QStringLiteral("jpg")));
    // Row 1 is still selected after the edit, so this removes the edited rule and leaves the
    // fixture's.
    p.cmdRemove();
    EXPECT_EQ(ConfigPanel::listExtColors().size(), 1);
    EXPECT_FALSE(appColorFont->colorMap().contains(QStringLiteral("tif")));
}

TEST_F(ConfigPanelTest, APresetReplacesTheThemeAndTheLastItemDoesNothing)
{
    ConfigPanel& p = make();
    const QStringList names = builtinThemeNames();
    for (int index = 0; index < names.size(); ++index) {
        // The position of a name in this list is also its index in the preset box, so a reordered
        // list would load a different theme than the one compared here.
        const std::optional<ColorFont> theme = builtinTheme(names.at(index));
        ASSERT_TRUE(theme) << names.at(index).toStdString();
        p.comboBoxSelectionDidChange(index);
        EXPECT_EQ(appColorFont->backgroundColor(), theme->backgroundColor()) << names.at(index).toStdString();
        EXPECT_EQ(appColorFont->colorMapTable(), theme->colorMapTable());
        // The wells must follow the new theme as well, or the page would show colours that are no
        // longer in use.
        EXPECT_EQ(p.backgroundColor->color(), theme->backgroundColor());
    }
    const QColor before = appColorFont->backgroundColor();
    const int reloadsBefore = reloads;
    p.comboBoxSelectionDidChange(kLastPreset);
    // An index beyond the list is ignored just like the last item: no colour changes and nothing
    // is reloaded.
    p.comboBoxSelectionDidChange(99);
    EXPECT_EQ(appColorFont->backgroundColor(), before);
    EXPECT_EQ(reloads, reloadsBefore);
}

TEST_F(ConfigPanelTest, ThemeFilesRoundTripAndAForeignFileChangesNothing)
{
    ConfigPanel& p = make();
    // The cursor colour and the extension switch are set to known values before saving, so that
    // the reopened file can be recognised by them.
    appColorFont->setCursorColor(QColor(10, 20, 30));
    appColorFont->setBExtColor(true);
    const QString path = tree.path(QStringLiteral("mine.colorFont"));
    p.saveThemeFile(path);
    ASSERT_TRUE(QFile::exists(path));

    p.comboBoxSelectionDidChange(2);
    // The preset must really have changed the cursor colour, or finding the saved one at the end
    // would prove nothing.
    ASSERT_NE(appColorFont->cursorColor(), QColor(10, 20, 30));
    const QColor midnight = appColorFont->cursorColor();
    const int reloadsBefore = reloads;
    // One file exists but holds no theme and the other does not exist. Both must leave the live
    // theme as it is and cause no reload.
    for (const QString& foreign : {tree.file(QStringLiteral("junk.colorFont"), "not an archive"),
                                   tree.path(QStringLiteral("missing.colorFont"))}) {
        p.openThemeFile(foreign);
        EXPECT_EQ(appColorFont->cursorColor(), midnight);
    }
    EXPECT_EQ(reloads, reloadsBefore);

    p.openThemeFile(path);
    EXPECT_EQ(appColorFont->cursorColor(), QColor(10, 20, 30));
    EXPECT_TRUE(appColorFont->bExtColor());
    // Opening a file also brings the controls up to date, not just the theme behind them.
    EXPECT_TRUE(p.chkExtColor->isChecked());
    EXPECT_EQ(p.cursorColor->color(), QColor(10, 20, 30));
}

} // namespace
