#include "app/AppController.h"
#include "app/AppPanes.h"
#include "platform/NativeName.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignal.h"
#include "util/SystemHelpers.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("fernhollow"));

    // The paths to show, from the arguments' own bytes (a name need not be
    // UTF-8); a second start hands them to the running program.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(platform::fromNative(QByteArray(argv[i])));
    const QStringList paths = platform::SingleInstance::absolutePaths(arguments);
    if (platform::SingleInstance::handToRunningInstance(paths))
        return 0;

    // Before any window exists, so every window is drawn dark in the dark
    // appearance.
    applyApplicationAppearance();
    AppController::initialize();
    AppController controller(appPanesFactory());
    controller.awakeFromNib();
    for (const QString& path : paths)
        controller.applicationOpenFile(path);
    // A session ending or a Ctrl+C in the terminal quits as the menu does,
    // so the settings and the window frame are kept.
    platform::watchTerminationSignals([&controller] { controller.terminate(); });
    // Launching finishes inside the event loop, so a quit asked during its
    // message boxes is honoured.
    QTimer::singleShot(0, &controller, &AppController::applicationDidFinishLaunching);
    return app.exec();
}
