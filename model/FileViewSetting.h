#pragma once
// The saved state of one tab: its folder, its sort column and the direction
// last used for each column, and the column widths (0 keeps the laid-out
// width). A plain value; the pane copies it in and out on the main thread.
#include <QString>
#include <QtGlobal>

namespace platform {
class ArchiveValue;
}

class FileViewSetting {
public:
    // A new tab: the home folder sorted by name, ascending.
    FileViewSetting();
    explicit FileViewSetting(const QString& path);

    QString path() const { return path_; }
    void setPath(const QString& value) { path_ = value; }
    QString sortBy() const { return sortBy_; }
    void setSortBy(const QString& value) { sortBy_ = value; }

    bool sortByNameAccending() const { return sortByNameAccending_; }
    void setSortByNameAccending(bool value) { sortByNameAccending_ = value; }
    bool sortByExtAccending() const { return sortByExtAccending_; }
    void setSortByExtAccending(bool value) { sortByExtAccending_ = value; }
    bool sortBySizeAccending() const { return sortBySizeAccending_; }
    void setSortBySizeAccending(bool value) { sortBySizeAccending_ = value; }
    bool sortByDateAccending() const { return sortByDateAccending_; }
    void setSortByDateAccending(bool value) { sortByDateAccending_ = value; }
    bool sortByKindAccending() const { return sortByKindAccending_; }
    void setSortByKindAccending(bool value) { sortByKindAccending_ = value; }

    qint64 NameColumnWidth() const { return NameColumnWidth_; }
    void setNameColumnWidth(qint64 value) { NameColumnWidth_ = value; }
    qint64 ExtColumnWidth() const { return ExtColumnWidth_; }
    void setExtColumnWidth(qint64 value) { ExtColumnWidth_ = value; }
    qint64 SizeColumnWidth() const { return SizeColumnWidth_; }
    void setSizeColumnWidth(qint64 value) { SizeColumnWidth_ = value; }
    qint64 DateColumnWidth() const { return DateColumnWidth_; }
    void setDateColumnWidth(qint64 value) { DateColumnWidth_ = value; }
    qint64 KindColumnWidth() const { return KindColumnWidth_; }
    void setKindColumnWidth(qint64 value) { KindColumnWidth_ = value; }

    // Archive form: an object of class "FileViewSetting". initWithCoder
    // replaces every field (a missing key gives "", NO or 0) and returns false,
    // leaving this record as it was, when a key holds the wrong type.
    void encodeWithCoder(platform::ArchiveValue& coder) const;
    bool initWithCoder(const platform::ArchiveValue& coder);

    bool operator==(const FileViewSetting& other) const = default;

private:
    QString path_;
    QString sortBy_;
    bool sortByNameAccending_ = true;
    bool sortByExtAccending_ = false;
    bool sortBySizeAccending_ = false;
    bool sortByDateAccending_ = false;
    bool sortByKindAccending_ = false;
    qint64 NameColumnWidth_ = 0;
    qint64 ExtColumnWidth_ = 0;
    qint64 SizeColumnWidth_ = 0;
    qint64 DateColumnWidth_ = 0;
    qint64 KindColumnWidth_ = 0;
};
