// Timing program for the console window, driven by unzip_vs_console.sh.
//
//   unzip_console_bench ARCHIVE TARGET
//
// Unpacks the archive into the target folder with unzip run in a real console window (offscreen),
// exactly as the uncompress command runs it, and prints the seconds from the start of the
// command to the end of the run, then the number of output characters the window shows.
#include "app/CompressCommands.h"
#include "jobs/ConsolePanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <cstdio>

namespace {

class TimedConsole : public ConsolePanel {
public:
    void processFinished() override
    {
        seconds = double(timer.nsecsElapsed()) / 1e9;
        characters = resultsTextField->document()->characterCount();
        status = task ? task->terminationStatus() : -1;
        ConsolePanel::processFinished();
        QCoreApplication::quit();
    }
    QElapsedTimer timer;
    double seconds = 0;
    int characters = 0;
    int status = -1;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: unzip_console_bench ARCHIVE TARGET\n");
        return 2;
    }
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    auto* console = new TimedConsole;
    console->setTitle(QStringLiteral("Uncompress"), QStringLiteral("unzip"));
    console->showAttached();
    console->timer.start();
    console->command(QStringLiteral("unzip"), unzipArguments(archive, target), QStringLiteral("/"));
    app.exec();
    std::printf("%.4f %d %d\n", console->seconds, console->characters, console->status);
    return 0;
}
