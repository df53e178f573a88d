/*
 * Builds a picture's resource path from its name and renders it.
 */
#include "app/DialogImage.h"

#include "util/SvgImage.h"

QImage dialogImage(const QString& name, int side)
{
    return renderSvgImage(QStringLiteral(":/images/%1.svg").arg(name), side);
}
