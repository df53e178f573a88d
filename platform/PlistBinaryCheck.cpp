/*
 * Decides whether a binary property list may go on to a parser, working on the raw bytes and
 * building no tree. run() reads the widths, object count, root index and table position from the
 * trailer, on which the other methods rely for their bounds, and then visit() descends from the
 * root. Results are kept per object in states_, so a shared object is checked once but counted
 * wherever it is referenced. Heights, node counts and text or data bytes add up from children to
 * parents, and the first failed check refuses the input.
 */
#include "platform/PlistBinaryCheck.h"

#include <QSet>
#include <QString>
#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr qint64 kHeaderSize = 8;
constexpr qint64 kTrailerSize = 32;

// Object markers: the high nibble is the kind, the low nibble its size or count.
enum : int {
    kSimple = 0x0, kInt = 0x1, kReal = 0x2, kDate = 0x3, kData = 0x4,
    kAscii = 0x5, kUtf16 = 0x6, kUid = 0x8, kArray = 0xA, kDict = 0xD
};

class Checker {
public:
    // Borrows the bytes, which have to stay alive and unchanged while the Checker runs; the limits
    // are copied.
    Checker(const QByteArray& bytes, const BinaryPlistLimits& limits)
        : p_(reinterpret_cast<const uchar*>(bytes.constData())), size_(bytes.size()), limits_(limits)
    {
    }

    bool run()
    {
        // From 8 + 1 + 32 = 41 bytes on, the header and trailer reads below stay inside the
        // buffer.
        if (size_ < kHeaderSize + 1 + kTrailerSize || size_ > limits_.maxInputBytes)
            return false;
        if (std::memcmp(p_, "bplist00", kHeaderSize) != 0)
            return false;
        const qint64 trailer = size_ - kTrailerSize;
        offsetSize_ = p_[trailer + 6];
        refSize_ = p_[trailer + 7];
        quint64 count = 0, top = 0, table = 0;
        if (!isWidth(offsetSize_) || !isWidth(refSize_)
            || !readUnsigned(trailer + 8, 8, size_, count) || !readUnsigned(trailer + 16, 8, size_, top)
            || !readUnsigned(trailer + 24, 8, size_, table))
            return false;
        // The count is capped before it is multiplied by the offset width and before states_ is
        // allocated from it.
        if (count == 0 || count > quint64(limits_.maxObjects) || top >= count)
            return false;
        // Objects lie between the header and the offset table, the table
        // between the objects and the trailer.
        if (table <= quint64(kHeaderSize) || table > quint64(trailer)
            || count * quint64(offsetSize_) > quint64(trailer) - table)
            return false;
        objectCount_ = count;
        tableOffset_ = qint64(table);
        // Sized once, so the State references that visit() holds across its recursion stay valid.
        states_.assign(count, State{});
        const State* root = visit(top, 1);
        return root != nullptr;
    }

private:
    // height, nodes and bytes cover the object and everything below it. height is one byte, so
    // limits_.maxDepth has to stay at 255 or less.
    struct State {
        enum : quint8 { Unseen, Active, Done } status = Unseen;
        quint8 height = 0;
        qint64 nodes = 0;
        qint64 bytes = 0;
    };

    static bool isWidth(int w) { return w == 1 || w == 2 || w == 4 || w == 8; }

    // A big-endian unsigned number of width bytes at `at`, all of it before `end`.
    bool readUnsigned(qint64 at, int width, qint64 end, quint64& out) const
    {
        // Subtracting from end, instead of adding to at, keeps the comparison from overflowing.
        if (at < 0 || width < 1 || width > 8 || at > end - width)
            return false;
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | p_[at + i];
        out = value;
        return true;
    }

    // Callers have tested the index against the object count. The offset found in the table has to
    // land behind the header and before the table itself.
    bool objectOffset(quint64 index, qint64& out) const
    {
        quint64 offset = 0;
        if (!readUnsigned(tableOffset_ + qint64(index) * offsetSize_, offsetSize_, size_ - kTrailerSize, offset))
            return false;
        if (offset < quint64(kHeaderSize) || offset >= quint64(tableOffset_))
            return false;
        out = qint64(offset);
        return true;
    }

    // The element count of a data, string, array or dictionary object: the
    // low nibble, or a following integer object when the nibble is 0xF.
    // `payload` is where the elements start.
    bool readCount(qint64 at, int info, quint64& count, qint64& payload) const
    {
        // The bytes 5F 10 14 begin an ASCII string: nibble 0xF leads to the integer marker 10,
        // whose low nibble 0 means 1 << 0 = 1 byte, so count is 0x14 = 20 and payload is at + 3.
        if (info != 0xF) {
            count = quint64(info);
            payload = at + 1;
            return true;
        }
        if (at + 1 >= tableOffset_)
            return false;
        const int marker = p_[at + 1];
        if ((marker >> 4) != kInt || (marker & 0xF) > 3)
            return false;
        const int width = 1 << (marker & 0xF);
        if (!readUnsigned(at + 2, width, tableOffset_, count))
            return false;
        payload = at + 2 + width;
        return true;
    }

    // True when `count` elements of `unit` bytes fit between payload and the table.
    bool fits(qint64 payload, quint64 count, int unit) const
    {
        // Divides the room instead of multiplying the count, which comes from the file and could
        // overflow. With 10 bytes left and a unit of 4, two elements fit and three do not. An
        // empty object may end right at the table.
        return payload <= tableOffset_ && count <= quint64(tableOffset_ - payload) / quint64(unit);
    }

    void addNodes(State& s, qint64 nodes, qint64 bytes) const
    {
        // Totals stop one past the limit: with a limit of 100, 90 + 50 is stored as 101. That
        // still fails withinLimits() and cannot grow further, however many children follow.
        s.nodes = std::min(s.nodes + nodes, limits_.maxExpandedNodes + 1);
        s.bytes = std::min(s.bytes + bytes, limits_.maxExpandedBytes + 1);
    }

    bool withinLimits(const State& s) const
    {
        return s.nodes <= limits_.maxExpandedNodes && s.bytes <= limits_.maxExpandedBytes;
    }

    // Checks a string object and gives its text, for the duplicate-key test.
    bool readText(qint64 at, int kind, int info, QString* text, qint64& utf8Bytes) const
    {
        quint64 count = 0;
        qint64 payload = 0;
        if (!readCount(at, info, count, payload) || !fits(payload, count, kind == kAscii ? 1 : 2))
            return false;
        if (kind == kAscii) {
            for (quint64 i = 0; i < count; ++i) {
                const uchar c = p_[payload + qint64(i)];
                // A NUL would cut the text short wherever it is handled as a C string, and bytes
                // from 0x80 up are not ASCII.
                if (c == 0 || c >= 0x80)
                    return false;
            }
            if (text)
                *text = QString::fromLatin1(reinterpret_cast<const char*>(p_ + payload), qsizetype(count));
            utf8Bytes = qint64(count) + 1;
            return true;
        }
        // UTF-16: no NUL, and every surrogate in a proper pair, so libplist's
        // conversion to UTF-8 sees only well-formed text.
        if (text)
            text->reserve(qsizetype(count));
        for (quint64 i = 0; i < count; ++i) {
            const qint64 at16 = payload + qint64(i) * 2;
            const char16_t unit = char16_t((p_[at16] << 8) | p_[at16 + 1]);
            if (unit == 0)
                return false;
            if (QChar::isHighSurrogate(unit)) {
                // Tested before the next unit is read, as that unit could lie past the end of the
                // text.
                if (i + 1 >= count)
                    return false;
                const char16_t next = char16_t((p_[at16 + 2] << 8) | p_[at16 + 3]);
                if (!QChar::isLowSurrogate(next))
                    return false;
                if (text) {
                    text->append(QChar(unit));
                    text->append(QChar(next));
                }
                ++i;
                continue;
            }
            if (QChar::isLowSurrogate(unit))
                return false;
            if (text)
                text->append(QChar(unit));
        }
        // An upper bound: a single unit takes at most 3 bytes in UTF-8, and a surrogate pair takes
        // 4 where 2 * 3 = 6 are counted. The last byte is for the terminating NUL.
        utf8Bytes = qint64(count) * 3 + 1;
        return true;
    }

    bool readRef(qint64 at, quint64& ref) const
    {
        return readUnsigned(at, refSize_, tableOffset_, ref) && ref < objectCount_;
    }

    // Checks the object and everything below it; gives its state, or null
    // when the file is refused.
    const State* visit(quint64 index, int depth)
    {
        if (depth > limits_.maxDepth)
            return nullptr;
        State& s = states_[index];
        if (s.status == State::Active)
            return nullptr; // a cycle
        // The stored height tells whether a finished object reaches too deep from here. With a
        // maxDepth of 10, height 4 passes at depth 7, as 7 + 4 - 1 = 10, and fails at depth 8.
        if (s.status == State::Done)
            return depth + s.height - 1 <= limits_.maxDepth ? &s : nullptr;
        s.status = State::Active;
        if (!check(index, depth, s) || !withinLimits(s))
            return nullptr;
        s.status = State::Done;
        return &s;
    }

    bool check(quint64 index, int depth, State& s)
    {
        qint64 at = 0;
        if (!objectOffset(index, at))
            return false;
        const int marker = p_[at];
        const int kind = marker >> 4;
        const int info = marker & 0xF;
        s.height = 1;
        switch (kind) {
        case kSimple: // false and true only
            addNodes(s, 1, 0);
            return info == 0x8 || info == 0x9;
        case kInt: // 1 to 8 bytes: a 16-byte integer does not fit a signed 64-bit value
            addNodes(s, 1, 0);
            return info <= 3 && at + 1 + (1 << info) <= tableOffset_;
        case kReal:
            addNodes(s, 1, 0);
            return (info == 2 || info == 3) && at + 1 + (1 << info) <= tableOffset_;
        case kDate:
            addNodes(s, 1, 0);
            return info == 3 && at + 1 + 8 <= tableOffset_;
        case kUid:
            addNodes(s, 1, 0);
            // For a UID the nibble is the width less one: 0x80 has one byte, 0x81 has two, and
            // 0x82 with three is refused.
            return isWidth(info + 1) && at + 1 + (info + 1) <= tableOffset_;
        case kData: {
            quint64 count = 0;
            qint64 payload = 0;
            if (!readCount(at, info, count, payload) || !fits(payload, count, 1))
                return false;
            addNodes(s, 1, qint64(count));
            return true;
        }
        case kAscii:
        case kUtf16: {
            qint64 bytes = 0;
            if (!readText(at, kind, info, nullptr, bytes))
                return false;
            addNodes(s, 1, bytes);
            return true;
        }
        case kArray:
            return checkArray(at, info, depth, s);
        case kDict:
            return checkDict(at, info, depth, s);
        default: // sets, ordered sets, null, fill, URLs, UUIDs
            return false;
        }
    }

    bool checkChild(quint64 ref, int depth, State& s)
    {
        const State* child = visit(ref, depth + 1);
        if (!child)
            return false;
        // A shared child is added again at each reference without another walk. A scalar inside
        // nested arrays that each hold the same item twice counts 1, 3, 7, 15 values going
        // outwards, and the test below ends such growth at the limit.
        addNodes(s, child->nodes, child->bytes);
        s.height = quint8(std::max<int>(s.height, child->height + 1));
        return withinLimits(s);
    }

    bool checkArray(qint64 at, int info, int depth, State& s)
    {
        quint64 count = 0;
        qint64 payload = 0;
        if (!readCount(at, info, count, payload) || !fits(payload, count, refSize_))
            return false;
        addNodes(s, 1, 0);
        for (quint64 i = 0; i < count; ++i) {
            quint64 ref = 0;
            if (!readRef(payload + qint64(i) * refSize_, ref) || !checkChild(ref, depth, s))
                return false;
        }
        return true;
    }

    bool checkDict(qint64 at, int info, int depth, State& s)
    {
        quint64 count = 0;
        qint64 payload = 0;
        // The cap on count has to precede count * 2, which could otherwise wrap round to a small
        // number and pass fits().
        if (!readCount(at, info, count, payload) || count > quint64(limits_.maxObjects)
            || !fits(payload, count * 2, refSize_))
            return false;
        addNodes(s, 1, 0);
        QSet<QString> keys;
        for (quint64 i = 0; i < count; ++i) {
            quint64 keyRef = 0, valueRef = 0;
            // All key references come first, then all value references: with 3 entries and a width
            // of 2, the keys lie at payload + 0, 2, 4 and the values at payload + 6, 8, 10.
            if (!readRef(payload + qint64(i) * refSize_, keyRef)
                || !readRef(payload + qint64(count + i) * refSize_, valueRef))
                return false;
            qint64 keyAt = 0;
            if (!objectOffset(keyRef, keyAt))
                return false;
            const int keyKind = p_[keyAt] >> 4;
            QString key;
            qint64 keyBytes = 0;
            if ((keyKind != kAscii && keyKind != kUtf16)
                || !readText(keyAt, keyKind, p_[keyAt] & 0xF, &key, keyBytes))
                return false;
            // Compares texts, not reference numbers, so a key repeated in a second object, or once
            // as ASCII and once as UTF-16, is found.
            if (keys.contains(key))
                return false;
            keys.insert(key);
            // The key passes through checkChild() as well, so that it counts in the totals like a
            // value.
            if (!checkChild(keyRef, depth, s) || !checkChild(valueRef, depth, s))
                return false;
        }
        return true;
    }

    const uchar* p_;
    qint64 size_;
    BinaryPlistLimits limits_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    quint64 objectCount_ = 0;
    // Marks the end of the object area as well as the start of the offset table, so reads inside
    // objects are bounded by it.
    qint64 tableOffset_ = 0;
    std::vector<State> states_;
};

} // namespace

bool isSafeBinaryPlist(const QByteArray& bytes, const BinaryPlistLimits& limits)
{
    return Checker(bytes, limits).run();
}

} // namespace platform
