/*
 * Puts one preview view in a non-modal tool window that is hidden rather than deleted when closed,
 * so the same panel can be shown again for another path.
 */
#include "panes/PreviewPanelWindow.h"

#include "panes/PreviewView.h"
#include "platform/NativeName.h"
#include "util/PathComponents.h"

#include <QKeyEvent>
#include <QVBoxLayout>

PreviewPanelWindow::PreviewPanelWindow(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("previewPanel"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(false);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PreviewView(this);
    layout->addWidget(view_);
}

void PreviewPanelWindow::showItem(const QString& path)
{
    const QString name = path.isEmpty() ? QString() : platform::displayName(pathtext::lastComponent(path));
    setWindowTitle(name);
    setAccessibleName(name);
    // Setting the path again, even the same one, would blank the view and load the file anew.
    if (view_->itemPath() != path)
        view_->setItemPath(path);
}

void PreviewPanelWindow::keyPressEvent(QKeyEvent* event)
{
    if (handleEvent && handleEvent(event))
        return;
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PreviewPanelWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, as when minimizing; only a hide by the
    // program, close() included, counts as closing.
    if (panelClosed && !event->spontaneous())
        panelClosed();
}
