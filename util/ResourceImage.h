#pragma once
// The program's own pictures (":/images/<name>.svg") drawn at a given size,
// for the question boxes and input dialogs that show one.
#include <QImage>
#include <QString>

// Transparent around the drawing; null when there is no such picture.
QImage imageFromResource(const QString& name, int side = 128);
