/*
 * Configures a heap-allocated dialog, connects its accept signal to the caller's callback and
 * shows it without blocking; Qt deletes it on close.
 */
#include "util/FolderChooser.h"

#include <QFileDialog>

void chooseFolder(QWidget* parent, const QString& title, const QString& start,
                  std::function<void(const QString& folder)> chosen)
{
    auto* chooser = new QFileDialog(parent, title, start);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setWindowModality(Qt::WindowModal);
    // With the parent as context, chosen cannot run once the parent is destroyed.
    QObject::connect(chooser, &QFileDialog::filesSelected, parent,
                     [chosen = std::move(chosen)](const QStringList& folders) {
                         if (!folders.isEmpty())
                             chosen(folders.first());
                     });
    chooser->open();
}
