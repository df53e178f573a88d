// The information window: its fields, refresh, the folder-size thread and
// the file manager's buttons.
#include "dialogs/GetInfoPanel.h"

#include "dialogs/GetInfoSizeWalk.h"
#include "model/Settings.h"
#include "platform/DesktopServices.h"
#include "platform/FileStatus.h"
#include "platform/LocaleDates.h"
#include "platform/NativeName.h"
#include "platform/UserDatabase.h"
#include "util/BackgroundWorkers.h"
#include "util/FileIcons.h"
#include "util/MessageBox.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"
#include "util/SystemHelpers.h"
#include "util/TextHelpers.h"
#include "util/WindowExtensions.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

constexpr int kIconSide = 64;
constexpr int kPreviewSide = 256;
// Fills a field that has no single value to show: several items at once, or no birth time.
const QString none = QStringLiteral("----");

QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Names come from outside: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// Scales the picture to fit a square of side logical pixels, counted in device pixels so that it
// stays sharp: side 64 at ratio 1.5 gives at most 96 by 96 pixels, which the ratio set on the
// result shows as 64. The proportions are kept, so one side may come out shorter. A null image
// gives a null pixmap.
QPixmap fitted(const QImage& image, int side, qreal ratio)
{
    if (image.isNull())
        return QPixmap();
    const int pixels = qRound(side * ratio);
    QImage scaled = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(scaled);
}

} // namespace

// Makes all widgets once, without values; refresh fills them in after the shell has filled the
// path list.
GetInfoPanel::GetInfoPanel(GetInfoPanelHost host, QWidget* mainWindow)
    : QDialog(mainWindow), host_(std::move(host)), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("GetInfoPanel"));
    setModal(false);

    txtFileName = valueLabel("txtFileName", this);
    txtFileType = valueLabel("txtFileType", this);
    txtFileSize = valueLabel("txtFileSize", this);
    txtFileCreated = valueLabel("txtFileCreated", this);
    txtFileModified = valueLabel("txtFileModified", this);
    txtFileLocation = valueLabel("txtFileLocation", this);
    txtFilePermission = valueLabel("txtFilePermission", this);
    txtFileOwner = valueLabel("txtFileOwner", this);
    txtFileGroup = valueLabel("txtFileGroup", this);

    imageFile = new QLabel(this);
    imageFile->setObjectName(QStringLiteral("imageFile"));
    // Fixed sizes keep the layout still when a refresh brings pictures of other proportions.
    imageFile->setFixedSize(kIconSide, kIconSide);
    imageFile->setAlignment(Qt::AlignCenter);
    imagePreview = new QLabel(this);
    imagePreview->setObjectName(QStringLiteral("imagePreview"));
    imagePreview->setFixedSize(kPreviewSide, kPreviewSide);
    imagePreview->setAlignment(Qt::AlignCenter);

    progIndicator = new QProgressBar(this);
    progIndicator->setObjectName(QStringLiteral("progIndicator"));
    progIndicator->setAccessibleName(tr("Calculating..."));
    // Equal ends of the range make Qt show a busy bar, as the number of entries is not known
    // beforehand.
    progIndicator->setRange(0, 0);
    progIndicator->setTextVisible(false);
    progIndicator->setMaximumWidth(80);
    progIndicator->hide();

    getInfoButton = new QPushButton(tr("File Manager Info"), this);
    getInfoButton->setObjectName(QStringLiteral("getInfoButton"));
    getInfoButton->setAccessibleName(getInfoButton->text());
    getInfoButton->setAutoDefault(false);
    revealButton = new QPushButton(tr("Show in File Manager"), this);
    revealButton->setObjectName(QStringLiteral("revealButton"));
    revealButton->setAccessibleName(revealButton->text());
    revealButton->setAutoDefault(false);
    connect(getInfoButton, &QPushButton::clicked, this, &GetInfoPanel::cmdGetInfoInFinder);
    connect(revealButton, &QPushButton::clicked, this, &GetInfoPanel::cmdRevealInFinder);

    auto* form = new QFormLayout;
    // The titles are marked with QT_TR_NOOP where they are passed in, since the translation tools
    // cannot find a text behind tr(title).
    const auto row = [&](const char* title, QLabel* value) {
        auto* label = new QLabel(tr(title), this);
        label->setBuddy(value);
        value->setAccessibleDescription(tr(title));
        form->addRow(label, value);
    };
    row(QT_TR_NOOP("Name:"), txtFileName);
    row(QT_TR_NOOP("Kind:"), txtFileType);
    // This row is built by hand because the value shares its place with the busy bar.
    auto* size = new QHBoxLayout;
    size->addWidget(txtFileSize, 1);
    size->addWidget(progIndicator, 0, Qt::AlignTop);
    auto* sizeLabel = new QLabel(tr("Size:"), this);
    sizeLabel->setBuddy(txtFileSize);
    txtFileSize->setAccessibleDescription(tr("Size:"));
    form->addRow(sizeLabel, size);
    row(QT_TR_NOOP("Created:"), txtFileCreated);
    row(QT_TR_NOOP("Modified:"), txtFileModified);
    row(QT_TR_NOOP("Where:"), txtFileLocation);
    row(QT_TR_NOOP("Permissions:"), txtFilePermission);
    row(QT_TR_NOOP("Owner:"), txtFileOwner);
    row(QT_TR_NOOP("Group:"), txtFileGroup);

    auto* top = new QHBoxLayout;
    top->addWidget(imageFile, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(getInfoButton);
    buttons->addStretch(1);
    buttons->addWidget(revealButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(imagePreview, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // Sized before it is centred, so that the position is worked out from the final size.
    adjustSize();
    centerIn(this, mainWindow_);
}

GetInfoPanel::~GetInfoPanel()
{
    // The thread's function holds a bare pointer to this window, so the thread has to end before
    // the members go.
    if (QThread* thread = threadFolderSize) {
        thread->requestInterruption();
        thread->wait();
    }
}

void GetInfoPanel::showWindow()
{
    show();
    raise();
    activateWindow();
}

// Asks isHidden and not isVisible: the bar of a window not yet on screen is never visible, though
// its count may already run.
bool GetInfoPanel::isCounting() const { return !progIndicator->isHidden(); }

// --- Texts -------------------------------------------------------------------------------

QString GetInfoPanel::permissionText(quint32 mode)
{
    QString text;
    // Takes the groups of three bits from the top, owner first: mode 0754 gives 7, 5 and 4, so
    // "rwxr-xr--". The mask drops the file type and the set-id and sticky bits.
    for (int shift = 6; shift >= 0; shift -= 3) {
        const quint32 bits = (mode >> shift) & 7;
        text += QLatin1Char(bits & 4 ? 'r' : '-');
        text += QLatin1Char(bits & 2 ? 'w' : '-');
        text += QLatin1Char(bits & 1 ? 'x' : '-');
    }
    return text;
}

QString GetInfoPanel::ownerText(quint32 uid) { return platform::userNameOfId(uid).value_or(QString::number(uid)); }

QString GetInfoPanel::groupText(quint32 gid) { return platform::groupNameOfId(gid).value_or(QString::number(gid)); }

QString GetInfoPanel::dateText(qint64 unixSeconds)
{
    // The form of arg with two texts fills both places in one pass, so a percent sign and digit in
    // the date would not be taken for a place.
    return QStringLiteral("%1 (%2)").arg(platform::mediumDateTimeText(unixSeconds),
                                         stringFromDateRelative(QDateTime::fromSecsSinceEpoch(unixSeconds)));
}

// --- Refresh -----------------------------------------------------------------------------

void GetInfoPanel::refresh()
{
    // An empty list meets neither branch and leaves the fields as they are.
    if (filePaths_.size() == 1)
        refreshOne(filePaths_.first());
    else if (filePaths_.size() > 1)
        refreshSeveral();
    getInfoButton->setVisible(isNotSandboxed());
}

void GetInfoPanel::refreshSeveral()
{
    // The running count is asked to stop first, because startFolderSizeThread puts the new thread
    // in threadFolderSize and the old one could no longer be reached from there.
    cancelFolderSizeThread();
    // The name goes in last: a file name may itself hold "%1" or "%2", which a later arg would
    // replace.
    const QString summary = tr("%1 items (%2, ...)")
                                .arg(filePaths_.size())
                                .arg(platform::displayName(pathtext::lastComponent(filePaths_.first())));
    txtFileName->setText(summary);
    setWindowTitle(tr("%1 Info").arg(summary));
    txtFileType->setText(tr("Multiple Items"));
    // These values belong to one item each; only the sizes can be added up.
    for (QLabel* field :
         {txtFileCreated, txtFileModified, txtFileLocation, txtFilePermission, txtFileOwner, txtFileGroup})
        field->setText(none);
    showCounting(true);
    startFolderSizeThread();
    // One picture serves both places, scaled down to the icon's size and to the preview's.
    stackedPreview_ = makeStackedPreview(filePaths_);
    imageFile->setPixmap(fitted(stackedPreview_, kIconSide, devicePixelRatioF()));
    showPreview(stackedPreview_);
}

void GetInfoPanel::refreshOne(const QString& path)
{
    // An item that vanished leaves the window as it was made.
    const std::optional<platform::FileStatus> status = platform::fileStatus(path, platform::LinkMode::DoNotFollow);
    if (!status)
        return;
    const QString name = platform::displayName(pathtext::lastComponent(path));
    txtFileName->setText(name);
    setWindowTitle(tr("%1 Info").arg(name));
    txtFileType->setText(kindStringOfPath(path));
    // The status was read without following links, so a link to a folder is no folder here: it
    // shows its own size and starts no count.
    if (S_ISDIR(status->mode)) {
        showCounting(true);
        cancelFolderSizeThread();
        startFolderSizeThread();
    } else {
        showCounting(false);
        // The readable size is made from a double, while the byte count stays an integer and so
        // remains exact.
        txtFileSize->setText(tr("%1 (%2 bytes)")
                                 .arg(stringFromFileSize(double(status->size)),
                                      stringFromInteger(qint64(status->size))));
    }
    // A file system that keeps no birth time has no creation date to show.
    txtFileCreated->setText(status->birthSeconds ? dateText(*status->birthSeconds) : none);
    txtFileModified->setText(dateText(status->mtimeSeconds));
    txtFileLocation->setText(platform::displayName(pathtext::parentFolder(path)));
    txtFilePermission->setText(permissionText(quint32(status->mode)));
    txtFileOwner->setText(ownerText(status->uid));
    txtFileGroup->setText(groupText(status->gid));
    imageFile->setPixmap(
        fitted(fileicons::imageForPath(path, QSize(kIconSide, kIconSide)), kIconSide, devicePixelRatioF()));
    // With one path the stack is a single picture on a canvas of 512 by 512 pixels.
    stackedPreview_ = makeStackedPreview(filePaths_);
    showPreview(stackedPreview_);
}

void GetInfoPanel::showPreview(const QImage& image)
{
    imagePreview->setPixmap(fitted(image, kPreviewSide, devicePixelRatioF()));
}

// Turning the bar off leaves the size text alone; the caller writes the size itself.
void GetInfoPanel::showCounting(bool counting)
{
    progIndicator->setVisible(counting);
    if (counting)
        txtFileSize->setText(tr("Calculating..."));
}

// --- The folder-size thread ------------------------------------------------------------------

void GetInfoPanel::startFolderSizeThread()
{
    // The thread gets its own copy of the list, since filePaths() lets the shell change the
    // window's list while the count runs.
    const QStringList paths = filePaths_;
    GetInfoPanel* panel = this;
    QThread* thread = QThread::create([panel, paths] { folderSizeThread(panel, paths); });
    thread->setObjectName(QStringLiteral("folderSizeThread"));
    // Both connections are made before start, so a count that ends at once is still noticed.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        // A cancelled thread may end after its successor has started; the comparison keeps it from
        // clearing the successor's pointer.
        if (threadFolderSize == thread)
            threadFolderSize = nullptr;
    });
    threadFolderSize = thread;
    backgroundworkers::track(thread);
    thread->start();
}

// Only asks: the walk learns of it through its cancelled hook, and this returns at once, so the
// main thread stays free.
void GetInfoPanel::cancelFolderSizeThread()
{
    if (QThread* thread = threadFolderSize)
        thread->requestInterruption();
}

void GetInfoPanel::folderSizeThread(GetInfoPanel* panel, const QStringList& paths)
{
    // The window lives until this thread has ended; what runs on the main
    // thread reaches it there, and only there.
    if (paths.isEmpty())
        return;
    // The thread object that requestInterruption is called on, taken here on the counting thread
    // itself.
    QThread* self = QThread::currentThread();
    const auto show = [panel](const DirectoryTotals& totals) {
        const QString text = folderTotalsText(totals);
        // The text may be passed by reference because this call returns only after the label has
        // been set. It is put together before that, so the main thread has just the label to
        // change.
        backgroundworkers::runOnMainThreadAndWait([panel, &text] { panel->txtFileSize->setText(text); });
    };
    FolderSizeWalkHooks hooks;
    hooks.cancelled = [self] { return self->isInterruptionRequested(); };
    hooks.pathCounted = show;
    hooks.progress = show;
    DirectoryTotals totals;
    const bool completed = folderSizeWalk(paths, totals, hooks);

    // A cancelled count still shows its last totals, but reports nothing.
    const QString text = folderTotalsText(totals);
    // Queued, so the thread need not wait. The text is captured by value, since this function may
    // have returned before the main thread gets to it, and Qt drops the call if the window is
    // destroyed first.
    QMetaObject::invokeMethod(panel, [panel, text] { panel->showFinalTotals(text); }, Qt::QueuedConnection);
    // A window closed after the last entry was counted is cancelled too.
    if (completed && !self->isInterruptionRequested() && paths.size() == 1 && appSettings->isCalcPkgSize()) {
        // The total of several items belongs to no single path, so the host hears only of a lone
        // item.
        const QString path = paths.first();
        const quint64 bytes = totals.bytes;
        // Qt delivers queued calls from one thread to one object in order, so the final totals are
        // on screen before the host is told.
        QMetaObject::invokeMethod(
            panel,
            [panel, path, bytes] {
                // The host may leave a function unset, and calling an empty std::function throws.
                if (panel->host_.updateFolderSize)
                    panel->host_.updateFolderSize(path, bytes);
            },
            Qt::QueuedConnection);
    }
}

void GetInfoPanel::showFinalTotals(const QString& text)
{
    txtFileSize->setText(text);
    // The bar is hidden before the signal goes out, so a listener that asks isCounting gets false.
    progIndicator->hide();
    Q_EMIT folderSizeShown();
}

// --- The file manager ---------------------------------------------------------------------------

void GetInfoPanel::cmdGetInfoInFinder()
{
    // The buttons exist before the list is filled, and first() must not be called on an empty
    // list.
    if (filePaths_.isEmpty())
        return;
    if (!platform::showItemProperties(filePaths_.first()))
        runMessageBox(MsgBoxIconWarning, tr("ERROR"), tr("No file manager answered to show the item."), MsgBoxTypeOK,
                      1);
}

void GetInfoPanel::cmdRevealInFinder()
{
    if (filePaths_.isEmpty())
        return;
    if (!platform::showItems(filePaths_))
        runMessageBox(MsgBoxIconWarning, tr("ERROR"), tr("No file manager answered to show the item."), MsgBoxTypeOK,
                      1);
}

// --- Closing ------------------------------------------------------------------------------------

void GetInfoPanel::reject() { close(); }

// Escape comes here as well, through reject and close, so the clean-up has one place for both ways
// out.
void GetInfoPanel::closeEvent(QCloseEvent* event)
{
    // Not QDialog's: it would reject, and reject closes.
    event->accept();
    windowWillClose();
}

void GetInfoPanel::windowWillClose()
{
    // The slot is public and closeEvent calls it too; the flag keeps the host from being told
    // twice and the deletion from being arranged twice.
    if (closed_)
        return;
    // Set before the host is called, so that a callback which closes the window again returns at
    // once.
    closed_ = true;
    cancelFolderSizeThread();
    if (host_.windowClosed)
        host_.windowClosed(this);
    // The object goes once nothing of its thread can reach it any more.
    QThread* thread = threadFolderSize;
    // Connected before isFinished is asked: the other way round, a thread ending between the two
    // steps would leave the window undeleted. If both take effect, the second deleteLater does no
    // harm.
    if (thread)
        connect(thread, &QThread::finished, this, &QObject::deleteLater);
    // A thread that ended before the connection was made told nobody.
    if (!thread || thread->isFinished())
        deleteLater();
}
