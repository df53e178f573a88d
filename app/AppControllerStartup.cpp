// Start-up, opening paths, saving the settings and quitting.
#include "app/AppController.h"

#include "app/FunctionKeyBar.h"
#include "app/MainWindow.h"
#include "app/Toolbar.h"
#include "app/ToolbarGauges.h"
#include "app/ToolbarItems.h"
#include "jobs/ActionPanel.h"
#include "jobs/CopyRoutines.h"
#include "jobs/JobPanelRegistry.h"
#include "model/AppPaths.h"
#include "model/ColorFont.h"
#include "model/FolderAccess.h"
#include "model/GlobalSettings.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "model/UnreadableFiles.h"
#include "model/Volumes.h"
#include "panes/FileViewController.h"
#include "panes/FileViewControllerPaths.h"
#include "panes/TreePaneController.h"
#include "platform/MountMonitor.h"
#include "platform/NativeName.h"
#include "platform/PrivilegedRunner.h"
#include "platform/SingleInstance.h"
#include "util/MessageBox.h"
#include "util/PathHelpers.h"
#include "util/SystemHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QSplitter>
#include <QToolBar>

AppController* appController = nullptr;
QWidget* mainWindow = nullptr;
bool saveSettingsOnQuit = true;
float ownVersionNumber = 0.0f;
qint32 ownBuildNumber = 0;

namespace {

const QString frameKey = QStringLiteral("mainwindow.frame");
// Relative dates in the lists ("5 minutes ago") drift while nothing else
// changes; they are redrawn once a minute.
constexpr int timeColumnsIntervalMs = 60 * 1000;
constexpr int gaugeIntervalMs = 1500;

QString tr(const char* text) { return QCoreApplication::translate("AppController", text); }

// The settings the program runs with; appSettings points into it.
std::unique_ptr<Settings>& loadedSettings()
{
    static std::unique_ptr<Settings> settings;
    return settings;
}

// A stored frame is used only when it could show the window: an empty one
// (stored when there was no window) or one left on a screen that is gone
// would put the window where nobody can reach it.
bool isUsableFrame(const QRect& frame)
{
    if (frame.width() < 100 || frame.height() < 100)
        return false;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    return false;
}

// Once the window is up: the files that could not be read and went aside.
void reportSetAsideFiles()
{
    const QList<SetAsideFile> files = takeSetAsideFiles();
    if (files.isEmpty())
        return;
    QStringList names;
    for (const SetAsideFile& file : files)
        names.append(platform::escapedName(file.renamed));
    runMessageBox(MsgBoxIconWarning, tr("WARNING"),
                  tr("Some settings files could not be read. They were kept under new names, and Fernhollow "
                     "started with default settings in their place:\n\n%1")
                      .arg(names.join(QLatin1Char('\n'))),
                  MsgBoxTypeOK, 1);
}

} // namespace

// The shell's side of the job panels: the list they add themselves to.
class AppController::JobRegistry : public JobPanelRegistry {
public:
    explicit JobRegistry(AppController* controller) : controller_(controller) {}
    void addFileJobPanel(ActionPanel* panel) override
    {
        if (panel && !controller_->listFileJobWindows.contains(panel))
            controller_->listFileJobWindows.append(panel);
    }
    void removeFileJobPanel(ActionPanel* panel) override { controller_->listFileJobWindows.removeAll(panel); }
    void updateFileJobIndicator() override { controller_->updateFileJobIndicator(); }

private:
    AppController* controller_;
};

float versionNumberFromString(const QString& version)
{
    // Like a float read of a text: the leading number counts, the rest of
    // "6.0.1" does not. Read in the C locale, whatever LC_NUMERIC says.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(version);
    return match.hasMatch() ? match.captured(0).trimmed().toFloat() : 0.0f;
}

QString mainWindowTitle(float version, qint32 build, bool sandboxed)
{
    QString name = QStringLiteral("Fernhollow");
    if (!sandboxed)
        name += QStringLiteral(" Vorn");
    return tr("%1 %2 (Build %3)").arg(name).arg(double(version), 0, 'f', 2).arg(build);
}

void AppController::initialize()
{
    preferencesFolder();
    // A file that is there but cannot be read goes aside first: the quit
    // would otherwise write the defaults over the user's tabs, bookmarks and
    // hotkeys.
    loadedSettings() = readSettingsFile(settingsFilePath());
    if (!loadedSettings()) {
        setAsideUnreadableFile(settingsFilePath());
        loadedSettings() = std::make_unique<Settings>();
    }
    appSettings = loadedSettings().get();

    if (std::optional<ColorFont> stored = ColorFont::readFromFile(colorFontFilePath())) {
        *appColorFont = *stored;
    } else {
        setAsideUnreadableFile(colorFontFilePath());
        const bool dark = isDarkMode();
        if (std::optional<ColorFont> builtin = builtinTheme(dark ? QStringLiteral("Default (Dark)")
                                                                 : QStringLiteral("Default")))
            *appColorFont = *builtin;
        else
            *appColorFont = ColorFont(dark ? ThemeAppearance::Dark : ThemeAppearance::Light);
    }
    computeToolbarLabels();
    setVolumePathsByTag({});
}

AppController::AppController(PanesFactory panes, QObject* parent) : QObject(parent), panes_(std::move(panes))
{
    appController = this;
    window = new MainWindow;
    mainWindow = window;
    toolBar = window->toolBar();
    splitView = window->splitView();

    const CommandHandler handler = [this](const QString& action, QObject* sender) { performCommand(action, sender); };
    outlets_ = buildMainMenu(window->menuBar(), handler);
    setMainMenu(window->menuBar());
    menuOpenWith = outlets_.menuOpenWith;
    menuOpenWith2 = outlets_.menuOpenWith2;
    menuShowTree = outlets_.menuShowTree;
    ejectMenu = outlets_.ejectMenu;
    for (const QString& name : commandsWithoutFixedItem()) {
        auto* item = new QAction(this);
        item->setObjectName(name);
        commandActions_.insert(name, item);
    }

    functionKeyBar_ = new FunctionKeyBar(handler, window);
    window->setFunctionKeyBar(functionKeyBar_);
    // The names follow the commands, not the bar's order.
    button1 = functionKeyBar_->buttonAt(0); // Rename
    button8 = functionKeyBar_->buttonAt(1); // View
    button2 = functionKeyBar_->buttonAt(2); // Edit
    button3 = functionKeyBar_->buttonAt(3); // Copy To
    button4 = functionKeyBar_->buttonAt(4); // Move To
    button5 = functionKeyBar_->buttonAt(5); // New Folder
    button6 = functionKeyBar_->buttonAt(6); // Trash
    button7 = functionKeyBar_->buttonAt(7); // Compress

    window->shouldClose = [this] {
        if (terminating_)
            return true;
        if (!windowShouldClose())
            return false;
        // Closing the main window quits.
        terminating_ = true;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    };
    window->didResize = [this] { windowDidResize(); };
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppController::applicationWillTerminate);

    setUpValidationTriggers();

    jobRegistry_ = std::make_unique<JobRegistry>(this);
    setJobPanelRegistry(jobRegistry_.get());
    installJobHosts();
}

AppController::~AppController()
{
    if (threadInfoFinder)
        threadInfoFinder->requestInterruption();
    threadInfoFinder.clear();
    setJobPanelRegistry(nullptr);
    uninstallJobHosts();
    // The panes' views live in the window; the panes go first, and the tree
    // and the preview panel with them.
    treePane.reset();
    preview_.reset();
    leftPane.reset();
    rightPane.reset();
    delete window;
    if (appController == this) {
        appController = nullptr;
        mainWindow = nullptr;
    }
}

void AppController::awakeFromNib()
{
    toolBar->setIconSize(QSize(16, 16));
    if (panes_.createFileViewAccess)
        fileViews_ = panes_.createFileViewAccess();
    if (panes_.createPane) {
        leftPane = panes_.createPane(PaneSide::Left);
        rightPane = panes_.createPane(PaneSide::Right);
    }
    if (leftPane && leftPane->view())
        splitView->addWidget(leftPane->view());
    if (rightPane && rightPane->view())
        splitView->addWidget(rightPane->view());
    if (panes_.panesCreated)
        panes_.panesCreated();
    createTreePane();
    layOutPanes();
    reloadPanes(isSandboxed() ? false : appSettings->isShowingTree());
    setUpToolbar();
    initDiskMonitor();

    timer_.setInterval(gaugeIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &AppController::onTimer);
    timer_.start();

    restoreWindowFrame();
}

void AppController::layOutPanes()
{
    // Once more when the window has its size: the widths are shares of it.
    reloadPanes(!isSandboxed() && appSettings->isShowingTree());
}

void AppController::restoreWindowFrame()
{
    const std::optional<QRectF> frame = GlobalSettings::standardUserDefaults()->rectForKey(frameKey);
    if (frame && isUsableFrame(frame->toRect()))
        window->setGeometry(frame->toRect());
}

bool AppController::applicationOpenFile(const QString& path)
{
    if (!pathExists(path))
        return true;
    // Standardised as text, as a typed path is: "." and ".." never reach a
    // tab's label.
    QString folder = fileview::standardizedPath(path);
    QString item;
    if (!isDirectoryPath(folder) || isPackagePath(platform::toNative(folder))) {
        item = fileview::lastPathComponent(folder);
        folder = fileview::deletingLastPathComponent(folder);
    }
    FileViewController* view = leftPane ? leftPane->fileViewController() : nullptr;
    if (view) {
        view->chDir(folder);
        if (!item.isEmpty() && fileViews_)
            fileViews_->selectItem(view, item);
    }
    appSettings->setInitLeft(true);
    if (view && fileViews_)
        if (QWidget* current = fileViews_->currentView(view))
            current->setFocus(Qt::OtherFocusReason);
    window->raise();
    window->activateWindow();
    return true;
}

void AppController::revealInFernhollow(const QStringList& paths)
{
    if (!paths.isEmpty() && !paths.first().isEmpty())
        applicationOpenFile(paths.first());
}

void AppController::applicationDidFinishLaunching()
{
    ownVersionNumber = versionNumberFromString(QStringLiteral(FERNHOLLOW_VERSION));
    ownBuildNumber = FERNHOLLOW_BUILD;

    // The file always holds the shortcuts the menu was built with, whatever
    // the user changed since: the hotkey editor's reset reads it.
    const QList<Hotkey> defaults = defaultHotkeysFromMenu(window->menuBar());
    writeDefaultHotkeys(defaults, defaultHotkeysFilePath());
    if (!appSettings->hotKeys())
        appSettings->setHotKeys(defaults);
    applyHotkeys(*appSettings->hotKeys(), outlets_.menuPopup);
    updateButtonsText();

    PaneAccess* focused = appSettings->initLeft() ? leftPane.get() : rightPane.get();
    if (focused)
        if (QWidget* view = focused->fileView())
            view->setFocus(Qt::OtherFocusReason);

    setWindowTitle();
    QTimer::singleShot(500, this, [this] { initSync(); });
    checkNewerVersion(false);
    setUpEdition();
    refreshVolumes();

    layOutPanes();
    window->show();
    window->raise();
    window->activateWindow();
    // After the rest of launching, over the window the user now sees.
    QTimer::singleShot(0, this, [] { reportSetAsideFiles(); });

    singleInstance_ = std::make_unique<platform::SingleInstance>();
    connect(singleInstance_.get(), &platform::SingleInstance::openRequested, this, [this](const QStringList& paths) {
        for (const QString& path : paths)
            applicationOpenFile(path);
        window->raise();
        window->activateWindow();
    });
    connect(singleInstance_.get(), &platform::SingleInstance::revealRequested, this,
            &AppController::revealInFernhollow);
    singleInstance_->registerService();

    timeColumnsTimer_.setInterval(timeColumnsIntervalMs);
    connect(&timeColumnsTimer_, &QTimer::timeout, this, &AppController::updateTimeColumnsAllFileViews);
    timeColumnsTimer_.start();

    checkAndShowAdPanel();

    if (FileViewController* view = fileViewController(); view && fileViews_) {
        fileViews_->updateThumbnailSize(view);
        QPointer<FileViewController> later(view);
        QTimer::singleShot(10, this, [this, later] {
            if (later && fileViews_)
                fileViews_->updateThumbnailSize(later);
        });
    }
    validateAll();
}

void AppController::setWindowTitle()
{
    window->setWindowTitle(mainWindowTitle(ownVersionNumber, ownBuildNumber, isSandboxed()));
}

void AppController::setUpEdition()
{
    if (isSandboxed()) {
        for (const char* action : {"cmdNetwork:", "cmdShowTree:", "cmdSyncBookmark:"})
            removeMenuItemWithAction(window->menuBar(), QString::fromLatin1(action));
        return;
    }
    // There is no build-time sandbox switch on this desktop, so the second
    // warning of the other platform's unsandboxed start would be false at
    // every launch; only the missing-helper warning is given.
    if (platform::privilegedHelperPath(QStringLiteral("fh_chown")).isEmpty()
        || platform::privilegedHelperPath(QStringLiteral("fh_chtime")).isEmpty())
        runMessageBox(MsgBoxIconWarning, tr("WARNING"), tr("Vorn Version should have Sparwell."), MsgBoxTypeOK, 0);
}

void AppController::updateTimeColumnsAllFileViews()
{
    if (!fileViews_)
        return;
    for (PaneAccess* pane : {leftPane.get(), rightPane.get()})
        if (pane)
            if (FileViewController* view = pane->fileViewController())
                fileViews_->reloadData(view);
}

bool AppController::windowShouldClose()
{
    if (!isFileJobRunning())
        return true;
    runMessageBox(MsgBoxIconWarning, tr("WARNING"),
                  tr("File job is working now\nYou cannot quit application before file job has been finished."),
                  MsgBoxTypeOK, 1);
    cmdBringAllFileJobs(nullptr);
    return false;
}

bool AppController::applicationShouldTerminate() { return windowShouldClose(); }

void AppController::terminate(QObject*)
{
    if (terminating_)
        return;
    if (!applicationShouldTerminate())
        return;
    terminating_ = true;
    QCoreApplication::quit();
}

void AppController::applicationWillTerminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    // Quitting: the tree's thread asks the windows nothing more.
    if (treePane)
        treePane->stopSync();
    if (saveSettingsOnQuit)
        cmdSavePreferences(nullptr);
    GlobalSettings* store = GlobalSettings::standardUserDefaults();
    store->setRect(window ? QRectF(window->geometry()) : QRectF(), frameKey);
    store->synchronize();
    stopAccessingBookmarks();
    setPreventSleep(false);
}

void AppController::cmdSavePreferences(QObject*)
{
    if (leftPane)
        leftPane->saveSetting();
    if (rightPane)
        rightPane->saveSetting();
    FileViewController* active = fileViewController();
    appSettings->setInitLeft(active && leftPane && active == leftPane->fileViewController());
    // A failed write keeps the previous file; there is nobody to tell at quit.
    saveSettings(*appSettings, settingsFilePath());
    appColorFont->writeToFile(colorFontFilePath());
}
