// The six small modal dialogs offscreen: the modal protocol (OK, Cancel,
// the close box), and each dialog's own rules on the edge cases that matter.
#include "dialogs/ChModPanel.h"
#include "dialogs/ChOwnPanel.h"
#include "dialogs/FileAttrPanel.h"
#include "dialogs/FormatPanel.h"
#include "dialogs/ResizePanel.h"
#include "dialogs/SelectPanel.h"
#include "model/Settings.h"
#include "platform/UserDatabase.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ModalHelpers.h"
#include "support/TempTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs the dialog modally and does `act` once it is up; the run's result.
template <typename T>
int runWith(T& dialog, std::function<void(T*)> act)
{
    // The action is registered first because the modal run below does not return until the dialog
    // has answered; anything placed after it would come too late to press a button.
    whenModalAppears<T>(std::move(act));
    return dialog.runModalForWindow();
}

// Rows are read top to bottom, so comparing the result with a list checks the order as well as the
// contents.
QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// What getent lists: the databases in their own order.
QStringList getent(const QString& database)
{
    QProcess process;
    process.start(QStringLiteral("getent"), {database});
    // Waits for at most 20 seconds; the output is read only after this.
    process.waitForFinished(20000);
    QStringList names;
    // The name is the part before the first colon, so a line "root:x:0:0" gives "root". The final
    // newline leaves an empty piece after the split, which is skipped.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            names << QString::fromUtf8(line.left(line.indexOf(':')));
    return names;
}

// The filter history lives in the shared appSettings, which these tests overwrite. The fixture
// keeps the earlier list in `saved` and puts it back after each test, also when an assertion has
// failed.
class SelectPanelTest : public ::testing::Test {
protected:
    void SetUp() override { saved = appSettings->filters(); }
    void TearDown() override { appSettings->setFilters(saved); }
    QStringList saved;
};

} // namespace

TEST(ModalProtocol, TheCloseBoxKeepsTheAnswerAtZero)
{
    // Each dialog, closed with its close box after its values changed.
    std::vector<std::function<int()>> runs = {
        [] {
            SelectPanel d;
            d.showWindow();
            return runWith<SelectPanel>(d, [](SelectPanel* p) { p->close(); });
        },
        [] {
            FileAttrPanel d;
            d.showWindow();
            return runWith<FileAttrPanel>(d, [](FileAttrPanel* p) {
                // Changing the date does not answer the dialog, so the close box on the next line
                // still decides the result.
                p->cmdSetNow();
                p->close();
            });
        },
        [] {
            ChModPanel d;
            d.showWindow();
            return runWith<ChModPanel>(d, [](ChModPanel* p) {
                p->chkOthersWrite->setChecked(true);
                p->close();
            });
        },
        [] {
            ChOwnPanel d;
            d.showWindow();
            return runWith<ChOwnPanel>(d, [](ChOwnPanel* p) { p->close(); });
        },
        [] {
            ResizePanel d;
            // The source size has to be in place before showWindow(), which fills the size fields
            // from it.
            d.widthSrc = 10;
            d.heightSrc = 10;
            d.showWindow();
            return runWith<ResizePanel>(d, [](ResizePanel* p) {
                // 50 is a real change. With 100 even OK answers 0, so that value could not show
                // that the zero came from the close box.
                p->txtPercentage->setText(QStringLiteral("50"));
                p->close();
            });
        },
        [] {
            FormatPanel d;
            d.showWindow();
            return runWith<FormatPanel>(d, [](FormatPanel* p) { p->close(); });
        },
    };
    // The index in the message tells which entry of `runs` failed, as the lambdas have no names.
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i](), 0) << "dialog " << i;

    // Escape, and Cancel after a choice, answer 0 too; OK answers 1.
    FileAttrPanel escaped;
    escaped.showWindow();
    EXPECT_EQ(runWith<FileAttrPanel>(escaped, [](FileAttrPanel* p) { QTest::keyClick(p, Qt::Key_Escape); }), 0);
    FileAttrPanel ok;
    ok.showWindow();
    EXPECT_EQ(runWith<FileAttrPanel>(ok, [](FileAttrPanel* p) { p->buttonOK->click(); }), 1);
    // The answer stays readable in retCode after the modal run has returned it.
    EXPECT_EQ(ok.retCode, 1);
}

// Settings hold the history oldest first and the combo shows it reversed: *.txt, *.md becomes
// *.md, *.txt, and then *.* is added at the end. The newest mask is the one preselected.
TEST_F(SelectPanelTest, TheHistoryComesNewestFirstWithAnyFileLast)
{
    appSettings->setFilters({QStringLiteral("*.txt"), QStringLiteral("*.md")});
    SelectPanel dialog;
    EXPECT_FALSE(dialog.filters.has_value());
    dialog.showWindow();
    EXPECT_EQ(comboItems(dialog.comboFilter), (QStringList{"*.md", "*.txt", "*.*"}));
    EXPECT_EQ(dialog.comboFilter->currentText(), QStringLiteral("*.md"));
}

// One typed mask and its three effects: the filters handed back, the stored history and the rows
// of the combo. The last two are listed separately because they run in opposite directions and can
// differ in content.
struct MaskCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    QString typed;
    // Absent means that any file is wanted, which is different from a list, even an empty one.
    std::optional<QStringList> filters;
    QStringList history; // afterwards; before: *.txt, *.md
    QStringList combo;   // afterwards
};

class SelectMaskTest : public SelectPanelTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(SelectMaskTest, OKHandsBackTheMasks)
{
    const MaskCase& c = GetParam();
    appSettings->setFilters({QStringLiteral("*.txt"), QStringLiteral("*.md")});
    SelectPanel dialog;
    dialog.showWindow();
    const int result = runWith<SelectPanel>(dialog, [&](SelectPanel* p) {
        p->comboFilter->setEditText(c.typed);
        p->buttonOK->click();
    });
    EXPECT_EQ(result, 1);
    // An absent optional equals only another absent one, so an empty list handed back for *.*
    // would fail here.
    EXPECT_EQ(dialog.filters, c.filters);
    EXPECT_EQ(appSettings->filters(), c.history);
    // The dialog object outlives its modal run, so the combo can still be read after OK.
    EXPECT_EQ(comboItems(dialog.comboFilter), c.combo);
}

// Each OK puts the whole typed text, not its parts, at the newest place: a*;*.c is one history
// entry but two filters. " a ;;b" gives three filters, keeping the spaces and the empty middle
// one. *.TXT matches *.txt without regard to case, so in the history it replaces that entry and
// moves behind *.md, while the combo keeps its old rows and spelling.
INSTANTIATE_TEST_SUITE_P(
    Masks, SelectMaskTest,
    ::testing::Values(
        MaskCase{"anyFileLeavesFiltersAbsentAndRecordsNothing", QStringLiteral("*.*"), std::nullopt,
                 {"*.txt", "*.md"}, {"*.md", "*.txt", "*.*"}},
        MaskCase{"twoMasksInOrderAndTheWholeTextOnce", QStringLiteral("a*;*.c"), QStringList{"a*", "*.c"},
                 {"*.txt", "*.md", "a*;*.c"}, {"a*;*.c", "*.md", "*.txt", "*.*"}},
        MaskCase{"splitUntrimmedAtEverySemicolon", QStringLiteral(" a ;;b"), QStringList{" a ", "", "b"},
                 {"*.txt", "*.md", " a ;;b"}, {" a ;;b", "*.md", "*.txt", "*.*"}},
        MaskCase{"aCaseVariantLeavesTheComboButTakesTheNewestPlace", QStringLiteral("*.TXT"), QStringList{"*.TXT"},
                 {"*.md", "*.TXT"}, {"*.md", "*.txt", "*.*"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Twelve additions go in at the top and ten rows remain. m12 down to m3 are exactly ten, so m1 and
// m2 have dropped off the bottom and no row is left for *.*.
TEST_F(SelectPanelTest, TheComboKeepsTenEntries)
{
    appSettings->setFilters({});
    SelectPanel dialog;
    dialog.showWindow();
    for (int i = 1; i <= 12; ++i)
        dialog.addCombo(QStringLiteral("m%1").arg(i));
    const QStringList items = comboItems(dialog.comboFilter);
    EXPECT_EQ(items.size(), 10);
    EXPECT_EQ(items.first(), QStringLiteral("m12"));
    EXPECT_EQ(items.last(), QStringLiteral("m3"));
}

TEST(FileAttrPanel, NowAndTouchPutThePresentMoment)
{
    FileAttrPanel dialog;
    dialog.showWindow();
    // One year after the epoch: a moment far from now, so a field that was not updated cannot pass
    // the check below, and in whole seconds.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(86400 * 365);
    dialog.dateOfItem->setDateTime(old);
    EXPECT_EQ(dialog.dateOfItem->dateTime(), old);
    dialog.cmdSetNow();
    // The field and the clock are read at slightly different moments, so two seconds of difference
    // in either direction are allowed.
    EXPECT_LE(qAbs(dialog.dateOfItem->dateTime().secsTo(QDateTime::currentDateTime())), 2);
    // Setting the present moment leaves the question open; only the touch command below also
    // answers it.
    EXPECT_EQ(dialog.retCode, 0);

    FileAttrPanel touched;
    touched.showWindow();
    touched.dateOfItem->setDateTime(old);
    // No OK is clicked: cmdTouch() sets the date and ends the modal run with 1 by itself.
    EXPECT_EQ(runWith<FileAttrPanel>(touched, [](FileAttrPanel* p) { p->cmdTouch(); }), 1);
    EXPECT_LE(qAbs(touched.dateOfItem->dateTime().secsTo(QDateTime::currentDateTime())), 2);
}

struct ModeCase {
    const char* name;
    // In the order of the mode bits from high to low: read, write, execute for the owner, then the
    // group, then the others. The first box is worth 0400 and the last 01.
    std::array<Qt::CheckState, 9> boxes;
    quint32 mode;
    QString octal;
};

class ChModPanelTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ChModPanelTest, TheBoxesGiveTheMode)
{
    const ModeCase& c = GetParam();
    ChModPanel dialog;
    dialog.showWindow();
    for (size_t i = 0; i < 9; ++i) {
        dialog.checkBoxes().at(i)->setTristate(c.boxes.at(i) == Qt::PartiallyChecked);
        dialog.checkBoxes().at(i)->setCheckState(c.boxes.at(i));
    }
    // Called directly, so the outcome does not hang on whether a state set from code triggers the
    // update. The path through a user's click has its own test below.
    dialog.updateOcatalValue();
    EXPECT_EQ(dialog.getOctalValue(), c.mode);
    EXPECT_EQ(dialog.txtOctal->text(), c.octal);
    // The octal text only mirrors the boxes; it is not a second way to enter a mode.
    EXPECT_TRUE(dialog.txtOctal->isReadOnly());
}

constexpr Qt::CheckState On = Qt::Checked;
constexpr Qt::CheckState Off = Qt::Unchecked;
constexpr Qt::CheckState Mixed = Qt::PartiallyChecked;

// For rwxr_xr_x the checked boxes add up as 0400+0200+0100+0040+0010+0004+0001 = 0755. A mixed box
// adds its bit like a checked one: 0400+0200+0001 = 0601. The text has no leading zeros, so 01
// reads "1".
INSTANTIATE_TEST_SUITE_P(
    Modes, ChModPanelTest,
    ::testing::Values(ModeCase{"rwxr_xr_x", {On, On, On, On, Off, On, On, Off, On}, 0755, QStringLiteral("755")},
                      ModeCase{"allOff", {Off, Off, Off, Off, Off, Off, Off, Off, Off}, 0, QStringLiteral("0")},
                      ModeCase{"othersExecuteAlone", {Off, Off, Off, Off, Off, Off, Off, Off, On}, 01,
                               QStringLiteral("1")},
                      ModeCase{"mixedCountsAsOn", {Mixed, On, Off, Off, Off, Off, Off, Off, Mixed}, 0601,
                               QStringLiteral("601")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChModPanel, ABoxChangedByTheUserUpdatesTheOctalText)
{
    ChModPanel dialog;
    dialog.showWindow();
    dialog.chkOwnerRead->click();
    dialog.chkGroupRead->click();
    // 0400 + 0040, which also shows that the boxes started out unchecked.
    EXPECT_EQ(dialog.txtOctal->text(), QStringLiteral("440"));
}

TEST(ChOwnPanel, ListsTheDatabasesAndPreselectsTheItemsOwner)
{
    TempTree tree;
    ChOwnPanel dialog;
    // Needed before showWindow(), where the owner and group to preselect are looked up.
    dialog.initItemPath = tree.file(QStringLiteral("mine"), "x");
    dialog.showWindow();
    EXPECT_FALSE(dialog.cbOwners->isEditable());
    EXPECT_FALSE(dialog.cbGroups->isEditable());
    EXPECT_EQ(comboItems(dialog.cbOwners), getent(QStringLiteral("passwd")));
    EXPECT_EQ(comboItems(dialog.cbGroups), getent(QStringLiteral("group")));
    // A new file belongs to the effective user of the process that creates it. If that id has no
    // name, an empty selection is expected instead.
    EXPECT_EQ(dialog.selectedOwner(), platform::userNameOfId(geteuid()).value_or(QString()));
    EXPECT_EQ(dialog.selectedGroup(), platform::groupNameOfId(getegid()).value_or(QString()));

    // An item that cannot be reached preselects nothing.
    ChOwnPanel none;
    none.initItemPath = tree.path(QStringLiteral("missing"));
    none.showWindow();
    EXPECT_EQ(none.selectedOwner(), QString());
    EXPECT_EQ(none.selectedGroup(), QString());
}

TEST(ChOwnPanel, AnIdWithoutAnEntryPreselectsNothingInItsList)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file an unknown owner";
    TempTree tree;
    const QString path = tree.file(QStringLiteral("orphan"), "x");
    // The system call takes the file name in its on-disk encoding, hence encodeName(). Without the
    // foreign owner the checks below would mean nothing, so a failure ends the test here.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 54321, 0), 0);
    ChOwnPanel dialog;
    dialog.initItemPath = path;
    dialog.showWindow();
    EXPECT_EQ(dialog.selectedOwner(), QString());
    // Owner and group are matched separately: the unknown owner leaves the group's preselection
    // intact.
    EXPECT_EQ(dialog.selectedGroup(), platform::groupNameOfId(0).value_or(QString()));
}

namespace {

// Types into a field as a user would: every key is an edit.
void typeInto(QLineEdit* field, const QString& text)
{
    // In Qt clear() does not emit textEdited, while key clicks do. Typing 300 therefore passes
    // through 3 and 30 first, and the panel has to cope with these in-between values.
    field->clear();
    QTest::keyClicks(field, text);
}

} // namespace

TEST(ResizePanel, SetUpShowsTheSourceAndEnablesTheChosenMode)
{
    ResizePanel dialog;
    dialog.widthSrc = 1000;
    dialog.heightSrc = 500;
    dialog.showWindow();
    EXPECT_EQ(dialog.txtPercentage->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog.txtWidth->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.txtHeight->text(), QStringLiteral("500"));
    EXPECT_TRUE(dialog.txtPercentage->isEnabled());
    EXPECT_FALSE(dialog.txtWidth->isEnabled());
    // Choosing one mode clears the other and swaps which fields accept input.
    dialog.radioResolution->click();
    EXPECT_FALSE(dialog.radioPercentage->isChecked());
    EXPECT_FALSE(dialog.txtPercentage->isEnabled());
    EXPECT_TRUE(dialog.txtWidth->isEnabled() && dialog.txtHeight->isEnabled());
}

struct RatioCase {
    const char* name;
    qint64 widthSrc, heightSrc;
    bool keepRatio;
    bool typeWidth; // else the height
    QString typed;
    QString width, height; // afterwards
};

class ResizeRatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ResizeRatioTest, TypingKeepsTheRatio)
{
    const RatioCase& c = GetParam();
    ResizePanel dialog;
    dialog.widthSrc = c.widthSrc;
    dialog.heightSrc = c.heightSrc;
    dialog.showWindow();
    // The size fields are disabled in percentage mode, and a disabled field ignores keys, so the
    // mode is switched before typing.
    dialog.radioResolution->click();
    dialog.checkKeepRatio->setChecked(c.keepRatio);
    typeInto(c.typeWidth ? dialog.txtWidth : dialog.txtHeight, c.typed);
    EXPECT_EQ(dialog.txtWidth->text(), c.width);
    EXPECT_EQ(dialog.txtHeight->text(), c.height);
}

// The other side is typed value times its own source side, divided by the typed side's source:
// 300*500/1000 = 150, 333*1000/500 = 666. Fractions are cut off, so 5*2/3 gives 3. With a zero
// source there is no ratio, and the other field keeps its 0; with the ratio off it keeps 500.
INSTANTIATE_TEST_SUITE_P(
    Ratios, ResizeRatioTest,
    ::testing::Values(RatioCase{"width300Height150", 1000, 500, true, true, "300", "300", "150"},
                      RatioCase{"height333Width666", 1000, 500, true, false, "333", "666", "333"},
                      RatioCase{"truncatedTowardZero", 3, 2, true, true, "5", "5", "3"},
                      RatioCase{"zeroSourceChangesNothingElse", 0, 0, true, true, "300", "300", "0"},
                      RatioCase{"zeroSourceHeightToo", 0, 0, true, false, "77", "0", "77"},
                      RatioCase{"ratioOff", 1000, 500, false, true, "300", "300", "500"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResizeOKCase {
    const char* name;
    bool percentage;
    QString value;  // the percentage, or the width (height stays 500)
    int result;     // -1: warned and still open
    const char* warning;
};

class ResizeOKTest : public ::testing::TestWithParam<ResizeOKCase> {};

TEST_P(ResizeOKTest, OKChecksTheInput)
{
    const ResizeOKCase& c = GetParam();
    ResizePanel dialog;
    dialog.widthSrc = 1000;
    dialog.heightSrc = 500;
    dialog.showWindow();
    // Has to exist before the modal run, since the warning box appears inside the click on OK and
    // would otherwise wait there for an answer.
    MessageBoxAnswerer answerer(MessageBoxAnswerer::Answer::PressReturn);
    bool openAfterOK = false;
    const int result = runWith<ResizePanel>(dialog, [&](ResizePanel* p) {
        // The panel opens in percentage mode, so only the width cases have to switch.
        if (!c.percentage)
            p->radioResolution->click();
        // With the ratio off the height stays at 500, so the width alone decides the outcome.
        p->checkKeepRatio->setChecked(false);
        (c.percentage ? p->txtPercentage : p->txtWidth)->setText(c.value);
        p->buttonOK->click();
        // Read between OK and close(), the only moment that tells a refused input from an accepted
        // one.
        openAfterOK = p->isVisible();
        // Ends the modal run after a warning, which would otherwise go on forever. An answer
        // already given by OK is not changed by it.
        p->close();
    });
    if (c.result < 0) {
        EXPECT_TRUE(openAfterOK);
        // This zero comes from the close() in the action; OK itself gave no answer.
        EXPECT_EQ(result, 0);
        ASSERT_EQ(answerer.count(), 1);
        EXPECT_EQ(answerer.titles.at(0), QStringLiteral("WARNING"));
        EXPECT_EQ(answerer.messages.at(0), QString::fromLatin1(c.warning));
    } else {
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(answerer.count(), 0);
    }
}

// 0 and 201 lie just outside the percentage range, 1 and 200 on its ends, and an empty field is
// refused like a number out of range. 100 would change nothing, so it answers 0 without a warning.
// Message texts are compared letter for letter.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ResizeOKTest,
    ::testing::Values(ResizeOKCase{"percent0", true, "0", -1, "Pecentage should be 1 to 200"},
                      ResizeOKCase{"percent201", true, "201", -1, "Pecentage should be 1 to 200"},
                      ResizeOKCase{"percentEmpty", true, "", -1, "Pecentage should be 1 to 200"},
                      ResizeOKCase{"percent1", true, "1", 1, nullptr},
                      ResizeOKCase{"percent200", true, "200", 1, nullptr},
                      ResizeOKCase{"percent100IsCancel", true, "100", 0, nullptr},
                      ResizeOKCase{"widthMinus5", false, "-5", -1, "Image Width/Height must be greater than 0"},
                      ResizeOKCase{"width0", false, "0", -1, "Image Width/Height must be greater than 0"},
                      ResizeOKCase{"width640", false, "640", 1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatPanel, EachButtonAnswersWithItsFormat)
{
    for (int tag = 0; tag <= 5; ++tag) {
        FormatPanel dialog;
        dialog.showWindow();
        const int result = runWith<FormatPanel>(dialog, [tag](FormatPanel* p) {
            // The object name ties a button to its format number, so renaming the buttons in the
            // dialog breaks this lookup. The click also ends the modal run; OK is not needed.
            p->findChild<QPushButton*>(QStringLiteral("format%1").arg(tag))->click();
        });
        EXPECT_EQ(result, 1) << tag;
        EXPECT_EQ(dialog.typeFormat, tag);
    }
    // OK without a choice means jpeg.
    FormatPanel plain;
    plain.showWindow();
    EXPECT_EQ(runWith<FormatPanel>(plain, [](FormatPanel* p) { p->buttonOK->click(); }), 1);
    EXPECT_EQ(plain.typeFormat, 0);
}
