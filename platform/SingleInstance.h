#pragma once
// One running program per session. The first instance owns our own name on
// the session bus and answers two methods there; a later start hands the
// paths of its command line to it and ends.
//
//   bus name    com.pelmarsh.Fernhollow
//   object      /com/pelmarsh/Fernhollow
//   interface   com.pelmarsh.Fernhollow
//     Open(as paths)    show each path as if it had been given at start
//     Reveal(as paths)  show the first path in the left pane (the desktop's
//                       "reveal in" entry for other programs)
//
// Without a session bus every call answers NO and the program simply runs
// on its own. Main thread only.
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks the instance that owns the name to open the paths (made absolute
    // against this process's working folder first). YES when an instance
    // took them; NO when there is no bus, nobody owns the name, or the call
    // failed, so the caller starts normally.
    static bool handToRunningInstance(const QStringList& paths);

    // Command-line paths as another process must read them: relative ones
    // made absolute against this process's working folder, file URLs made
    // paths, empty ones dropped.
    static QStringList absolutePaths(const QStringList& paths);

    // Takes the name and exports the methods. NO without a session bus or
    // when another process holds the name already; the program then runs
    // without the service.
    bool registerService();
    bool isRegistered() const { return registered_; }

    // Test seam: the bus name used in place of com.pelmarsh.Fernhollow, so
    // tests never meet a running program ("" restores it).
    static void setServiceNameForTesting(const QString& name);
    static QString serviceName();

Q_SIGNALS:
    void openRequested(const QStringList& paths);
    void revealRequested(const QStringList& paths);

private:
    bool registered_ = false;
    QObject* adaptor_ = nullptr;
};

} // namespace platform
