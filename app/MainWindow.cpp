/*
 * Lays out the window as a toolbar above a splitter and, once it is handed over, the function-key
 * bar, and passes close and resize events on to two optional callbacks.
 */
#include "app/MainWindow.h"

#include "app/FunctionKeyBar.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    // The size the window has until the user's own frame has been stored.
    resize(1200, 760);

    toolBar_ = new QToolBar(tr("Toolbar"), this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splitView_ = new QSplitter(Qt::Horizontal, content);
    splitView_->setObjectName(QStringLiteral("splitView"));
    splitView_->setChildrenCollapsible(false);
    layout->addWidget(splitView_, 1);
    setCentralWidget(content);
}

void MainWindow::setFunctionKeyBar(FunctionKeyBar* bar)
{
    functionKeyBar_ = bar;
    // The bar goes below the splitter with no stretch, while the splitter has stretch 1 and takes
    // the spare height.
    centralWidget()->layout()->addWidget(bar);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // With no callback set, the window closes without asking.
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (didResize)
        didResize();
}
