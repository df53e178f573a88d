#pragma once
// The floating preview panel that another window (the find window) asks for:
// one path at a time in a preview view, in a window of its own that does not
// hold up the others. Its
// keys go to its controller first, which moves the asking window's cursor
// with the arrows; what the controller leaves, the panel handles: Escape and
// Space close it.
//
// Main thread only.
#include <QDialog>
#include <functional>

class PreviewView;
class QKeyEvent;

class PreviewPanelWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewPanelWindow(QWidget* parent = nullptr);

    PreviewView* previewView() const { return view_; }
    // Shows the path (none: nothing), titled with its last component.
    void showItem(const QString& path);

    // A key the panel got; YES when it was used.
    std::function<bool(QKeyEvent*)> handleEvent;
    // The panel went off screen (it gives up its controller).
    std::function<void()> panelClosed;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PreviewView* view_ = nullptr;
};
