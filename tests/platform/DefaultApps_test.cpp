#include "platform/DefaultApps.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

} // namespace

// The test process has its own XDG folders, so the desktop's answer is the
// one this test installs (GIO reads the folders at its first look-up).
TEST(DefaultApps, TheDefaultForATypeIsItsDesktopEntryFile)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(data.isEmpty());
    ASSERT_FALSE(config.isEmpty());
    const QString entry = data + QStringLiteral("/applications/fh-test-editor.desktop");
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=true %F\n"
                     "MimeType=text/x-fh-test;\n");
    writeFile(config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\ntext/x-fh-test=fh-test-editor.desktop\n");

    EXPECT_EQ(platform::defaultApplicationFileForType(QStringLiteral("text/x-fh-test")), entry);
    EXPECT_EQ(platform::defaultApplicationFileForType(QStringLiteral("application/x-fh-nobody-opens-this")),
              QString());
}
