#pragma once
// The program's own pictures for dialogs and questions ("rename-icon",
// "new-folder-icon", "new-file-icon", "add-bookmark", "recycle-bin", ...),
// drawn from their resources at side x side pixels; a null image when one is
// missing.
#include <QImage>
#include <QString>

QImage dialogImage(const QString& name, int side = 96);
