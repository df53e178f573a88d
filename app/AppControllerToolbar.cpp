// The toolbar: its items, the gauges the 1.5-second timer refreshes, the
// file-job indicator, and the view-mode and Back/Next commands.
#include "app/AppController.h"

#include "app/MainWindow.h"
#include "app/Toolbar.h"
#include "app/ToolbarGauges.h"
#include "app/ToolbarItems.h"
#include "jobs/ActionProgress.h"
#include "model/Settings.h"
#include "platform/CpuInfo.h"
#include "util/LevelIndicator.h"
#include "util/SystemHelpers.h"
#include "util/TextHelpers.h"

#include <QAction>
#include <QMouseEvent>
#include <QToolBar>

namespace {

// The gauge belongs to the owner widget through Qt's parent link and starts hidden. labelKey goes
// through toolbarLabel for the accessible name, while the prefix is used as given, trailing space
// included.
LevelIndicator* makeGauge(QWidget* owner, const char* name, const char* labelKey, const char* prefix)
{
    auto* gauge = new LevelIndicator(owner);
    gauge->setObjectName(QString::fromLatin1(name));
    gauge->setAccessibleName(toolbarLabel(labelKey));
    gauge->setStrPrefix(QString::fromLatin1(prefix));
    gauge->hide();
    return gauge;
}

} // namespace

// The gauges and the job bar are made before the Toolbar, because its callback looks them up in
// toolbarItemForItemIdentifier and gets no item for a widget that is still null.
void AppController::setUpToolbar()
{
    memLevel = makeGauge(toolBar, "memLevel", "RAM Usage", "RAM ");
    cpuLevel = makeGauge(toolBar, "cpuLevel", "CPU Usage", "CPU ");
    // The processor's brand, when the system names it.
    const QString brand = platform::processorBrand();
    if (!brand.isEmpty())
        cpuLevel->setToolTip(brand);

    fileJobIndicatorBar = new ActionProgress(toolBar);
    fileJobIndicatorBar->setObjectName(QStringLiteral("fileJobIndicator"));
    fileJobIndicatorBar->setAccessibleName(toolbarLabel("File Job Running"));
    fileJobIndicatorBar->setFixedWidth(140);
    fileJobIndicatorBar->hide();
    // A direct connection runs the slot while the signal is being emitted, so the event pointer is
    // not kept for a later turn of the event loop.
    connect(fileJobIndicatorBar, &ActionProgress::ActionProgress_mouseClicked, this,
            &AppController::ActionProgress_mouseClicked, Qt::DirectConnection);

    toolbar_ = std::make_unique<Toolbar>(toolBar, [this](const QString& identifier, bool willBeInserted) {
        return toolbarItemForItemIdentifier(identifier, willBeInserted);
    });
    toolbar_->setSelectableItemIdentifiers(toolbarSelectableItemIdentifiers());
    toolbar_->setItemIdentifiers(toolbarDefaultItemIdentifiers());
    const bool treeShown = !isSandboxed() && appSettings->isShowingTree();
    // An empty identifier stands for no selection, used when the tree is hidden or the program is
    // sandboxed.
    toolbar_->setSelectedItemIdentifier(treeShown ? toolbarLabel("Tree View") : QString());
}

ToolbarItem* AppController::createToolbarItem(const QString& identifier, const QString& image)
{
    auto* item = new ToolbarItem(identifier);
    item->setImage(image);
    return item;
}

// Identifiers are the texts toolbarLabel returns, so they are compared with its result and not
// with the raw keys. The table of image items is tried first, then the three widgets; an unknown
// identifier gives nullptr.
ToolbarItem* AppController::toolbarItemForItemIdentifier(const QString& identifier, bool)
{
    if (const std::optional<ToolbarImageItem> entry = toolbarImageItemForIdentifier(identifier)) {
        ToolbarItem* item = createToolbarItem(identifier, toolbarImageResource(entry->image));
        QAction* action = item->action();
        const QString name = QString::fromLatin1(entry->action);
        action->setObjectName(name);
        // Until the next validation pass sees the active view.
        action->setEnabled(isCommandAvailable(name));
        // The action goes along as the sender, so a command can read properties from it. The name
        // is captured by value because the handler outlives this call.
        connect(action, &QAction::triggered, this, [this, name, action] { performCommand(name, action); });
        return item;
    }
    QWidget* view = nullptr;
    if (identifier == toolbarLabel("RAM Usage"))
        view = memLevel;
    else if (identifier == toolbarLabel("CPU Usage"))
        view = cpuLevel;
    else if (identifier == toolbarLabel("File Job Running"))
        view = fileJobIndicatorBar;
    if (!view)
        return nullptr;
    auto* item = new ToolbarItem(identifier);
    item->setView(view);
    // A newly made job item starts at 0 of 100 with an empty label. It is remembered so that
    // showFileJobTools can find it and applyFileJobIndicator can label it.
    if (view == fileJobIndicatorBar) {
        item->setLabel(QString());
        fileJobIndicatorBar->setMinValue(0);
        fileJobIndicatorBar->setMaxValue(100);
        fileJobIndicatorBar->setDoubleValue(0);
        progressToolItem = item;
    }
    return item;
}

Toolbar* AppController::mainToolbar() const { return toolbar_.get(); }

void AppController::updateCpuInfo()
{
    if (!cpuLevel)
        return;
    // The meter is made on the first update and kept, since a load is worked out across successive
    // samples. The core count is written to the item's label only at that moment.
    if (!cpuMeter_) {
        cpuMeter_ = std::make_unique<CpuLoadMeter>(platform::onlineProcessorCount());
        if (ToolbarItem* item = toolbar_ ? toolbar_->itemWithIdentifier(toolbarLabel("CPU Usage")) : nullptr)
            item->setLabel(tr("%1 Core").arg(cpuMeter_->processorCount()));
    }
    const std::optional<std::vector<platform::CpuTicks>> sample = platform::readCpuTicks();
    // With no reading the gauge drops to 0 and the meter is not fed.
    if (!sample) {
        cpuLevel->setValue(0);
        return;
    }
    cpuLevel->setValue(int(cpuMeter_->update(*sample)));
}

void AppController::updateMemInfo()
{
    if (!memLevel)
        return;
    // Both start at 0, so they hold a defined value even if the call fills in nothing.
    quint64 total = 0;
    quint64 free = 0;
    getMemoryUsage(&total, &free);
    memLevel->setValue(memoryLevel(total, free));
    if (ToolbarItem* item = toolbar_ ? toolbar_->itemWithIdentifier(toolbarLabel("RAM Usage")) : nullptr) {
        const QString totalText = stringFromFileSize(double(total));
        const QString tip = tr("%1 Free / %2").arg(stringFromFileSize(double(free)), totalText);
        // The tooltip is touched only when its text differs from the one already set.
        if (memLevel->toolTip() != tip)
            memLevel->setToolTip(tip);
        item->setLabel(totalText);
    }
}

// Repeated calls with the same value change nothing: a negative index means the item is not in the
// toolbar, so there is nothing to remove, and any other index means there is nothing to insert.
void AppController::showFileJobTools(bool show)
{
    if (!toolbar_)
        return;
    const int index = toolbar_->indexOfItem(progressToolItem);
    if (!show) {
        if (index >= 0)
            toolbar_->removeItemAtIndex(index);
        return;
    }
    if (index >= 0)
        return;
    // Just before the last flexible space, else first.
    const int at = int(toolbar_->itemIdentifiers().lastIndexOf(ToolbarFlexibleSpaceItemIdentifier));
    // With the last flexible space at index 5 the item goes in at 5 and the space moves to 6; with
    // none, lastIndexOf gives -1 and the item goes to 0.
    toolbar_->insertItemWithItemIdentifier(toolbarLabel("File Job Running"), at < 0 ? 0 : at);
}

// Copies the stored progress to the widgets. Making the job item resets the bar and the label, so
// this has to run after that for the stored state to show.
void AppController::applyFileJobIndicator()
{
    if (fileJobIndicatorBar)
        fileJobIndicatorBar->setDoubleValue(fileJobIndicator_.value);
    if (progressToolItem)
        progressToolItem->setLabel(fileJobIndicator_.label);
}

void AppController::ActionProgress_mouseClicked(QMouseEvent*) { cmdBringAllFileJobs(nullptr); }

void AppController::selectToolbarItemForView(bool thumbnailMode)
{
    if (toolbar_)
        toolbar_->setSelectedItemIdentifier(toolbarLabel(thumbnailMode ? "Thumbnail" : "List"));
}

// A null sender, or one without the property, reads as segment 0 and goes back; any other segment
// goes forward.
void AppController::cmdNavigate(QObject* sender)
{
    // The Back/Next control tells which segment was chosen.
    const int segment = sender ? sender->property("selectedSegment").toInt() : 0;
    if (segment != 0)
        cmdNext(sender);
    else
        cmdBack(sender);
}
