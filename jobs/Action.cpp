/*
 * Builds the full source and target paths of a job's items and supplies the translated titles of
 * the conflict choices.
 */
#include "jobs/Action.h"

#include <QCoreApplication>

namespace {

// Appending a name as a path component: "/" itself takes no second slash.
QString appendingPathComponent(const QString& folder, const QString& name)
{
    // Without this, an empty folder would turn a relative name into a path under the root.
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

QStringList conflictOptionTitles()
{
    // The position is the option's value, so index 3 must stay the title of
    // ConflictOptionOverwriteOldAll.
    return {QCoreApplication::translate("Action", "Ask Confirm"),
            QCoreApplication::translate("Action", "Skip All"),
            QCoreApplication::translate("Action", "Overwrite All"),
            QCoreApplication::translate("Action", "Overwrite Old All"),
            QCoreApplication::translate("Action", "Keep Both All")};
}

ActionItem ActionItem::initWithItem(const QString& item, const QString& sourcePath,
                                    const QString& targetPath, quint64 fileSize, bool isDir,
                                    bool isSymLink)
{
    ActionItem result;
    // For item a.txt, folders /src and / give /src/a.txt and /a.txt.
    result.sourcePath = appendingPathComponent(sourcePath, item);
    result.targetPath = appendingPathComponent(targetPath, item);
    result.fileSize = fileSize;
    result.isDir = isDir;
    result.isSymLink = isSymLink;
    return result;
}
