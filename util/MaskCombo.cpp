/*
 * Adds a mask to the top of a combo box's list, leaving a repeated mask at its old place.
 */
#include "util/MaskCombo.h"

#include <QComboBox>

namespace {

constexpr int maskComboLimit = 11;

} // namespace

void addToMaskCombo(QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return;
    combo->insertItem(0, text);
    // The insert that makes 11 items drops the last, so 10 stay.
    if (combo->count() >= maskComboLimit)
        combo->removeItem(combo->count() - 1);
}
