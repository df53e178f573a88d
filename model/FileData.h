#pragma once
// The record of one row: a folder entry, the ".." row, or a find-files hit.
//
// Threads: the creator fills the record before it shares it; afterwards the
// main thread reads, sorts and changes Marked and column, while the view's
// icon, folder-size and thumbnail workers store Icon, loadedIcon, Size, Image
// and imageSize. Dir, Name, Ext, Date, DateAdded, Attr and Type never change
// after construction; the scalar fields are atomics and the image and text
// fields sit behind a small per-record lock, so a reader always sees either the
// old or the new value of a field, never a torn one.
#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

enum FileDataType : qint64 {
    FileDataTypeUpDirectory = 0, // the ".." row
    FileDataTypeVolume = 1,      // a folder listed in the volumes folder itself
    FileDataTypeFolder = 2,      // folders, packages, links to folders
    FileDataTypeFile = 3,        // everything else, links to files included
};

// What a sort reads once, before it starts: the just-added-first switch and
// the clock. Every comparison of one sort must see the same "now", or the
// order is inconsistent and the sort's behaviour undefined.
struct SortContext {
    bool justAddedFirst = false;
    QDateTime now; // UTC is cheapest to compare

    // The switch as given and the clock read now.
    static SortContext current(bool justAddedFirst);
};

class FileData {
public:
    // The birth time a caller has already read (statx); a null value means
    // the file system records none, so DateAdded takes Date.
    struct AddedDate {
        QDateTime value;
    };

    // Queries the item's birth time itself (one statx of getFullPath).
    // ext: a null QString when the item has no extension (never empty).
    FileData(const QString& dir, const QString& name, const QString& ext, quint64 size,
             const QDateTime& date, quint64 attr, qint64 type, const QImage& icon = QImage());
    // For the folder loader, which has the item's status already: no system
    // call at all.
    FileData(const QString& dir, const QString& name, const QString& ext, quint64 size,
             const QDateTime& date, quint64 attr, qint64 type, const QImage& icon,
             AddedDate added);
    // The same with the times as whole seconds of Unix time, as a status
    // query gives them (kNoDate: none; no birth time: DateAdded takes Date).
    struct Seconds {
        qint64 date = kNoDate;
        std::optional<qint64> birth;
    };
    FileData(const QString& dir, const QString& name, const QString& ext, quint64 size, Seconds times,
             quint64 attr, qint64 type, const QImage& icon);
    // Copies every field but version (0 again) and imageTemp (none).
    FileData(const FileData& other);
    FileData& operator=(const FileData&) = delete;
    std::shared_ptr<FileData> copy() const { return std::make_shared<FileData>(*this); }

    // Fields.
    const QString& Dir() const { return dir_; }   // null for search results
    const QString& Name() const { return name_; }
    const QString& Ext() const { return ext_; }   // null when absent
    quint64 Size() const { return size_.load(std::memory_order_relaxed); }
    void setSize(quint64 size) { size_.store(size, std::memory_order_relaxed); }
    QDateTime Date() const;      // UTC, whole seconds; null when absent
    QDateTime DateAdded() const; // UTC, whole seconds; null when absent
    qint64 dateSeconds() const { return date_; }  // kNoDate when absent
    QString Kind() const;        // computed on first use, from the name only
    quint64 Attr() const { return attr_; }
    qint64 Type() const { return type_; }
    QImage Icon() const;
    void setIcon(const QImage& icon);
    QImage Image() const;        // null until loaded
    void setImage(const QImage& image);
    bool SymLink() const { return symLink_.load(std::memory_order_relaxed); }
    void setSymLink(bool on) { symLink_.store(on, std::memory_order_relaxed); }
    bool Package() const { return package_.load(std::memory_order_relaxed); }
    void setPackage(bool on) { package_.store(on, std::memory_order_relaxed); }
    bool Hidden() const { return hidden_.load(std::memory_order_relaxed); }
    void setHidden(bool on) { hidden_.store(on, std::memory_order_relaxed); }
    bool Marked() const { return marked_.load(std::memory_order_relaxed); }
    void setMarked(bool on) { marked_.store(on, std::memory_order_relaxed); }
    qint64 column() const { return column_.load(std::memory_order_relaxed); }
    void setColumn(qint64 column) { column_.store(column, std::memory_order_relaxed); }
    bool loadedIcon() const { return loadedIcon_.load(std::memory_order_relaxed); }
    void setLoadedIcon(bool on) { loadedIcon_.store(on, std::memory_order_relaxed); }
    QSizeF imageSize() const;
    void setImageSize(const QSizeF& size);
    quint64 version() const { return version_.load(std::memory_order_relaxed); }
    QImage imageTemp() const;
    void setImageTemp(const QImage& image);

    // Display texts.
    QString getSize() const;
    QString getDate() const;
    // The Date column: "★date★" for a recently added item when
    // just-added-first is on. The first form reads the switch from appSettings
    // and the clock.
    QString getDateSmart() const;
    QString getDateSmart(bool justAddedFirst, const QDateTime& now) const;
    QString getTime() const;
    QString getKind() const { return Kind(); }
    QString getFileName() const;
    QString getFullPath() const; // null for search results
    bool getPermission(int who, int method) const;
    bool isAddedRecetly() const;
    bool isAddedRecetly(const QDateTime& now) const;
    bool isAddedRecetly(qint64 nowSeconds) const;
    bool isUpDirectory() const { return type_ == FileDataTypeUpDirectory; }
    bool isDirectory() const { return type_ < FileDataTypeFile; }
    bool isDrive() const { return type_ == FileDataTypeVolume; }
    bool isDirNotPackage() const { return type_ < FileDataTypeFile && !Package(); }
    bool isPackage() const { return Package(); }
    // imageSize when measured, else measures the file now and stores it.
    QSizeF getSafeImageSize();

    // Order: -1 when this record goes first, +1 when after, 0 when equal.
    qint64 comparisonByName(const FileData& other, const SortContext& context) const;
    qint64 comparisonByExt(const FileData& other, const SortContext& context) const;
    qint64 comparisonBySize(const FileData& other, const SortContext& context) const;
    qint64 comparisonByDate(const FileData& other, const SortContext& context) const;
    qint64 comparisonByKind(const FileData& other, const SortContext& context) const;
    qint64 comparisonByName2(const FileData& other, const SortContext& context) const;
    qint64 comparisonByExt2(const FileData& other, const SortContext& context) const;
    qint64 comparisonBySize2(const FileData& other, const SortContext& context) const;
    qint64 comparisonByDate2(const FileData& other, const SortContext& context) const;
    qint64 comparisonByKind2(const FileData& other, const SortContext& context) const;
    qint64 comparisonByFileName(const FileData& other, const SortContext& context) const;
    qint64 comparisonByFileLocation(const FileData& other, const SortContext& context) const;

    using Comparator = qint64 (FileData::*)(const FileData&, const SortContext&) const;
    // The comparator of a selector name such as "comparisonByName:" or
    // "comparisonBySize2:"; null for an unknown name.
    static Comparator comparatorNamed(const QString& selector);

    // Thumbnail item.
    enum class RepresentationType { Image, Path };
    QString imageUID() const;
    RepresentationType imageRepresentationType() const;
    std::variant<QImage, QString> imageRepresentation() const; // image, or the path to load
    quint64 imageVersion() const { return version(); }
    void invalidateCache() { version_.fetch_add(1, std::memory_order_relaxed); }
    QString imageTitle() const;
    QString imageSubtitle() const; // null when there is none

    // The thumbnail view's picture of the ".." row: the folder icon with an
    // up arrow. Built once on the main thread; a worker's first call waits
    // for the main thread to build it.
    static QImage upFolderImage();

    static constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();
    static constexpr quint64 kSizeCalculating = ~quint64(0);

private:
    static QString getFullPathOf(const QString& dir, const QString& name, const QString& ext, qint64 type);
    qint64 compareLeadingKeys(const FileData& other, const SortContext& context) const;
    const QString& kindText() const;
    void lock() const;
    void unlock() const;

    const QString dir_;
    const QString name_;
    const QString ext_;
    std::atomic<quint64> size_;
    const qint64 date_;
    const qint64 dateAdded_;
    const quint64 attr_;
    const qint64 type_;
    std::atomic<bool> symLink_{false};
    std::atomic<bool> package_{false};
    std::atomic<bool> hidden_{false};
    std::atomic<bool> marked_{false};
    std::atomic<bool> loadedIcon_{false};
    std::atomic<qint64> column_{0};
    std::atomic<quint64> version_{0};

    // Kind is worked out on first use and never changes afterwards: written
    // once under lock_, then published by kindKnown_, and read without the
    // lock from then on.
    mutable std::atomic<bool> kindKnown_{false};
    mutable QString kind_;
    // Guards the images and imageSize_.
    mutable std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
    QImage icon_;
    QImage image_;
    QImage imageTemp_;
    QSizeF imageSize_{0, 0};
};

// Extension tests (without the dot, ignoring case; NO for an empty one).
bool isImageExtension(const QString& ext);
bool isMovieExtension(const QString& ext);
bool isAudioExtension(const QString& ext);
bool isDocumentExtension(const QString& ext);
