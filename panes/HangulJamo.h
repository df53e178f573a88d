#pragma once
// Type-ahead in Latin letters while a Korean input method is active.
//
// With the Korean 2-set layout a letter key gives a Hangul compatibility jamo
// instead of its Latin letter. File names are mostly typed in Latin letters,
// so each jamo is read back as the Latin letter on the same key: the key that
// gives U+3131 extends the typed text by "r". Composed syllables and every
// other character pass unchanged.
#include <QString>

QString latinKeyForHangulJamo(const QString& text);
