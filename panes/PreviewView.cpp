/*
 * Turns a path into a picture, a text or a sheet of facts on a worker thread and shows the result
 * on the main thread. Setting a path blanks the view and requests a load, which waits until the
 * view is visible because the view's size bounds the picture. Each request raises a shared
 * generation counter, and work carrying an older number drops its result, so a slow file can't
 * replace a newer item. Long text is added to the text view piece by piece, one piece per turn of
 * the event loop.
 */
#include "panes/PreviewView.h"

#include "model/FileData.h"
#include "panes/OpenItems.h"
#include "platform/Cp949Text.h"
#include "platform/FileStatus.h"
#include "platform/NativeName.h"
#include "platform/WholeFile.h"
#include "util/FileIcons.h"
#include "util/ImageReading.h"
#include "util/PathComponents.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QTextCursor>
#include <QThreadPool>
#include <QTimer>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace previewcontent {

namespace {

// How many bytes at the end belong to a UTF-8 sequence the cut split.
qsizetype splitUtf8Tail(const QByteArray& bytes)
{
    // Looks back for the last lead byte and compares the length it announces with the bytes
    // present. A tail of E2 82 needs three bytes and has two, so 2 is returned; E2 82 AC is whole
    // and gives 0.
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

// EUC-KR proper: every byte above 127 pairs with a second one, both in
// 0xA1..0xFE. Stricter than the Windows code page, whose trail bytes include
// ASCII letters, so Western text in ISO-8859-1 ("M\xFCnchen") is not taken
// for Korean.
bool isEucKr(const QByteArray& bytes)
{
    const auto inRange = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xA1 && byte <= 0xFE;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes.at(i)) < 0x80)
            continue;
        // A high byte at the very end fails too, so cut text must lose its split tail before it
        // comes here.
        if (!inRange(bytes.at(i)) || i + 1 >= bytes.size() || !inRange(bytes.at(i + 1)))
            return false;
        ++i;
    }
    return true;
}

// A lead byte of a two-byte Korean character left alone at the cut.
qsizetype splitEucKrTail(const QByteArray& bytes)
{
    // Both bytes of a pair are high, so an odd run of high bytes at the end means a lone lead
    // byte: B0 A1 B0 gives 1, B0 A1 gives 0.
    qsizetype highRun = 0;
    for (qsizetype i = bytes.size() - 1; i >= 0 && static_cast<unsigned char>(bytes.at(i)) >= 0x80; --i)
        ++highRun;
    return highRun % 2;
}

std::optional<QString> decodeWithBom(const QByteArray& bytes, bool cut)
{
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding)
        return std::nullopt;
    QStringDecoder decoder(*encoding);
    QString text = decoder.decode(bytes);
    // A cut inside a character leaves a replacement at the very end.
    if (cut && text.endsWith(QChar::ReplacementCharacter))
        text.chop(1);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

QDateTime modificationDate(const platform::FileStatus& status)
{
    return QDateTime::fromSecsSinceEpoch(status.mtimeSeconds);
}

Facts factsOf(const QString& path, const std::optional<platform::FileStatus>& status)
{
    Facts facts;
    facts.name = pathtext::lastComponent(path);
    if (!status)
        return facts;
    facts.exists = true;
    facts.isFolder = S_ISDIR(status->mode);
    // A folder's own size says nothing about its contents; showContent leaves the size line out
    // for it.
    facts.size = facts.isFolder ? 0 : status->size;
    facts.date = modificationDate(*status);
    facts.kind = kindStringOfName(facts.name, status->mode);
    return facts;
}

// The first bytes of a regular file; nothing when it cannot be read.
std::optional<QByteArray> readHead(const QString& path, bool& cut)
{
    const std::optional<platform::OpenedFile> file = platform::openRegularFile(platform::toNative(path));
    if (!file)
        return std::nullopt;
    QByteArray bytes;
    // The size is capped while still 64 bits wide, so a huge file can't overflow the buffer's
    // length.
    bytes.resize(qsizetype(std::min<quint64>(file->size, quint64(kTextBytes))));
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file->fd, bytes.data() + filled, size_t(bytes.size() - filled));
        // A signal interrupted the read before it got any bytes; it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        // End of file and a read error both stop here, and the bytes read so far are kept.
        if (got <= 0)
            break;
        filled += got;
    }
    ::close(file->fd);
    bytes.truncate(filled);
    // Compares with the bytes really read, so a read that ended early also counts as cut.
    cut = file->size > quint64(filled);
    return bytes;
}

} // namespace

// Tries the strictest encodings first: C7 D1 isn't valid UTF-8 but is a proper EUC-KR pair, so it
// becomes one Korean character. Latin-1 comes last because it accepts all bytes; only the
// zero-byte check gives no text.
std::optional<QString> decodeText(const QByteArray& bytes, bool cut)
{
    // Must come before the zero-byte check, since UTF-16 text has zero bytes in its ASCII
    // characters.
    if (std::optional<QString> text = decodeWithBom(bytes, cut))
        return text;
    if (bytes.left(kBinaryProbeBytes).contains('\0'))
        return std::nullopt;
    QByteArray body = bytes;
    if (cut)
        body.chop(splitUtf8Tail(body));
    if (platform::isValidUtf8(body.constData(), body.size()))
        return QString::fromUtf8(body);
    // Starts from the full bytes again: for a tail of C7 D1 the UTF-8 trimming takes D1 for a
    // split lead byte and would break the Korean pair.
    QByteArray korean = bytes;
    if (cut)
        korean.chop(splitEucKrTail(korean));
    if (isEucKr(korean)) {
        platform::Cp949Decoder decoder;
        std::string utf8;
        if (decoder.decode(korean.constData(), std::size_t(korean.size()), utf8))
            return QString::fromStdString(utf8);
    }
    return QString::fromLatin1(bytes);
}

// Runs on a worker thread and touches no widget. The facts are filled in first, so each early
// return after them still leaves something to show, as for a folder, a movie, an unreadable
// picture or a binary file.
Content load(const QString& path, const QSize& box)
{
    Content content;
    if (path.isEmpty())
        return content;
    const std::optional<platform::FileStatus> status = platform::fileStatus(path, platform::LinkMode::Follow);
    content.kind = Content::Kind::Facts;
    content.facts = factsOf(path, status);
    if (!status || !S_ISREG(status->mode))
        return content;
    const QString ext = pathExtension(path);
    if (isMovieExtension(ext) || isAudioExtension(ext))
        return content;
    if (isImageExtension(ext)) {
        ImageFileReader reader(path);
        const QSize shown = reader.shownSize();
        const QImage picture = reader.readFitting(box);
        if (!picture.isNull()) {
            content.kind = Content::Kind::Picture;
            content.picture = picture;
            // Tells resizeEvent whether a larger view would gain detail: a 4000 x 3000 picture
            // read as 640 x 480 is reduced, one read at its full size is not.
            content.reduced = shown.isValid() && (picture.width() < shown.width() || picture.height() < shown.height());
        }
        return content;
    }
    bool cut = false;
    const std::optional<QByteArray> head = readHead(path, cut);
    if (!head)
        return content;
    if (std::optional<QString> text = decodeText(*head, cut)) {
        content.kind = Content::Kind::Text;
        content.text = std::move(*text);
    }
    return content;
}

} // namespace previewcontent

using previewcontent::Content;

namespace {

constexpr int kFactsIconSide = 128;
// Characters shown with the first paint, and added at each later turn.
constexpr qsizetype kFirstTextPiece = 8 * 1024;
constexpr qsizetype kLaterTextPiece = 16 * 1024;

QString factsDate(const QDateTime& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd, HH:mm:ss")) : QString();
}

// The picture fitted into the widget and centred, never enlarged.
void drawFitted(QWidget* widget, const QImage& picture)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Image pixels become widget units, so at ratio 2 an 800 x 600 image is naturally 400 x 300.
    // In a 200 x 200 widget it is scaled to 200 x 150 and drawn 25 units from the top.
    QSizeF size = QSizeF(picture.size()) / widget->devicePixelRatioF();
    size = size.scaled(QSizeF(widget->size()).boundedTo(size), Qt::KeepAspectRatio);
    const QRectF frame(QPointF((widget->width() - size.width()) / 2, (widget->height() - size.height()) / 2), size);
    painter.drawImage(frame, picture);
}

} // namespace

PreviewView::PreviewView(QWidget* parent)
    : QWidget(parent)
    , generation_(std::make_shared<std::atomic<quint64>>(0))
    , workers_(std::make_unique<QThreadPool>())
{
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("previewView"));
    // With two threads, one slow file doesn't hold up the next item.
    workers_->setMaxThreadCount(2);

    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // Also the page for pictures: the view paints them itself, and they show through this empty
    // child.
    blank_ = new QWidget(this);
    stack_->addWidget(blank_);

    textView_ = new QPlainTextEdit(this);
    textView_->setObjectName(QStringLiteral("previewText"));
    textView_->setReadOnly(true);
    textView_->setFocusPolicy(Qt::NoFocus);
    textView_->setTextInteractionFlags(Qt::NoTextInteraction);
    // Otherwise the pieces appended later would be recorded as undo steps.
    textView_->setUndoRedoEnabled(false);
    textView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    stack_->addWidget(textView_);

    factsView_ = new QWidget(this);
    auto* facts = new QHBoxLayout(factsView_);
    facts->addStretch(1);
    factsIcon_ = new QLabel(factsView_);
    facts->addWidget(factsIcon_);
    factsText_ = new QLabel(factsView_);
    factsText_->setObjectName(QStringLiteral("previewFacts"));
    // A file name that holds HTML tags would otherwise be shown as rich text.
    factsText_->setTextFormat(Qt::PlainText);
    facts->addWidget(factsText_);
    facts->addStretch(1);
    stack_->addWidget(factsView_);
}

PreviewView::~PreviewView()
{
    // The workers use this object to post their results, so it must outlive them. Raising the
    // counter makes them give up early, clearing the pool drops what hasn't started, and the wait
    // covers the rest.
    ++*generation_;
    workers_->clear();
    workers_->waitForDone();
}

QSize PreviewView::deviceBox() const
{
    // Counts device pixels, so 320 x 240 at ratio 2 gives 640 x 480. Neither side falls below 1,
    // which keeps the box from being empty.
    const qreal ratio = devicePixelRatioF();
    return QSize(qMax(1, int(width() * ratio)), qMax(1, int(height() * ratio)));
}

void PreviewView::setItemPath(const QString& path)
{
    // Everything of the previous item goes before the new load starts, so it can't be seen under
    // the new path while that is being read.
    path_ = path;
    content_ = Content();
    pendingText_.clear();
    textView_->clear();
    stack_->setCurrentWidget(blank_);
    update();
    request();
}

void PreviewView::request()
{
    // Raised before the empty-path check, so that clearing the view also cancels a load under way.
    const quint64 generation = ++*generation_;
    if (path_.isEmpty()) {
        loading_ = false;
        waitingForSize_ = false;
        return;
    }
    loading_ = true;
    // A picture is read at the size it shows at, known once the view is laid
    // out on screen.
    waitingForSize_ = !isVisible();
    // The load stays marked as pending; showEvent, or resizeEvent once visible, calls this again.
    if (waitingForSize_)
        return;
    loadedBox_ = deviceBox();
    const QString path = path_;
    const QSize box = loadedBox_;
    // The worker gets its own copies of the path, box and counter pointer, since the members may
    // change on the main thread while it reads.
    std::shared_ptr<std::atomic<quint64>> newest = generation_;
    workers_->start([this, path, box, generation, newest] {
        // An item passed over while it waited is not read at all.
        if (newest->load() != generation)
            return;
        Content content = previewcontent::load(path, box);
        if (newest->load() != generation)
            return;
        // Widgets may only be touched on the main thread, so the content is moved there by a
        // queued call.
        QMetaObject::invokeMethod(
            this, [this, generation, content = std::move(content)]() mutable { showContent(generation, std::move(content)); },
            Qt::QueuedConnection);
    });
}

void PreviewView::showContent(quint64 generation, Content content)
{
    // A newer request may have come in after the worker's last check, while this call was queued.
    if (generation != generation_->load())
        return;
    loading_ = false;
    content_ = std::move(content);
    switch (content_.kind) {
    case Content::Kind::Text:
        // The first screens show at once; the rest follows in pieces, so a
        // long text neither delays the preview nor holds up the keys.
        pendingText_ = content_.text;
        // A text of 40000 characters shows 8192 now, then 16384 and 15424 in the next two turns.
        textView_->setPlainText(takeTextPiece(kFirstTextPiece));
        stack_->setCurrentWidget(textView_);
        if (!pendingText_.isEmpty())
            QTimer::singleShot(0, this, [this, generation] { appendTextPieces(generation); });
        break;
    case Content::Kind::Facts: {
        const previewcontent::Facts& facts = content_.facts;
        const QSize side(kFactsIconSide, kFactsIconSide);
        factsIcon_->setPixmap(QPixmap::fromImage(
            facts.isFolder ? fileicons::image(fileicons::folder(), side) : fileicons::imageForPath(path_, side)));
        QStringList lines{platform::displayName(facts.name)};
        if (facts.exists) {
            lines << facts.kind;
            if (!facts.isFolder)
                lines << stringFromFileSize(double(facts.size));
            lines << factsDate(facts.date);
        }
        factsText_->setText(lines.join(QLatin1Char('\n')));
        stack_->setCurrentWidget(factsView_);
        break;
    }
    // Pictures land here as well: with the blank page in front, paintEvent draws them.
    default:
        stack_->setCurrentWidget(blank_);
        break;
    }
    update();
    // For a long text this goes out after the first piece, with the rest still to be added.
    Q_EMIT contentShown();
}

QString PreviewView::takeTextPiece(qsizetype size)
{
    qsizetype length = std::min(size, pendingText_.size());
    // Never between the two halves of a character outside the BMP.
    if (length < pendingText_.size() && length > 0 && pendingText_.at(length - 1).isHighSurrogate())
        --length;
    // If unit 8192 is the first half of a pair, 8191 are taken and the pair opens the next piece.
    // The size asked for must be above 1, or such a pair could give an empty piece and no
    // progress.
    QString piece = pendingText_.left(length);
    pendingText_.remove(0, length);
    return piece;
}

void PreviewView::appendTextPieces(quint64 generation)
{
    // A new item or a new load ends the chain of timers here.
    if (generation != generation_->load() || pendingText_.isEmpty())
        return;
    // A separate cursor adds the text, so the view's own cursor stays put and the view doesn't
    // scroll to the end.
    QTextCursor end(textView_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(takeTextPiece(kLaterTextPiece));
    if (!pendingText_.isEmpty())
        QTimer::singleShot(0, this, [this, generation] { appendTextPieces(generation); });
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (waitingForSize_ && isVisible()) {
        request();
        return;
    }
    // A picture read smaller than the file holds it (or still being read
    // for a smaller view) is read again when the view has grown past it.
    const bool mayGrow = (content_.kind == Content::Kind::Picture && content_.reduced) || loading_;
    const QSize box = deviceBox();
    // Growth in one direction is enough: from 640 x 480 to 800 x 480 reads again, while a smaller
    // view just scales the picture down. The old picture stays on show until the new one arrives.
    if (mayGrow && (box.width() > loadedBox_.width() || box.height() > loadedBox_.height()))
        request();
}

void PreviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before sending this event, so the request now goes through to a
    // worker.
    if (waitingForSize_)
        request();
}

void PreviewView::paintEvent(QPaintEvent*)
{
    if (content_.kind == Content::Kind::Picture && !content_.picture.isNull())
        drawFitted(this, content_.picture);
}

FittedImageView::FittedImageView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("imageView"));
}

void FittedImageView::setImage(const QImage& image)
{
    // A null image is allowed and leaves the view empty at the next paint.
    image_ = image;
    update();
}

void FittedImageView::paintEvent(QPaintEvent*)
{
    if (!image_.isNull())
        drawFitted(this, image_);
}
