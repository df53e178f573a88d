#pragma once
// The main window: the menu bar, the toolbar, the split view with the two
// panes and the function-key bar. Closing and resizing are the controller's
// decisions; the window only asks.
#include <QMainWindow>
#include <functional>

class FunctionKeyBar;
class QSplitter;
class QToolBar;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QSplitter* splitView() const { return splitView_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The bar is made by the controller, which owns its clicks.
    void setFunctionKeyBar(FunctionKeyBar* bar);
    FunctionKeyBar* functionKeyBar() const { return functionKeyBar_; }

    // Asked on every close request; a false answer keeps the window open.
    std::function<bool()> shouldClose;
    std::function<void()> didResize;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSplitter* splitView_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    FunctionKeyBar* functionKeyBar_ = nullptr;
};
