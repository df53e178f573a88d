#pragma once
// The preview of one item, in place of the system's preview view: a picture
// (orientation applied, scaled to fit, never enlarged), the start of a text
// file, or else a large icon with the item's name, kind, size and date.
//
// Only regular files are read, and only what is needed: a picture is decoded
// at the size it is shown at, a text file gives its first 256 KiB. Nothing is
// ever run. Files are read on worker threads; when items follow each other
// quickly, only the newest one's result is shown.
//
// The view never takes the keyboard focus.
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class QThreadPool;

namespace previewcontent {

// How much of a text file is read.
constexpr qint64 kTextBytes = 256 * 1024;
// A NUL byte this early means the file is not text.
constexpr qint64 kBinaryProbeBytes = 4 * 1024;

// The text of a file's first bytes: a byte order mark decides the encoding;
// else valid UTF-8, else valid EUC-KR, else ISO-8859-1. cut: the bytes end
// where the read stopped, so a character split there is dropped. Nothing for
// binary data (a NUL among the first 4 KiB without a byte order mark).
std::optional<QString> decodeText(const QByteArray& bytes, bool cut);

// What is known of an item without reading it.
struct Facts {
    QString name; // the last component of the path
    QString kind;
    bool exists = false;
    bool isFolder = false;
    quint64 size = 0;
    QDateTime date;
};

struct Content {
    enum class Kind { Empty, Picture, Text, Facts };
    Kind kind = Kind::Empty;
    QImage picture;
    // The picture was made smaller than the file holds it.
    bool reduced = false;
    QString text;
    Facts facts;
};

// The preview of the path for a box of that size in device pixels. Runs on
// any thread; reads no more than it shows.
Content load(const QString& path, const QSize& box);

} // namespace previewcontent

class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);
    ~PreviewView() override;

    // Shows the item at the path; an empty path empties the view.
    void setItemPath(const QString& path);
    QString itemPath() const { return path_; }

    // What the view shows now (Empty while the newest item loads).
    previewcontent::Content::Kind kind() const { return content_.kind; }
    const previewcontent::Content& content() const { return content_; }
    // The newest item's preview is not shown yet.
    bool isLoading() const { return loading_; }

Q_SIGNALS:
    // The newest item's preview is shown.
    void contentShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void request();
    void showContent(quint64 generation, previewcontent::Content content);
    QSize deviceBox() const;
    QString takeTextPiece(qsizetype size);
    void appendTextPieces(quint64 generation);

    QString path_;
    previewcontent::Content content_;
    bool loading_ = false;
    bool waitingForSize_ = false;
    QSize loadedBox_;
    // The part of the text not in the text view yet.
    QString pendingText_;
    std::shared_ptr<std::atomic<quint64>> generation_;
    std::unique_ptr<QThreadPool> workers_;
    QStackedLayout* stack_ = nullptr;
    QWidget* blank_ = nullptr;
    QPlainTextEdit* textView_ = nullptr;
    QWidget* factsView_ = nullptr;
    QLabel* factsIcon_ = nullptr;
    QLabel* factsText_ = nullptr;
};

// A picture drawn fitted into the widget and centred, never enlarged; the
// preview window's image view.
class FittedImageView : public QWidget {
    Q_OBJECT
public:
    explicit FittedImageView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
