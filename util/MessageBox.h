#pragma once
// The one modal message box of the program, for errors, warnings and yes/no
// questions, callable from any thread: a worker's request runs on the main
// thread and the worker waits for the answer.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;

// Icon codes; any other code shows the information image.
enum MsgBoxIcon {
    MsgBoxIconInformation = 0,
    MsgBoxIconError = 1,
    MsgBoxIconWarning = 2,
    MsgBoxIconQuestion = 3,
    MsgBoxIconSuccess = 4,
};

// Button sets; any other code (callers use 0) shows one "OK" button.
enum MsgBoxType {
    MsgBoxTypeOK = 0,
    MsgBoxTypeOKCancel = 1,
    MsgBoxTypeYesNo = 2,
};

// Each returns 1 when the first button ("OK" or "Yes") ended the box, 0 for
// the second button ("CANCEL" or "No"), Escape or the window's close box.
// defaultButton set: Return answers the first button; clear: the second.
//
// runMessageBox and runMessageBoxWithImage show the box over the application's
// active window (read on the main thread), or centred on the screen when none.
int runMessageBox(int icon, const QString& title, const QString& message, int type, int defaultButton);
// The given image in place of an icon.
int runMessageBoxWithImage(const QImage& image, const QString& title, const QString& message, int type,
                           int defaultButton);
// The worker of both: parent may be null (the box then centres on its screen);
// a null image shows the icon code's image.
int runMessageBoxInWindow(QWidget* parent, int icon, const QString& title, const QString& message, int type,
                          int defaultButton, const QImage& image = QImage());

// One request carried from the calling thread to the main thread, and its
// answer back.
struct MsgBoxInfo {
    QPointer<QWidget> wnd;
    int retCode = 0;
    int icon = 0;
    QString title;
    QString message;
    int type = 0;
    int defaultButton = 0;
    QImage iconImage;
};

// The box itself; one per request, dropped after it closes.
class MessageBox : public QDialog {
    Q_OBJECT
public:
    explicit MessageBox(QWidget* parent = nullptr);

    // Lays the box out, runs it modally and returns retCode. The window
    // caption is caption (callers pass the title).
    int runBox(QWidget* parent, const QString& caption, int icon, const QString& title, const QString& message,
               int type, int defaultButton, const QImage& iconImage);

    // Makes a box, runs it with the record's values and stores the answer in
    // the record. Main thread only.
    static void MsgBoxInThread(MsgBoxInfo& info);

    // The image shown for an icon code ("mb_info" for unknown codes); null
    // when the resource is missing.
    static QImage imageForIcon(int icon);

    QPointer<QWidget> wnd;
    QLabel* image = nullptr;
    QLabel* title = nullptr;
    QLabel* message = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;
    qint64 retCode = 0;

public Q_SLOTS:
    void cmdOK();
    void cmdCancel();
    // Ends the modal run with retCode whatever closed the window.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Left and right arrows move the default role to the other button.
    bool moveDefaultButton(int key);
    void setDefaultButton(QPushButton* button);
    void sizeToMessage();
};
