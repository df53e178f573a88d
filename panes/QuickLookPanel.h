#pragma once
// The program's own preview window: one item (a file or folder through the
// preview view, or a given picture such as a cached folder preview) under a
// title line with its name, size, pixel size and date. For pictures it
// offers rotate, flip, invert, resize and change of format; every result is
// saved as a new file beside the source file, never over it.
//
// The window is a frameless child of the main window laid over the pane
// opposite the active list. It never takes the keyboard focus, so the list
// keeps the keys; its title is its accessible name.
//
// Each output name is reserved by creating the file exclusively before the
// picture is written to it (the next "-n" when the name was taken
// meanwhile), so nothing put there in between is written through; a failed
// write removes the reservation.
//
// Main thread only.
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

class FileViewController;
class FittedImageView;
class PreviewView;
class QLabel;
class QToolButton;

// The title line of a path: "%@ <DIR> %@" for a folder, "%@ <%@> (%.fx%.f)
// %@" for a picture with a pixel size, else "%@ <%@> %@", with the name,
// the size text, the pixel size and the date "yyyy-MM-dd, HH:mm:ss".
QString titleStringForPath(const QString& path);

// The image size dialog's answer.
struct ResizeChoice {
    bool percentage = true;
    qint64 percent = 100;
    qint64 width = 0;
    qint64 height = 0;
};

// What the preview window asks of the application.
class QuickLookHost {
public:
    virtual ~QuickLookHost() = default;
    // The active file view: it shows a saved result.
    virtual FileViewController* fileViewController() { return nullptr; }
    // The preview window for the active view's cursor item.
    virtual void showQuickLookSelectedItem(bool show) { (void)show; }
    // The image size and format dialogs, run modally over the window; a host
    // without them keeps the two tools disabled.
    virtual bool hasImageDialogs() const { return false; }
    virtual std::optional<ResizeChoice> runResizePanel(QWidget* over, qint64 widthSrc, qint64 heightSrc)
    {
        (void)over;
        (void)widthSrc;
        (void)heightSrc;
        return std::nullopt;
    }
    // The format dialog's typeFormat.
    virtual std::optional<qint64> runFormatPanel(QWidget* over)
    {
        (void)over;
        return std::nullopt;
    }
};

class QuickLookPanel : public QWidget {
    Q_OBJECT
public:
    // The host must outlive the window.
    QuickLookPanel(QuickLookHost* host, QWidget* parent);
    ~QuickLookPanel() override;

    // Shows the file or folder; none or an empty path empties and closes
    // the window. The same path again shows the file as it is, keeping the
    // edits for the next tool.
    void setItemPath(const QString& path);
    // Shows the picture for the path; an empty path closes the window.
    void setItemPath(const QString& path, const QImage& image);

    void cmdClose();
    // The item to its default application; a movie or sound also closes
    // the window.
    void cmdOpen();
    // Tag 0 turns counter-clockwise, any other clockwise.
    void cmdRotate(int tag);
    // Tag 0 mirrors left to right, any other turns upside down.
    void cmdFlip(int tag);
    void cmdInvert();
    void cmdApply();
    void cmdReset();
    void cmdResize();
    void cmdChageFormat();
    // Writes the image at q (its format by q's extension) and shows the
    // result in the active list; where q may not be written, asks where.
    void saveImageAndGo(const QImage& image, const QString& savePath);

    QString itemPath() const { return _itemPath; }
    const QImage& imageBuf() const { return _imageBuf; }
    QString titleText() const;
    // The extensions a picture can be saved under by its own name.
    static bool canSaveExtension(const QString& ext);

    QWidget* mainView = nullptr;
    QWidget* myView = nullptr;
    PreviewView* _viewQL = nullptr;
    FittedImageView* imageView = nullptr;
    QLabel* title = nullptr;
    QToolButton* buttonOpen = nullptr;
    QToolButton* buttonClose = nullptr;
    QToolButton* buttonApply = nullptr;
    QToolButton* buttonReset = nullptr;
    QToolButton* buttonRotateL = nullptr;
    QToolButton* buttonRotateR = nullptr;
    QToolButton* buttonFlipV = nullptr;
    QToolButton* buttonFlipH = nullptr;
    QToolButton* buttonInvert = nullptr;
    QToolButton* buttonResize = nullptr;
    QToolButton* buttonFormat = nullptr;
    QLabel* lblRotate = nullptr;
    QLabel* lblFlip = nullptr;

private:
    void windowDidLoad();
    QToolButton* addButton(const char* name, const char* image, const char* text);
    void showTools(const QString& path);
    bool loadImageBuf();
    void edited(const QImage& image);
    // The first free name from q on, made ours; none when none could be made.
    static std::optional<QString> reserveOutput(const QString& q);
    bool writeReserved(const QImage& image, const QString& path);

    QuickLookHost* host_;
    QString _itemPath;
    QImage _imageBuf;
};
