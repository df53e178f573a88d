// The one main of every test executable.
//
// Each test process gets a fresh HOME and XDG folders, so no test reads or
// writes the developer's own settings, Trash or Desktop. Widgets run on the
// offscreen platform unless the caller chose another (the smoke test uses Xvfb).
#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string g_home;

void isolateHome()
{
    char tmpl[] = "/tmp/fh-test-home-XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    g_home = tmpl;
    setenv("HOME", tmpl, 1);
    const std::pair<const char*, const char*> dirs[] = {
        {"XDG_CONFIG_HOME", "/.config"}, {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"}};
    for (const auto& [var, sub] : dirs) {
        const std::string path = g_home + sub;
        QDir().mkpath(QString::fromStdString(path));
        setenv(var, path.c_str(), 1);
    }
}

bool listingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests happens at build time without a display: no application.
    if (listingOnly(argc, argv))
        return RUN_ALL_TESTS();

    isolateHome();
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    if (!g_home.empty() && !getenv("FH_KEEP_TEST_HOME"))
        QDir(QString::fromStdString(g_home)).removeRecursively();
    return rc;
}
