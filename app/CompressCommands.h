#pragma once
// The argument lists the compress commands hand to zip and unzip.
#include <QString>
#include <QStringList>

// "-r", the archive, "--", then the names: from "--" on, a name such as
// "-TT=cmd" cannot be read as an option.
QStringList zipArguments(const QString& archivePath, const QStringList& names);
// "-D", the archive with its wildcard characters escaped, "-d", the folder.
QStringList unzipArguments(const QString& archivePath, const QString& targetFolder);
// The archive path as unzip must get it: it reads the argument as a
// wildcard pattern, so "[", "*" and "?" are written "[[]", "[*]" and "[?]".
QString unzipArchiveArgument(const QString& archivePath);
