// Our files that cannot be read go aside under a name that says so, never
// over anything, and are reported once.
#include "model/UnreadableFiles.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(UnreadableFiles, SetAsideUnderAStampedNameAndReportedOnce)
{
    TempTree tree;
    takeSetAsideFiles();
    const QString path = tree.path(QStringLiteral("Fernhollow.settings"));
    EXPECT_FALSE(setAsideUnreadableFile(path)) << "nothing there, nothing to do";
    EXPECT_TRUE(takeSetAsideFiles().isEmpty());

    tree.file(QStringLiteral("Fernhollow.settings"), "first");
    const std::optional<QString> first = setAsideUnreadableFile(path);
    ASSERT_TRUE(first);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\Q%1\\E\\.unreadable-\\d{8}-\\d{6}$").arg(path)).match(*first).hasMatch())
        << first->toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(contents(*first), "first");

    // A second one in the same second takes the next number; the first stays.
    tree.file(QStringLiteral("Fernhollow.settings"), "second");
    QFile::copy(*first, *first + QStringLiteral("-2"));
    const std::optional<QString> second = setAsideUnreadableFile(path);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(contents(*first), "first");
    EXPECT_EQ(contents(*second), "second");

    const QList<SetAsideFile> reported = takeSetAsideFiles();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported.at(0).original, path);
    EXPECT_EQ(reported.at(0).renamed, *first);
    EXPECT_EQ(reported.at(1).renamed, *second);
    EXPECT_TRUE(takeSetAsideFiles().isEmpty());
}

} // namespace
