#include "util/KindCache.h"

#include <QHash>
#include <QMimeDatabase>
#include <QReadWriteLock>
#include <QStringList>

#include <algorithm>

namespace {

// Which names the type database might judge by more than their last
// extension: names that begin like a literal or prefix pattern ("Makefile.*",
// "README*", "CMakeLists.txt"), end like a pattern that begins with a
// wildcard ("*~", "*,v"), contain the fixed middle of one ("*.so.[0-9]*"), or
// end in a several-dot extension ("*.tar.gz"). The first three skip the
// cache; the last are cached under their several-dot suffix.
struct GlobShape {
    QStringList prefixes;
    QStringList tails;
    QStringList middles;
    QStringList multiDotSuffixes; // ".tar.gz"

    GlobShape()
    {
        static const QString wildcards = QStringLiteral("*?[");
        const QMimeDatabase db;
        const QList<QMimeType> types = db.allMimeTypes();
        for (const QMimeType& type : types) {
            for (const QString& glob : type.globPatterns()) {
                const QString lower = glob.toLower();
                qsizetype firstWild = -1;
                for (qsizetype i = 0; i < lower.size(); ++i) {
                    if (wildcards.contains(lower.at(i))) {
                        firstWild = i;
                        break;
                    }
                }
                if (firstWild < 0) {
                    prefixes.append(lower); // a literal name
                    continue;
                }
                if (firstWild > 0) {
                    prefixes.append(lower.left(firstWild));
                    continue;
                }
                // Begins with a wildcard.
                const QString rest = lower.startsWith(QLatin1Char('*')) ? lower.mid(1) : lower;
                const bool restIsLiteral = std::none_of(rest.begin(), rest.end(),
                    [](QChar c) { return wildcards.contains(c); });
                if (rest.startsWith(QLatin1Char('.')) && restIsLiteral) {
                    if (rest.count(QLatin1Char('.')) > 1)
                        multiDotSuffixes.append(rest);
                    continue; // "*.png": decided by the last extension
                }
                if (rest.startsWith(QLatin1Char('.')) && rest.indexOf(QLatin1Char('.'), 1) < 0)
                    continue; // "*.[1-9]": wildcards only inside the last extension
                // The literal text after the last wildcard, else the longest
                // literal piece in the middle.
                qsizetype lastWild = -1;
                for (qsizetype i = rest.size() - 1; i >= 0; --i) {
                    if (wildcards.contains(rest.at(i)) || rest.at(i) == QLatin1Char(']')) {
                        lastWild = i;
                        break;
                    }
                }
                const QString tail = rest.mid(lastWild + 1);
                if (!tail.isEmpty()) {
                    tails.append(tail);
                    continue;
                }
                QString piece, longest;
                bool inBracket = false;
                for (QChar c : rest) {
                    if (c == QLatin1Char('['))
                        inBracket = true;
                    if (inBracket || wildcards.contains(c)) {
                        if (piece.size() > longest.size())
                            longest = piece;
                        piece.clear();
                    } else {
                        piece.append(c);
                    }
                    if (c == QLatin1Char(']'))
                        inBracket = false;
                }
                if (piece.size() > longest.size())
                    longest = piece;
                middles.append(longest); // an empty piece makes every name skip
            }
        }
        index();
    }

    // Filled once the lists are complete: prefixes by their first letter
    // and several-dot suffixes by their last extension, so a name is checked
    // against the few patterns that could concern it.
    void index()
    {
        prefixes.removeDuplicates();
        for (const QString& p : std::as_const(prefixes)) {
            if (p.isEmpty())
                anyPrefix = true;
            else
                prefixesByFirst[p.at(0)].append(p);
        }
        for (const QString& m : std::as_const(middles))
            if (m.isEmpty())
                anyPrefix = true; // a pattern with no fixed text: check every name in full
        for (const QString& suffix : std::as_const(multiDotSuffixes))
            multiDotByLast[suffix.mid(suffix.lastIndexOf(QLatin1Char('.')) + 1)].append(suffix);
        // Longest first, so the first hit is the most specific pattern.
        for (QStringList& list : multiDotByLast)
            std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }

    // True when some pattern judges the name by more than its (possibly
    // several-dot) suffix. Otherwise key receives that suffix: every name
    // with the same key gets the same type.
    bool needsFullLookUp(const QString& name, const QString& lastExtension, QString& key) const
    {
        if (anyPrefix)
            return true;
        const auto bucket = prefixesByFirst.constFind(name.at(0).toLower());
        if (bucket != prefixesByFirst.constEnd()) {
            for (const QString& p : *bucket)
                if (name.startsWith(p, Qt::CaseInsensitive))
                    return true;
        }
        for (const QString& t : tails)
            if (name.endsWith(t, Qt::CaseInsensitive))
                return true;
        for (const QString& m : middles)
            if (name.contains(m, Qt::CaseInsensitive))
                return true;
        key = lastExtension;
        const auto several = multiDotByLast.constFind(lastExtension.toLower());
        if (several != multiDotByLast.constEnd()) {
            for (const QString& suffix : *several) {
                // The suffix with its leading dot must end the name after a stem.
                if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive)) {
                    key = name.right(suffix.size() - 1);
                    break;
                }
            }
        }
        return false;
    }

    bool anyPrefix = false;
    QHash<QChar, QStringList> prefixesByFirst;
    QHash<QString, QStringList> multiDotByLast;
};

const GlobShape& globShape()
{
    static const GlobShape shape;
    return shape;
}

QString commentOf(const QMimeType& type)
{
    if (!type.isValid() || type.isDefault())
        return QString(QLatin1String(""));
    return type.comment();
}

QString lookUp(const QString& fileName)
{
    const QMimeDatabase db;
    const QList<QMimeType> types = db.mimeTypesForFileName(fileName);
    return types.isEmpty() ? QString(QLatin1String("")) : commentOf(types.first());
}

QReadWriteLock g_lock;
QHash<QString, QString> g_byExtension;
QHash<QString, QString> g_byMimeName;

} // namespace

QString kindTextForFileName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return lookUp(fileName);
    // Keyed with its case: some patterns ("*.C") are case-sensitive.
    QString extension;
    if (globShape().needsFullLookUp(fileName, fileName.mid(dot + 1), extension))
        return lookUp(fileName);
    {
        QReadLocker lock(&g_lock);
        const auto it = g_byExtension.constFind(extension);
        if (it != g_byExtension.constEnd())
            return it.value();
    }
    const QString kind = lookUp(fileName);
    QWriteLocker lock(&g_lock);
    g_byExtension.insert(extension, kind);
    return kind;
}

QString kindTextForMimeName(const QString& mimeName)
{
    {
        QReadLocker lock(&g_lock);
        const auto it = g_byMimeName.constFind(mimeName);
        if (it != g_byMimeName.constEnd())
            return it.value();
    }
    const QString kind = commentOf(QMimeDatabase().mimeTypeForName(mimeName));
    QWriteLocker lock(&g_lock);
    g_byMimeName.insert(mimeName, kind);
    return kind;
}
