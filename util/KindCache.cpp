#include "util/KindCache.h"

#include <QHash>
#include <QMimeDatabase>
#include <QReadWriteLock>
#include <QStringList>

#include <algorithm>

namespace {

// The type database judges a name by its glob patterns alone. Most patterns
// are "*.ext", which only the name's suffix decides; the others (literal
// names such as "Makefile", "README*", "*~", "*.so.[0-9]*", several-dot
// suffixes such as "*.tar.gz") are the special ones. A name's answer is a
// function of which patterns match it, so the answer is cached under a key
// made of what decides it: the suffix from the last dot (case kept, as some
// patterns are case-sensitive) or the longest several-dot suffix that ends
// the name, and the special patterns the name matches. A name no special
// pattern could match, the usual case, costs a few comparisons and a hash
// look-up; the database's own look-up compiles a regular expression for
// each of its wildcard patterns on every call.

// fnmatch-style, as the database's wildcards are read: "*" any run, "?" one
// character, "[...]" one of a set or range ("[!...]" none of them).
bool globMatches(const QChar* name, qsizetype nameLength, const QChar* glob, qsizetype globLength)
{
    qsizetype n = 0, g = 0;
    qsizetype starGlob = -1, starName = 0;
    const auto matchesClass = [&](QChar c, qsizetype& at) {
        // at is on '['; on a match or not, it ends after the class's ']'.
        qsizetype i = at + 1;
        bool negated = false;
        if (i < globLength && (glob[i] == QLatin1Char('!') || glob[i] == QLatin1Char('^'))) {
            negated = true;
            ++i;
        }
        bool found = false;
        bool first = true;
        for (; i < globLength && (first || glob[i] != QLatin1Char(']')); ++i) {
            first = false;
            if (i + 2 < globLength && glob[i + 1] == QLatin1Char('-') && glob[i + 2] != QLatin1Char(']')) {
                found = found || (c >= glob[i] && c <= glob[i + 2]);
                i += 2;
            } else {
                found = found || c == glob[i];
            }
        }
        if (i >= globLength)
            return -1; // no closing bracket: the '[' stands for itself
        at = i + 1;
        return found != negated ? 1 : 0;
    };
    while (n < nameLength) {
        int step = 0; // 1 matched one character, 0 failed
        if (g < globLength && glob[g] == QLatin1Char('*')) {
            starGlob = ++g;
            starName = n;
            continue;
        }
        if (g < globLength && glob[g] == QLatin1Char('[')) {
            qsizetype after = g;
            const int inClass = matchesClass(name[n], after);
            if (inClass >= 0) {
                step = inClass;
                if (step)
                    g = after;
            } else if (name[n] == glob[g]) {
                step = 1;
                ++g;
            }
        } else if (g < globLength && (glob[g] == QLatin1Char('?') || glob[g] == name[n])) {
            step = 1;
            ++g;
        }
        if (step) {
            ++n;
        } else if (starGlob >= 0) {
            g = starGlob;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (g < globLength && glob[g] == QLatin1Char('*'))
        ++g;
    return g == globLength;
}

// A pattern "*" + literal text is matched by the name's suffix, and the
// database's suffix match never takes in the name's first character, but in
// a name of one character ("~").
bool globMatches(const QString& name, const QString& glob, bool wantsStem)
{
    if (wantsStem)
        return (name.size() >= glob.size() || name.size() == 1) && name.endsWith(QStringView(glob).mid(1));
    return globMatches(name.constData(), name.size(), glob.constData(), glob.size());
}

struct Candidate {
    QString text; // lower case: what a name must begin with, end with or contain to match
    int pattern;  // index into GlobShape::special
};

struct GlobShape {
    QStringList special;          // as the database gives them
    QStringList specialLower;
    QList<bool> wantsStem;        // "*~": matched as a suffix after a stem
    QHash<QChar, QList<Candidate>> prefixesByFirst;
    QList<Candidate> tails;
    QList<Candidate> middles;
    bool everyName = false;       // a pattern with no fixed text: every name is a candidate
    QHash<QString, QStringList> multiDotByLast; // "gz" -> ".tar.gz", longest first

    GlobShape()
    {
        static const QString wildcards = QStringLiteral("*?[");
        const auto firstWildcard = [](const QString& text) {
            for (qsizetype i = 0; i < text.size(); ++i)
                if (wildcards.contains(text.at(i)))
                    return i;
            return qsizetype(-1);
        };
        QStringList multiDot;
        const QMimeDatabase db;
        for (const QMimeType& type : db.allMimeTypes()) {
            for (const QString& glob : type.globPatterns()) {
                const QString lower = glob.toLower();
                const qsizetype firstWild = firstWildcard(lower);
                if (firstWild == 0) {
                    const QString rest = lower.startsWith(QLatin1Char('*')) ? lower.mid(1) : QString();
                    if (rest.startsWith(QLatin1Char('.')) && firstWildcard(rest) < 0) {
                        if (rest.count(QLatin1Char('.')) > 1)
                            multiDot.append(rest); // "*.tar.gz": its suffix decides
                        continue;                  // "*.png": the last extension decides
                    }
                    if (rest.startsWith(QLatin1Char('.')) && rest.indexOf(QLatin1Char('.'), 1) < 0)
                        continue; // "*.[1-9]": wildcards only inside the last extension
                }
                if (special.contains(glob))
                    continue;
                const int index = int(special.size());
                special.append(glob);
                specialLower.append(lower);
                wantsStem.append(firstWild == 0 && lower.startsWith(QLatin1Char('*'))
                                 && firstWildcard(lower.mid(1)) < 0);
                addCandidate(lower, firstWild, index);
            }
        }
        multiDot.removeDuplicates();
        for (const QString& suffix : std::as_const(multiDot))
            multiDotByLast[suffix.mid(suffix.lastIndexOf(QLatin1Char('.')) + 1)].append(suffix);
        for (QStringList& list : multiDotByLast)
            std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }

    // What a name must hold for the pattern to match it, chosen so that a
    // name without it cannot match: the literal text before the first
    // wildcard, else the literal text after the last one, else the longest
    // literal piece between.
    void addCandidate(const QString& lower, qsizetype firstWild, int index)
    {
        static const QString wildcards = QStringLiteral("*?[");
        if (firstWild < 0 || firstWild > 0) {
            const QString prefix = firstWild < 0 ? lower : lower.left(firstWild);
            prefixesByFirst[prefix.at(0)].append({prefix, index});
            return;
        }
        qsizetype lastWild = -1;
        for (qsizetype i = lower.size() - 1; i >= 0; --i) {
            if (wildcards.contains(lower.at(i)) || lower.at(i) == QLatin1Char(']')) {
                lastWild = i;
                break;
            }
        }
        const QString tail = lower.mid(lastWild + 1);
        if (!tail.isEmpty()) {
            tails.append({tail, index});
            return;
        }
        QString piece, longest;
        bool inBracket = false;
        for (QChar c : lower) {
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
        if (longest.isEmpty())
            everyName = true;
        middles.append({longest, index});
    }

    // The suffix key: from the last dot on, or the longest several-dot
    // suffix the name ends with; "" without a dot. Case kept. The database's
    // suffix match wants a stem before the suffix, so a name that begins
    // with its only dot (".c") has a key of its own.
    QString suffixKey(const QString& name) const
    {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            return QString(QLatin1String(""));
        if (dot == 0)
            return QChar(1) + name;
        const auto several = multiDotByLast.constFind(name.mid(dot + 1).toLower());
        if (several != multiDotByLast.constEnd()) {
            for (const QString& suffix : *several) {
                if (!name.endsWith(suffix, Qt::CaseInsensitive))
                    continue;
                return name.size() > suffix.size() ? name.right(suffix.size()) : QChar(1) + name;
            }
        }
        return name.mid(dot);
    }

    // The key of a name's answer; null when the name cannot be keyed (it
    // matches a special pattern only when case is ignored, and whether the
    // database ignores case for that pattern is not known here).
    QString keyOf(const QString& name) const
    {
        QString key = suffixKey(name);
        if (name.isEmpty())
            return key;
        QList<int> candidates;
        const auto collect = [&](const QList<Candidate>& list, auto test) {
            for (const Candidate& c : list)
                if (test(c.text))
                    candidates.append(c.pattern);
        };
        if (everyName) {
            for (int i = 0; i < special.size(); ++i)
                candidates.append(i);
        } else {
            const auto bucket = prefixesByFirst.constFind(name.at(0).toLower());
            if (bucket != prefixesByFirst.constEnd())
                collect(*bucket, [&](const QString& t) { return name.startsWith(t, Qt::CaseInsensitive); });
            collect(tails, [&](const QString& t) { return name.endsWith(t, Qt::CaseInsensitive); });
            collect(middles, [&](const QString& t) { return name.contains(t, Qt::CaseInsensitive); });
        }
        if (candidates.isEmpty())
            return key;
        // A few names reach here (README.md, Makefile, core.3): they are
        // matched against their candidates exactly, one character for one
        // UTF-16 unit, so names with characters beyond that are not keyed.
        for (const QChar c : name)
            if (c.isSurrogate())
                return QString();
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        const QString lowerName = name.toLower();
        key.append(QChar(0)); // no name holds a NUL
        for (const int pattern : std::as_const(candidates)) {
            const bool ignoringCase = globMatches(lowerName, specialLower.at(pattern), wantsStem.at(pattern));
            if (ignoringCase != globMatches(name, special.at(pattern), wantsStem.at(pattern)))
                return QString();
            if (ignoringCase)
                key.append(QString::number(pattern)).append(QLatin1Char(','));
        }
        return key;
    }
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
QHash<QString, QString> g_byKey;
QHash<QString, QString> g_byMimeName;

} // namespace

QString fileNameTypeKey(const QString& fileName)
{
    return globShape().keyOf(fileName);
}

QString kindTextForFileName(const QString& fileName)
{
    const QString key = fileNameTypeKey(fileName);
    if (key.isNull())
        return lookUp(fileName);
    {
        QReadLocker lock(&g_lock);
        const auto it = g_byKey.constFind(key);
        if (it != g_byKey.constEnd())
            return it.value();
    }
    const QString kind = lookUp(fileName);
    QWriteLocker lock(&g_lock);
    g_byKey.insert(key, kind);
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
