/*
 * Lays out the conflict answers and lets the keyboard choose among them. Key presses reach
 * handleKey in two ways, through the filter on each button and through the sheet's own
 * keyPressEvent; it presses the button that holds Return or moves that role on with the focus. The
 * order of buttons() must match the Position enum, because positions index that list.
 * openPanelSheet shows a dialog over a panel and keeps the panel's controls off until it finishes.
 */
#include "jobs/ConflictPanelDelegate.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ConflictPanelDelegate::ConflictPanelDelegate(QWidget* panel)
    : QDialog(panel, Qt::Sheet)
{
    setWindowModality(Qt::NonModal);
    setWindowTitle(tr("Conflict"));
    auto* root = new QVBoxLayout(this);
    txtMsg = new QLabel(this);
    txtMsg->setTextFormat(Qt::PlainText);
    txtMsg->setAccessibleName(tr("Message"));
    txtMsg->setWordWrap(true);
    root->addWidget(txtMsg);

    auto* grid = new QGridLayout;
    const auto make = [this](const QString& title) {
        auto* button = new QPushButton(title, this);
        button->setAccessibleName(title);
        // Return belongs to the one button that holds it, not to whichever
        // has the focus.
        button->setAutoDefault(false);
        button->installEventFilter(this);
        return button;
    };
    skipButton = make(tr("Skip"));
    overwriteButton = make(tr("Overwrite"));
    overwriteOldButton = make(tr("Overwrite Old"));
    skipAllButton = make(tr("Skip All"));
    overwriteAllButton = make(tr("Overwrite All"));
    keepBothButton = make(tr("Keep Both"));
    cancelButton = make(tr("Cancel"));
    const QList<QPushButton*> all = buttons();
    // Skip to Keep Both fill two rows by their index: Keep Both, 5, lands in row 1, column 2.
    // Cancel is placed by hand, as its index 6 would put it at the left of the third row.
    for (int i = 0; i < Cancel; ++i)
        grid->addWidget(all[i], i / 3, i % 3);
    grid->addWidget(cancelButton, 2, 2);
    root->addLayout(grid);

    resetKeyboard();
}

QList<QPushButton*> ConflictPanelDelegate::buttons() const
{
    return {skipButton, overwriteButton, overwriteOldButton, skipAllButton,
            overwriteAllButton, keepBothButton, cancelButton};
}

void ConflictPanelDelegate::setMessage(const QString& text)
{
    txtMsg->setText(text);
}

void ConflictPanelDelegate::resetKeyboard()
{
    moveReturnTo(skipButton);
}

void ConflictPanelDelegate::moveReturnTo(QPushButton* button)
{
    for (QPushButton* each : buttons())
        each->setDefault(each == button);
    returnButton_ = button;
    button->setFocus(Qt::OtherFocusReason);
}

// Left and Right wrap round at the ends. Down adds a row of 3 after capping at 3, so 1 goes to 4,
// while 4 goes to 3 + 3 = 6, Cancel. Up from the first row ends at Skip, since 2 - 3 is raised to
// 0.
int ConflictPanelDelegate::nextPosition(int current, int key)
{
    switch (key) {
    case Qt::Key_Left:
        return current == 0 ? Cancel : current - 1;
    case Qt::Key_Right:
        return current == Cancel ? 0 : current + 1;
    case Qt::Key_Down:
        return qMin(current, 3) + 3;
    case Qt::Key_Up:
        return current == Cancel ? OverwriteAll : qMax(current - 3, 0);
    default:
        return -1;
    }
}

bool ConflictPanelDelegate::handleKey(QKeyEvent* event)
{
    const QList<QPushButton*> all = buttons();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!returnButton_)
            return false;
        returnButton_->click();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The step starts from the focus and not from returnButton_, as Tab can part the two;
        // focus on none of the buttons counts as Skip.
        const int focused = static_cast<int>(all.indexOf(qobject_cast<QPushButton*>(focusWidget())));
        const int next = nextPosition(focused < 0 ? 0 : focused, event->key());
        moveReturnTo(all[next]);
        return true;
    }
    default:
        return false;
    }
}

void ConflictPanelDelegate::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

// The key is taken before the button sees it: a QPushButton would move the focus on an arrow by
// itself and leave Return behind.
bool ConflictPanelDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && buttons().contains(qobject_cast<QPushButton*>(watched)))
        return handleKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void ConflictPanelDelegate::reject()
{
}

void openPanelSheet(QDialog* sheet, QWidget* panel)
{
    QList<QPointer<QWidget>> turnedOff;
    // Only controls that are on now are recorded, so one that was off before stays off afterwards.
    // Child windows are passed over, the sheet too when it is the panel's child, or it could not
    // be answered.
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isEnabled())
            continue;
        child->setEnabled(false);
        turnedOff.append(child);
    }
    // With the panel as context nothing runs once the panel is gone, and the QPointers cover a
    // control deleted meanwhile. Single shot, so showing the same sheet again works with a new
    // list only.
    QObject::connect(
        sheet, &QDialog::finished, panel,
        [turnedOff] {
            for (const QPointer<QWidget>& child : turnedOff)
                if (child)
                    child->setEnabled(true);
        },
        Qt::SingleShotConnection);
    // Shown, not opened: open() makes a dialog window-modal, which through the
    // panel's owner would hold the main window and every other panel too.
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}
