/*
 * Turns one tab's folder, sort state and column widths into keyed entries of an archive value and
 * back. Both directions spell out the same key strings, so a key changed in one function must
 * change in the other. Decoding fills a temporary record first, so the target is replaced as a
 * whole or not at all.
 */
#include "model/FileViewSetting.h"

#include "model/ArchiveFiles.h"
#include "util/PathHelpers.h"

using platform::ArchiveValue;

FileViewSetting::FileViewSetting() : FileViewSetting(readableHomeDirectory()) {}

// The direction flags and widths come from the member initializers in the header, where only the
// name flag starts as true.
FileViewSetting::FileViewSetting(const QString& path) : path_(path), sortBy_(QStringLiteral("Name")) {}

void FileViewSetting::encodeWithCoder(ArchiveValue& coder) const
{
    coder.set(QStringLiteral("path"), archivePath(path_));
    coder.set(QStringLiteral("sortBy"), ArchiveValue::fromString(sortBy_));
    // The direction flags are stored as integers 0 and 1, not as booleans.
    coder.set(QStringLiteral("sortByNameAccending"), ArchiveValue::fromInt(sortByNameAccending_ ? 1 : 0));
    coder.set(QStringLiteral("sortByExtAccending"), ArchiveValue::fromInt(sortByExtAccending_ ? 1 : 0));
    coder.set(QStringLiteral("sortBySizeAccending"), ArchiveValue::fromInt(sortBySizeAccending_ ? 1 : 0));
    coder.set(QStringLiteral("sortByDateAccending"), ArchiveValue::fromInt(sortByDateAccending_ ? 1 : 0));
    coder.set(QStringLiteral("sortByKindAccending"), ArchiveValue::fromInt(sortByKindAccending_ ? 1 : 0));
    coder.set(QStringLiteral("NameColumnWidth"), ArchiveValue::fromInt(NameColumnWidth_));
    coder.set(QStringLiteral("ExtColumnWidth"), ArchiveValue::fromInt(ExtColumnWidth_));
    coder.set(QStringLiteral("SizeColumnWidth"), ArchiveValue::fromInt(SizeColumnWidth_));
    coder.set(QStringLiteral("DateColumnWidth"), ArchiveValue::fromInt(DateColumnWidth_));
    coder.set(QStringLiteral("KindColumnWidth"), ArchiveValue::fromInt(KindColumnWidth_));
}

bool FileViewSetting::initWithCoder(const ArchiveValue& coder)
{
    ArchiveFieldReader in(coder);
    FileViewSetting read(in.path(QStringLiteral("path")).value_or(QString()));
    // A missing key replaces the constructor's "Name" with an empty string.
    read.sortBy_ = in.string(QStringLiteral("sortBy")).value_or(QString());
    // Any non-zero integer counts as true. A missing key reads as 0, so even the name flag, true
    // in a new record, becomes false.
    read.sortByNameAccending_ = in.integer(QStringLiteral("sortByNameAccending")) != 0;
    read.sortByExtAccending_ = in.integer(QStringLiteral("sortByExtAccending")) != 0;
    read.sortBySizeAccending_ = in.integer(QStringLiteral("sortBySizeAccending")) != 0;
    read.sortByDateAccending_ = in.integer(QStringLiteral("sortByDateAccending")) != 0;
    read.sortByKindAccending_ = in.integer(QStringLiteral("sortByKindAccending")) != 0;
    read.NameColumnWidth_ = in.integer(QStringLiteral("NameColumnWidth"));
    read.ExtColumnWidth_ = in.integer(QStringLiteral("ExtColumnWidth"));
    read.SizeColumnWidth_ = in.integer(QStringLiteral("SizeColumnWidth"));
    read.DateColumnWidth_ = in.integer(QStringLiteral("DateColumnWidth"));
    read.KindColumnWidth_ = in.integer(QStringLiteral("KindColumnWidth"));
    // One check covers all the reads above, so a newly added field must be read before it.
    if (!in.ok())
        return false;
    *this = read;
    return true;
}
