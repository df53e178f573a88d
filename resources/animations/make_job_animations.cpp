// Draws the file-job animation sets at build time: six looping GIFs of 64 x
// 64 pixels named after the sets ("running_man.gif", ...), written into the
// folder given as the only argument. Every picture is a plain figure of
// flat colours drawn here; nothing is taken from elsewhere.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include <gif_lib.h>

namespace {

constexpr int kSide = 64;
constexpr int kFrames = 8;
constexpr int kDelayCs = 10; // hundredths of a second per frame

using Draw = std::function<void(QPainter&, double phase)>;

// One animation set. Colour i of the list becomes palette index i + 1, so a set with three colours
// draws with indices 1 to 3.
struct Animation {
    const char* name;
    QList<QColor> colors; // every colour the frames use; index 0 is transparency
    Draw draw;
};

QPen roundPen(const QColor& color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The angle counts from straight down, since y grows downwards: 0 leads to (0, length) and a small
// positive angle leans to the right.
QPointF polar(QPointF from, double length, double angle)
{
    return from + QPointF(length * std::sin(angle), length * std::cos(angle));
}

// A figure running to the right: the legs and arms swing against each other.
void drawRunner(QPainter& p, double phase)
{
    const QColor body(0x2f, 0x6f, 0xdb);
    // The phase runs once round the circle per loop. At pi/2 swing is 0.75, so one knee is at
    // about (36, 47), ahead of the hip at (28, 38), and the other as far behind it.
    const double swing = 0.75 * std::sin(phase);
    const double bob = 1.5 * std::abs(std::cos(phase));
    const QPointF hip(28, 38 - bob);
    const QPointF shoulder(32, 22 - bob);
    p.setPen(roundPen(body, 5));
    p.drawLine(hip, shoulder);
    for (const double side : {1.0, -1.0}) {
        const QPointF knee = polar(hip, 12, side * swing);
        p.drawLine(hip, knee);
        // The shin bends back from the thigh and the forearm below bends forward; the arms take
        // the opposite sign, so that each swings against the leg of its side.
        p.drawLine(knee, polar(knee, 12, side * swing - 0.7));
        const QPointF elbow = polar(shoulder, 9, -side * swing);
        p.drawLine(shoulder, elbow);
        p.drawLine(elbow, polar(elbow, 8, -side * swing + 1.2));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QPointF(35, 13 - bob), 6, 6);
}

// A ball that bounces and flattens where it lands.
void drawBouncingBall(QPainter& p, double phase)
{
    const double height = std::abs(std::sin(phase / 2));
    // Only the lowest fifth of the bounce flattens the ball. At height 0 squash is 0.3, so the
    // radii are 14.3 and 7.7; of the eight frames just the first is affected, as the next already
    // has height 0.38.
    const double squash = height < 0.2 ? (0.2 - height) * 1.5 : 0.0;
    const double rx = 11 * (1 + squash);
    const double ry = 11 * (1 - squash);
    // Subtracting ry keeps the lower edge at 52 - 30 * height whatever the squash, so a flattened
    // ball still rests on the same ground.
    const QPointF center(32, 52 - ry - 30 * height);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x90, 0x90, 0x98));
    p.drawEllipse(QPointF(32, 58), 12 - 5 * height, 2);
    p.setBrush(QColor(0x1e, 0x88, 0xe5));
    p.drawEllipse(center, rx, ry);
    p.setBrush(QColor(0xbb, 0xde, 0xfb));
    p.drawEllipse(center + QPointF(-rx / 3, -ry / 3), rx / 4, ry / 4);
}

// A block that hops along an arc and turns a quarter on each hop.
void drawHoppingBlock(QPainter& p, double phase)
{
    const double t = phase / (2 * std::numbers::pi);
    const QPointF center(32, 46 - 26 * std::sin(std::numbers::pi * t));
    p.save();
    p.translate(center);
    // Rotating after the translation turns the block about its own centre. A quarter turn brings
    // the square and its four dots back onto themselves, so the last frame runs into the first
    // without a jump.
    p.rotate(90 * t);
    p.setPen(roundPen(QColor(0x7f, 0x1d, 0x1d), 2));
    p.setBrush(QColor(0xd3, 0x2f, 0x2f));
    p.drawRect(QRectF(-11, -11, 22, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xf1, 0xe0));
    for (const QPointF dot : {QPointF(-5, -5), QPointF(5, -5), QPointF(-5, 5), QPointF(5, 5)})
        p.drawEllipse(dot, 2, 2);
    p.restore();
}

// Rolling hills passing under a still sun.
void drawHills(QPainter& p, double phase)
{
    // One loop moves the back hills by 32, exactly their spacing, and the front hills by 48, twice
    // their spacing of 24. If a spacing or the factor 1.5 changes, these must stay whole multiples
    // or the loop jerks.
    const double shift = 32 * phase / (2 * std::numbers::pi);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfb, 0xc0, 0x2d));
    p.drawEllipse(QPointF(48, 14), 8, 8);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    for (int i = -1; i < 3; ++i)
        p.drawEllipse(QPointF(i * 32 + 16 - shift, 62), 20, 22);
    p.setBrush(QColor(0x66, 0xbb, 0x6a));
    for (int i = -1; i < 4; ++i)
        p.drawEllipse(QPointF(i * 24 + 4 - shift * 1.5 + 24, 66), 14, 12);
}

// A ring with a gap spinning fast, with lines of speed behind it.
void drawSpinningRing(QPainter& p, double phase)
{
    const QColor blue(0x15, 0x65, 0xc0);
    p.setPen(roundPen(QColor(0x90, 0xca, 0xf9), 3));
    for (int i = 0; i < 3; ++i) {
        const double y = 24 + 8 * i;
        const double start = 4 + 3 * std::sin(phase + i);
        p.drawLine(QPointF(start, y), QPointF(start + 10, y));
    }
    p.setPen(roundPen(blue, 7));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns
    // the ring clockwise, 45 degrees per frame. The span of 300 degrees leaves a gap of 60.
    const int startAngle = int(-phase * 180 / std::numbers::pi * 16);
    p.drawArc(QRectF(22, 14, 34, 34), startAngle, 300 * 16);
}

// A lamp whose light swells and fades.
void drawLamp(QPainter& p, double phase)
{
    // The radius goes from 8 to 20. Below 10 the lamp drawn over it hides the light altogether.
    const double glow = 14 + 6 * std::sin(phase);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xf5, 0x9d));
    p.drawEllipse(QPointF(32, 26), glow, glow);
    p.setBrush(QColor(0xff, 0xca, 0x28));
    p.drawEllipse(QPointF(32, 26), 10, 10);
    p.setBrush(QColor(0x75, 0x75, 0x75));
    p.drawRect(QRectF(26, 38, 12, 8));
    p.drawRect(QRectF(28, 47, 8, 4));
}

std::vector<Animation> animations()
{
    // Each list has to name the colours its drawing function uses: one left out here would turn
    // into the nearest listed one without an error.
    return {
        {"running_man", {QColor(0x2f, 0x6f, 0xdb)}, drawRunner},
        {"megaman",
         {QColor(0x90, 0x90, 0x98), QColor(0x1e, 0x88, 0xe5), QColor(0xbb, 0xde, 0xfb)},
         drawBouncingBall},
        {"mario",
         {QColor(0x7f, 0x1d, 0x1d), QColor(0xd3, 0x2f, 0x2f), QColor(0xff, 0xf1, 0xe0)},
         drawHoppingBlock},
        {"mario_world",
         {QColor(0xfb, 0xc0, 0x2d), QColor(0x2e, 0x7d, 0x32), QColor(0x66, 0xbb, 0x6a)},
         drawHills},
        {"sonic", {QColor(0x15, 0x65, 0xc0), QColor(0x90, 0xca, 0xf9)}, drawSpinningRing},
        {"lumox",
         {QColor(0xff, 0xf5, 0x9d), QColor(0xff, 0xca, 0x28), QColor(0x75, 0x75, 0x75)},
         drawLamp},
    };
}

// The palette index of each pixel: 0 for transparency, else the nearest of
// the animation's colours (the drawing is not antialiased, so it is exact).
std::vector<GifByteType> indexed(const QImage& frame, const QList<QColor>& colors)
{
    std::vector<GifByteType> pixels(size_t(kSide * kSide), 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            int best = 0;
            // The largest possible distance is 3 * 255 * 255 = 195075, so the first colour always
            // replaces this start value; on a tie the earlier colour stays.
            int bestDistance = INT_MAX;
            for (int i = 0; i < colors.size(); ++i) {
                const QColor& c = colors.at(i);
                const int dr = qRed(pixel) - c.red();
                const int dg = qGreen(pixel) - c.green();
                const int db = qBlue(pixel) - c.blue();
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            pixels[size_t(y * kSide + x)] = GifByteType(best + 1);
        }
    return pixels;
}

bool writeAnimation(const Animation& animation, const QString& folder)
{
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(animation.name) + ".gif").toLocal8Bit();
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.constData(), false, &error);
    if (!gif)
        return false;
    // Has to precede the screen descriptor, which writes the file header with the version.
    EGifSetGifVersion(gif, true);

    // Transparency, the colours, then black up to a power of two.
    std::vector<GifColorType> table(1, GifColorType{0, 0, 0});
    for (const QColor& c : animation.colors)
        table.push_back(GifColorType{GifByteType(c.red()), GifByteType(c.green()), GifByteType(c.blue())});
    int bits = 1;
    // giflib accepts only colour maps whose size is a power of two: two colours and transparency
    // make 3 entries, so bits becomes 2 and the table grows to 4.
    while ((1 << bits) < int(table.size()))
        ++bits;
    table.resize(size_t(1) << bits, GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(int(table.size()), table.data());
    // From here a failure only clears ok, which skips the remaining writes but still reaches the
    // freeing of the map and the closing of the file.
    bool ok = map && EGifPutScreenDesc(gif, kSide, kSide, bits, 0, map) == GIF_OK;

    // Loop for ever.
    const GifByteType loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
         && EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK
         && EGifPutExtensionTrailer(gif) == GIF_OK;

    for (int i = 0; ok && i < kFrames; ++i) {
        QImage frame(kSide, kSide, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        {
            QPainter painter(&frame);
            // Blended edges would give half-transparent pixels, which a GIF cannot hold.
            painter.setRenderHint(QPainter::Antialiasing, false);
            // The last frame has phase 7/4 pi; phase 2 pi would only repeat the first.
            animation.draw(painter, 2 * std::numbers::pi * i / kFrames);
        }
        GraphicsControlBlock control{};
        // Clears the frame before the next is shown; otherwise the old figure would remain visible
        // through transparent pixels.
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        control.DelayTime = kDelayCs;
        control.TransparentColor = 0;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        std::vector<GifByteType> pixels = indexed(frame, animation.colors);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK
             && EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < kSide; ++y)
            ok = EGifPutLine(gif, pixels.data() + size_t(y * kSide), kSide) == GIF_OK;
    }
    GifFreeMapObject(map);
    // The file is closed first, whatever ok says, and a failed close counts as a failed write too.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (const Animation& animation : animations())
        if (!writeAnimation(animation, folder)) {
            std::fprintf(stderr, "cannot write %s.gif\n", animation.name);
            return 1;
        }
    return 0;
}
