/*
 * Fills the Open With menus with applications that are looked up on a worker thread. A reload
 * gives its request a generation number and queues a build, which queries the candidates, drops
 * duplicates, puts the frequent ones first and posts the result back to the object's own thread.
 * There install accepts it only while its number is still the newest, and rebuilds the menus only
 * when the entries have changed.
 */
#include "app/OpenWithMenu.h"

#include "model/MenuHotkeys.h"
#include "platform/NativeName.h"
#include "util/FileIcons.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMutex>
#include <QPixmap>
#include <QSet>

namespace openwith {

namespace {

QString parentFolder(const QString& path)
{
    // "/usr/share/a.desktop" gives "/usr/share". A slash at 0 and no slash at all (-1) both give
    // "/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool liesInSystemApplications(const AppCandidate& app)
{
    return parentFolder(app.path).compare(platform::systemApplicationsFolder(), Qt::CaseInsensitive) == 0;
}

} // namespace

QList<AppCandidate> removeDuplicatedApps(const QList<AppCandidate>& apps)
{
    QList<AppCandidate> records;
    for (const AppCandidate& app : apps)
        if (!app.name.isEmpty() && !app.identifier.isEmpty())
            records.append(app);

    QList<AppCandidate> result;
    QSet<QString> handled;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Identifiers that differ only in letter case count as the same application.
        const QString id = records.at(i).identifier.toCaseFolded();
        if (handled.contains(id))
            continue;
        handled.insert(id);
        // The copies after it, then the record itself.
        QList<const AppCandidate*> copies;
        for (qsizetype j = i + 1; j < records.size(); ++j)
            if (records.at(j).identifier.toCaseFolded() == id)
                copies.append(&records.at(j));
        // The record goes last, so a later copy in the system folder wins even when the record
        // lies there too. With no copy there, the record stays chosen. Either way the result keeps
        // the first record's place.
        copies.append(&records.at(i));
        const AppCandidate* chosen = &records.at(i);
        for (const AppCandidate* copy : copies)
            if (liesInSystemApplications(*copy)) {
                chosen = copy;
                break;
            }
        result.append(*chosen);
    }
    return result;
}

QStringList Entries::paths() const
{
    QStringList list;
    for (const AppCandidate& app : frequent)
        list << app.path;
    for (const AppCandidate& app : others)
        list << app.path;
    return list;
}

Entries arrangeEntries(QList<AppCandidate> candidates, const QStringList& frequent)
{
    Entries entries;
    for (const QString& path : frequent) {
        for (qsizetype i = 0; i < candidates.size(); ++i)
            if (candidates.at(i).path == path) {
                // Taking the candidate out keeps it from appearing again among the others.
                // Candidates A, B, C with frequent C, X, A give C, A as frequent and B as the
                // rest; X has no candidate and is skipped.
                entries.frequent.append(candidates.takeAt(i));
                break;
            }
    }
    entries.others = std::move(candidates);
    return entries;
}

void recordFrequentApp(QStringList& frequent, const QString& path)
{
    // Removing the path first moves a known application to the front instead of listing it twice.
    frequent.removeAll(path);
    frequent.prepend(path);
    while (frequent.size() > kMaxFrequentApps)
        frequent.removeLast();
}

} // namespace openwith

namespace {

QMutex g_queryLock;
OpenWithMenu::Query g_query;

OpenWithMenu::Query currentQuery()
{
    // reload takes this copy before it starts the build, so the worker does not read g_query
    // itself.
    QMutexLocker lock(&g_queryLock);
    return g_query ? g_query : OpenWithMenu::Query(&platform::applicationsForPath);
}

// Menu titles treat "&" as the mark of a shortcut letter.
QString menuTitle(const QString& name)
{
    QString title = name;
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return title;
}

} // namespace

void OpenWithMenu::setQueryForTesting(Query query)
{
    QMutexLocker lock(&g_queryLock);
    g_query = std::move(query);
}

OpenWithMenu::OpenWithMenu(const QList<QMenu*>& menus, CommandHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler))
{
    for (QMenu* menu : menus)
        menus_.append(menu);
    // One build at a time; a build overtaken before it began skips its work.
    pool_.setMaxThreadCount(1);
}

OpenWithMenu::~OpenWithMenu()
{
    pool_.clear();
    // A running build uses this object, so it must finish before the members go.
    pool_.waitForDone();
}

void OpenWithMenu::reload(const Request& request)
{
    // The same request is already being built, and its result will serve this call too.
    if (building_ && *building_ == request)
        return;
    building_ = request;
    // Raising the number makes older builds stale: if 8 is requested while 7 is running, install
    // drops the result of 7.
    const quint64 generation = ++newest_;
    const Query query = currentQuery();
    pool_.start([this, generation, request, query] {
        if (newest_.load() != generation)
            return;
        // The ".." row is opened by nobody; only "Other App..." is offered.
        const QList<platform::AppCandidate> candidates =
            request.upDirectory ? QList<platform::AppCandidate>() : query(request.itemPath);
        const openwith::Entries entries =
            openwith::arrangeEntries(openwith::removeDuplicatedApps(candidates), request.frequent);
        // Menus and pixmaps may only be touched on the GUI thread, so the worker posts the entries
        // instead of installing them.
        QMetaObject::invokeMethod(this, [this, generation, entries] { install(generation, entries); },
                                  Qt::QueuedConnection);
    });
}

void OpenWithMenu::install(quint64 generation, const openwith::Entries& entries)
{
    // Checked again, since a newer reload may have come while this call was waiting in the event
    // queue.
    if (generation != newest_.load())
        return;
    building_.reset();
    listApps_ = entries.paths();
    // Equal entries leave the existing items alone, but the signal below is still sent.
    if (!installedEntries_ || *installedEntries_ != entries) {
        installedEntries_ = entries;
        for (QMenu* menu : menus_)
            if (menu)
                rebuild(menu, entries);
    }
    Q_EMIT installed(listApps_);
}

void OpenWithMenu::rebuild(QMenu* menu, const openwith::Entries& entries)
{
    // Everything above the closing separator and "Other App..." is ours.
    const QList<QAction*> actions = menu->actions();
    // For A, B, separator, separator, "Other App..." the anchor is 3, so the first three go. If
    // the entry is not found, everything goes and new items are appended.
    qsizetype anchor = actions.size();
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (actions.at(i)->objectName() == QLatin1String("cmdOpenAppBrowse:")) {
            anchor = i > 0 && actions.at(i - 1)->isSeparator() ? i - 1 : i;
            break;
        }
    for (qsizetype i = 0; i < anchor; ++i)
        delete actions.at(i);
    QAction* before = anchor < actions.size() ? actions.at(anchor) : nullptr;

    qint64 tag = 0;
    const auto addItem = [&](const platform::AppCandidate& app) {
        auto* item = new QAction(menuTitle(app.name), menu);
        item->setObjectName(QStringLiteral("cmdOpenWith:"));
        // Tags count on from the frequent entries into the others, so a tag is also the item's
        // index in entries.paths().
        setMenuItemTag(item, tag++);
        item->setData(app.path);
        item->setIcon(iconFor(app.iconName));
        const CommandHandler handler = handler_;
        connect(item, &QAction::triggered, item, [handler, item] {
            if (handler)
                handler(item->objectName(), item);
        });
        menu->insertAction(before, item);
    };
    for (const platform::AppCandidate& app : entries.frequent)
        addItem(app);
    if (!entries.frequent.isEmpty())
        menu->insertSeparator(before);
    for (const platform::AppCandidate& app : entries.others)
        addItem(app);
}

QIcon OpenWithMenu::iconFor(const QString& iconName)
{
    const auto found = icons_.constFind(iconName);
    if (found != icons_.constEnd())
        return *found;
    const QSize side(openwith::kIconSide, openwith::kIconSide);
    QIcon source;
    if (iconName.isEmpty()) {
        // No icon of its own.
    } else if (!iconName.startsWith(QLatin1Char('/'))) {
        source = QIcon::fromTheme(iconName);
    } else if (!platform::hasEscapedBytes(iconName) && QFileInfo(iconName).isFile()) {
        // Only a regular file is read: a FIFO named as an icon would hang
        // the window.
        source = QIcon(iconName);
    }
    QIcon icon;
    if (!source.isNull())
        icon = QIcon(source.pixmap(side));
    // Without one, the icon of what it is: a desktop entry, a program.
    if (icon.isNull())
        icon = QIcon(QPixmap::fromImage(fileicons::image(fileicons::forFileName(QStringLiteral("x.desktop")), side)));
    // The fallback icon is stored as well, so a name without a usable icon is looked up only once.
    icons_.insert(iconName, icon);
    return icon;
}
