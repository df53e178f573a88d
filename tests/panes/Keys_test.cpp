// The file view's keys over a real folder: each fixed key command, the
// type-ahead and the Delete key's release, then the same keys sent as real
// events to the list.
#include "model/Settings.h"
#include "model/Volumes.h"
#include "panes/FileViewController.h"
#include "panes/FileViewHost.h"
#include "support/TempTree.h"

#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QSet>
#include <gtest/gtest.h>

// Sends key events to a real FileViewController over a temporary folder and compares the cursor,
// marks, typed text, current folder and outgoing calls with expected values. A table row holds the
// state before a key and the state after it, and one parameterised test plays the rows; the
// remaining tests cover what a single key press cannot show, such as releases, the timer and input
// methods. Calls made through the host and calls to the view's own overridden methods land in one
// global list, so their relative order is checked too. The folder tree is shared by the tests of a
// suite, so a test must leave its files unchanged, while the view, host and volume table are set
// up anew for each test.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Every call the keys make into the application and the later parts, in
// order: "cmdHome:", "doFileWork:2", "selectNextTab:1", "open:<path>", ...
QStringList g_calls;

// Takes the place of the application window: a call is written down and has no effect, so a key
// that hands work to the window leaves the cursor and marks as the view itself set them.
class RecordingHost : public FileViewHost {
public:
    void focusAnotherPane(FileViewController*) override { g_calls << QStringLiteral("focusAnotherPane"); }
    void performCommand(const QString& action, FileViewController*) override { g_calls << action; }
    void doFileWork(int jobType) override { g_calls << QStringLiteral("doFileWork:%1").arg(jobType); }
    // No test sets previewShown, so the view is told throughout that the preview is closed.
    bool isQuickLookVisible() const override { return previewShown; }
    // Only the commands a case names exist; like the real window, this one
    // has neither the Home command nor the preview window yet.
    bool isCommandAvailable(const QString& action) const override { return available.contains(action); }
    void selectNextTab(FileViewController*, bool backwards) override
    {
        // The flag prints as 1 or 0: Option+Left gives "selectNextTab:1" and Option+Right gives
        // "selectNextTab:0".
        g_calls << QStringLiteral("selectNextTab:%1").arg(backwards);
    }
    bool previewShown = false;
    QSet<QString> available;
};

// The view under test, with its outward actions replaced by entries in g_calls, so no file is
// opened and no folder is measured. It also makes setThumbnialView public, which lets a case
// choose the mode directly.
class KeysView : public FileViewController {
public:
    using FileViewController::setThumbnialView;
    // The grid's row count is supplied by the test instead of coming from a real layout. That
    // fixes the step of Up and Down in thumbnail mode, whatever the size of the widget.
    qint64 thumbnailRows = 0;

protected:
    // Gives members of FileViewController, such as create<KeysView>(), access to the protected
    // constructor.
    friend class FileViewController;
    KeysView() = default;

    void closeQuickLook() override { g_calls << QStringLiteral("closeQuickLook"); }
    void cmdToggleImageViewMode() override { g_calls << QStringLiteral("cmdToggleImageViewMode"); }
    qint64 numberOfThumbnailRows() override { return thumbnailRows; }
    // The row is recorded even when it holds a plain file: Space on row 4, banana.txt, is expected
    // to give "calcSizeOfDir:4".
    void calcSizeOfDir(qint64 row) override { g_calls << QStringLiteral("calcSizeOfDir:%1").arg(row); }
    void workspaceOpenFile(const QString& path) override { g_calls << QStringLiteral("open:") + path; }
    // Records the application id, or "-" when there is none, and the number of paths. No expected
    // list contains such an entry, so a key that took this route would fail its case.
    void workspaceOpenFiles(const QStringList& paths, const std::optional<QString>& id) override
    {
        g_calls << QStringLiteral("openWith:%1:%2").arg(id.value_or(QStringLiteral("-"))).arg(paths.size());
    }
};

// The listing, sorted by name with folders first:
//   0 ..  1 alpha/  2 beta/  3 apple.txt  4 banana.txt  5 cherry.txt
//   6 date.txt  7 elder.txt  8 fig.txt  9 grape.txt  10 prepare.sh
//   11 Report.doc  12 zebra.txt
const QStringList kFiles = {QStringLiteral("apple.txt"), QStringLiteral("banana.txt"), QStringLiteral("cherry.txt"),
                            QStringLiteral("date.txt"),  QStringLiteral("elder.txt"),  QStringLiteral("fig.txt"),
                            QStringLiteral("grape.txt"), QStringLiteral("prepare.sh"), QStringLiteral("Report.doc"),
                            QStringLiteral("zebra.txt")};
// The ".." row, two folders and ten files. Adding a file to kFiles changes this count and shifts
// the row numbers used throughout the table.
constexpr qint64 kRows = 13;
constexpr qint64 kLast = 12;
// The list is sized to show this many rows.
constexpr qint64 kPage = 5;

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kOption = Qt::AltModifier;
// These two follow Qt's macOS mapping, where the Command key is reported as ControlModifier and
// the Control key as MetaModifier. On Linux, kCommand is therefore the Ctrl key and kControl the
// Meta key.
const Qt::KeyboardModifiers kCommand = Qt::ControlModifier;
const Qt::KeyboardModifiers kControl = Qt::MetaModifier;

// The text X11 gives a key.
QString textOfKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt's letter key codes are consecutive, so the distance from Key_A is also the distance from
    // 'a': Key_R is 17 further on and gives "r", or "R" with Shift. Other modifiers leave the text
    // as it is, so kControl with Key_Z still carries "z".
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c(u'a' + (key - Qt::Key_A));
        return modifiers.testFlag(Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c);
    }
    switch (key) {
    case Qt::Key_Space: return QStringLiteral(" ");
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backtab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Delete: return QStringLiteral("\x7f");
    case Qt::Key_QuoteLeft: return QStringLiteral("`");
    case Qt::Key_Backslash: return QStringLiteral("\\");
    case Qt::Key_Period: return QStringLiteral(".");
    // Arrows, Home, End, the page keys and function keys carry no text, so the handler must
    // recognise them by their key code.
    default: return QString();
    }
}

// Rows of the table fill these fields by position, so a new field must go at the end with a
// default value, as available does, or each row has to be changed.
struct KeyCase {
    const char* name;
    // Before the key.
    QString folder; // relative to the fixture, "" for the fixture itself
    // Rows are indexes into listFiles(), with ".." at 0.
    qint64 cursor;
    std::vector<qint64> marked;
    // Lower-case a to z only: KeyDown turns a letter into a key code by its distance from 'a'.
    QString typed; // typed first, letter by letter
    bool thumbnails;
    // The key.
    int key;
    Qt::KeyboardModifiers modifiers;
    // After it.
    bool passedOn; // left to the list
    // For a key left to the list this equals the starting row, because the case calls the view's
    // handler directly and the list never gets to make its own move.
    qint64 cursorAfter;
    // In ascending order, as markedRows() returns them.
    std::vector<qint64> markedAfter;
    // Also decides whether the filter field is expected to be visible: it is shown exactly while
    // this text is not empty.
    QString typedAfter;
    QString folderAfter;
    // In the order they are made. An "@" stands for the path of the fixture, which is not known
    // until the tree has been created.
    QStringList calls;
    // The application's commands that exist for the case, beside the Trash.
    QStringList available = {};
};

// Makes GoogleTest name the case in its messages instead of dumping the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

// The folder ".." of the fixture's parent is never loaded: the rows that
// go up start in a subfolder.
const QString kAlpha = QStringLiteral("alpha");
// These strings are built at run time and copied into the table below, so they must stay defined
// above it: globals of one source file are initialised in the order they appear.
const QString kRoot = QString();
// A marker, not a path. It resolves to the same folder as kRoot but differs from it as a string,
// so a row can say that the key jumped to the volume. The cursor tells the two apart: Backspace in
// alpha lands on row 1, the folder just left, while the jump to the volume lands on row 0.
const QString kVolume = QStringLiteral("@volume");

// Marking by moving covers the rows passed over and leaves out the row landed on: Shift+PageDown
// from 3 marks 3 to 7 and stops on 8, and Shift+Up from 5 marks 5 and stops on 4. At the end of
// the list the last row is marked as well, so Shift+End from 9 gives 9 to 12. Row 0 is "..", which
// stays unmarked: Shift+Home from 7 gives 1 to 7. In the grid, Shift+Down from 2 passes three
// items, marks 2 to 4 and stops on 5.
const KeyCase kKeyCases[] = {
    // Cursor movement and marking by moving.
    {"Home", kRoot, 7, {}, {}, false, Qt::Key_Home, kNone, false, 0, {}, {}, kRoot, {}},
    {"ShiftHomeMarksUpToTheTop", kRoot, 7, {}, {}, false, Qt::Key_Home, kShift, false, 0, {1, 2, 3, 4, 5, 6, 7}, {}, kRoot, {}},
    {"End", kRoot, 2, {}, {}, false, Qt::Key_End, kNone, false, kLast, {}, {}, kRoot, {}},
    {"ShiftEndMarksDownToTheLastRow", kRoot, 9, {}, {}, false, Qt::Key_End, kShift, false, kLast, {9, 10, 11, 12}, {}, kRoot, {}},
    {"PageUp", kRoot, 7, {}, {}, false, Qt::Key_PageUp, kNone, false, 7 - kPage, {}, {}, kRoot, {}},
    {"PageUpStopsAtTheTop", kRoot, 3, {}, {}, false, Qt::Key_PageUp, kNone, false, 0, {}, {}, kRoot, {}},
    {"ShiftPageUp", kRoot, 7, {}, {}, false, Qt::Key_PageUp, kShift, false, 2, {3, 4, 5, 6, 7}, {}, kRoot, {}},
    {"PageDown", kRoot, 3, {}, {}, false, Qt::Key_PageDown, kNone, false, 3 + kPage, {}, {}, kRoot, {}},
    {"PageDownStopsAtTheLastRow", kRoot, 10, {}, {}, false, Qt::Key_PageDown, kNone, false, kLast, {}, {}, kRoot, {}},
    {"ShiftPageDown", kRoot, 3, {}, {}, false, Qt::Key_PageDown, kShift, false, 8, {3, 4, 5, 6, 7}, {}, kRoot, {}},
    {"DownIsTheListsOwn", kRoot, 5, {}, {}, false, Qt::Key_Down, kNone, true, 5, {}, {}, kRoot, {}},
    {"ShiftDown", kRoot, 5, {}, {}, false, Qt::Key_Down, kShift, false, 6, {5}, {}, kRoot, {}},
    {"ShiftOptionDown", kRoot, 5, {}, {}, false, Qt::Key_Down, kShift | kOption, false, kLast, {5, 6, 7, 8, 9, 10, 11, 12}, {}, kRoot, {}},
    {"OptionDown", kRoot, 5, {}, {}, false, Qt::Key_Down, kOption, false, kLast, {}, {}, kRoot, {}},
    {"UpIsTheListsOwn", kRoot, 5, {}, {}, false, Qt::Key_Up, kNone, true, 5, {}, {}, kRoot, {}},
    {"ShiftUp", kRoot, 5, {}, {}, false, Qt::Key_Up, kShift, false, 4, {5}, {}, kRoot, {}},
    {"ShiftOptionUp", kRoot, 5, {}, {}, false, Qt::Key_Up, kShift | kOption, false, 0, {1, 2, 3, 4, 5}, {}, kRoot, {}},
    {"OptionUp", kRoot, 5, {}, {}, false, Qt::Key_Up, kOption, false, 0, {}, {}, kRoot, {}},
    {"LeftIsTheListsOwn", kRoot, 5, {}, {}, false, Qt::Key_Left, kNone, true, 5, {}, {}, kRoot, {}},
    {"RightIsTheListsOwn", kRoot, 5, {}, {}, false, Qt::Key_Right, kNone, true, 5, {}, {}, kRoot, {}},
    {"ShiftLeftMarksUpToTheTop", kRoot, 5, {}, {}, false, Qt::Key_Left, kShift, false, 0, {1, 2, 3, 4, 5}, {}, kRoot, {}},
    {"ShiftRightMarksDownToTheEnd", kRoot, 5, {}, {}, false, Qt::Key_Right, kShift, false, kLast, {5, 6, 7, 8, 9, 10, 11, 12}, {}, kRoot, {}},
    {"OptionLeftPreviousTab", kRoot, 5, {}, {}, false, Qt::Key_Left, kOption, false, 5, {}, {}, kRoot, {"selectNextTab:1"}},
    {"OptionShiftLeftPreviousTab", kRoot, 5, {}, {}, false, Qt::Key_Left, kOption | kShift, false, 5, {}, {}, kRoot, {"selectNextTab:1"}},
    {"OptionRightNextTab", kRoot, 5, {}, {}, false, Qt::Key_Right, kOption, false, 5, {}, {}, kRoot, {"selectNextTab:0"}},
    // In thumbnail mode Left and Right move within the grid, and Up and
    // Down by a grid row (13 items in 5 rows: 3 per row).
    {"ThumbnailShiftLeftMarksTheNeighbour", kRoot, 5, {}, {}, true, Qt::Key_Left, kShift, false, 4, {5}, {}, kRoot, {}},
    {"ThumbnailShiftOptionLeft", kRoot, 5, {}, {}, true, Qt::Key_Left, kShift | kOption, false, 4, {5}, {}, kRoot, {}},
    {"ThumbnailShiftRight", kRoot, 5, {}, {}, true, Qt::Key_Right, kShift, false, 6, {5}, {}, kRoot, {}},
    {"ThumbnailOptionLeftPreviousTab", kRoot, 5, {}, {}, true, Qt::Key_Left, kOption, false, 5, {}, {}, kRoot, {"selectNextTab:1"}},
    {"ThumbnailOptionRightNextTab", kRoot, 5, {}, {}, true, Qt::Key_Right, kOption, false, 5, {}, {}, kRoot, {"selectNextTab:0"}},
    {"ThumbnailLeftIsTheGridsOwn", kRoot, 5, {}, {}, true, Qt::Key_Left, kNone, true, 5, {}, {}, kRoot, {}},
    {"ThumbnailShiftDownByAGridRow", kRoot, 2, {}, {}, true, Qt::Key_Down, kShift, false, 5, {2, 3, 4}, {}, kRoot, {}},
    {"ThumbnailShiftUpByAGridRow", kRoot, 8, {}, {}, true, Qt::Key_Up, kShift, false, 5, {6, 7, 8}, {}, kRoot, {}},
    // Marking, measuring, the other pane and the home folder.
    {"SpaceMarksAndMeasures", kRoot, 4, {}, {}, false, Qt::Key_Space, kNone, false, 4, {4}, {}, kRoot, {"calcSizeOfDir:4"}},
    {"SpaceUnmarks", kRoot, 4, {4, 6}, {}, false, Qt::Key_Space, kNone, false, 4, {6}, {}, kRoot, {"calcSizeOfDir:4"}},
    {"ShiftSpace", kRoot, 1, {}, {}, false, Qt::Key_Space, kShift, false, 1, {1}, {}, kRoot, {"calcSizeOfDir:1"}},
    {"TabToTheOtherPane", kRoot, 4, {}, {}, false, Qt::Key_Tab, kNone, false, 4, {}, {}, kRoot, {"focusAnotherPane"}},
    {"ShiftTabToTheOtherPane", kRoot, 4, {}, {}, false, Qt::Key_Backtab, kShift, false, 4, {}, {}, kRoot, {"focusAnotherPane"}},
    {"OptionTabSwapsTheMode", kRoot, 4, {}, {}, false, Qt::Key_Tab, kOption, false, 4, {}, {}, kRoot, {"cmdToggleImageViewMode"}},
    {"GraveGoesHome", kRoot, 4, {}, {}, false, Qt::Key_QuoteLeft, kNone, false, 4, {}, {}, kRoot, {"cmdHome:"}, {"cmdHome:"}},
    {"CommandGraveGoesHome", kRoot, 4, {}, {}, false, Qt::Key_QuoteLeft, kCommand, false, 4, {}, {}, kRoot, {"cmdHome:"}, {"cmdHome:"}},
    {"GraveIsLeftAloneWithoutAHomeCommand", kRoot, 4, {}, {}, false, Qt::Key_QuoteLeft, kNone, true, 4, {}, {}, kRoot, {}},
    {"EscapeClearsTheMarksAndThePreview", kRoot, 4, {3, 5, 9}, {}, false, Qt::Key_Escape, kNone, false, 4, {}, {}, kRoot, {"closeQuickLook"}},
    // Opening and leaving folders.
    {"ReturnEntersAFolder", kRoot, 1, {}, {}, false, Qt::Key_Return, kNone, false, 0, {}, {}, kAlpha, {}},
    {"EnterEntersAFolder", kRoot, 2, {}, {}, false, Qt::Key_Enter, Qt::KeypadModifier, false, 0, {}, {}, QStringLiteral("beta"), {}},
    {"ReturnOnDotDotGoesUp", kAlpha, 0, {}, {}, false, Qt::Key_Return, kNone, false, 1, {}, {}, kRoot, {}},
    {"ReturnOnAPreviewTypeShowsThePreview", kRoot, 3, {}, {}, false, Qt::Key_Return, kNone, false, 3, {}, {}, kRoot, {"cmdView:"}, {"cmdView:"}},
    {"ReturnOnAPreviewTypeOpensItWithoutAPreviewWindow", kRoot, 3, {}, {}, false, Qt::Key_Return, kNone, false, 3, {}, {}, kRoot, {"open:@/apple.txt", "closeQuickLook"}},
    {"ReturnOnAFileOpensIt", kRoot, 10, {}, {}, false, Qt::Key_Return, kNone, false, 10, {}, {}, kRoot, {"open:@/prepare.sh", "closeQuickLook"}},
    {"CommandReturnOpensAFileInItsApplication", kRoot, 3, {}, {}, false, Qt::Key_Return, kCommand, false, 3, {}, {}, kRoot, {"open:@/apple.txt", "closeQuickLook"}},
    {"CommandReturnEntersAFolder", kRoot, 1, {}, {}, false, Qt::Key_Return, kCommand, false, 0, {}, {}, kAlpha, {}},
    {"ShiftReturnIsLeftAlone", kRoot, 1, {}, {}, false, Qt::Key_Return, kShift, true, 1, {}, {}, kRoot, {}},
    {"ControlReturnIsLeftAlone", kRoot, 1, {}, {}, false, Qt::Key_Return, kControl, true, 1, {}, {}, kRoot, {}},
    {"BackspaceGoesUp", kAlpha, 0, {}, {}, false, Qt::Key_Backspace, kNone, false, 1, {}, {}, kRoot, {}},
    {"OptionBackspaceGoesToTheVolume", kAlpha, 0, {}, {}, false, Qt::Key_Backspace, kOption, false, 0, {}, {}, kVolume, {}},
    {"BackslashGoesToTheVolume", kAlpha, 0, {}, {}, false, Qt::Key_Backslash, kNone, false, 0, {}, {}, kVolume, {}},
    {"ForwardDeleteActsOnItsRelease", kRoot, 4, {}, {}, false, Qt::Key_Delete, kNone, false, 4, {}, {}, kRoot, {}},
    {"OtherKeysAreLeftAlone", kRoot, 4, {}, {}, false, Qt::Key_F2, kNone, true, 4, {}, {}, kRoot, {}},
    {"ShiftLetterIsLeftAlone", kRoot, 4, {}, {}, false, Qt::Key_R, kShift, true, 4, {}, {}, kRoot, {}},
    {"PunctuationIsLeftAlone", kRoot, 4, {}, {}, false, Qt::Key_Period, kNone, true, 4, {}, {}, kRoot, {}},
    // Type-ahead: letters search the whole list, ignoring case.
    {"LettersFindTheFirstMatch", kRoot, kLast, {}, QStringLiteral("r"), false, Qt::Key_E, kNone, false, 10, {}, QStringLiteral("re"), kRoot, {}},
    {"ControlLetterTypesToo", kRoot, kLast, {}, {}, false, Qt::Key_Z, kControl, false, kLast, {}, QStringLiteral("z"), kRoot, {}},
    {"DownFindsTheNextMatch", kRoot, 10, {}, QStringLiteral("re"), false, Qt::Key_Down, kNone, false, 11, {}, QStringLiteral("re"), kRoot, {}},
    {"DownWrapsToTheTop", kRoot, 11, {}, QStringLiteral("re"), false, Qt::Key_Down, kNone, false, 10, {}, QStringLiteral("re"), kRoot, {}},
    {"RightIsDown", kRoot, 10, {}, QStringLiteral("re"), false, Qt::Key_Right, kNone, false, 11, {}, QStringLiteral("re"), kRoot, {}},
    {"UpWrapsToTheBottom", kRoot, 10, {}, QStringLiteral("re"), false, Qt::Key_Up, kNone, false, 11, {}, QStringLiteral("re"), kRoot, {}},
    {"AloneMatchStaysPut", kRoot, kLast, {}, QStringLiteral("zeb"), false, Qt::Key_Down, kNone, false, kLast, {}, QStringLiteral("zeb"), kRoot, {}},
    {"SpaceMarksWithoutMeasuring", kRoot, 10, {}, QStringLiteral("re"), false, Qt::Key_Space, kNone, false, 10, {10}, QStringLiteral("re"), kRoot, {}},
    {"BackspaceTakesBackALetter", kRoot, 10, {}, QStringLiteral("re"), false, Qt::Key_Backspace, kNone, false, 10, {}, QStringLiteral("r"), kRoot, {}},
    {"BackspaceOnTheLastLetterEndsIt", kRoot, 5, {}, QStringLiteral("r"), false, Qt::Key_Backspace, kNone, false, 5, {}, {}, kRoot, {}},
    {"EscapeEndsTheTypeAheadOnly", kRoot, 10, {11}, QStringLiteral("re"), false, Qt::Key_Escape, kNone, false, 10, {11}, {}, kRoot, {}},
    {"ReturnKeepsTheTypedText", kRoot, 10, {}, QStringLiteral("re"), false, Qt::Key_Return, kNone, false, 10, {}, QStringLiteral("re"), kRoot, {"open:@/prepare.sh", "closeQuickLook"}},
    {"HomeKeepsTheTypedText", kRoot, 10, {}, QStringLiteral("re"), false, Qt::Key_Home, kNone, false, 0, {}, QStringLiteral("re"), kRoot, {}},
    {"ShiftEndsNothing", kRoot, 10, {}, QStringLiteral("re"), false, Qt::Key_R, kShift, true, 10, {}, QStringLiteral("re"), kRoot, {}},
};

// Serves both the parameterised test and the plain TEST_F tests below, which must not call
// GetParam() because they have no parameter. GoogleTest treats the two kinds as separate suites,
// so the shared tree is built and deleted once for each.
class KeyTable : public ::testing::TestWithParam<KeyCase> {
protected:
    static void SetUpTestSuite()
    {
        // The row numbers and the list mode that the cases count on must not depend on settings
        // left by tests that ran earlier in the same process.
        appSettings->setIsShowingHiddenItems(false);
        appSettings->setIsThumbnailViewAuto(false);
        tree = new TempTree;
        // The folder inside alpha gives it two rows, ".." and inner, which is the count KeyDown
        // demands of any start folder other than the root. beta stays empty.
        tree->folder(QStringLiteral("alpha/inner"));
        tree->folder(QStringLiteral("beta"));
        for (const QString& name : kFiles)
            tree->file(name, "x");
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }
    void SetUp() override
    {
        // The volume table is global to the process, so it is kept here and put back in TearDown.
        savedVolumes = volumePathsByTag();
        // The fixture stands for a mounted disk: its root is the volume root.
        setVolumePathsByTag({{0, QStringLiteral("/")}, {1, tree->path()}});
        // The host is a member of the fixture and is passed by address, so TearDown has to detach
        // it before the fixture is destroyed.
        setFileViewHost(&host);
        g_calls.clear();
        view = FileViewController::create<KeysView>();
        FileListView* list = view->fileView();
        // Header, both frame edges and five row heights, plus two spare pixels. With a header of
        // 24, a frame of 1 and rows of 20 that is 24 + 2 + 100 + 2 = 128. The spare must stay
        // smaller than a row, or the page would no longer be kPage rows.
        list->resize(400, list->horizontalHeader()->sizeHint().height() + 2 * list->frameWidth()
                              + int(kPage * view->tableViewHeightOfRow(0)) + 2);
        list->show();
    }
    // The host goes first, so nothing done while closing can reach it. The folder watch is dropped
    // next, as the tree outlives this view, and the list widget is deleted while its controller
    // still exists.
    void TearDown() override
    {
        setFileViewHost(nullptr);
        view->uninstallFileMonitor();
        delete view->fileView();
        setVolumePathsByTag(savedVolumes);
    }

    // Resolves both the start folder and the expected one, so a case compares full paths built the
    // same way.
    QString folderOf(const QString& relative) const
    {
        if (relative == kVolume)
            return tree->path();
        return relative.isEmpty() ? tree->path() : tree->path(relative);
    }
    std::vector<qint64> markedRows() const
    {
        std::vector<qint64> rows;
        for (size_t i = 0; i < view->listFiles().size(); ++i)
            if (view->listFiles()[i]->Marked())
                rows.push_back(qint64(i));
        return rows;
    }
    // Returns what the handler returns: false when the view used the key, true when it is left to
    // the list. The event goes straight to the handler, past the widget and its focus.
    bool press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, textOfKey(key, modifiers));
        return view->keyDownHandler(&event);
    }

    static inline TempTree* tree = nullptr;
    VolumeTable savedVolumes;
    RecordingHost host;
    std::shared_ptr<KeysView> view;
};

} // namespace

// The order of the preparation matters. Typing moves the cursor to a match, so the cursor is
// placed afterwards; loading the folder and typing may record calls, so the list is cleared last,
// just before the key.
TEST_P(KeyTable, KeyDown)
{
    const KeyCase& c = GetParam();
    ASSERT_TRUE(view->chDir(folderOf(c.folder)));
    ASSERT_EQ(qint64(view->listFiles().size()), c.folder.isEmpty() ? kRows : 2);
    // The page keys are expected to move by kPage, so a list of another height would make their
    // rows meaningless; the case stops here instead.
    ASSERT_EQ(view->numberOfShowItem(), kPage);
    view->setThumbnialView(c.thumbnails);
    view->thumbnailRows = c.thumbnails ? 5 : 0;
    // The letters go through the handler like real typing, which starts the type-ahead; 'r' is 17
    // after 'a' and becomes Key_R. The view must use each one, or the case stops.
    for (const QChar letter : c.typed)
        ASSERT_FALSE(press(Qt::Key_A + (letter.unicode() - u'a'), kNone));
    for (const qint64 row : c.marked)
        view->listFiles()[size_t(row)]->setMarked(true);
    view->selectIndexes(std::vector<qint64>{c.cursor}, false);
    // Trash exists in every case, so the row for the Delete press shows that the press alone asks
    // for nothing even though the command could run.
    host.available = {QStringLiteral("cmdTrash:")};
    for (const QString& command : c.available)
        host.available.insert(command);
    g_calls.clear();

    EXPECT_EQ(press(c.key, c.modifiers), c.passedOn);

    EXPECT_EQ(view->currentPath(), folderOf(c.folderAfter));
    EXPECT_EQ(view->selectedIndex(), c.cursorAfter);
    EXPECT_EQ(markedRows(), c.markedAfter);
    EXPECT_EQ(view->typedString(), c.typedAfter);
    // The flag, the widget and its text are checked separately, since they must agree: after
    // Backspace on a single typed letter the text is empty and the field is gone.
    EXPECT_EQ(view->isFilterShown(), !c.typedAfter.isEmpty());
    EXPECT_EQ(view->txtFilter()->isVisible(), !c.typedAfter.isEmpty());
    EXPECT_EQ(view->txtFilter()->text(), c.typedAfter);
    QStringList calls = g_calls;
    // Loading another folder closes the preview window on its own.
    if (c.folderAfter != c.folder)
        calls.removeAll(QStringLiteral("closeQuickLook"));
    QStringList expected = c.calls;
    // Works on a copy because the parameter is const: "open:@/apple.txt" becomes "open:", the
    // fixture's path and "/apple.txt".
    expected.replaceInStrings(QStringLiteral("@"), tree->path());
    EXPECT_EQ(calls, expected);
}

// The case name becomes part of the test name, as in FileViewKeys/KeyTable.KeyDown/Home, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(FileViewKeys, KeyTable, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Marked rows count before the cursor: with 3 and 5 marked, a cursor on ".." still leads to the
// Trash, while ".." without marks leads to nothing.
TEST_F(KeyTable, TheForwardDeleteReleaseTrashesOrDeletesTheSelection)
{
    ASSERT_TRUE(view->chDir(tree->path()));
    host.available = {QStringLiteral("cmdTrash:")};
    const struct {
        const char* name;
        qint64 cursor;
        std::vector<qint64> marked;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        QStringList calls;
    } cases[] = {
        {"the cursor item to the Trash", 4, {}, kNone, false, {"cmdTrash:"}},
        {"marked items to the Trash", 0, {3, 5}, kNone, false, {"cmdTrash:"}},
        {"Shift deletes", 4, {}, kShift, false, {"doFileWork:2"}},
        {"nothing selected on the .. row", 0, {}, kNone, false, {}},
        {"a repeated release asks nothing", 4, {}, kNone, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One view plays all these cases, so marks must not carry over: with rows 3 and 5 still
        // marked, the case on the ".." row would ask for the Trash.
        view->selectItems(std::nullopt);
        for (const qint64 row : c.marked)
            view->listFiles()[size_t(row)]->setMarked(true);
        view->selectIndexes(std::vector<qint64>{c.cursor}, false);
        g_calls.clear();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, c.modifiers, QStringLiteral("\x7f"), c.autoRepeat);
        // The release counts as used even when it asks for nothing, as on ".." or for a repeat.
        // The Backspace release after the loop is passed on.
        EXPECT_FALSE(view->keyUpHandler(&release));
        EXPECT_EQ(g_calls, c.calls);
    }
    QKeyEvent other(QEvent::KeyRelease, Qt::Key_Backspace, kNone, QStringLiteral("\b"));
    EXPECT_TRUE(view->keyUpHandler(&other));
}

TEST_F(KeyTable, TheTypeAheadEndsWhenItsTimerFires)
{
    ASSERT_TRUE(view->chDir(tree->path()));
    ASSERT_FALSE(press(Qt::Key_F, kNone));
    EXPECT_EQ(view->selectedIndex(), 8); // fig.txt
    QTimer* reset = nullptr;
    // The timer is recognised by its traits: running, single-shot and set to 5000 ms. Changing the
    // type-ahead's delay means changing this number too.
    for (QTimer* timer : view->findChildren<QTimer*>())
        if (timer->isActive() && timer->isSingleShot() && timer->interval() == 5000)
            reset = timer;
    ASSERT_NE(reset, nullptr);

    // Fired at once instead of after five seconds.
    reset->start(0);
    ASSERT_TRUE(waitFor([&] { return view->typedString().isEmpty(); }));
    EXPECT_FALSE(view->txtFilter()->isVisible());
    // The pointer is kept for the checks below: the same timer must be idle now and running again
    // after the next letter.
    EXPECT_FALSE(reset->isActive());

    // The next letter starts a new search.
    ASSERT_FALSE(press(Qt::Key_D, kNone));
    // The old "f" is gone; had it stayed, the text would be "fd", which matches no name in the
    // listing.
    EXPECT_EQ(view->typedString(), QStringLiteral("d"));
    EXPECT_EQ(view->selectedIndex(), 6); // date.txt
    EXPECT_TRUE(reset->isActive());
}

TEST_F(KeyTable, HangulFromAnInputMethodTypesItsLatinKeys)
{
    ASSERT_TRUE(view->chDir(tree->path()));
    // An input method delivers finished text in an event of its own, without a key press, so this
    // goes to the list widget and not through press().
    QInputMethodEvent jamo;
    jamo.setCommitString(QString(QChar(0x3131))); // the key of "r"
    QApplication::sendEvent(view->fileView(), &jamo);
    EXPECT_EQ(view->typedString(), QStringLiteral("r"));
    // The first name that contains an "r" anywhere, since the search is not tied to the start of a
    // name.
    EXPECT_EQ(view->selectedIndex(), 5); // cherry.txt

    // A composed syllable is appended as it is, and matches nothing here.
    QInputMethodEvent syllable;
    syllable.setCommitString(QString::fromUtf8("가"));
    QApplication::sendEvent(view->fileView(), &syllable);
    EXPECT_EQ(view->typedString(), QString::fromUtf8("r가"));
    // A search without a match leaves the cursor where the previous letter put it.
    EXPECT_EQ(view->selectedIndex(), 5);
}

// The keys as the list receives them, by the keyboard alone: down the list,
// into a folder and out again, marking, and on to the other pane.
TEST_F(KeyTable, TheMainRoadWorksFromTheKeyboard)
{
    ASSERT_TRUE(view->chDir(tree->path()));
    host.available = {QStringLiteral("cmdTrash:")};
    FileListView* list = view->fileView();
    list->activateWindow();
    list->setFocus();
    view->selectIndexes(std::vector<qint64>{0}, false);

    // Here the list gets the event as well, so a plain arrow that the handler passes on does move
    // the cursor: 0 to 1 to 2.
    QTest::keyClick(list, Qt::Key_Down); // the list's own move
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(view->selectedIndex(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(view->selectedIndex(), 1);
    QTest::keyClick(list, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(view->currentPath(), tree->path(QStringLiteral("alpha")));
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(view->currentPath(), tree->path());
    EXPECT_EQ(view->selectedIndex(), 1); // back on the folder just left

    QTest::keyClick(list, Qt::Key_End);
    // From the last row, 12, the first press marks 12 and moves to 11, the second marks 11 and
    // moves to 10, and Space then marks 10 in place.
    QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(markedRows(), (std::vector<qint64>{10, 11, 12}));

    // Tab never moves the focus along the window's chain: it goes to the
    // other pane.
    g_calls.clear();
    QTest::keyClick(list, Qt::Key_Tab);
    // Shift+Tab is sent here as Key_Tab with Shift, while the table sends it as Key_Backtab; both
    // forms must lead to the other pane.
    QTest::keyClick(list, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(g_calls, (QStringList{"focusAnotherPane", "focusAnotherPane"}));

    // Held down, Delete repeats its press and its release; only the final
    // release asks.
    g_calls.clear();
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), repeat > 0);
        // Across the three rounds the press is flagged as a repeat from the second on, and the
        // release in the first two, so the third release is the one that counts.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), repeat < 2);
        QApplication::sendEvent(list, &press);
        QApplication::sendEvent(list, &release);
    }
    EXPECT_EQ(g_calls, QStringList{"cmdTrash:"});
}
