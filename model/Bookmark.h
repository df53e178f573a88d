#pragma once
// One bookmark: the title shown in menus and the bookmarked folder.
#include <QString>

namespace platform {
class ArchiveValue;
}

class Bookmark {
public:
    Bookmark() = default;
    Bookmark(const QString& name, const QString& path) : Name_(name), Path_(path) {}

    QString Name() const { return Name_; }
    void setName(const QString& value) { Name_ = value; }
    QString Path() const { return Path_; }
    void setPath(const QString& value) { Path_ = value; }

    // Archive form: an object of class "Bookmark" with "Name" and "Path".
    // initWithCoder returns false, leaving the record as it was, when a key
    // holds something other than a string.
    void encodeWithCoder(platform::ArchiveValue& coder) const;
    bool initWithCoder(const platform::ArchiveValue& coder);

    bool operator==(const Bookmark& other) const = default;

private:
    QString Name_;
    QString Path_;
};
