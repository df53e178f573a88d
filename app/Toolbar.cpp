/*
 * Keeps a list of entries in step with a tool bar, each entry tying an item to the bar action and
 * widget that show it. An identifier goes through makeItem, makeEntry and the bar insertion before
 * its entry is stored, and releaseEntry undoes those steps. Later changes reach the widgets by two
 * routes: an item's changed signal updates its label, and a palette or style change on the bar
 * redraws the pictures. The bar may be destroyed first, so the destructor checks for it before
 * touching any widget.
 */
#include "app/Toolbar.h"

#include "util/SvgImage.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

const QString ToolbarFlexibleSpaceItemIdentifier = QStringLiteral("ToolbarFlexibleSpaceItem");
const QString ToolbarSpaceItemIdentifier = QStringLiteral("ToolbarSpaceItem");
const QString ToolbarSeparatorItemIdentifier = QStringLiteral("ToolbarSeparatorItem");

namespace {

constexpr int fixedSpaceWidth = 24;

bool isStandardIdentifier(const QString& identifier)
{
    return identifier == ToolbarFlexibleSpaceItemIdentifier || identifier == ToolbarSpaceItemIdentifier
           || identifier == ToolbarSeparatorItemIdentifier;
}

QPixmap tintedPixmap(const QString& resource, int side, const QColor& color)
{
    QImage image = renderSvgImage(resource, side);
    QPainter painter(&image);
    // Only the picture's coverage counts; its own colours are ignored.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

// Until a setter is called the identifier serves as label, palette label and tooltip. The action
// is the item's child and is destroyed with it.
ToolbarItem::ToolbarItem(const QString& identifier, QObject* parent)
    : QObject(parent), identifier_(identifier), label_(identifier), paletteLabel_(identifier), toolTip_(identifier)
{
    action_ = new QAction(identifier, this);
    action_->setToolTip(identifier);
}

// An equal label returns early, so changed is emitted only when there is something for the toolbar
// to show.
void ToolbarItem::setLabel(const QString& label)
{
    if (label == label_)
        return;
    label_ = label;
    action_->setText(label);
    Q_EMIT changed();
}

void ToolbarItem::setToolTip(const QString& toolTip)
{
    if (toolTip == toolTip_)
        return;
    toolTip_ = toolTip;
    action_->setToolTip(toolTip);
    Q_EMIT changed();
}

// The bar must not be null here. Its address is also kept as a plain QObject pointer, which
// eventFilter can still compare once the guarded pointer has been cleared.
Toolbar::Toolbar(QToolBar* bar, Delegate delegate, QObject* parent)
    : QObject(parent), bar_(bar), barObject_(bar), delegate_(std::move(delegate))
{
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar_->installEventFilter(this);
}

// With the bar already gone, its widgets are gone too, and the items are deleted as this object's
// children.
Toolbar::~Toolbar()
{
    if (!bar_)
        return;
    bar_->removeEventFilter(this);
    for (Entry& entry : entries_)
        releaseEntry(entry);
}

QIcon Toolbar::templateIcon(const QString& resource, const QPalette& palette, int side)
{
    QIcon icon;
    // A picture that cannot be rendered gives an empty icon, and nothing is painted on a null
    // image.
    if (renderSvgImage(resource, side).isNull())
        return icon;
    // A side of 22 yields pictures of 22 and 44 pixels, each in the normal and the disabled
    // colour.
    for (const int scale : {1, 2}) {
        icon.addPixmap(tintedPixmap(resource, side * scale, palette.color(QPalette::Active, QPalette::ButtonText)),
                       QIcon::Normal);
        icon.addPixmap(tintedPixmap(resource, side * scale, palette.color(QPalette::Disabled, QPalette::ButtonText)),
                       QIcon::Disabled);
    }
    return icon;
}

// The standard identifiers never reach the delegate. An item the delegate makes is reparented, so
// the toolbar owns it from here on.
ToolbarItem* Toolbar::makeItem(const QString& identifier)
{
    if (isStandardIdentifier(identifier))
        return new ToolbarItem(identifier, this);
    ToolbarItem* item = delegate_ ? delegate_(identifier, true) : nullptr;
    if (item)
        item->setParent(this);
    return item;
}

Toolbar::Entry Toolbar::makeEntry(ToolbarItem* item)
{
    Entry entry;
    entry.item = item;
    const QString identifier = item->itemIdentifier();
    // An entry without a widget is what makes the insertion add a separator.
    if (identifier == ToolbarSeparatorItemIdentifier)
        return entry;
    if (identifier == ToolbarFlexibleSpaceItemIdentifier || identifier == ToolbarSpaceItemIdentifier) {
        auto* space = new QWidget;
        space->setObjectName(identifier);
        if (identifier == ToolbarFlexibleSpaceItemIdentifier)
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        else
            space->setFixedWidth(fixedSpaceWidth);
        entry.widget = space;
        return entry;
    }
    if (QWidget* view = item->view()) {
        auto* box = new QWidget;
        box->setObjectName(identifier);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(4, 2, 4, 0);
        layout->setSpacing(1);
        layout->addWidget(view, 0, Qt::AlignHCenter);
        entry.labelWidget = new QLabel(box);
        entry.labelWidget->setTextFormat(Qt::PlainText);
        entry.labelWidget->setAlignment(Qt::AlignHCenter);
        QFont small = entry.labelWidget->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        entry.labelWidget->setFont(small);
        layout->addWidget(entry.labelWidget, 0, Qt::AlignHCenter);
        // releaseEntry hides a view when its item is removed, so a view used again must be shown
        // explicitly.
        view->show();
        entry.widget = box;
    } else {
        auto* button = new QToolButton;
        button->setObjectName(identifier);
        button->setDefaultAction(item->action());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        // A click must leave the keyboard focus on the list it acts on.
        button->setFocusPolicy(Qt::NoFocus);
        entry.widget = button;
    }
    // The entry is looked up by item at each signal because entries are copied into the list and
    // shift as others come and go; a pointer to this local one would dangle. Text changes keep the
    // picture, which avoids rendering the SVG again.
    connect(item, &ToolbarItem::changed, this, [this, item] {
        for (Entry& e : entries_)
            if (e.item == item)
                refreshEntry(e, Picture::Keep);
    });
    return entry;
}

// An empty label hides the label widget, so the box keeps no blank line. Buttons need no text
// update here, since they follow their default action.
void Toolbar::refreshEntry(Entry& entry, Picture picture)
{
    ToolbarItem* item = entry.item;
    if (entry.labelWidget) {
        entry.labelWidget->setText(item->label());
        entry.labelWidget->setVisible(!item->label().isEmpty());
    }
    if (picture == Picture::Draw && !item->image().isEmpty())
        item->action()->setIcon(templateIcon(item->image(), bar_->palette(), bar_->iconSize().height()));
}

void Toolbar::releaseEntry(Entry& entry)
{
    // The view outlives its item: its owner shows it again in the next one.
    if (entry.item && entry.item->view()) {
        // This must come before the bar action is deleted: that action owns the box, and deleting
        // it would destroy a view still inside.
        QWidget* view = entry.item->view();
        view->hide();
        view->setParent(bar_);
    }
    if (entry.barAction) {
        bar_->removeAction(entry.barAction);
        delete entry.barAction;
    }
    // Deferred deletion keeps the item valid for code still running in one of its signals.
    if (entry.item)
        entry.item->deleteLater();
    entry = Entry();
}

void Toolbar::setItemIdentifiers(const QStringList& identifiers)
{
    // Removing from the end leaves the remaining indexes unchanged.
    while (!entries_.isEmpty())
        removeItemAtIndex(int(entries_.size()) - 1);
    // The current size is the index, so an identifier the delegate refuses leaves no gap: if the
    // second of three is refused, the third lands at index 1.
    for (const QString& identifier : identifiers)
        insertItemWithItemIdentifier(identifier, int(entries_.size()));
}

QList<ToolbarItem*> Toolbar::items() const
{
    QList<ToolbarItem*> out;
    for (const Entry& entry : entries_)
        out.append(entry.item);
    return out;
}

QStringList Toolbar::itemIdentifiers() const
{
    QStringList out;
    for (const Entry& entry : entries_)
        out.append(entry.item->itemIdentifier());
    return out;
}

int Toolbar::indexOfItem(const ToolbarItem* item) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_.at(i).item == item)
            return i;
    return -1;
}

ToolbarItem* Toolbar::itemWithIdentifier(const QString& identifier) const
{
    for (const Entry& entry : entries_)
        if (entry.item->itemIdentifier() == identifier)
            return entry.item;
    return nullptr;
}

// An index outside 0 to the count is ignored before any item is made.
void Toolbar::insertItemWithItemIdentifier(const QString& identifier, int index)
{
    if (index < 0 || index > entries_.size())
        return;
    ToolbarItem* item = makeItem(identifier);
    if (!item)
        return;
    Entry entry = makeEntry(item);
    // A null action makes the bar append.
    QAction* before = index < entries_.size() ? entries_.at(index).barAction : nullptr;
    entry.barAction = entry.widget ? bar_->insertWidget(before, entry.widget) : bar_->insertSeparator(before);
    // Selectability is read only at insertion, so the selectable list has to be set before the
    // items it names go in.
    if (selectable_.contains(identifier)) {
        item->action()->setCheckable(true);
        item->action()->setChecked(identifier == selected_);
        // A click on the item already selected would uncheck it; going through the setter checks
        // it again.
        connect(item->action(), &QAction::triggered, this,
                [this, identifier] { setSelectedItemIdentifier(identifier); });
    }
    refreshEntry(entry, Picture::Draw);
    entries_.insert(index, entry);
}

void Toolbar::removeItemAtIndex(int index)
{
    if (index < 0 || index >= entries_.size())
        return;
    // The entry leaves the list before its release, so lookups no longer find an item about to be
    // deleted.
    Entry entry = entries_.takeAt(index);
    releaseEntry(entry);
}

void Toolbar::setSelectableItemIdentifiers(const QStringList& identifiers) { selectable_ = identifiers; }

// An identifier that is not selectable clears the selection. setChecked does not emit triggered,
// so this cannot call itself through the connection made at insertion.
void Toolbar::setSelectedItemIdentifier(const QString& identifier)
{
    selected_ = selectable_.contains(identifier) ? identifier : QString();
    for (const Entry& entry : entries_)
        if (entry.item->action()->isCheckable())
            entry.item->action()->setChecked(entry.item->itemIdentifier() == selected_);
}

// An action counts as a command once it has an object name, so spaces and separators, whose
// actions are never named here, stay out.
QList<QAction*> Toolbar::commandActions() const
{
    QList<QAction*> out;
    for (const Entry& entry : entries_)
        if (!entry.item->action()->objectName().isEmpty())
            out.append(entry.item->action());
    return out;
}

// Null also comes back for a separator, which has no widget of its own.
QWidget* Toolbar::widgetForItem(const ToolbarItem* item) const
{
    for (const Entry& entry : entries_)
        if (entry.item == item)
            return entry.widget;
    return nullptr;
}

void Toolbar::retint()
{
    for (Entry& entry : entries_)
        refreshEntry(entry, Picture::Draw);
}

// The event is observed and never consumed: the base class result is returned, so the bar still
// handles it.
bool Toolbar::eventFilter(QObject* watched, QEvent* event)
{
    // The bar sends events while it is being destroyed too: only the two
    // kinds that matter are looked at, and the bar only as an object.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        && watched == barObject_)
        retint();
    return QObject::eventFilter(watched, event);
}
