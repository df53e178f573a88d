#include "panes/TabData.h"

#include "panes/PaneController.h"
#include "panes/PaneHost.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

void TabFileView::processingTab(bool processing)
{
    if (pane_)
        pane_->processingTab(this, processing);
}

void TabFileView::repaintProcessingTab()
{
    if (pane_)
        pane_->repaintProcessingTab();
}

void TabFileView::updateTabBar()
{
    // This view's own tab: a reload in a background tab relabels that tab.
    if (pane_)
        pane_->updateTabBar(this);
}

void TabFileView::updateVolumeBar()
{
    // The bar shows the selected tab's folder: a load in another tab
    // changes nothing there.
    if (pane_ && pane_->fileViewController() == this)
        pane_->updateVolumeBar();
}

void TabFileView::closeQuickLook()
{
    paneHost()->closeQuickLook();
}

std::optional<FileViewController::PaneVolume> TabFileView::selectedPaneVolume()
{
    if (!pane_)
        return std::nullopt;
    const QComboBox* volumes = pane_->popupVolumes();
    const int selected = volumes->currentIndex();
    if (selected < 0)
        return std::nullopt;
    return PaneVolume{volumes->itemData(selected).toLongLong(), volumes->itemText(selected)};
}

TabData::TabData(bool isProcessing, qint64, const QImage&)
    : isProcessing_(isProcessing)
    , viewController_(FileViewController::create<TabFileView>())
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("tabView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(viewController_->viewStack(), 1);
    layout->addWidget(viewController_->thumbnailBar());
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(viewController_->infoBar(), 1);
    bottom->addWidget(viewController_->popupSortBy());
    layout->addLayout(bottom);
    view_ = view;
}

TabData::~TabData()
{
    // The file view may outlive the tab while its workers end; it must not
    // reach the pane any more, nor the widgets deleted here.
    viewController_->setPane(nullptr);
    viewController_->uninstallFileMonitor();
    delete view_.data();
}

void TabData::setIsProcessing(bool processing)
{
    if (isProcessing_ == processing)
        return;
    isProcessing_ = processing;
    Q_EMIT isProcessingChanged(processing);
}
