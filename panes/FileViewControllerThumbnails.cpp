// Thumbnail mode: the grid and its bar, the switch between list and grid, the
// zoom, the grid's data source, the cursor text, and the timers after which
// the preview window follows the cursor. The loader of folder previews and
// film thumbnails is FileViewControllerThumbnailLoader.cpp.
#include "panes/FileViewController.h"
#include "panes/FileViewControllerThumbnailState.h"

#include "model/Settings.h"
#include "panes/FileViewHost.h"
#include "panes/ImageBrowserView.h"
#include "platform/NativeName.h"
#include "util/ImageTools.h"
#include "util/SystemHelpers.h"
#include "util/ThreadHelpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Selection changes less than 100 ms apart restart the wait, so a fast run through the rows ends
// in one update of the preview window.
constexpr int kFollowDelayMs = 100;
// The slider works in thousandths of the zoom.
constexpr int kSliderScale = 1000;
// In slider steps the range is 150 to 600; QSlider pulls a stored value outside it to the nearer
// end, so 0.1 (100) comes back as 150.
constexpr double kMinZoom = 0.15;
constexpr double kMaxZoom = 0.6;
constexpr int kSliderWidth = 140;
constexpr int kListIcon = 22;

} // namespace


FileViewController::ThumbnailState& FileViewController::thumbs()
{
    // Made by the first caller. Functions that must not bring the state into being test thumbs_
    // themselves instead of calling this.
    if (!thumbs_)
        thumbs_ = std::make_shared<ThumbnailState>();
    return *thumbs_;
}

// Null in list mode even when the grid exists, and in thumbnail mode as long as it has not been
// made.
ImageBrowserView* FileViewController::activeGrid() const
{
    return isThumbnialView_ && thumbs_ ? thumbs_->imageView.data() : nullptr;
}

// --- The widgets ------------------------------------------------------------------------------

ImageBrowserView* FileViewController::imageView()
{
    ThumbnailState& state = thumbs();
    if (!state.imageView) {
        auto* grid = new ImageBrowserView(listModel(), listSelection(), this);
        grid->mouse().setHandler(this);
        connect(grid, &ImageBrowserView::cellDoubleClicked, this,
                &FileViewController::imageBrowserCellWasDoubleClickedAtIndex);
        // Stored before the setup call, which reaches the grid through thumbs_ and would otherwise
        // find null and leave it without a theme.
        state.imageView = grid;
        setupImageBrowserView();
        grid->setZoomValue(sizeOfThumbnail()->value() / double(kSliderScale));
        // Grid and stack can be made in either order: whichever comes second puts the grid into
        // the stack.
        if (state.viewStack)
            state.viewStack->addWidget(grid);
    }
    return state.imageView;
}

QSlider* FileViewController::sizeOfThumbnail()
{
    ThumbnailState& state = thumbs();
    if (!state.slider) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("sizeOfThumbnail"));
        slider->setAccessibleName(QCoreApplication::translate("FileView", "Thumbnail Size"));
        slider->setRange(int(kMinZoom * kSliderScale), int(kMaxZoom * kSliderScale));
        slider->setValue(int(std::lround(appSettings->sizeOfThumbnail() * kSliderScale)));
        slider->setFixedWidth(kSliderWidth);
        // Reached by a click or Tab, then moved with the keys.
        slider->setFocusPolicy(Qt::StrongFocus);
        // Connected after the value is set, so restoring the zoom does not run the handler and
        // write the setting back.
        connect(slider, &QSlider::valueChanged, this, &FileViewController::cmdSizeOfThumbnail);
        state.slider = slider;
    }
    return state.slider;
}

QLabel* FileViewController::txtSelItemInfo()
{
    ThumbnailState& state = thumbs();
    if (!state.txtSelItemInfo) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("txtSelItemInfo"));
        // With the text format left on automatic, a name holding markup, or the <DIR> of a
        // folder's text, could be read as rich text.
        label->setTextFormat(Qt::PlainText);
        // The width the text asks for is ignored, so a long file name cannot force the pane wider.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        state.txtSelItemInfo = label;
    }
    return state.txtSelItemInfo;
}

QWidget* FileViewController::thumbnailBar()
{
    ThumbnailState& state = thumbs();
    if (!state.thumbnailBar) {
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("thumbnailBar"));
        auto* layout = new QHBoxLayout(bar);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(txtSelItemInfo(), 1);
        layout->addWidget(sizeOfThumbnail());
        // A bar made in list mode starts hidden; setImageBrowserMode shows it at the switch to the
        // grid.
        if (!isThumbnialView_)
            bar->hide();
        state.thumbnailBar = bar;
    }
    return state.thumbnailBar;
}

QWidget* FileViewController::viewStack()
{
    ThumbnailState& state = thumbs();
    if (!state.viewStack) {
        auto* stack = new QStackedWidget;
        stack->setObjectName(QStringLiteral("viewStack"));
        stack->addWidget(fileView());
        if (state.imageView)
            stack->addWidget(state.imageView);
        // Set before currentView() is called below: in thumbnail mode that call may make the grid,
        // which adds itself to the stack only through this pointer.
        state.viewStack = stack;
        // The grid is made when it is first shown: a window of many tabs
        // mostly shows lists.
        stack->setCurrentWidget(currentView());
        // The type-ahead field lies over whichever view is shown.
        QLineEdit* filter = txtFilter();
        filter->setParent(stack);
        // setParent hides a widget, so the field's visibility has to be set again afterwards.
        filter->setVisible(isFilterShown());
        // List and grid share one selection model, so one connection serves both and the mode at
        // the time of the signal decides who handles it. It sits in the first-use branch, so it is
        // made once per stack.
        connect(listSelection(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (isThumbnialView_)
                imageBrowserSelectionDidChange();
            else
                tableViewSelectionDidChange();
        });
    }
    return state.viewStack;
}

// In thumbnail mode this makes the grid if need be; thumbnailView() only looks and may return
// null.
QWidget* FileViewController::currentView()
{
    if (isThumbnialView_)
        return imageView();
    return fileView();
}

QWidget* FileViewController::thumbnailView()
{
    return thumbs_ ? thumbs_->imageView.data() : nullptr;
}

void FileViewController::setupImageBrowserView()
{
    if (thumbs_ && thumbs_->imageView)
        thumbs_->imageView->applyTheme();
}

// --- The mode switch ------------------------------------------------------------------------------

void FileViewController::setImageBrowserMode(bool thumbnail)
{
    if (isThumbnialView_ == thumbnail)
        return;
    // Taken before the reload so that the same row can be selected again after it; -1 stands for
    // no row.
    const qint64 cursor = selectedIndex();
    ThumbnailState& state = thumbs();
    // The view the user types in keeps the keyboard; a view in the other pane
    // that changes its mode (a folder loaded there) takes nothing from it.
    const QWidget* leaving = isThumbnialView_ ? static_cast<QWidget*>(state.imageView.data()) : fileView_.data();
    // Asked before the page changes, because a widget that gets hidden loses the focus.
    const bool hadFocus = leaving && leaving->hasFocus();
    // Flipped before the calls below, as currentView() chooses its page by this flag.
    isThumbnialView_ = thumbnail;

    if (thumbnail) {
        cancelThreadAndWait(threadIcon_, 0);
        cancelThreadAndWait(threadPkgSize_, 0);
        threadIcon_ = nullptr;
        threadPkgSize_ = nullptr;
    } else {
        stopThumbnailLoader();
        // A folder's preview becomes its icon in the list.
        const QSize icon(kListIcon, kListIcon);
        for (const std::shared_ptr<FileData>& item : listFiles_) {
            if (!item->isDirectory() || item->isUpDirectory())
                continue;
            // A folder without a preview has a null image and keeps the icon it has.
            if (const QImage image = item->Image(); !image.isNull()) {
                item->setIcon(resizeImageWithRatio(image, icon));
                item->setLoadedIcon(true);
            }
        }
    }
    // Without a stack there is nothing to switch: viewStack() picks the page by the mode when it
    // is made.
    if (state.viewStack) {
        state.viewStack->setCurrentWidget(currentView());
        if (hadFocus)
            currentView()->setFocus(Qt::OtherFocusReason);
    }
    if (state.thumbnailBar)
        state.thumbnailBar->setVisible(thumbnail);
    if (popupSortBy_)
        popupSortBy_->setVisible(thumbnail);
    if (thumbnail)
        forceToRefreshThumbnailView();

    reloadData();
    if (cursor != -1) {
        selectIndexes(std::vector<qint64>{cursor}, false);
        scrollToVisible(cursor);
    }
    setNeedsDisplay();
    onScroll();
    if (thumbnail) {
        // The setting is shared by all views, so another view's slider may have changed it since
        // this one was last set. Both sides are compared in whole thousandths, which keeps the
        // rounding of the double from passing for a change.
        const int stored = int(std::lround(appSettings->sizeOfThumbnail() * kSliderScale));
        if (stored != sizeOfThumbnail()->value()) {
            sizeOfThumbnail()->setValue(stored);
            if (state.imageView)
                state.imageView->setZoomValue(stored / double(kSliderScale));
        }
        // Selecting the same row again may signal no change, so the cursor text is filled in
        // directly.
        imageBrowserSelectionDidChange();
    }
    // Remembers the mode under the folder's path. The early return above skips this, so a call
    // that changes nothing records nothing.
    folderViewModes().insert(currentPath(), thumbnail);
}

void FileViewController::setImageBrowserModeRefresh(bool thumbnail)
{
    // The flag is first set to the opposite mode, since setImageBrowserMode returns at once when
    // the mode already matches; this way the whole switch runs in either case.
    isThumbnialView_ = !thumbnail;
    setImageBrowserMode(thumbnail);
}

void FileViewController::cmdToggleImageViewMode()
{
    setImageBrowserMode(!isThumbnialView_);
}

void FileViewController::setFocus()
{
    currentView()->setFocus(Qt::OtherFocusReason);
}

void FileViewController::cmdGoDir()
{
    chDir(QStringLiteral(".."));
}

void FileViewController::scrollToVisibleSelctedItem()
{
    scrollToVisible(selectedIndex());
}

// --- Zoom ---------------------------------------------------------------------------------------

void FileViewController::updateThumbnailSize()
{
    if (!isThumbnialView_)
        return;
    QSlider* slider = sizeOfThumbnail();
    // With its signals blocked the slider does not call cmdSizeOfThumbnail, which would write the
    // setting just read; the grid is therefore zoomed by hand below.
    const QSignalBlocker quiet(slider);
    slider->setValue(int(std::lround(appSettings->sizeOfThumbnail() * kSliderScale)));
    if (ImageBrowserView* grid = thumbs().imageView) {
        // Taken from the slider and not from the setting, so the grid gets a zoom already held
        // within 0.15 to 0.6.
        grid->setZoomValue(slider->value() / double(kSliderScale));
        scrollToVisibleSelctedItem();
        grid->viewport()->update();
    }
}

// A slider at 300 gives a zoom of 0.3, for this grid at once and for the setting. Other views take
// it over in updateThumbnailSize() or at their next switch to thumbnails.
void FileViewController::cmdSizeOfThumbnail()
{
    const double zoom = sizeOfThumbnail()->value() / double(kSliderScale);
    if (ImageBrowserView* grid = thumbs().imageView)
        grid->setZoomValue(zoom);
    appSettings->setSizeOfThumbnail(zoom);
}

// --- The grid's geometry, as the keys and the opening of items ask -----------------------------

qint64 FileViewController::numberOfThumbnailRows()
{
    // Asks for the grid without making it; no grid counts as no rows.
    ImageBrowserView* grid = thumbs_ ? thumbs_->imageView.data() : nullptr;
    return grid ? grid->numberOfRows() : 0;
}

QRect FileViewController::thumbnailItemFrame(qint64 index)
{
    ImageBrowserView* grid = thumbs_ ? thumbs_->imageView.data() : nullptr;
    return grid ? grid->itemFrameAtIndex(index) : QRect();
}

// The grid works its tool tips out at the pointer, for the cell under it;
// there are no areas to rebuild after a reload.
void FileViewController::updateTooltips() {}

// --- The data source ----------------------------------------------------------------------------

std::shared_ptr<FileData> FileViewController::imageBrowserItemAtIndex(qint64 index) const
{
    if (index < 0 || index >= qint64(listFiles_.size()))
        return nullptr;
    return listFiles_[size_t(index)];
}

void FileViewController::imageBrowserRemoveItemsAtIndexes(const std::vector<qint64>& indexes)
{
    // All indexes refer to the list as it was before the removal. Marking first and copying the
    // rest in one pass makes their order and duplicates irrelevant, and those out of range are
    // passed over.
    std::vector<bool> removed(listFiles_.size(), false);
    for (const qint64 index : indexes)
        if (index >= 0 && index < qint64(removed.size()))
            removed[size_t(index)] = true;
    Rows kept;
    kept.reserve(listFiles_.size());
    for (size_t i = 0; i < listFiles_.size(); ++i)
        if (!removed[i])
            kept.push_back(listFiles_[i]);
    listFiles_ = std::move(kept);
    reloadData();
}

// The destination counts in the list before the move. With rows A B C D E, indexes 1 and 3 and
// destination 4, both moved rows lie before it, so they go in at 4 - 2 = 2 of the remaining A C E:
// A C B D E. The moved rows keep their list order, whatever the order of the indexes.
bool FileViewController::imageBrowserMoveItemsAtIndexes(const std::vector<qint64>& indexes, qint64 destination)
{
    std::vector<qint64> sorted;
    for (const qint64 index : indexes)
        if (index >= 0 && index < qint64(listFiles_.size()))
            sorted.push_back(index);
    std::sort(sorted.begin(), sorted.end());
    // A duplicate would put its row in twice and erase a second, unrelated one.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    Rows moved;
    qint64 before = 0;
    for (const qint64 index : sorted) {
        moved.push_back(listFiles_[size_t(index)]);
        if (index < destination)
            ++before;
    }
    // Erased from the back, so the smaller indexes still to come stay valid.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        listFiles_.erase(listFiles_.begin() + *it);
    // A destination past the end appends and a negative one inserts at the front.
    const qint64 at = std::clamp<qint64>(destination - before, 0, qint64(listFiles_.size()));
    listFiles_.insert(listFiles_.begin() + at, moved.begin(), moved.end());
    reloadData();
    return true;
}

// --- The cursor text and the follow timers --------------------------------------------------------

QString FileViewController::selectedItemInfoText(FileData& item)
{
    if (item.isUpDirectory())
        return QStringLiteral("..");
    const QString name = platform::displayName(item.getFileName());
    if (item.isDirectory())
        return QStringLiteral("%1 <DIR> %2").arg(name, item.getTime());
    if (isImageExtension(item.Ext())) {
        const QSizeF size = item.getSafeImageSize();
        // A picture whose size cannot be told falls through to the plain text below. The arguments
        // go in by one arg() call, so a "%2" inside a file name is not taken for a place to fill.
        if (size.width() > 0 && size.height() > 0)
            return QStringLiteral("%1 <%2> (%3x%4) %5")
                .arg(name, item.getSize(), QString::number(size.width(), 'f', 0),
                     QString::number(size.height(), 'f', 0), item.getTime());
    }
    return QStringLiteral("%1 <%2> %3").arg(name, item.getSize(), item.getTime());
}

QTimer& FileViewController::quickLookFollowTimer(bool thumbnails)
{
    // Never destroyed: they outlive every view, and the application too.
    static QTimer* const timers[2] = {new QTimer, new QTimer};
    QTimer* timer = timers[thumbnails ? 1 : 0];
    // A new QTimer is not single-shot, so this doubles as the mark of a timer not yet set up and
    // keeps the connection from being made twice.
    if (!timer->isSingleShot()) {
        timer->setSingleShot(true);
        timer->setInterval(kFollowDelayMs);
        // The host is looked up when the timer fires, so one installed after the timer was made is
        // still the one asked.
        QObject::connect(timer, &QTimer::timeout, [] { fileViewHost()->showQuickLookSelectedItem(false); });
    }
    return *timer;
}

void FileViewController::imageBrowserSelectionDidChange()
{
    const std::shared_ptr<FileData> item = selectedItem();
    // Without an item the label keeps its last text and no follow is started.
    if (!item)
        return;
    QLabel* label = txtSelItemInfo();
    QPalette colors = label->palette();
    // Set at each change of the cursor, so a switch between dark and light shows with the next
    // move.
    colors.setColor(QPalette::WindowText, isDarkMode() ? Qt::white : Qt::black);
    label->setPalette(colors);
    label->setText(selectedItemInfoText(*item));
    quickLookFollowTimer(true).start();
}

// The list has no cursor text to fill in here; it only starts its own timer, apart from the
// grid's.
void FileViewController::tableViewSelectionDidChange()
{
    quickLookFollowTimer(false).start();
}
