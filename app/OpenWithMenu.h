#pragma once
// The Open With submenus of the main menu and of the context menu: the
// applications that can open the item under the cursor, the ones chosen
// most recently first, and "Other App..." last.
//
// The desktop is asked on a worker; what it answers comes back to the main
// thread as plain records, and the main thread makes the menu items and
// their icons. Every item carries the desktop entry it stands for (its
// data), so a choice opens what it shows even when a newer build has come
// in since the menu opened. Only the newest build started is installed: a
// late answer about an item the cursor has left is dropped.
#include "app/MainMenu.h"
#include "platform/OpenWithApps.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <optional>

class QMenu;

namespace openwith {

using platform::AppCandidate;

// frequentApps holds at most this many applications.
inline constexpr qsizetype kMaxFrequentApps = 10;
// The side of an application item's icon.
inline constexpr int kIconSide = 22;

// One entry per application id, letter case ignored, in the order of each
// id's first appearance. Of several entries with one id the one directly in
// the system's applications folder wins (the later ones are looked at
// first, then the first), else the first. Entries without a name or an id
// are dropped.
QList<AppCandidate> removeDuplicatedApps(const QList<AppCandidate>& apps);

// What the submenu lists above its separator and "Other App...".
struct Entries {
    // The candidates that are frequent applications, in the order of the
    // frequent list (compared exactly); a separator follows them.
    QList<AppCandidate> frequent;
    // The rest, in candidate order.
    QList<AppCandidate> others;

    // The paths in menu order: what listApps holds, each item's tag its index.
    QStringList paths() const;
    bool operator==(const Entries&) const = default;
};
Entries arrangeEntries(QList<AppCandidate> candidates, const QStringList& frequent);

// The frequent list after the application at path was chosen: every copy of
// it removed, the path put in front, and the oldest dropped beyond ten.
void recordFrequentApp(QStringList& frequent, const QString& path);

} // namespace openwith

class OpenWithMenu : public QObject {
    Q_OBJECT
public:
    // What a build asks the desktop for.
    struct Request {
        QString itemPath;     // the cursor item's full path
        bool upDirectory = false; // the cursor is on ".."
        QStringList frequent; // a copy of frequentApps
        bool operator==(const Request&) const = default;
    };
    // The desktop's applications for a path (platform::applicationsForPath);
    // called on the worker.
    using Query = std::function<QList<platform::AppCandidate>(const QString& path)>;

    // The submenus must each end in a separator and the "Other App..." item
    // (cmdOpenAppBrowse:); the application items go before them, and their
    // triggers go to the handler as "cmdOpenWith:".
    OpenWithMenu(const QList<QMenu*>& menus, CommandHandler handler, QObject* parent = nullptr);
    // Waits for a build still running.
    ~OpenWithMenu() override;

    // Starts a build; nothing when the same request is still being built.
    void reload(const Request& request);
    // The paths behind the installed items, in menu order.
    const QStringList& listApps() const { return listApps_; }
    // The query of the builds started from now on; empty restores the desktop's.
    static void setQueryForTesting(Query query);

Q_SIGNALS:
    // A build's entries are in the menus (also when they had not changed).
    void installed(const QStringList& listApps);

private:
    void install(quint64 generation, const openwith::Entries& entries);
    void rebuild(QMenu* menu, const openwith::Entries& entries);
    QIcon iconFor(const QString& iconName);

    QList<QPointer<QMenu>> menus_;
    CommandHandler handler_;
    QStringList listApps_;
    std::optional<openwith::Entries> installedEntries_;
    std::optional<Request> building_;
    // The generation of the newest build started; the worker reads it.
    std::atomic<quint64> newest_{0};
    QHash<QString, QIcon> icons_;
    QThreadPool pool_;
};
