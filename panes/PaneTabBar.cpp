#include "panes/PaneTabBar.h"

#include "util/SystemHelpers.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

const QString kTabMimeType = QStringLiteral("application/x-fernhollow-pane-tab");
constexpr int kButtonSide = 16;
constexpr int kSpinnerDots = 8;
constexpr int kSpinnerStepMs = 100;

// The drag in progress, if it carries a tab. Only a drag this process started
// carries the token, so a drop from elsewhere never moves a tab.
struct TabDragState {
    QPointer<PaneTabBar> source;
    int index = -1;
    QByteArray token;
};
TabDragState g_tabDrag;

// Tab texts are drawn with mnemonics; a folder named "a&b" must show as such.
QString escapedLabel(const QString& label)
{
    QString text = label;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

// The corner at the end of each tab: its close button, or the spinning busy
// indicator while the tab's folder loads (the tab cannot be closed then, as
// the window handles no events during a load). The spinner's phase comes
// from the clock at paint time, so repaints from a load's wait loop keep it
// turning even though its own timer cannot fire then.
class TabCorner : public QWidget {
public:
    explicit TabCorner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kButtonSide, kButtonSide);
        close_ = new QToolButton(this);
        close_->setObjectName(QStringLiteral("closeTabButton"));
        close_->setAccessibleName(QCoreApplication::translate("PaneTabBar", "Close Tab"));
        close_->setToolTip(QCoreApplication::translate("PaneTabBar", "Close Tab"));
        close_->setAutoRaise(true);
        close_->setFixedSize(kButtonSide, kButtonSide);
        close_->setFocusPolicy(Qt::NoFocus);
        close_->hide();
        timer_.setInterval(kSpinnerStepMs);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { update(); });
    }

    QToolButton* closeButton() const { return closable_ ? close_ : nullptr; }
    QToolButton* button() const { return close_; }
    void setClosable(bool closable)
    {
        closable_ = closable;
        close_->setVisible(closable_ && !busy_);
    }

    bool isBusy() const { return busy_; }
    void setBusy(bool busy)
    {
        if (busy_ == busy)
            return;
        busy_ = busy;
        if (busy) {
            clock_.start();
            timer_.start();
        } else {
            timer_.stop();
        }
        close_->setVisible(closable_ && !busy_);
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!busy_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const int lead = int(clock_.elapsed() / kSpinnerStepMs) % kSpinnerDots;
        const QPointF centre(width() / 2.0, height() / 2.0);
        const qreal radius = width() / 2.0 - 2.5;
        QColor colour = palette().color(QPalette::WindowText);
        for (int i = 0; i < kSpinnerDots; ++i) {
            const int age = (lead - i + kSpinnerDots) % kSpinnerDots;
            colour.setAlphaF(1.0 - 0.8 * age / (kSpinnerDots - 1));
            painter.setBrush(colour);
            const qreal angle = 2 * M_PI * i / kSpinnerDots;
            painter.drawEllipse(centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle)), 1.8, 1.8);
        }
    }

private:
    QToolButton* close_ = nullptr;
    bool closable_ = false;
    bool busy_ = false;
    QElapsedTimer clock_;
    QTimer timer_;
};

TabCorner* cornerOf(const QTabBar* strip, int index)
{
    return static_cast<TabCorner*>(strip->tabButton(index, QTabBar::RightSide));
}

} // namespace

// The tabs themselves. Qt's bar draws them, lays out their buttons, scrolls
// and slides them along; this subclass sizes them, reports the clicks the pane
// answers, and turns a slide that leaves the bar into a drag.
class PaneTabStrip : public QTabBar {
public:
    explicit PaneTabStrip(PaneTabBar* owner) : QTabBar(owner), owner_(owner)
    {
        setMouseTracking(true);
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        const int share = count() > 0 ? width() / count() : owner_->preferredTabWidth();
        size.setWidth(std::clamp(std::min(owner_->preferredTabWidth(), share), PaneTabBar::kMinimumTabWidth,
                                 PaneTabBar::kMaximumTabWidth));
        return size;
    }

    QSize minimumTabSizeHint(int index) const override
    {
        QSize size = QTabBar::minimumTabSizeHint(index);
        size.setWidth(PaneTabBar::kMinimumTabWidth);
        return size;
    }

    void tabLayoutChange() override
    {
        QTabBar::tabLayoutChange();
        owner_->updateOverflowButton();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const int index = tabAt(event->position().toPoint());
        pressedOnTab_ = false;
        if (event->button() == Qt::RightButton
            || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier))) {
            if (index >= 0)
                setCurrentIndex(index);
            event->accept();
            owner_->reportClick(index);
            return;
        }
        if (event->button() == Qt::LeftButton) {
            pressedOnTab_ = index >= 0;
            pressPosition_ = event->position().toPoint();
        }
        QTabBar::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QTabBar::mouseDoubleClickEvent(event);
            return;
        }
        const int index = tabAt(event->position().toPoint());
        if (index >= 0)
            setCurrentIndex(index);
        event->accept();
        owner_->reportClick(index);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint position = event->position().toPoint();
        if (!(event->buttons() & Qt::LeftButton)) {
            if (owner_->optionHoverSelects_ && (event->modifiers() & Qt::AltModifier)) {
                const int index = tabAt(position);
                if (index >= 0 && index != currentIndex())
                    setCurrentIndex(index);
            }
            QTabBar::mouseMoveEvent(event);
            return;
        }
        if (!pressedOnTab_) {
            QTabBar::mouseMoveEvent(event);
            return;
        }
        // The pressed tab became the selected one and is the one that slides.
        const int index = currentIndex();
        PaneTabBarDelegate* delegate = owner_->delegate();
        if (!delegate || !delegate->tabBarShouldDragTab(owner_, index))
            return; // the only tab stays where it is
        const int margin = QApplication::startDragDistance();
        if (rect().adjusted(-margin, -margin, margin, margin).contains(position)) {
            QTabBar::mouseMoveEvent(event);
            return;
        }
        // Leaving the bar: end Qt's slide first, so the tab settles in its
        // place on this bar while the drag decides where it goes.
        pressedOnTab_ = false;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pressPosition_), mapToGlobal(QPointF(pressPosition_)),
                            Qt::LeftButton, Qt::NoButton, event->modifiers());
        QTabBar::mouseReleaseEvent(&release);
        owner_->startTabDrag(currentIndex());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        pressedOnTab_ = false;
        QTabBar::mouseReleaseEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The right-click itself was reported on its press.
        event->accept();
    }

private:
    PaneTabBar* owner_;
    bool pressedOnTab_ = false;
    QPoint pressPosition_;
};

PaneTabBar::PaneTabBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabBar"));
    setAcceptDrops(true);

    strip_ = new PaneTabStrip(this);
    strip_->setObjectName(QStringLiteral("tabStrip"));
    strip_->setAccessibleName(tr("Tabs"));
    strip_->setDocumentMode(true);
    strip_->setExpanding(false);
    strip_->setMovable(true);
    strip_->setUsesScrollButtons(true);
    strip_->setElideMode(Qt::ElideRight);
    strip_->setTabsClosable(false); // our own close buttons: none on the only tab
    strip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    overflowMenu_ = new QMenu(this);
    overflowMenu_->setObjectName(QStringLiteral("overflowMenu"));
    connect(overflowMenu_, &QMenu::aboutToShow, this, &PaneTabBar::fillOverflowMenu);
    overflowButton_ = new QToolButton(this);
    overflowButton_->setObjectName(QStringLiteral("overflowButton"));
    overflowButton_->setAccessibleName(tr("More Tabs"));
    overflowButton_->setToolTip(tr("More Tabs"));
    overflowButton_->setAutoRaise(true);
    overflowButton_->setPopupMode(QToolButton::InstantPopup);
    overflowButton_->setMenu(overflowMenu_);
    // Showing or hiding the button must not resize the tabs, or it would flicker.
    QSizePolicy keepSpace = overflowButton_->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    overflowButton_->setSizePolicy(keepSpace);
    overflowButton_->hide();

    addButton_ = new QToolButton(this);
    addButton_->setObjectName(QStringLiteral("addTabButton"));
    addButton_->setAccessibleName(tr("New Tab"));
    addButton_->setToolTip(tr("New Tab"));
    addButton_->setAutoRaise(true);
    addButton_->hide();
    connect(addButton_, &QToolButton::clicked, this, [this] {
        if (delegate_)
            delegate_->tabBarDidClickAddTab(this);
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip_, 1);
    layout->addWidget(overflowButton_);
    layout->addWidget(addButton_);

    springTimer_ = new QTimer(this);
    springTimer_->setSingleShot(true);
    springTimer_->setInterval(kSpringLoadingDelayMs);
    connect(springTimer_, &QTimer::timeout, this, &PaneTabBar::springLoadTab);

    connect(strip_, &QTabBar::currentChanged, this, [this](int index) {
        if (delegate_)
            delegate_->tabBarDidSelectTab(this, index);
    });
    connect(strip_, &QTabBar::tabMoved, this, [this](int from, int to) {
        if (delegate_)
            delegate_->tabBarDidMoveTab(this, from, to);
    });

    reloadButtonImages();
}

PaneTabBar::~PaneTabBar()
{
    if (g_tabDrag.source == this)
        g_tabDrag = TabDragState();
}

void PaneTabBar::setShowAddTabButton(bool show)
{
    addButton_->setVisible(show);
}

void PaneTabBar::setCanCloseOnlyTab(bool canClose)
{
    canCloseOnlyTab_ = canClose;
    updateCloseButtons();
}

void PaneTabBar::setPreferredTabWidth(int width)
{
    preferredTabWidth_ = std::clamp(width, kMinimumTabWidth, kMaximumTabWidth);
    // Re-setting a property makes the bar lay its tabs out again.
    strip_->setElideMode(strip_->elideMode());
}

int PaneTabBar::count() const
{
    return strip_->count();
}

int PaneTabBar::currentIndex() const
{
    return strip_->currentIndex();
}

void PaneTabBar::setCurrentIndex(int index)
{
    strip_->setCurrentIndex(index);
}

void PaneTabBar::beginBatch()
{
    ++batchDepth_;
}

void PaneTabBar::endBatch()
{
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return;
    updateCloseButtons();
    updateOverflowButton();
    tabsChanged();
}

void PaneTabBar::insertTab(int index, const QString& label)
{
    index = strip_->insertTab(index, escapedLabel(label));
    strip_->setTabData(index, label);
    auto* corner = new TabCorner(strip_);
    QToolButton* close = corner->button();
    close->setIcon(QIcon(darkImages_ ? QStringLiteral(":/images/tab_close_dark.svg")
                                     : QStringLiteral(":/images/tab_close_light.svg")));
    connect(close, &QToolButton::clicked, this, [this, corner] { closeButtonClicked(corner); });
    strip_->setTabButton(index, QTabBar::RightSide, corner);
    if (batchDepth_ > 0) {
        corner->setClosable(true); // put right when the batch ends
        return;
    }
    updateCloseButtons();
    updateOverflowButton();
    tabsChanged();
}

void PaneTabBar::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    strip_->removeTab(index);
    updateCloseButtons();
    updateOverflowButton();
    tabsChanged();
}

// A hidden QTabBar defers its new size to its next show, and drops that once
// anything lays its tabs out before then, as the overflow check does. The
// layout around it would then keep the height of the empty strip it measured
// earlier (none), and a bar filled before its window is first shown would
// show no tab at all; so the size is always passed on here.
void PaneTabBar::tabsChanged()
{
    strip_->updateGeometry();
}

QString PaneTabBar::tabLabel(int index) const
{
    return strip_->tabData(index).toString();
}

void PaneTabBar::setTabLabel(int index, const QString& label)
{
    if (index < 0 || index >= count())
        return;
    strip_->setTabData(index, label);
    strip_->setTabText(index, escapedLabel(label));
}

int PaneTabBar::tabAt(const QPoint& barPosition) const
{
    return strip_->tabAt(strip_->mapFrom(this, barPosition));
}

QWidget* PaneTabBar::busyIndicator(int index) const
{
    return cornerOf(strip_, index);
}

void PaneTabBar::setTabBusy(int index, bool busy)
{
    if (TabCorner* corner = cornerOf(strip_, index))
        corner->setBusy(busy);
}

bool PaneTabBar::isTabBusy(int index) const
{
    const TabCorner* corner = cornerOf(strip_, index);
    return corner && corner->isBusy();
}

void PaneTabBar::repaintBusyIndicators()
{
    for (int i = 0; i < count(); ++i) {
        TabCorner* corner = cornerOf(strip_, i);
        if (corner && corner->isBusy())
            corner->repaint();
    }
}

QToolButton* PaneTabBar::closeButton(int index) const
{
    const TabCorner* corner = cornerOf(strip_, index);
    return corner ? corner->closeButton() : nullptr;
}

void PaneTabBar::updateCloseButtons()
{
    const bool closable = canCloseOnlyTab_ || count() > 1;
    for (int i = 0; i < count(); ++i)
        if (TabCorner* corner = cornerOf(strip_, i))
            corner->setClosable(closable);
}

void PaneTabBar::closeButtonClicked(QWidget* corner)
{
    for (int i = 0; i < count(); ++i) {
        if (strip_->tabButton(i, QTabBar::RightSide) == corner) {
            if (delegate_)
                delegate_->tabBarDidCloseTab(this, i);
            return;
        }
    }
}

QList<int> PaneTabBar::hiddenTabIndexes() const
{
    // The part of the strip the scroll buttons leave to the tabs.
    QRect free = strip_->rect();
    for (const QToolButton* scroll : strip_->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!scroll->isVisible())
            continue;
        const QRect area = scroll->geometry();
        if (area.center().x() < free.center().x())
            free.setLeft(std::max(free.left(), area.right() + 1));
        else
            free.setRight(std::min(free.right(), area.left() - 1));
    }
    QList<int> hidden;
    for (int i = 0; i < count(); ++i) {
        const QRect tab = strip_->tabRect(i);
        if (tab.left() < free.left() || tab.right() > free.right())
            hidden.append(i);
    }
    return hidden;
}

void PaneTabBar::updateOverflowButton()
{
    if (!overflowButton_)
        return; // the strip lays itself out while the bar is being made
    overflowButton_->setVisible(!hiddenTabIndexes().isEmpty());
}

void PaneTabBar::fillOverflowMenu()
{
    overflowMenu_->clear();
    for (const int index : hiddenTabIndexes()) {
        QAction* item = overflowMenu_->addAction(escapedLabel(tabLabel(index)));
        connect(item, &QAction::triggered, this, [this, index] {
            if (index < count())
                setCurrentIndex(index);
        });
    }
}

void PaneTabBar::reloadButtonImages()
{
    darkImages_ = isDarkMode();
    const QString variant = darkImages_ ? QStringLiteral("dark") : QStringLiteral("light");
    addButton_->setIcon(QIcon(QStringLiteral(":/images/tab_add_%1.svg").arg(variant)));
    overflowButton_->setIcon(QIcon(QStringLiteral(":/images/tab_overflow_%1.svg").arg(variant)));
    const QIcon close(QStringLiteral(":/images/tab_close_%1.svg").arg(variant));
    for (int i = 0; i < count(); ++i)
        if (TabCorner* corner = cornerOf(strip_, i))
            corner->button()->setIcon(close);
}

void PaneTabBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        reloadButtonImages();
}

void PaneTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateOverflowButton();
}

void PaneTabBar::reportClick(int index)
{
    if (delegate_)
        delegate_->tabBarDidClick(this, index);
}

// Clicks beside the tabs (the margins around the strip) are on the empty bar.
void PaneTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier))) {
        event->accept();
        reportClick(-1);
        return;
    }
    QWidget::mousePressEvent(event);
}

void PaneTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        reportClick(-1);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// --- Dragging tabs -------------------------------------------------------------

PaneTabBar::DraggedTab PaneTabBar::draggedTab(const QMimeData* data)
{
    if (!data || !data->hasFormat(kTabMimeType) || !g_tabDrag.source || g_tabDrag.token.isEmpty())
        return {};
    if (data->data(kTabMimeType) != g_tabDrag.token)
        return {};
    return {g_tabDrag.source.data(), g_tabDrag.index};
}

void PaneTabBar::startTabDrag(int index)
{
    if (index < 0 || index >= count() || !delegate_ || !delegate_->tabBarShouldDragTab(this, index))
        return;
    const QByteArray token = QUuid::createUuid().toByteArray();
    auto* data = new QMimeData;
    data->setData(kTabMimeType, token);
    auto* drag = new QDrag(strip_);
    drag->setMimeData(data);
    const QRect area = strip_->tabRect(index);
    drag->setPixmap(strip_->grab(area));
    drag->setHotSpot(strip_->mapFromGlobal(QCursor::pos()) - area.topLeft());
    g_tabDrag = {this, index, token};
    // Nothing outside the two bars accepts the type, so a tab dropped there
    // stays where it was.
    drag->exec(Qt::MoveAction);
    g_tabDrag = TabDragState();
}

int PaneTabBar::dropIndexAt(const QPoint& barPosition) const
{
    const QPoint position = strip_->mapFrom(this, barPosition);
    for (int i = 0; i < count(); ++i)
        if (position.x() < strip_->tabRect(i).center().x())
            return i;
    return count();
}

bool PaneTabBar::dropTab(PaneTabBar* source, int sourceIndex, int index)
{
    if (!source || sourceIndex < 0 || sourceIndex >= source->count())
        return false;
    if (!source->delegate_ || !source->delegate_->tabBarShouldDragTab(source, sourceIndex))
        return false;
    if (!delegate_ || !delegate_->tabBarShouldDropTab(this, source, sourceIndex))
        return false;
    if (source != this) {
        delegate_->tabBarDidDropTab(this, source, sourceIndex, std::clamp(index, 0, count()));
        return true;
    }
    // Back on its own bar: a move along it. Dropping after itself is no move.
    int to = index > sourceIndex ? index - 1 : index;
    to = std::clamp(to, 0, count() - 1);
    if (to != sourceIndex)
        strip_->moveTab(sourceIndex, to);
    setCurrentIndex(to);
    return true;
}

void PaneTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    const DraggedTab tab = draggedTab(event->mimeData());
    if (tab.source) {
        if (delegate_ && delegate_->tabBarShouldDropTab(this, tab.source, tab.index)) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (event->mimeData()->hasFormat(kTabMimeType)) {
        event->ignore(); // a tab of a drag that is over
        return;
    }
    // Anything else may be meant for a tab's list: follow it to spring-load.
    springIndex_ = -1;
    event->accept();
}

void PaneTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (draggedTab(event->mimeData()).source) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index != springIndex_) {
        springIndex_ = index;
        if (index >= 0 && index != currentIndex())
            springTimer_->start();
        else
            springTimer_->stop();
    }
    // The bar itself takes no files.
    event->ignore();
}

void PaneTabBar::dragLeaveEvent(QDragLeaveEvent* event)
{
    springTimer_->stop();
    springIndex_ = -1;
    QWidget::dragLeaveEvent(event);
}

void PaneTabBar::dropEvent(QDropEvent* event)
{
    springTimer_->stop();
    springIndex_ = -1;
    const DraggedTab tab = draggedTab(event->mimeData());
    if (tab.source && dropTab(tab.source, tab.index, dropIndexAt(event->position().toPoint()))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}

void PaneTabBar::springLoadTab()
{
    if (springIndex_ >= 0 && springIndex_ < count())
        setCurrentIndex(springIndex_);
}

QTabBar* PaneTabBar::tabStrip() const
{
    return strip_;
}
