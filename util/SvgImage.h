#pragma once
// Our drawings are SVG resources; this makes a square picture of one.
#include <QImage>
#include <QString>

// The drawing at the resource path rendered into a transparent square of
// side pixels; null when the resource is missing or no SVG.
QImage renderSvgImage(const QString& resource, int side);
