#pragma once
// The conflict sheet of a copy or move: "'<name>' already Exists !!" with
// seven answers, shown over the job's panel, and modal to that panel only,
// while the worker waits. The buttons' actions belong to the panel; this class lays them out
// and drives the keyboard: Return presses the button that holds it, and the
// arrows move it through the buttons as a row of three, a second row of
// three and Cancel below.
#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

class ConflictPanelDelegate : public QDialog {
    Q_OBJECT
public:
    explicit ConflictPanelDelegate(QWidget* panel);

    // The positions of the buttons in keyboard order.
    enum Position { Skip, Overwrite, OverwriteOld, SkipAll, OverwriteAll, KeepBoth, Cancel, PositionCount };

    void setMessage(const QString& text);

    // The seven buttons in keyboard order.
    QList<QPushButton*> buttons() const;
    // The button that Return presses.
    QPushButton* returnButton() const { return returnButton_; }
    // Skip takes Return and the focus, as when the sheet is first shown.
    void resetKeyboard();

    // Where an arrow key moves from position current; -1 for other keys.
    static int nextPosition(int current, int key);

    QLabel* txtMsg = nullptr;
    QPushButton* skipButton = nullptr;
    QPushButton* overwriteButton = nullptr;
    QPushButton* overwriteOldButton = nullptr;
    QPushButton* skipAllButton = nullptr;
    QPushButton* overwriteAllButton = nullptr;
    QPushButton* keepBothButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    // Escape and the close box leave the sheet up: the worker waits for one
    // of the seven answers.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void moveReturnTo(QPushButton* button);

    QPushButton* returnButton_ = nullptr;
};

// Opens a sheet of a job panel: modal to that panel only. A window-modal
// dialog would block the panel's own transient parent too, the main window,
// and every other job panel with it; so the sheet is not modal at all, and
// the panel's own controls are off while it is up. They come back when the
// sheet finishes, however it ends.
void openPanelSheet(QDialog* sheet, QWidget* panel);
