#pragma once
// One tab of a pane: the file view it shows, the widget that holds that
// view's widgets, its label, and whether its folder is being loaded.
//
// A tab moves between the two panes whole (dragged onto the other bar, or the
// panes swapped): its file view, folder and folder watch go with it. The file
// view reaches the pane that currently holds the tab through TabFileView.
//
// Main thread only.
#include "panes/FileViewController.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class PaneController;
class QWidget;

// The file view of a tab: the file view whose calls to its pane (busy
// indicator, label, location bar) and to the window (the preview window)
// reach the pane that holds the tab, and nothing once the tab is gone.
class TabFileView : public FileViewController {
    Q_OBJECT
public:
    PaneController* pane() const { return pane_; }
    void setPane(PaneController* pane) { pane_ = pane; }

protected:
    friend class FileViewController; // create()
    TabFileView() = default;

    void processingTab(bool processing) override;
    void repaintProcessingTab() override;
    void updateTabBar() override;
    void updateVolumeBar() override;
    void closeQuickLook() override;
    std::optional<PaneVolume> selectedPaneVolume() override;

private:
    QPointer<PaneController> pane_;
};

class TabData : public QObject {
    Q_OBJECT
public:
    // A tab with a new file view. The count and the icon are not used (every
    // tab is made with NO, 0 and none).
    TabData(bool isProcessing, qint64 objectCount, const QImage& icon);
    ~TabData() override;

    // YES while the tab's folder is being loaded; the tab bar shows a busy
    // indicator for it at once.
    bool isProcessing() const { return isProcessing_; }
    void setIsProcessing(bool processing);

    // The tab's file view, owned by the tab. Its workers may keep it alive a
    // little after the tab has gone; it then no longer reaches any pane.
    TabFileView* viewController() const { return viewController_.get(); }

    // The tab view item's view: the widget that holds the file view's widgets
    // (its list and its grid, one of them shown; under them the grid's bar,
    // its status line and its own sort pop-up).
    QWidget* view() const { return view_; }

    QString label() const { return label_; }
    void setLabel(const QString& label) { label_ = label; }

    // The pane that holds the tab; the pane sets it when it takes the tab in.
    PaneController* pane() const { return viewController_->pane(); }
    void setPane(PaneController* pane) { viewController_->setPane(pane); }

Q_SIGNALS:
    void isProcessingChanged(bool processing);

private:
    bool isProcessing_ = false;
    std::shared_ptr<TabFileView> viewController_;
    QPointer<QWidget> view_;
    QString label_;
};
