/*
 * Turns a picture into the complete bytes of an image file, held in memory. Formats that Qt writes
 * take one QImageWriter call; a GIF is reduced to a palette by Qt, given a transparent index if it
 * needs one and streamed through giflib; an icon file is put together by hand from PNGs made by
 * the same writer call. A failing step gives an empty array, not a partial file.
 */
#include "util/ImageEncoders.h"

#include "util/ImageTools.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <gif_lib.h>

#include <array>
#include <vector>

namespace {

// The output callback of giflib. UserData is the array given to EGifOpen, which has to live until
// the file is closed, as closing still writes. Returning the full length reports success.
int writeToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// Alpha is ignored. The square root is left out because distances are only compared; the largest
// value, 3 * 255 * 255 = 195075, fits an int.
int squaredDistance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// A palette index free for transparency: a new one while the palette has
// room, else the least used colour, whose pixels move to the colour nearest
// to it.
int freeIndexForTransparency(QImage& indexed)
{
    QList<QRgb> colors = indexed.colorTable();
    // With 200 colours the new entry gets index 200 and no pixel changes; only a full table has to
    // give up a colour.
    if (colors.size() < 256) {
        colors.append(qRgba(0, 0, 0, 0));
        indexed.setColorTable(colors);
        return int(colors.size()) - 1;
    }
    std::array<qint64, 256> uses{};
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x)
            ++uses[line[x]];
    }
    // The comparison is strict, so ties go to the lowest index, and a colour that no pixel uses
    // wins with a count of 0.
    int rare = 0;
    for (int i = 1; i < 256; ++i)
        if (uses[size_t(i)] < uses[size_t(rare)])
            rare = i;
    // The first candidate must differ from rare: its distance to itself is 0, nothing would beat
    // it, and the pixels would stay on the index being freed.
    int nearest = rare == 0 ? 1 : 0;
    for (int i = 0; i < 256; ++i)
        if (i != rare && squaredDistance(colors[i], colors[rare]) < squaredDistance(colors[nearest], colors[rare]))
            nearest = i;
    for (int y = 0; y < indexed.height(); ++y) {
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < indexed.width(); ++x)
            if (line[x] == rare)
                line[x] = uchar(nearest);
    }
    return rare;
}

struct IcnsEntry {
    // Four characters and the terminating null; only the four are written to the file.
    const char type[5];
    int pixels;
};

// The ten images of an icon set ("icon_16x16.png" ... "icon_512x512@2x.png")
// and the entry type each has in an icon file.
constexpr IcnsEntry kIcnsEntries[] = {
    {"ic10", 1024}, // icon_512x512@2x
    {"ic09", 512},  // icon_512x512
    {"ic14", 512},  // icon_256x256@2x
    {"ic08", 256},  // icon_256x256
    {"ic13", 256},  // icon_128x128@2x
    {"ic07", 128},  // icon_128x128
    {"ic12", 64},   // icon_32x32@2x
    {"icp5", 32},   // icon_32x32
    {"ic11", 32},   // icon_16x16@2x
    {"icp4", 16},   // icon_16x16
};

void appendBigEndian(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

QByteArray encodeWithWriter(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

QByteArray encodeGif(const QImage& image)
{
    // GIF stores width and height in 16 bits each.
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return QByteArray();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Going through RGB32 drops the alpha, so the palette is made of opaque colours, while argb
    // keeps it for the tests below.
    QImage indexed = argb.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    if (indexed.isNull() || indexed.colorCount() == 0)
        return QByteArray();

    // Looked up first so that an opaque picture gives up no colour. Alpha 127 counts as
    // transparent, 128 as opaque.
    bool anyTransparent = false;
    for (int y = 0; y < argb.height() && !anyTransparent; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 128) {
                anyTransparent = true;
                break;
            }
    }
    int transparentIndex = NO_TRANSPARENT_COLOR;
    if (anyTransparent) {
        // Frees the index before any pixel is marked with it, so afterwards only transparent
        // pixels carry it.
        transparentIndex = freeIndexForTransparency(indexed);
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* source = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            uchar* line = indexed.scanLine(y);
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(source[x]) < 128)
                    line[x] = uchar(transparentIndex);
        }
    }

    const QList<QRgb> table = indexed.colorTable();
    // A GIF colour map has a power of two entries: 200 colours give 8 bits and a map of 256, the
    // last 56 black.
    const int bits = GifBitSize(int(table.size()));
    std::vector<GifColorType> colors(size_t(1) << bits, GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < table.size(); ++i)
        colors[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                         GifByteType(qBlue(table[i]))};
    // giflib copies the map into the screen descriptor, so this one stays ours and is freed on
    // each way out.
    ColorMapObject* map = GifMakeMapObject(1 << bits, colors.data());
    if (!map)
        return QByteArray();

    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToBuffer, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return QByteArray();
    }
    // Set before the screen descriptor, because that call writes the version stamp and the
    // transparency extension needs GIF89a.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK;
    // The control block applies to the image that follows it, so it goes out before the image
    // descriptor.
    if (ok && transparentIndex != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparentIndex};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, indexed.scanLine(y), indexed.width()) == GIF_OK;
    // Runs even after a failed step, since it also frees gif.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok ? out : QByteArray();
}

QByteArray encodeIcns(const QImage& image)
{
    QByteArray body;
    QImage canvas = image;
    int madeAt = 0;
    for (const IcnsEntry& entry : kIcnsEntries) {
        // Equal sizes are neighbours in the table, so ten entries need seven canvases, each shrunk
        // from the one before. Reordering the table could enlarge a small canvas again.
        if (entry.pixels != madeAt) {
            canvas = resizeImage(canvas, QSize(entry.pixels, entry.pixels));
            madeAt = entry.pixels;
        }
        const QByteArray png = encodeWithWriter(canvas, "png");
        // A null image gives a null canvas in the first round and ends here.
        if (canvas.isNull() || png.isEmpty())
            return QByteArray();
        body.append(entry.type, 4);
        // The length counts the entry's own 8-byte header: a PNG of 1000 bytes is recorded as
        // 1008. The file header below counts itself likewise.
        appendBigEndian(body, quint32(png.size() + 8));
        body.append(png);
    }
    QByteArray file("icns");
    appendBigEndian(file, quint32(body.size() + 8));
    return file + body;
}
