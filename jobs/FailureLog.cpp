/*
 * Turns the paths a job failed on into a question, a text file on the Desktop and an opened
 * document. offerFailureLog leads: it asks, has writeFailureLog create and fill the file, then
 * hands the path to the installed opener or the default application. failureLogName is the shared
 * quoting step for the title, the log lines and standard error, so a newline in a name cannot
 * split a line.
 */
#include "jobs/FailureLog.h"

#include "platform/NativeName.h"
#include "platform/OpenUrl.h"
#include "util/MessageBox.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

namespace {

// Another writer could take the free name between the look-up and the
// creation; a few more looks settle that.
constexpr int kCreateAttempts = 8;

// Returns a reference to the one stored function, so the setter assigns through it. While it is
// empty, the default application is used.
std::function<bool(const QString&)>& failureLogOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}

// Trailing slashes go first, so "/home/docs/" gives "docs", while "/" stays as it is. Without a
// slash lastIndexOf returns -1, and mid(0) yields the whole name.
QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Free functions have no class to supply a translation context, so it is named here.
QString tr(const char* text)
{
    return QCoreApplication::translate("FailureLog", text);
}

// A new, empty file at the first free name for path, open for writing; the
// final name ends up in path.
bool createNewFile(QFile& file, QString& path)
{
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        path = uniqueFilePath(path);
        file.setFileName(path);
        // NewOnly creates with O_EXCL: never through a link, never over a file.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // exists() follows links and reports false for a dangling one, although its name still
        // blocks creation. The link test counts such a name as taken, so the loop looks for
        // another.
        if (!QFile::exists(path) && !QFileInfo(path).isSymLink())
            return false; // not a lost race: the folder refuses the file
    }
    return false;
}

} // namespace

QString failureLogName(const QString& path)
{
    // A backslash or a quote alone does not cause quoting; these are escaped only in a path that
    // is quoted for another reason.
    const auto needsQuotes = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    if (!platform::hasEscapedBytes(path) && std::none_of(path.begin(), path.end(), needsQuotes))
        return path;
    QString quoted(QLatin1Char('"'));
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        switch (unit) {
        case '\n':
            quoted += QLatin1String("\\n");
            break;
        case '\t':
            quoted += QLatin1String("\\t");
            break;
        case '\r':
            quoted += QLatin1String("\\r");
            break;
        // Doubled before escapedName runs on the result, so the backslashes of the "\xNN" it adds
        // stay single.
        case '\\':
            quoted += QLatin1String("\\\\");
            break;
        case '"':
            quoted += QLatin1String("\\\"");
            break;
        default:
            // Two hex digits, padded with zero: 0x07 becomes "\x07" and 0x1b becomes "\x1b".
            if (unit < 0x20 || unit == 0x7f)
                quoted += QStringLiteral("\\x%1").arg(unsigned(unit), 2, 16, QLatin1Char('0'));
            else
                quoted += path.at(i);
        }
    }
    // A byte that is not UTF-8 comes out as "\xNN".
    return platform::escapedName(quoted) + QLatin1Char('"');
}

void printFailureLine(const char* prefix, const QByteArray& nativePath)
{
    std::fprintf(stderr, "%s: %s\n", prefix, failureLogName(platform::fromNative(nativePath)).toUtf8().constData());
}

QString failureLogHeaderCopyMove()
{
    return QStringLiteral("*** These items are Failed to Copy/Move ***\n\n");
}

QString failureLogHeaderDelete()
{
    return QStringLiteral("*** These items are Failed to Delete ***\n\n");
}

QString failureLogHeaderChange()
{
    return QStringLiteral("*** These items are Failed to Change ***\n\n");
}

QString failureLogQuestionTitle(const QStringList& failedPaths)
{
    const QString first =
        failedPaths.isEmpty() ? QString() : failureLogName(lastPathComponent(failedPaths.first()));
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" is left intact. Chained calls would replace it with the count.
    return tr("'%1' with %2 item(s) have Failed.").arg(first, QString::number(failedPaths.size()));
}

QString failureLogFileName(const QDateTime& when)
{
    const QString date = QLocale().toString(when, QLocale::ShortFormat);
    return QStringLiteral("Fernhollow_Log_%1.txt").arg(validFileName(date));
}

QString writeFailureLog(const QString& header, const QStringList& failedPaths, const QDateTime& when)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir().mkpath(desktop))
        return QString();
    QString path = desktop + QLatin1Char('/') + failureLogFileName(when);
    QFile file;
    if (!createNewFile(file, path))
        return QString();

    // The whole log is built in memory and written by one call, so one size comparison detects a
    // short write.
    QByteArray contents = header.toUtf8();
    for (const QString& failed : failedPaths) {
        contents += failureLogName(failed).toUtf8();
        contents += '\n';
    }
    const bool written = file.write(contents) == contents.size();
    // QFile buffers its writes, so a full disk may show only when close() flushes. The error is
    // therefore tested after closing.
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // A half-written log would hide some of the failures; leave none.
        QFile::remove(path);
        return QString();
    }
    return path;
}

QString offerFailureLog(const QString& header, const QStringList& failedPaths)
{
    const int answer = runMessageBox(
        MsgBoxIconWarning, failureLogQuestionTitle(failedPaths),
        tr("Please check the files & folders permissions.\nThey may be READONLY or don't have WRITE "
           "permission.\n\nDo you want to see Error log file ?"),
        MsgBoxTypeYesNo, 1);
    if (answer != 1)
        return QString();
    // The time in the file name is taken now, after the user has answered, not when the question
    // appeared.
    const QString path = writeFailureLog(header, failedPaths);
    if (path.isEmpty())
        return path;
    if (const auto& opener = failureLogOpener())
        opener(path);
    else
        platform::openWithDefaultApplication(path);
    // The opener's result is ignored: the path is returned even when the written log could not be
    // opened.
    return path;
}

void setFailureLogOpenerForTesting(std::function<bool(const QString& path)> opener)
{
    failureLogOpener() = std::move(opener);
}
