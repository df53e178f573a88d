#pragma once
// A structural check of a binary property list ("bplist00") before libplist
// sees it. libplist copies a shared object once per reference and follows
// counts and offsets as the file states them, so a small hostile file could
// make it build a huge tree or read past the buffer. This walk reads every
// offset, count, reference and length against the buffer, refuses cycles,
// deep nesting, duplicate or non-string dictionary keys, malformed text and
// object kinds the keyed archive never uses, and bounds the size of the tree
// that libplist will build, counting each shared object once per reference.
#include <QByteArray>
#include <QtGlobal>

namespace platform {

struct BinaryPlistLimits {
    qint64 maxInputBytes = qint64(64) << 20;
    // Entries of the file's offset table. A settings file with a thousand
    // bookmarks has some ten thousand; these limits leave room for far more.
    qint64 maxObjects = qint64(1) << 18;
    // Nodes and payload bytes of the tree libplist builds from the file.
    qint64 maxExpandedNodes = qint64(1) << 18;
    qint64 maxExpandedBytes = qint64(64) << 20;
    // A keyed archive nests five levels deep ($top / $objects / record /
    // "NS.objects" / UID); anything far deeper is not one.
    int maxDepth = 16;
};

// True when the bytes are a binary property list that libplist can parse
// into a tree within the limits.
bool isSafeBinaryPlist(const QByteArray& bytes, const BinaryPlistLimits& limits = {});

} // namespace platform
