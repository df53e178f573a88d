#pragma once
// What the small modal dialogs share (select by mask, dates, permissions,
// owner and group, image size, image format): the answer retCode and the
// modal protocol.
//
// Callers follow one order: construct; set the fields the set-up reads;
// showWindow() (builds the window and runs its set-up, showing nothing);
// set the fields meant for display; runModalForWindow(); and on 1 read the
// answer fields. OK sets retCode to 1 and Cancel to 0; every other way of
// closing (the close box, Escape) keeps retCode, which is 0 unless OK was
// chosen. The run ends with retCode as its result.
#include <QDialog>
#include <QPointer>

class QBoxLayout;
class QPushButton;

class ModalPanel : public QDialog {
    Q_OBJECT
public:
    // How the set-up positions the window: centred on the main window given
    // to the constructor, or on the window that is active at set-up.
    enum class Placement { CenterOnMainWindow, CenterOnKeyWindow };

    ModalPanel(QWidget* mainWindow, Placement placement);

    // Runs the set-up once (windowDidLoad) and centres the window.
    void showWindow();
    // Runs the window modally; returns retCode.
    int runModalForWindow();

    qint64 retCode = 0;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;

public Q_SLOTS:
    // retCode 1 and the window closes; dialogs that check their input first
    // override it.
    virtual void cmdOK();
    void cmdCancel();
    // Ends the modal run with retCode, whatever closed the window.
    void done(int result) override;

protected:
    // The dialog's own set-up, run by the first showWindow.
    virtual void windowDidLoad() {}
    // Cancel and OK, right-aligned, OK answering Return; added to layout.
    void addOKCancelButtons(QBoxLayout* layout);
    // retCode 1 and close: what OK does once the input is accepted.
    void acceptWithOK();

private:
    QPointer<QWidget> mainWindow_;
    Placement placement_;
    bool loaded_ = false;
};
