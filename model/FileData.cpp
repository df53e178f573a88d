/*
 * Holds one item of a file list: it builds the item's path and display texts, orders items and
 * supplies their thumbnails. Dates are kept as whole seconds with kNoDate for none, and become
 * QDateTime on request. The kind text is worked out on first use and then kept, while icon, images
 * and image size sit behind a small spin lock so that other threads can fill them in during
 * drawing. The comparators share one set of leading keys, and comparatorNamed picks one by its
 * selector string.
 */
#include "model/FileData.h"

#include "model/Settings.h"
#include "platform/FileStatus.h"
#include "platform/NativeName.h"
#include "util/ImageSize.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>

#include <sys/stat.h>
#include <thread>

namespace {

// kNoDate stands for an invalid date, and dateOf turns it back into one, so "no date" survives the
// round trip.
qint64 secondsOf(const QDateTime& date)
{
    return date.isValid() ? date.toSecsSinceEpoch() : FileData::kNoDate;
}

QDateTime dateOf(qint64 seconds)
{
    return seconds == FileData::kNoDate ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// A missing extension is stored as a null string, never an empty one.
QString normalizedExtension(const QString& ext)
{
    // getFileName adds the dot when ext_ is not null, so an empty string kept here would turn
    // "notes" into "notes.".
    return ext.isEmpty() ? QString() : ext;
}

// The item's birth time, or its Date when the file system records none or
// the item cannot be reached.
qint64 addedSecondsOf(const QString& path, qint64 dateSeconds)
{
    // getFullPathOf gives a null path for an item without a folder, so there is nothing to look
    // up. Links are not followed below, so a link reports its own birth time and not its target's.
    if (path.isNull())
        return dateSeconds;
    const std::optional<platform::FileStatus> status =
        platform::fileStatus(path, platform::LinkMode::DoNotFollow);
    if (status && status->birthSeconds)
        return *status->birthSeconds;
    return dateSeconds;
}

inline qint64 sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

inline qint64 compareNames(const QString& a, const QString& b)
{
    return compareNumericIgnoringCase(a, b);
}

// Trailing slashes are dropped first, so "a/b/" gives "b". A path without a slash comes back
// whole, since lastIndexOf gives -1 and the cut starts at 0; "/" gives an empty string.
QString lastPathComponent(const QString& path)
{
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

// The counterpart of lastPathComponent: "a/b/c" gives "a/b", "/a" gives "/" and a bare "a" gives
// an empty string.
QString folderPart(const QString& path)
{
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString(QLatin1String(""));
    return slash == 0 ? QStringLiteral("/") : clean.left(slash);
}

bool extensionInList(const QString& ext, const QSet<QString>& list)
{
    // Only the item's extension is lower-cased here, so the list entries have to be lower case
    // already.
    return !ext.isEmpty() && list.contains(ext.toLower());
}

QSet<QString> listOf(const char* entries)
{
    QSet<QString> set;
    for (const QString& entry : QString::fromLatin1(entries).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        set.insert(entry);
    return set;
}

} // namespace

SortContext SortContext::current(bool justAddedFirst)
{
    // The clock is read once for the context. If each comparison read it, an item could stop being
    // recent halfway through a sort and the order would contradict itself.
    return SortContext{justAddedFirst, QDateTime::currentDateTimeUtc()};
}

// This constructor can touch the disk, as it looks up the birth time. The initialiser of
// dateAdded_ uses ext_ and date_, and members are initialised in declaration order, so those two
// must be declared before it.
FileData::FileData(const QString& dir, const QString& name, const QString& ext, quint64 size,
                   const QDateTime& date, quint64 attr, qint64 type, const QImage& icon)
    : dir_(dir)
    , name_(name)
    , ext_(normalizedExtension(ext))
    , size_(size)
    , date_(secondsOf(date))
    , dateAdded_(addedSecondsOf(getFullPathOf(dir, name, ext_, type), date_))
    , attr_(attr)
    , type_(type)
    , icon_(icon)
{
}

// The caller supplies the added date, so no file system lookup takes place; an invalid one falls
// back to the item's date.
FileData::FileData(const QString& dir, const QString& name, const QString& ext, quint64 size,
                   const QDateTime& date, quint64 attr, qint64 type, const QImage& icon,
                   AddedDate added)
    : dir_(dir)
    , name_(name)
    , ext_(normalizedExtension(ext))
    , size_(size)
    , date_(secondsOf(date))
    , dateAdded_(added.value.isValid() ? added.value.toSecsSinceEpoch() : date_)
    , attr_(attr)
    , type_(type)
    , icon_(icon)
{
}

// Takes times already in seconds, with no lookup and no QDateTime conversion; a missing birth time
// falls back to the date.
FileData::FileData(const QString& dir, const QString& name, const QString& ext, quint64 size, Seconds times,
                   quint64 attr, qint64 type, const QImage& icon)
    : dir_(dir)
    , name_(name)
    , ext_(normalizedExtension(ext))
    , size_(size)
    , date_(times.date)
    , dateAdded_(times.birth.value_or(times.date))
    , attr_(attr)
    , type_(type)
    , icon_(icon)
{
}

// Written out by hand because the lock and the atomic flag cannot be copied. The copy gets its own
// unlocked state, and imageTemp_ is not carried over.
FileData::FileData(const FileData& other)
    : dir_(other.dir_)
    , name_(other.name_)
    , ext_(other.ext_)
    , size_(other.Size())
    , date_(other.date_)
    , dateAdded_(other.dateAdded_)
    , attr_(other.attr_)
    , type_(other.type_)
    , symLink_(other.SymLink())
    , package_(other.Package())
    , hidden_(other.Hidden())
    , marked_(other.Marked())
    , loadedIcon_(other.loadedIcon())
    , column_(other.column())
{
    // The text may be read only after the acquire load has seen the flag set. Otherwise the copy
    // leaves its kind unknown and works it out itself when asked. Relaxed is enough for the store,
    // as no other thread can see the new object yet.
    if (other.kindKnown_.load(std::memory_order_acquire)) {
        kind_ = other.kind_;
        kindKnown_.store(true, std::memory_order_relaxed);
    }
    // Another thread may be swapping these values in the source, so they are copied under the
    // source's lock.
    other.lock();
    icon_ = other.icon_;
    image_ = other.image_;
    imageSize_ = other.imageSize_;
    other.unlock();
}

void FileData::lock() const
{
    // Held only to copy an implicitly shared value, so spinning is cheaper
    // than a mutex and keeps 100,000 records small.
    while (lock_.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void FileData::unlock() const
{
    // The release pairs with the acquire in lock(), so the next holder sees what was written under
    // the lock.
    lock_.clear(std::memory_order_release);
}

// "/a", "b" and "txt" give "/a/b.txt", and a folder that ends in a slash, such as "/", gets no
// second one. A null folder gives a null path, which callers test for; the up entry stands for the
// folder itself.
QString FileData::getFullPathOf(const QString& dir, const QString& name, const QString& ext, qint64 type)
{
    if (dir.isNull())
        return QString();
    if (type == FileDataTypeUpDirectory)
        return dir;
    const QString fileName = ext.isEmpty() ? name : name + QLatin1Char('.') + ext;
    if (fileName.isEmpty())
        return dir;
    if (dir.endsWith(QLatin1Char('/')))
        return dir + fileName;
    return dir + QLatin1Char('/') + fileName;
}

QDateTime FileData::Date() const
{
    return dateOf(date_);
}

QDateTime FileData::DateAdded() const
{
    return dateOf(dateAdded_);
}

QString FileData::Kind() const
{
    return kindText();
}

// Returns a reference so that sorting by kind copies no strings. That holds up without the lock
// because kind_ is written once, before the flag is published, and is not changed here afterwards.
const QString& FileData::kindText() const
{
    if (kindKnown_.load(std::memory_order_acquire))
        return kind_;
    // Worked out outside the lock; a second thread racing here works out the
    // same text, and only the first one stores it.
    QString kind;
    // An item without a folder gets an empty text. Directories pass S_IFDIR instead of attr_, so
    // the result does not depend on the mode bits stored for them.
    if (dir_.isNull())
        kind = QLatin1String("");
    else if (isDirectory())
        kind = kindStringOfName(getFileName(), S_IFDIR);
    else
        kind = kindStringOfName(getFileName(), attr_);
    lock();
    // Tested again under the lock: a thread that lost the race must not assign, since others may
    // already be reading kind_ through the returned reference. The lock gives the ordering, so a
    // relaxed load is enough.
    if (!kindKnown_.load(std::memory_order_relaxed)) {
        kind_ = kind;
        kindKnown_.store(true, std::memory_order_release);
    }
    unlock();
    return kind_;
}

QImage FileData::Icon() const
{
    // The copy shares its pixels with icon_ and mostly bumps a reference count, so the lock is
    // held briefly; the caller keeps a valid image even if setIcon runs next.
    lock();
    const QImage icon = icon_;
    unlock();
    return icon;
}

void FileData::setIcon(const QImage& icon)
{
    QImage previous;
    lock();
    previous.swap(icon_);
    icon_ = icon;
    unlock();
    // previous is released here, outside the lock.
}

QImage FileData::Image() const
{
    lock();
    const QImage image = image_;
    unlock();
    return image;
}

void FileData::setImage(const QImage& image)
{
    // The old image moves into a local declared before the lock is taken. If this was its last
    // reference, its pixels are freed at the end of the function, when no thread is spinning on
    // the lock.
    QImage previous;
    lock();
    previous.swap(image_);
    image_ = image;
    unlock();
}

QSizeF FileData::imageSize() const
{
    // Width and height are two separate numbers, so the lock keeps a reader from getting one old
    // and one new.
    lock();
    const QSizeF size = imageSize_;
    unlock();
    return size;
}

void FileData::setImageSize(const QSizeF& size)
{
    lock();
    imageSize_ = size;
    unlock();
}

QImage FileData::imageTemp() const
{
    lock();
    const QImage image = imageTemp_;
    unlock();
    return image;
}

void FileData::setImageTemp(const QImage& image)
{
    QImage previous;
    lock();
    previous.swap(imageTemp_);
    imageTemp_ = image;
    unlock();
}

QString FileData::getSize() const
{
    // Size() is read once, so the tests and the final text agree even if another thread stores a
    // new size meanwhile.
    const quint64 size = Size();
    if (size == kSizeCalculating)
        return QCoreApplication::translate("Fernhollow", "Calculating...");
    // The tags replace a zero size only, so a folder with a known size shows the number. The drive
    // and package tests come before the directory test, so an item that also counts as a directory
    // gets the more specific tag.
    if (size == 0) {
        if (isDrive())
            return QStringLiteral("<VOL>");
        if (isPackage())
            return QStringLiteral("<PKG>");
        if (isDirectory())
            return QStringLiteral("<DIR>");
    }
    return stringFromFileSize(double(size));
}

QString FileData::getDate() const
{
    return stringFromDateRelative(Date());
}

QString FileData::getDateSmart() const
{
    return getDateSmart(appSettings->justAddedFirst(), QDateTime::currentDateTimeUtc());
}

// The caller passes the clock and the setting, so many rows can be drawn against one moment. An
// empty date gets no stars around it.
QString FileData::getDateSmart(bool justAddedFirst, const QDateTime& now) const
{
    const QString date = stringFromDateRelative(Date(), now);
    if (justAddedFirst && isAddedRecetly(now))
        return date.isEmpty() ? QString(QLatin1String("")) : QStringLiteral("★%1★").arg(date);
    return date;
}

QString FileData::getTime() const
{
    if (date_ == kNoDate)
        return QString(QLatin1String(""));
    // Seconds are turned into a UTC time, so the conversion to local time happens here, for
    // display.
    return QLocale().toString(Date().toLocalTime(), QStringLiteral("yyyy-MM-dd, HH:mm:ss"));
}

QString FileData::getFileName() const
{
    if (isUpDirectory())
        return QString(QLatin1String(""));
    if (!ext_.isNull())
        return name_ + QLatin1Char('.') + ext_;
    return name_;
}

QString FileData::getFullPath() const
{
    return getFullPathOf(dir_, name_, ext_, type_);
}

bool FileData::getPermission(int who, int method) const
{
    if (who < 0 || who > 2)
        return false;
    // Each class of user takes three mode bits, with 0 for others, 1 for group and 2 for owner.
    // For mode 0644 and who 2 the shift by 6 leaves 6, so read (4) and write (2) are set and
    // execute (1) is not.
    const quint64 bits = attr_ >> (3 * who);
    switch (method) {
    case 0:
        return bits & 4;
    case 1:
        return bits & 2;
    case 2:
        return bits & 1;
    default:
        return false;
    }
}

bool FileData::isAddedRecetly() const
{
    return isAddedRecetly(QDateTime::currentDateTimeUtc());
}

bool FileData::isAddedRecetly(const QDateTime& now) const
{
    return now.isValid() && isAddedRecetly(now.toSecsSinceEpoch());
}

bool FileData::isAddedRecetly(qint64 nowSeconds) const
{
    if (dateAdded_ == kNoDate)
        return false;
    // Ages from 1 to 3599 seconds count as recent. An age of 0 or 3600 does not, nor does a time
    // in the future, which gives a negative age.
    const qint64 age = nowSeconds - dateAdded_;
    return age > 0 && age < 3600;
}

QSizeF FileData::getSafeImageSize()
{
    // A size with either side 0 counts as not measured, so an image that cannot be measured is
    // tried again on each call. The file is read without holding the lock, so other threads are
    // not kept spinning by disk access.
    const QSizeF known = imageSize();
    if (known.width() != 0 && known.height() != 0)
        return known;
    const QString path = getFullPath();
    const QSizeF measured = path.isNull() ? QSizeF(0, 0) : ::imageSize(path);
    setImageSize(measured);
    return measured;
}

// Order.

qint64 FileData::compareLeadingKeys(const FileData& other, const SortContext& context) const
{
    // Packages are ranked as files although they may carry another type; the lower type comes
    // first. Descending comparators return this result unchanged, so groups and recent items keep
    // their place in both directions.
    const qint64 group = Package() ? FileDataTypeFile : type_;
    const qint64 otherGroup = other.Package() ? FileDataTypeFile : other.type_;
    if (group != otherGroup)
        return group < otherGroup ? -1 : 1;
    if (context.justAddedFirst) {
        const bool recent = isAddedRecetly(context.now);
        const bool otherRecent = other.isAddedRecetly(context.now);
        if (recent != otherRecent)
            return recent ? -1 : 1;
    }
    return 0;
}

qint64 FileData::comparisonByName(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonByName2(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    // Only the name result is negated; negating the leading keys as well would turn the groups
    // upside down.
    return -compareNames(name_, other.name_);
}

qint64 FileData::comparisonByExt(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    // Items without an extension come first here and last in comparisonByExt2. Equal extensions
    // fall back to ascending names in both.
    const bool has = !ext_.isEmpty();
    const bool otherHas = !other.ext_.isEmpty();
    if (has != otherHas)
        return has ? 1 : -1;
    if (has) {
        if (const qint64 byExt = compareNames(ext_, other.ext_))
            return byExt;
    }
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonByExt2(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    const bool has = !ext_.isEmpty();
    const bool otherHas = !other.ext_.isEmpty();
    if (has != otherHas)
        return has ? -1 : 1;
    if (has) {
        if (const qint64 byExt = compareNames(ext_, other.ext_))
            return -byExt;
    }
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonBySize(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    // Each size is read once, so both tests use the same pair. They are compared and not
    // subtracted, because an unsigned 64-bit difference need not fit the signed result.
    const quint64 size = Size(), otherSize = other.Size();
    if (size != otherSize)
        return size < otherSize ? -1 : 1;
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonBySize2(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    const quint64 size = Size(), otherSize = other.Size();
    if (size != otherSize)
        return size > otherSize ? -1 : 1;
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonByDate(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    if (date_ != other.date_)
        return date_ < other.date_ ? -1 : 1;
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonByDate2(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    // Newest first, but items of the same second still list by ascending name.
    if (date_ != other.date_)
        return date_ > other.date_ ? -1 : 1;
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonByKind(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    // The first comparison of an item works out its kind and later ones reuse it, so a sort does
    // that work about once per item.
    if (const qint64 byKind = compareNames(kindText(), other.kindText()))
        return byKind;
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonByKind2(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    if (const qint64 byKind = compareNames(kindText(), other.kindText()))
        return -byKind;
    return compareNames(name_, other.name_);
}

qint64 FileData::comparisonByFileName(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    // name_ may hold a path, and then its last part decides: "b/c" sorts before "a/x".
    return compareNames(lastPathComponent(name_), lastPathComponent(other.name_));
}

qint64 FileData::comparisonByFileLocation(const FileData& other, const SortContext& context) const
{
    if (const qint64 lead = compareLeadingKeys(other, context))
        return lead;
    // Folders are compared first, so items of one folder stay together and are ordered by their
    // last part within it.
    if (const qint64 byFolder = compareNames(folderPart(name_), folderPart(other.name_)))
        return byFolder;
    return compareNames(lastPathComponent(name_), lastPathComponent(other.name_));
}

FileData::Comparator FileData::comparatorNamed(const QString& selector)
{
    // The trailing colon belongs to the key, so "comparisonByName" without it is not found. An
    // unknown selector gives nullptr, which the caller has to test before calling through it.
    static const QHash<QString, Comparator> table = {
        {QStringLiteral("comparisonByName:"), &FileData::comparisonByName},
        {QStringLiteral("comparisonByExt:"), &FileData::comparisonByExt},
        {QStringLiteral("comparisonBySize:"), &FileData::comparisonBySize},
        {QStringLiteral("comparisonByDate:"), &FileData::comparisonByDate},
        {QStringLiteral("comparisonByKind:"), &FileData::comparisonByKind},
        {QStringLiteral("comparisonByName2:"), &FileData::comparisonByName2},
        {QStringLiteral("comparisonByExt2:"), &FileData::comparisonByExt2},
        {QStringLiteral("comparisonBySize2:"), &FileData::comparisonBySize2},
        {QStringLiteral("comparisonByDate2:"), &FileData::comparisonByDate2},
        {QStringLiteral("comparisonByKind2:"), &FileData::comparisonByKind2},
        {QStringLiteral("comparisonByFileName:"), &FileData::comparisonByFileName},
        {QStringLiteral("comparisonByFileLocation:"), &FileData::comparisonByFileLocation},
    };
    return table.value(selector, nullptr);
}

// Thumbnail item.

QString FileData::imageUID() const
{
    if (isUpDirectory())
        return QStringLiteral("_upDirImage*?");
    const QString path = getFullPath();
    struct stat st;
    // lstat describes a link itself, so changing its target leaves the key alone. An item that
    // cannot be reached is keyed by its path; otherwise "/a/b.png" modified at second 1000 gives
    // "/a/b.png-1000", and a later change yields a new key.
    if (path.isEmpty() || ::lstat(platform::toNative(path).constData(), &st) != 0)
        return path;
    // Whole seconds, as Date holds them, so the key matches the caches that
    // are keyed by Date.
    return path + QLatin1Char('-') + QString::number(qint64(st.st_mtim.tv_sec));
}

FileData::RepresentationType FileData::imageRepresentationType() const
{
    // The conditions match those in imageRepresentation, so the announced type fits the variant it
    // returns while the image stays unchanged.
    if (isUpDirectory() || !Image().isNull())
        return RepresentationType::Image;
    return RepresentationType::Path;
}

std::variant<QImage, QString> FileData::imageRepresentation() const
{
    if (isUpDirectory())
        return upFolderImage();
    // One copy is tested and returned, so an image replaced by another thread in between cannot
    // slip an empty one through.
    const QImage image = Image();
    if (!image.isNull())
        return image;
    return getFullPath();
}

QString FileData::imageTitle() const
{
    return isUpDirectory() ? QStringLiteral("..") : name_;
}

QString FileData::imageSubtitle() const
{
    // The dot is added here, as ext_ is kept without one; imageTitle shows the name alone.
    if (!isUpDirectory() && !ext_.isEmpty())
        return QLatin1Char('.') + ext_;
    return QString();
}

// Extension tests.

bool isImageExtension(const QString& ext)
{
    // The set is built on the first call and reused. Its text ends in a semicolon, and listOf
    // skips the empty entry that leaves. "PNG" matches, but ".png" does not, as entries have no
    // dot.
    static const QSet<QString> list = listOf("jpg;jpeg;png;gif;tif;tiff;bmp;ico;icns;cur;xbm;psd;ai;eps;heic;svg;");
    return extensionInList(ext, list);
}

bool isMovieExtension(const QString& ext)
{
    static const QSet<QString> list = listOf("mov;avi;mp4;mkv;wmv;mpg;m4v;");
    return extensionInList(ext, list);
}

bool isAudioExtension(const QString& ext)
{
    static const QSet<QString> list = listOf("mp3;m4a;ogg;aac;wav;");
    return extensionInList(ext, list);
}

bool isDocumentExtension(const QString& ext)
{
    // An empty or null extension is refused in extensionInList, so an item without one is in none
    // of these groups.
    static const QSet<QString> list = listOf("txt;rtf;pdf;doc;ppt;xls;docx;pptx;xlsx;pages;key;numbers;");
    return extensionInList(ext, list);
}
