#pragma once
// The mask combos of the Copy/Move dialog and select by mask share one
// upkeep rule for the masks the user confirms.
#include <QString>

class QComboBox;

// Puts the text at the top of the combo unless an item equal to it without
// regard to case is there; then drops the last item while 11 or more are held.
void addToMaskCombo(QComboBox* combo, const QString& text);
