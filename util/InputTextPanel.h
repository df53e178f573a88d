#pragma once
// The one-line text input dialog of rename, new folder, new document,
// bookmarks, archive names and connect to server.
//
// Callers follow one order: construct; showWindow(); set the window title and
// the texts of txtMsg and txtInput; setIcon(); updateControls(); runModal(),
// and on 1 read txtInput.
#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

class InputTextPanel : public QDialog {
    Q_OBJECT
public:
    // Centred on mainWindow (the active window when null, else the screen).
    explicit InputTextPanel(QWidget* mainWindow = nullptr);

    // Makes sure the window is built and laid out; it is shown by runModal.
    void showWindow();
    void setIcon(const QImage& image);
    // OK is enabled exactly when txtInput holds a non-empty string.
    void updateControls();
    // Runs the dialog modally and returns retCode: 1 OK, 0 Cancel, Escape or
    // the close box.
    int runModal();

    QLabel* txtMsg = nullptr;
    QLineEdit* txtInput = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;
    QLabel* imageView = nullptr;
    qint64 retCode = 0;

public Q_SLOTS:
    void cmdOK();
    void cmdCancel();
    void done(int result) override;

private:
    QWidget* mainWindow_ = nullptr;
};
