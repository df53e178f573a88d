/*
 * Builds the modal dialog that edits one copy or move job and writes its answers into that job. A
 * target is typed, or comes from the folder chooser or the pull-down menu; these two meet in
 * chooseTarget, which fills the field and also opens the folder in another pane. Return in the
 * field is checked by eventFilter before it may reach OK, and cmdOK resolves the text once more
 * before it touches the items. A conflict option goes into the job as soon as it is picked, while
 * the target and the masks wait for OK. OK and Cancel set retCode_ before done, which reports that
 * value.
 */
#include "jobs/CopyPanel.h"

#include "util/PathComponents.h"

#include "jobs/JobShell.h"
#include "model/RecentList.h"
#include "model/Settings.h"
#include "model/Volumes.h"
#include "platform/MountTable.h"
#include "util/FolderChooser.h"
#include "util/MaskCombo.h"
#include "util/MessageBox.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"
#include "util/WindowExtensions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using pathtext::joinPath;
using pathtext::lastComponent;

constexpr int kMenuIconSide = 22;
constexpr int kPictureSide = 64;
const char* const kAnyFile = "*.*";

// "/Volumes/Disk" gives "/Volumes". A slash at index 0, as in "/Disk", or no slash at all gives
// "/", so the result is never empty.
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QIcon menuIcon(const QString& path)
{
    QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    return QIcon(icon.pixmap(kMenuIconSide, kMenuIconSide));
}

// Tries the PNG before the SVG. With neither in the resources the pixmap is null and the label
// stays blank at its fixed size.
QPixmap picture(const QString& name)
{
    for (const char* extension : {".png", ".svg"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(extension);
        if (QFile::exists(path))
            return QPixmap(path).scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap();
}

} // namespace

CopyPanel::CopyPanel(bool isMoving, QWidget* mainWindow)
    : QDialog(mainWindow)
    , isMoving_(isMoving)
{
    setWindowTitle(isMoving_ ? tr("Move") : tr("Copy"));

    auto* root = new QHBoxLayout(this);
    imageView = new QLabel(this);
    imageView->setAccessibleName(isMoving_ ? tr("Move") : tr("Copy"));
    imageView->setFixedSize(kPictureSide, kPictureSide);
    imageView->setAlignment(Qt::AlignCenter);
    imageView->setPixmap(picture(isMoving_ ? QStringLiteral("move-truck") : QStringLiteral("copy-icon")));
    root->addWidget(imageView, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    auto* form = new QFormLayout;

    auto* targetRow = new QHBoxLayout;
    txtTarget_ = new QLineEdit(this);
    txtTarget_->setAccessibleName(tr("Target folder"));
    txtTarget_->setMinimumWidth(360);
    // Return in the field first checks the folder (cmdChangeTarget).
    txtTarget_->installEventFilter(this);
    targetRow->addWidget(txtTarget_, 1);
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setAccessibleName(tr("Browse"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Return could
    // press Browse instead of OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] { cmdBrowse(); });
    targetRow->addWidget(browse);
    quickTarget_ = new QToolButton(this);
    quickTarget_->setText(tr("Choose in Bookmarks"));
    quickTarget_->setAccessibleName(tr("Choose in Bookmarks"));
    quickTarget_->setPopupMode(QToolButton::InstantPopup);
    quickTarget_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    targetRow->addWidget(quickTarget_);
    form->addRow(tr("Target:"), targetRow);

    popupOption_ = new QComboBox(this);
    popupOption_->setAccessibleName(tr("When a target exists"));
    popupOption_->addItems(conflictOptionTitles());
    // activated fires for the user's picks only, so setCurrentIndex in setAction does not write
    // back into the job.
    connect(popupOption_, &QComboBox::activated, this, [this](int index) { cmdOption(index); });
    form->addRow(tr("If it exists:"), popupOption_);

    comboFilter_ = new QComboBox(this);
    comboFilter_->setEditable(true);
    // The list is kept by addCombo on OK only.
    comboFilter_->setInsertPolicy(QComboBox::NoInsert);
    comboFilter_->setAccessibleName(tr("File masks"));
    // Each mask goes in at the top, so the stored order is reversed: filters a, b show as b, a.
    // The catch-all mask is added last and therefore stands first and selected.
    for (const QString& mask : appSettings->filters())
        comboFilter_->insertItem(0, mask);
    comboFilter_->insertItem(0, QLatin1String(kAnyFile));
    comboFilter_->setCurrentIndex(0);
    form->addRow(tr("Masks:"), comboFilter_);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setAccessibleName(tr("Cancel"));
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setAccessibleName(tr("OK"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel(); });
    connect(ok, &QPushButton::clicked, this, [this] { cmdOK(); });
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    root->addLayout(column, 1);

    buildQuickTargetMenu();
    adjustSize();
    centerIn(this, mainWindow);
}

void CopyPanel::setAction(ActionPtr action)
{
    {
        // The lock must end with this block: action() below takes the same mutex, which is not
        // recursive, and would block forever. The combo box index is the numeric value of the
        // option, so the titles must keep that order.
        QMutexLocker lock(&actionMutex_);
        action_ = std::move(action);
    }
    if (const ActionPtr job = this->action())
        popupOption_->setCurrentIndex(static_cast<int>(job->optionConflict.load()));
}

ActionPtr CopyPanel::action() const
{
    QMutexLocker lock(&actionMutex_);
    return action_;
}

// Keeps "/" and the mount points lying directly in the volumes folder. With "/Volumes" as that
// folder, "/Volumes/Disk" is kept and "/Volumes/Disk/inner" is not. Both sides are cleaned first,
// since a trailing slash would spoil the comparison of parents, and a place mounted twice is
// listed once.
QStringList CopyPanel::mountedVolumePaths()
{
    const QString volumes = QDir::cleanPath(platform::volumesFolder());
    QStringList paths{QStringLiteral("/")};
    for (const platform::MountEntry& entry : platform::readMountTable()) {
        const QString mountPoint = QDir::cleanPath(entry.mountPoint);
        if (mountPoint != QLatin1String("/") && parentOf(mountPoint) == volumes && !paths.contains(mountPoint))
            paths.append(mountPoint);
    }
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString& a, const QString& b) { return compareNumericIgnoringCase(a, b) < 0; });
    return paths;
}

// A volume's position in the sorted list is its tag, and the table maps that tag back to the path.
// The click handler looks the path up in the shared table, so the table has to be stored along
// with the menu. Bookmarks use their position in the settings list in the same way, counted from 0
// again.
void CopyPanel::buildQuickTargetMenu()
{
    auto* menu = new QMenu(quickTarget_);
    VolumeTable table = volumePathsByTag();
    const QStringList volumes = mountedVolumePaths();
    for (qsizetype n = 0; n < volumes.size(); ++n) {
        const QString& path = volumes[n];
        table[n] = path;
        QAction* item = menu->addAction(menuIcon(path), volumeNameOfPath(path).value_or(path));
        item->setProperty("tag", qint64(n));
        connect(item, &QAction::triggered, this, [this, n] { cmdSelectVolume(n); });
    }
    setVolumePathsByTag(table);
    menu->addSeparator();
    const QList<Bookmark>& bookmarks = appSettings->bookmarks();
    for (qsizetype n = 0; n < bookmarks.size(); ++n) {
        QAction* item = menu->addAction(menuIcon(bookmarks[n].Path()), bookmarks[n].Name());
        item->setProperty("tag", qint64(n));
        connect(item, &QAction::triggered, this, [this, n] { cmdSelectQuickTarget(n); });
    }
    quickTarget_->setMenu(menu);
}

void CopyPanel::chooseTarget(const QString& folder)
{
    txtTarget_->setText(folder);
    jobShell().openPathAtAnotherPane(folder);
}

void CopyPanel::cmdOption(int index)
{
    if (const ActionPtr job = action())
        job->optionConflict = index;
}

void CopyPanel::cmdSelectVolume(qint64 tag)
{
    // The path is looked up at the click, not remembered from when the menu was built; an empty
    // one leaves the target alone.
    const QString path = volumePathsByTag().value(tag);
    if (!path.isEmpty())
        chooseTarget(path);
}

void CopyPanel::cmdSelectQuickTarget(qint64 tag)
{
    const QList<Bookmark>& bookmarks = appSettings->bookmarks();
    // The list is read anew at the click and may be shorter than when the menu was built, hence
    // the range check.
    if (tag >= 0 && tag < bookmarks.size())
        chooseTarget(bookmarks[tag].Path());
}

void CopyPanel::cmdBrowse()
{
    const ActionPtr job = action();
    // The chooser starts at the resolved folder, or at the text as typed when it names nothing
    // that exists. The field changes only if the chooser calls back with a folder.
    const QString start =
        resolveRealPath(txtTarget_->text(), job ? job->sourcePath : QString()).value_or(txtTarget_->text());
    chooseFolder(this, tr("Choose the target folder"), start, [this](const QString& folder) { chooseTarget(folder); });
}

void CopyPanel::cmdChangeTarget()
{
    // A relative text means a folder relative to the job's folder here too,
    // never to the process's current folder.
    const ActionPtr job = action();
    const auto resolved = resolveRealPath(txtTarget_->text(), job ? job->sourcePath : QString());
    if (!resolved || !isDirectoryPath(*resolved))
        cmdBrowse();
}

std::optional<QString> CopyPanel::resolveRealPath(const QString& text, const QString& base)
{
    // Without this test an empty text would be joined to base and could resolve to the source
    // folder itself.
    if (text.isEmpty())
        return std::nullopt;
    // With base "/data/src", the text "../out" becomes "/data/src/../out" and resolves to
    // "/data/out". canonicalFilePath answers an empty string for an item that does not exist,
    // which is turned into no value.
    const QString absolute = QDir::isAbsolutePath(text) ? text : joinPath(base, text);
    const QString resolved = QFileInfo(absolute).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    return resolved;
}

void CopyPanel::cmdOK()
{
    const ActionPtr job = action();
    if (!job)
        return;
    const auto resolved = resolveRealPath(txtTarget_->text(), job->sourcePath);
    // Written before the check, so a text that does not resolve leaves the job with an empty
    // target. The dialog then stays open, and the items and masks are not touched.
    job->targetPath = resolved.value_or(QString());
    if (!resolved || !isDirectoryPath(*resolved)) {
        runMessageBoxInWindow(this, MsgBoxIconWarning, tr("ERROR"), tr("Target Directory dose not exist or invalid"),
                              MsgBoxTypeOK, 1);
        return;
    }
    // The items were made for the folder first shown; they follow the
    // folder chosen here, keeping their names.
    for (ActionItem& item : job->listItems)
        item.targetPath = joinPath(*resolved, lastComponent(item.targetPath));

    const QString masks = comboFilter_->currentText();
    // "*.h;*.cpp" is stored as two masks and joins the history as one text. The catch-all mask
    // leaves both the history and the job's filters as they were.
    if (masks != QLatin1String(kAnyFile)) {
        addCombo(masks);
        addToRecentList(appSettings->filters(), masks);
        job->filters = masks.split(QLatin1Char(';'));
    }
    retCode_ = 1;
    done(1);
}

void CopyPanel::cmdCancel()
{
    retCode_ = 0;
    done(0);
}

// The argument is ignored so that Escape and the close box also report retCode_, which is still 0
// unless OK was accepted.
void CopyPanel::done(int)
{
    QDialog::done(static_cast<int>(retCode_));
}

void CopyPanel::addCombo(const QString& text)
{
    addToMaskCombo(comboFilter_, text);
}

bool CopyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtTarget_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter are different keys in Qt. Answering true swallows the key,
        // so the default OK button is not pressed while the target is still unsettled.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const ActionPtr job = action();
            const auto resolved = resolveRealPath(txtTarget_->text(), job ? job->sourcePath : QString());
            // A folder that exists goes on to OK; anything else opens the
            // chooser instead.
            if (!resolved || !isDirectoryPath(*resolved)) {
                cmdChangeTarget();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
