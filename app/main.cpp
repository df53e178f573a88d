#include "app/AppController.h"
#include "app/AppPanes.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignal.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("fernhollow"));

    // The paths to show; a second start hands them to the running program.
    const QStringList paths = platform::SingleInstance::absolutePaths(app.arguments().mid(1));
    if (platform::SingleInstance::handToRunningInstance(paths))
        return 0;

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
