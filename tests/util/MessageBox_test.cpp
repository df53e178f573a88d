// The message box and the text input dialog: answers and default buttons by
// key, requests from worker threads, and a box that stays on the screen.
#include "util/InputTextPanel.h"
#include "support/ModalHelpers.h"
#include "util/MessageBox.h"

#include "support/TempTree.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <QTextLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Keys go where the user's would: to the focused control.
void press(QWidget* box, Qt::Key key)
{
    // When no control has the focus yet, the key goes to the box itself.
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(target, key);
}

// One scripted run of the box. A defaultButton other than 0 makes the first button answer Return,
// and 0 gives that role to the second. The expected answer is 1 for the first button and 0 for the
// second, Escape or the close box.
struct AnswerCase {
    const char* name;
    int type;
    int defaultButton;
    // R Return, E Escape, > right arrow, < left arrow, O click the first
    // button, X the window's close box.
    const char* actions;
    int expected;
    const char* firstText;
    const char* secondText; // "" when the second button is hidden
};

class MessageBoxAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswers, KeysAndButtonsGiveTheAnswer)
{
    const AnswerCase& c = GetParam();
    // The checks below sit in a callback. If it never ran they would be skipped silently, so this
    // flag is tested at the end.
    bool sawBox = false;
    // The callback has to be set up first, because runMessageBox does not return until the box is
    // closed. It may capture local variables by reference, since this function is still waiting
    // while it runs.
    whenModalAppears<MessageBox>([&](MessageBox* box) {
        sawBox = true;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("WARNING"));
        EXPECT_EQ(box->buttonOK->text(), QString::fromLatin1(c.firstText));
        EXPECT_EQ(box->buttonOK->accessibleName(), box->buttonOK->text());
        const bool twoButtons = *c.secondText != 0;
        EXPECT_EQ(!box->buttonCancel->isHidden(), twoButtons);
        if (twoButtons) {
            EXPECT_EQ(box->buttonCancel->text(), QString::fromLatin1(c.secondText));
            EXPECT_EQ(box->buttonCancel->accessibleName(), box->buttonCancel->text());
        }
        // The flag picks which button answers Return.
        EXPECT_EQ(box->buttonOK->isDefault(), c.defaultButton != 0);
        // A key can close the box and might destroy it while actions remain. The guarded pointer
        // then turns null and the loop stops instead of touching a dead object.
        QPointer<MessageBox> alive(box);
        for (const char* a = c.actions; *a && alive && alive->isVisible(); ++a) {
            switch (*a) {
            case 'R': press(box, Qt::Key_Return); break;
            case 'E': press(box, Qt::Key_Escape); break;
            case '>': press(box, Qt::Key_Right); break;
            case '<': press(box, Qt::Key_Left); break;
            case 'O': QTest::mouseClick(box->buttonOK, Qt::LeftButton); break;
            case 'X': box->close(); break;
            }
        }
        // Without this close, a box that ignored its keys would keep runMessageBox waiting and
        // hang the whole run instead of failing one case.
        if (alive && alive->isVisible()) {
            ADD_FAILURE() << "the box did not close";
            box->close();
        }
    });
    const int answer = runMessageBox(MsgBoxIconWarning, QStringLiteral("WARNING"), QStringLiteral("Proceed?"),
                                     c.type, c.defaultButton);
    EXPECT_TRUE(sawBox);
    EXPECT_EQ(answer, c.expected);
}

// Either arrow moves the default to the other button. In ">>R" it starts on No, goes to Yes and
// back to No, so Return gives 0. With a single button the arrows have nowhere to move it, so "><R"
// still answers 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxAnswers,
    ::testing::Values(
        AnswerCase{"OneButtonReturn", MsgBoxTypeOK, 1, "R", 1, "OK", ""},
        AnswerCase{"OneButtonCloseBox", MsgBoxTypeOK, 1, "X", 0, "OK", ""},
        AnswerCase{"OneButtonArrowsIgnored", MsgBoxTypeOK, 1, "><R", 1, "OK", ""},
        AnswerCase{"OneButtonFlagClearClick", MsgBoxTypeOK, 0, "O", 1, "OK", ""},
        // Return belongs to the hidden second button, so it does nothing.
        AnswerCase{"OneButtonFlagClearReturnIgnored", MsgBoxTypeOK, 0, "RE", 0, "OK", ""},
        AnswerCase{"UnknownSetIsOneButton", 9, 1, "R", 1, "OK", ""},
        AnswerCase{"YesNoDefaultNo", MsgBoxTypeYesNo, 0, "R", 0, "Yes", "No"},
        AnswerCase{"YesNoRightMakesYesDefault", MsgBoxTypeYesNo, 0, ">R", 1, "Yes", "No"},
        AnswerCase{"YesNoSecondArrowMovesBack", MsgBoxTypeYesNo, 0, ">>R", 0, "Yes", "No"},
        AnswerCase{"YesNoLeftMovesToo", MsgBoxTypeYesNo, 0, "<R", 1, "Yes", "No"},
        AnswerCase{"YesNoDefaultYes", MsgBoxTypeYesNo, 1, "R", 1, "Yes", "No"},
        AnswerCase{"YesNoDefaultYesRight", MsgBoxTypeYesNo, 1, ">R", 0, "Yes", "No"},
        AnswerCase{"OKCancelReturn", MsgBoxTypeOKCancel, 1, "R", 1, "OK", "CANCEL"},
        AnswerCase{"OKCancelEscape", MsgBoxTypeOKCancel, 1, "E", 0, "OK", "CANCEL"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(MessageBox, WorkerThreadWaitsForTheAnswerFromTheMainThread)
{
    // These are shared between the worker and the main thread, hence atomic. The answer starts at
    // -1, which no button gives, so a call that never finished can't look like a reply.
    std::atomic<bool> boxClosing{false};
    std::atomic<bool> closedBeforeReturn{false};
    std::atomic<int> answer{-1};
    QThread* boxThread = nullptr;

    QThread* worker = QThread::create([&]() {
        answer = runMessageBox(MsgBoxIconQuestion, QStringLiteral("Question"), QStringLiteral("Replace it?"),
                               MsgBoxTypeYesNo, 1);
        // Read right after the call returns: it is true only if the main thread had already
        // reached the point of answering the box.
        closedBeforeReturn = boxClosing.load();
    });
    whenModalAppears<MessageBox>([&](MessageBox* box) {
        boxThread = box->thread();
        // Set before the key is pressed, because the press may release the worker at once, and it
        // could then read the flag before a later assignment.
        boxClosing = true;
        press(box, Qt::Key_Return);
    });
    worker->start();
    // The main thread has to go on handling events while it waits, since the box runs there.
    // Blocking it until the worker ended would leave both threads waiting for each other.
    ASSERT_TRUE(waitFor([&] { return worker->isFinished(); }, 20000));
    delete worker;

    EXPECT_EQ(answer.load(), 1);
    EXPECT_TRUE(closedBeforeReturn.load()) << "the worker went on before the box closed";
    // The request came from the worker, but widgets may only be used on the main thread, so the
    // box must belong to that one.
    EXPECT_EQ(boxThread, qApp->thread());
}

TEST(MessageBox, BoxInAGivenWindowCentresOnItAndReturnsToIt)
{
    QWidget parent;
    parent.setGeometry(100, 60, 560, 360);
    parent.show();
    QPoint boxCentre;
    // The position is read while the box is open, after it has been placed and before the click
    // closes it.
    whenModalAppears<MessageBox>([&](MessageBox* box) {
        boxCentre = box->frameGeometry().center();
        QTest::mouseClick(box->buttonOK, Qt::LeftButton);
    });
    EXPECT_EQ(runMessageBoxInWindow(&parent, MsgBoxIconError, QStringLiteral("ERROR"), QStringLiteral("Failed."),
                                    MsgBoxTypeOK, 1),
              1);
    // The desktop's window frame is known only once the box is on screen: a
    // few points of slack.
    EXPECT_LE((boxCentre - parent.frameGeometry().center()).manhattanLength(), 6);
}

TEST(MessageBox, UnknownIconShowsTheInformationImage)
{
    const QImage info = MessageBox::imageForIcon(MsgBoxIconInformation);
    ASSERT_FALSE(info.isNull()) << "mb_info missing from the resources";
    // 7 has no image of its own. The loop below makes sure that icons 1 to 4 do not end up with
    // the same fallback.
    EXPECT_EQ(MessageBox::imageForIcon(7), info);
    for (int icon : {1, 2, 3, 4}) {
        SCOPED_TRACE(icon);
        const QImage other = MessageBox::imageForIcon(icon);
        ASSERT_FALSE(other.isNull());
        EXPECT_NE(other, info);
    }

    QImage shown;
    // The first half asks the lookup directly; this half checks that an open box really shows that
    // image.
    whenModalAppears<MessageBox>([&](MessageBox* box) {
        shown = box->image->pixmap().toImage();
        box->close();
    });
    runMessageBox(7, QStringLiteral("Info"), QStringLiteral("x"), MsgBoxTypeOK, 1);
    // Passing through a pixmap can change the pixel format, and images in different formats may
    // compare as unequal, so both are converted first.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              info.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The size the box takes for a message, and whether it fits on the screen.
struct BoxGeometry {
    QRect frame;
    QRect okButton;
    QSize messageSize;
};

// Opens a real box with the message, measures it while it is on screen and closes it. The values
// are copied out because the box may be gone once the call returns.
BoxGeometry geometryFor(const QString& message)
{
    BoxGeometry g;
    whenModalAppears<MessageBox>([&](MessageBox* box) {
        g.frame = box->frameGeometry();
        // Converted to screen coordinates, so the button can be compared with the available screen
        // area just as the frame can.
        g.okButton = QRect(box->buttonOK->mapToGlobal(QPoint(0, 0)), box->buttonOK->size());
        g.messageSize = box->message->size();
        box->close();
    });
    runMessageBox(MsgBoxIconInformation, QStringLiteral("Info"), message, MsgBoxTypeOK, 1);
    return g;
}

TEST(MessageBox, GrowsWithItsTextButStaysOnTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // An empty message gives the smallest size, the baseline for the rest. "Done." fits inside it
    // and must not change it.
    const BoxGeometry layoutSize = geometryFor(QString());
    const BoxGeometry shortText = geometryFor(QStringLiteral("Done."));
    EXPECT_EQ(shortText.frame.size(), layoutSize.frame.size());

    // One long line may widen the box but not heighten it; the five short lines further down must
    // heighten it.
    const BoxGeometry wider = geometryFor(QString(70, QLatin1Char('w')));
    EXPECT_GT(wider.frame.width(), layoutSize.frame.width());
    EXPECT_EQ(wider.frame.height(), layoutSize.frame.height());

    const BoxGeometry taller = geometryFor(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    EXPECT_GT(taller.frame.height(), layoutSize.frame.height());

    // A path without blanks, far wider than the screen: it wraps inside the
    // path and the buttons stay reachable.
    QString path;
    // The 120 parts add up to 1,090 characters with no blank, so wrapping at words alone could not
    // break the path.
    for (int i = 0; i < 120; ++i)
        path += QStringLiteral("/folder%1").arg(i);
    const BoxGeometry longPath = geometryFor(path);
    EXPECT_LE(longPath.frame.width(), available.width());
    EXPECT_TRUE(available.contains(longPath.frame)) << "box off screen";
    EXPECT_TRUE(available.contains(longPath.okButton)) << "button off screen";
    // Fitting the width isn't enough, as a cut-off path would fit too. The message must also be
    // taller than the single line of 70 letters.
    EXPECT_GT(longPath.messageSize.height(), wider.messageSize.height()) << "the path did not wrap";

    // Hundreds of lines: the message scrolls instead of pushing the buttons away.
    QStringList lines;
    // 400 lines are meant to be taller than the screen, so both the frame and the OK button are
    // checked against the available area.
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("file %1.txt could not be copied").arg(i);
    const BoxGeometry manyLines = geometryFor(lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(available.contains(manyLines.frame));
    EXPECT_TRUE(available.contains(manyLines.okButton));
}

// The lines the field draws at its width (the field keeps 2 points free on
// either side of its text).
int drawnLines(const QString& text, const QFont& font, int fieldWidth)
{
    QString separated = text;
    // QTextLayout does not start a new line at '\n'; it needs the Unicode line separator instead.
    separated.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(separated, font);
    QTextOption option;
    // Breaks between words where possible and inside a word otherwise, so a long path is counted
    // as several lines too.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // createLine gives an invalid line once the text is used up, which ends the loop. The width
    // must be set before the next call, because it decides how much text the current line takes.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(fieldWidth - 4);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// A line that fits the screen is never wrapped: the field is as wide as its
// longest line rounded up, not cut down to the point below, which would wrap
// that line and push the last one out of the field.
TEST(MessageBox, ALineThatFitsTheScreenIsShownWhole)
{
    QFont font = QApplication::font();
    // Set before any box is created, so that each box in the loop is laid out with this font.
    font.setPointSizeF(10.3); // a size whose text widths fall between points
    QApplication::setFont(font);
    // Thirty lengths give thirty different text widths, so the test does not depend on one width
    // that happens to land on a whole point.
    for (int length = 60; length < 90; ++length) {
        const QString text = QStringLiteral("Some words, ") + QString(length, QLatin1Char('i'))
                             + QStringLiteral(" end.\n/a/path/") + QString(length, QLatin1Char('l'));
        SCOPED_TRACE(length);
        int width = 0;
        QFont shown;
        // Width and font both come from the open box, so the lines are counted with the values the
        // box really uses.
        whenModalAppears<MessageBox>([&](MessageBox* box) {
            width = box->message->width();
            shown = box->message->font();
            box->close();
        });
        runMessageBox(MsgBoxIconInformation, QStringLiteral("Info"), text, MsgBoxTypeOK, 1);
        // The text has exactly one line break, so two lines means that neither line was wrapped.
        EXPECT_EQ(drawnLines(text, shown, width), 2);
    }
    QApplication::setFont(QFont());
}

TEST(MessageBox, MessageIsPlainText)
{
    QString shown;
    // Starts as AutoText, with which Qt guesses whether a text is markup, so the test fails if the
    // callback never stores the real format.
    Qt::TextFormat format = Qt::AutoText;
    whenModalAppears<MessageBox>([&](MessageBox* box) {
        shown = box->message->text();
        format = box->message->textFormat();
        box->close();
    });
    // Shown as markup, this file name would lose its tags and turn "&amp;" into "&". The user has
    // to see it character for character.
    const QString name = QStringLiteral("<b>bold</b> &amp; <img src=x>.txt");
    runMessageBox(MsgBoxIconError, QStringLiteral("ERROR"), name, MsgBoxTypeOK, 1);
    EXPECT_EQ(shown, name);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(InputTextPanel, OKIsEnabledOnlyForText)
{
    InputTextPanel panel;
    // The panel is shown but not run modally, so the test can type into it and look at the button
    // after each step.
    panel.showWindow();
    panel.setWindowTitle(QStringLiteral("New Folder"));
    panel.txtMsg->setText(QStringLiteral("Name of the new folder:"));
    panel.txtInput->setText(QString());
    panel.updateControls();
    EXPECT_FALSE(panel.buttonOK->isEnabled());

    // updateControls is not called after typing, so the panel itself must follow each edit, both
    // when the first letter arrives and when the last one is deleted.
    QTest::keyClicks(panel.txtInput, QStringLiteral("a"));
    EXPECT_TRUE(panel.buttonOK->isEnabled());
    QTest::keyClick(panel.txtInput, Qt::Key_Backspace);
    EXPECT_FALSE(panel.buttonOK->isEnabled());
    // Return with no text gives no answer.
    panel.cmdOK();
    // cmdOK is called directly, past the disabled button, so it has to check for empty text by
    // itself.
    EXPECT_EQ(panel.retCode, 0);
}

TEST(InputTextPanel, ReturnAnswersOneAndEscapeZero)
{
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        InputTextPanel panel;
        panel.showWindow();
        panel.txtMsg->setText(QStringLiteral("Rename:"));
        panel.txtInput->setText(QStringLiteral("report.txt"));
        panel.updateControls();
        // Set up before runModal, which returns only when the panel has been answered.
        whenModalAppears<InputTextPanel>([&](InputTextPanel* p) {
            // End drops any selection and puts the cursor last, so the "x" is appended to the name
            // instead of replacing it.
            QTest::keyClick(p->txtInput, Qt::Key_End);
            QTest::keyClicks(p->txtInput, QStringLiteral("x"));
            QTest::keyClick(p->txtInput, confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_EQ(panel.runModal(), confirm ? 1 : 0);
        // The edited text stays in the field even after Escape, so only the return value tells a
        // caller whether to use it.
        EXPECT_EQ(panel.txtInput->text(), QStringLiteral("report.txtx"));
    }
}

} // namespace
