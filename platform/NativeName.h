#pragma once
// File names are bytes on Linux and need not be valid UTF-8. This is the one
// pair of conversions between those bytes and QString: every byte that is not
// part of a valid UTF-8 sequence becomes the lone surrogate U+DC80 + byte, and
// turns back into that byte, so any name round-trips exactly.
//
// A QString that may hold such a name never goes to QFile, QDir, QFileInfo,
// QUrl::fromLocalFile or GIO as text: callers pass toNative()'s bytes to the
// system, or go through the platform calls that take them.
#include <QByteArray>
#include <QString>
#include <string>

namespace platform {

// Native bytes (a name or a path) as text; invalid bytes become U+DC80+byte.
QString fromNative(const char* bytes, qsizetype length);
QString fromNative(const QByteArray& bytes);
// The exact bytes fromNative() was given. Other lone surrogates, which no
// decoding produces, are written as U+FFFD's UTF-8.
QByteArray toNative(const QString& text);

// Whether the text holds a byte that is not UTF-8.
bool hasEscapedBytes(const QString& text);
// For drawing: each escaped byte shows as U+FFFD.
QString displayName(const QString& text);
// For tool tips, messages and logs: each escaped byte shows as "\xNN".
QString escapedName(const QString& text);

// Whether the bytes are valid UTF-8 throughout: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(const char* bytes, qsizetype length);
// The characters of native bytes as code points, appended to out: what
// fromNative() gives, each byte that is not UTF-8 as U+DC80+byte.
void appendNativeCodePoints(const char* bytes, qsizetype length, std::u32string& out);

} // namespace platform
