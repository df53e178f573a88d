// The pane's widgets, its start and the look-ups others use to reach its tabs.
#include "panes/PaneController.h"

#include "model/ColorFont.h"
#include "panes/PaneHost.h"
#include "panes/TabData.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the pane's widgets in the constructor, starts the pane later in awakeFromNib, and answers
// which tab or view is selected. The tab bar holds the selected index while tabs_ owns the tabs in
// the same order, so a look-up of the selected tab goes from the bar's index through a range check
// into tabs_ and gives null or -1 when nothing is there. The volume and sort pop-ups hand on the
// tag stored with an entry, not its row. The constructor creates no tab; awakeFromNib restores the
// saved ones or makes the first.
constexpr int kLocationFontPixels = 13;
constexpr int kPreferredTabWidth = 150;
constexpr int kInitialPathDelayMs = 100;
constexpr int kButtonImageSide = 16;

// An image drawn in the palette's text colour, as the desktop draws its own
// symbolic icons, so the buttons follow a light or dark appearance.
QIcon templateIcon(const QString& resource, const QColor& colour)
{
    // SourceIn keeps the alpha of what is already drawn and replaces its colour, so filling the
    // whole rectangle tints only the shape and leaves its transparent surroundings clear.
    QPixmap shape = QIcon(resource).pixmap(kButtonImageSide, kButtonImageSide);
    // A resource that gives no pixmap ends here with an empty icon, because a painter cannot be
    // started on a null pixmap.
    if (shape.isNull())
        return QIcon();
    QPainter painter(&shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), colour);
    painter.end();
    return QIcon(shape);
}

} // namespace

PaneController::PaneController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pane"));
    // Registers the pane so that the pane behind a dragged tab's bar can be found; the destructor
    // takes the entry out again.
    livePanes().append(this);
    // Has to come before the layout below, which places the widgets this call creates.
    buildLocationBar();

    tabBar_ = new PaneTabBar(this);
    tabBar_->setDelegate(this);
    tabView_ = new QStackedWidget(this);
    tabView_->setObjectName(QStringLiteral("tabView"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* location = new QHBoxLayout;
    location->setContentsMargins(0, 0, 0, 0);
    location->setSpacing(2);
    location->addWidget(popupVolumes_);
    location->addWidget(quickMenuButton_);
    location->addWidget(comboPath_, 1);
    location->addWidget(unmountButton_);
    location->addWidget(popupSortBy_);
    layout->addLayout(location);
    layout->addWidget(tabBar_);
    layout->addWidget(tabView_, 1);

    // The theme's default face at the bar's own size.
    QFont font = appColorFont->fontDefault();
    font.setPixelSize(kLocationFontPixels);
    comboPath_->setFont(font);
    popupVolumes_->setFont(font);

    tabBar_->setShowAddTabButton(true);
    tabBar_->setAllowsOptionHoverSelection(true);
    tabBar_->setCanCloseOnlyTab(false);
    tabBar_->setPreferredTabWidth(kPreferredTabWidth);

    applyTemplateImages();
    buildSortMenu();

    pendingLoadTimer_ = new QTimer(this);
    pendingLoadTimer_->setSingleShot(true);
    // With interval 0 and single shot, each start gives one call of loadNextPendingTab when
    // control is back in the event loop, so the window can handle other events between two folder
    // loads.
    pendingLoadTimer_->setInterval(0);
    connect(pendingLoadTimer_, &QTimer::timeout, this, &PaneController::loadNextPendingTab);
}

PaneController::~PaneController()
{
    // Leaves the list before anything is torn down, so no look-up through livePanes() finds a pane
    // that is half destroyed.
    livePanes().removeAll(this);
    // The tabs go first, while the widgets their views sit in still exist.
    tabBar_->setDelegate(nullptr);
    while (!tabs_.empty()) {
        // Each tab leaves tabs_ before it is destroyed at the end of this pass, so a look-up made
        // during its destruction meets only tabs that are still whole.
        std::unique_ptr<TabData> tab = std::move(tabs_.back());
        tabs_.pop_back();
        tab->setPane(nullptr);
    }
}

void PaneController::buildLocationBar()
{
    popupVolumes_ = new QComboBox(this);
    popupVolumes_->setObjectName(QStringLiteral("popupVolumes"));
    popupVolumes_->setAccessibleName(tr("Volumes"));
    popupVolumes_->setToolTip(tr("Volumes"));
    popupVolumes_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    popupVolumes_->setIconSize(QSize(22, 22));
    // The activated signal comes only from a choice by the user, so the setCurrentIndex calls of
    // refreshVolumes and updateVolumeBar move the selection without opening a folder.
    connect(popupVolumes_, &QComboBox::activated, this,
            [this](int index) { selectVolume(popupVolumes_->itemData(index).toLongLong()); });

    quickMenu_ = new QMenu(this);
    quickMenu_->setObjectName(QStringLiteral("quickMenu"));
    quickMenuButton_ = new QToolButton(this);
    quickMenuButton_->setObjectName(QStringLiteral("quickMenuButton"));
    quickMenuButton_->setAccessibleName(tr("Quick Menu"));
    quickMenuButton_->setToolTip(tr("Volumes and Bookmarks"));
    quickMenuButton_->setAutoRaise(true);
    connect(quickMenuButton_, &QToolButton::clicked, this, [this] { cmdQuickBookmark(quickMenuButton_); });

    comboPath_ = new QComboBox(this);
    comboPath_->setObjectName(QStringLiteral("comboPath"));
    comboPath_->setAccessibleName(tr("Path"));
    comboPath_->setEditable(true);
    // The combo adds no typed text of its own; entries come from updatePathHistory, which enforces
    // the limit and the order of the history.
    comboPath_->setInsertPolicy(QComboBox::NoInsert);
    comboPath_->setDuplicatesEnabled(false);
    // Completing inline would change what the user is typing.
    comboPath_->setCompleter(nullptr);
    comboPath_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    comboPath_->setMinimumContentsLength(10);
    // Return confirms the typed text (updateCombo), also when it matches a
    // history entry; picking an entry from the list is a selection change.
    // The combo is its line edit's focus proxy and hands it the keys
    // directly, so the keys are watched on the combo itself.
    comboPath_->installEventFilter(this);
    connect(comboPath_, &QComboBox::activated, this, [this] { comboBoxSelectionDidChange(); });

    unmountButton_ = new QToolButton(this);
    unmountButton_->setObjectName(QStringLiteral("unmountButton"));
    unmountButton_->setAccessibleName(tr("Eject"));
    unmountButton_->setToolTip(tr("Eject"));
    unmountButton_->setAutoRaise(true);
    // Stays disabled until updateVolumeBar finds at least one removable volume.
    unmountButton_->setEnabled(false);
    connect(unmountButton_, &QToolButton::clicked, this, [this] { cmdUnmountVolume(unmountButton_); });
    unmountMenu_ = new QMenu(this);
    unmountMenu_->setObjectName(QStringLiteral("unmountMenu"));

    popupSortBy_ = new QComboBox(this);
    popupSortBy_->setObjectName(QStringLiteral("popupSortBy"));
    popupSortBy_->setAccessibleName(tr("Sort By"));
    popupSortBy_->setToolTip(tr("Sort By"));
    // The row cannot stand in for the tag, since separators take rows too: "Ext ↑" has tag 2 but
    // sits in row 3, after the separator in row 2.
    connect(popupSortBy_, &QComboBox::activated, this,
            [this](int index) { cmdSortBy(popupSortBy_->itemData(index).toLongLong()); });
}

void PaneController::buildSortMenu()
{
    // The position in this table is the tag given to cmdSortBy, so reordering the titles changes
    // what each entry does. The macro only marks the texts for translation; tr() looks them up
    // when the menu is built.
    static const char* const kTitles[] = {
        QT_TR_NOOP("Name ↑"), QT_TR_NOOP("Name ↓"), QT_TR_NOOP("Ext ↑"),  QT_TR_NOOP("Ext ↓"),
        QT_TR_NOOP("Size ↑"), QT_TR_NOOP("Size ↓"), QT_TR_NOOP("Date ↑"), QT_TR_NOOP("Date ↓"),
        QT_TR_NOOP("Kind ↑"), QT_TR_NOOP("Kind ↓"),
    };
    popupSortBy_->clear();
    for (qint64 tag = 0; tag < 10; ++tag) {
        // Puts a separator before tags 2, 4, 6 and 8, which keeps each ascending and descending
        // pair together.
        if (tag > 0 && tag % 2 == 0)
            popupSortBy_->insertSeparator(popupSortBy_->count());
        popupSortBy_->addItem(tr(kTitles[tag]), tag);
    }
}

void PaneController::applyTemplateImages()
{
    // The colour is baked into the pixmaps, so the icons have to be made again after a palette
    // change; changeEvent calls this for that reason.
    const QColor colour = palette().color(QPalette::ButtonText);
    quickMenuButton_->setIcon(templateIcon(QStringLiteral(":/images/pane_quickmenu.svg"), colour));
    unmountButton_->setIcon(templateIcon(QStringLiteral(":/images/pane_eject.svg"), colour));
}

void PaneController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTemplateImages();
}

bool PaneController::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == comboPath_ || watched == comboPath_->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            updateCombo(comboPath_);
            // Consuming the key keeps the combo from its own handling of Return, which would emit
            // activated for a text that matches an entry and so run comboBoxSelectionDidChange as
            // well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaneController::awakeFromNib()
{
    // Runs before there is a tab, so it fills the volume table and menus but skips selecting the
    // volume of a current folder.
    refreshVolumes();
    loadSetting();
    if (tabs_.empty()) {
        addNewTab(nullptr, false);
        // A folder opened meanwhile (the command line, an Open request) stays.
        const QPointer<TabData> first = selectedTabViewItem();
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("initialPathTimer"));
        timer->setSingleShot(true);
        // The timer is a child of the pane and the pane is the connection's context, so a pane
        // destroyed within the delay gets no call.
        connect(timer, &QTimer::timeout, this, [this, first, timer] {
            timer->deleteLater();
            // The home folder opens only if the first tab still exists, is still selected and has
            // an empty history; a tab closed, left or used in the meantime is not touched.
            if (first && first == selectedTabViewItem() && first->viewController()->dirHistory().isEmpty())
                initCurrentPath();
        });
        timer->start(kInitialPathDelayMs);
    }
}

bool PaneController::isLeftPane() const
{
    return paneHost()->leftPane() == this;
}

PaneController* PaneController::otherPane() const
{
    PaneHost* host = paneHost();
    if (host->leftPane() == this)
        return host->rightPane();
    if (host->rightPane() == this)
        return host->leftPane();
    // Reached when the host names this pane as neither its left nor its right one.
    return nullptr;
}

// --- Look-ups -------------------------------------------------------------------

FileViewController* PaneController::fileViewController() const
{
    TabData* tab = selectedTabViewItem();
    return tab ? tab->viewController() : nullptr;
}

QWidget* PaneController::fileView() const
{
    TabData* tab = selectedTabViewItem();
    return tab ? tab->viewController()->currentView() : nullptr;
}

TabData* PaneController::tabViewItemAtIndex(int index) const
{
    // Takes any index, so callers can pass the -1 of indexOfSelectedTabViewItem straight in and
    // get null back.
    if (index < 0 || index >= int(tabs_.size()))
        return nullptr;
    return tabs_[size_t(index)].get();
}

int PaneController::indexOfSelectedTabViewItem() const
{
    // The bar and tabs_ are separate lists, so the bar's index is checked against tabs_: index 2
    // with two tabs in tabs_ gives -1 rather than a read past the end.
    const int index = tabBar_->currentIndex();
    return index >= 0 && index < int(tabs_.size()) ? index : -1;
}

TabData* PaneController::selectedTabViewItem() const
{
    return tabViewItemAtIndex(indexOfSelectedTabViewItem());
}

int PaneController::indexOfTabViewItem(const TabData* tab) const
{
    // Compares addresses only and never reads through the argument, so a null or foreign pointer
    // simply gives -1.
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].get() == tab)
            return int(i);
    return -1;
}

int PaneController::indexOfTabWithViewController(const FileViewController* view) const
{
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->viewController() == view)
            return int(i);
    return -1;
}

void PaneController::focusFileView()
{
    // Without a selected tab there is no view, and the focus stays where it is.
    if (QWidget* view = fileView())
        view->setFocus(Qt::OtherFocusReason);
}
