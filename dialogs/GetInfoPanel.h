#pragma once
// The item information window: what is known about the items of one Get
// Info command. For one item its name, kind, size, dates, location,
// permissions, owner and group, icon and preview; for several a summary.
// Folder sizes are counted on a thread of the window's own, whose totals
// reach the window about once a second and after each item.
//
// Each command makes a new window, which lives until the user closes it;
// the object itself stays until its thread has ended, so the thread never
// outlives what it reports to, and the main thread never waits for it.
//
// Split by concern: GetInfoPanel.cpp (the window, refresh, the size thread,
// the file manager buttons), GetInfoPanelPreview.cpp (the stacked preview)
// and GetInfoSizeWalk.cpp (the count). Main thread only, but for the thread.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

// What the window asks of the application.
struct GetInfoPanelHost {
    // The size measured for the window's one item (a package's size for the
    // active list and the package-size cache).
    std::function<void(const QString& path, quint64 bytes)> updateFolderSize;
    // The preview picture of a folder, null when it has none.
    std::function<QImage(const QString& path)> folderPreviewImageForPath;
    std::function<bool(const QString& path)> isVolumeMountPath;
    // The window closed: the shell drops it from its list of open ones.
    std::function<void(QWidget* panel)> windowClosed;
};

class GetInfoPanel : public QDialog {
    Q_OBJECT
public:
    GetInfoPanel(GetInfoPanelHost host, QWidget* mainWindow = nullptr);
    // Cancels a running count and waits for it: only a window destroyed
    // before it was closed (the program going away) can get here with one.
    ~GetInfoPanel() override;

    // The items described; the shell fills the list before refresh.
    QStringList& filePaths() { return filePaths_; }
    // Fills the window and starts the count where needed.
    void refresh();
    // Shows the window over the main window, centred on it.
    void showWindow();

    QLabel* txtFileName = nullptr;
    QLabel* txtFileType = nullptr;
    QLabel* txtFileSize = nullptr;
    QLabel* txtFileCreated = nullptr;
    QLabel* txtFileModified = nullptr;
    QLabel* txtFileLocation = nullptr;
    QLabel* txtFilePermission = nullptr;
    QLabel* txtFileOwner = nullptr;
    QLabel* txtFileGroup = nullptr;
    QLabel* imageFile = nullptr;
    QLabel* imagePreview = nullptr;
    QProgressBar* progIndicator = nullptr;
    QPushButton* getInfoButton = nullptr;
    QPushButton* revealButton = nullptr;
    QPointer<QThread> threadFolderSize;

    // The stacked preview the last refresh made.
    QImage stackedPreview() const { return stackedPreview_; }
    // Whether the count is running (the spinner shows).
    bool isCounting() const;

    // --- Texts ---------------------------------------------------------------------
    // Nine characters: "rwx" or "-" for owner, group and others.
    static QString permissionText(quint32 mode);
    // The names of the ids, or the numbers when the databases have none.
    static QString ownerText(quint32 uid);
    static QString groupText(quint32 gid);
    // "%@ (%@)": medium date and time in the locale, then the relative age.
    static QString dateText(qint64 unixSeconds);

    // --- The stacked preview (GetInfoPanelPreview.cpp) --------------------------------
    // The first five pictures (or fewer) of a list of n paths, each 512
    // pixels square and each moved by the step from the one before: 512 / n
    // for up to four paths, 102.4 from five on. The stack rises to the upper
    // right, so the first picture sits in the lower-left corner. side is the
    // exact canvas side; the canvas is that rounded to whole pixels.
    struct StackGeometry {
        int pictures = 0;
        double step = 0;
        double side = 0;
        QRectF square(int index) const;
    };
    static StackGeometry stackGeometry(qsizetype pathCount);
    // The canvas of the paths' pictures; a file's picture gets corners
    // rounded by a sixteenth of its width and height.
    QImage makeStackedPreview(const QStringList& paths) const;
    // A path's picture: a folder's cached or new preview picture, else its
    // thumbnail (the icon when it has none).
    QImage pictureOfPath(const QString& path) const;

public Q_SLOTS:
    // The desktop's file manager: the information window of the first item,
    // and all items shown selected.
    void cmdGetInfoInFinder();
    void cmdRevealInFinder();
    void windowWillClose();
    // Escape ends the window as the close box does.
    void reject() override;

Q_SIGNALS:
    // The count ended and its last totals are on screen.
    void folderSizeShown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshOne(const QString& path);
    void refreshSeveral();
    void showPreview(const QImage& image);
    void startFolderSizeThread();
    void cancelFolderSizeThread();
    void showCounting(bool counting);
    void showFinalTotals(const QString& text);
    static void folderSizeThread(GetInfoPanel* panel, const QStringList& paths);

    GetInfoPanelHost host_;
    QWidget* mainWindow_ = nullptr;
    QStringList filePaths_;
    QImage stackedPreview_;
    bool closed_ = false;
};
