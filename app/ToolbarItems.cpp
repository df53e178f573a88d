/*
 * Ties the toolbar's English keys to localized labels, pictures and commands. The keys are
 * translated into one shared table on first use, and the label lookup and the identifier lists
 * read from it. Since identifiers are localized labels, finding an image item means translating
 * its key and comparing the result.
 */
#include "app/ToolbarItems.h"

#include "app/Toolbar.h"

#include <QCoreApplication>
#include <QHash>
#include <array>

namespace {

// The macro only marks each literal for translation and leaves it in English. Its context must
// match the one passed to translate() in labels(), or the lookup finds nothing. The array size
// must follow the entries: too small does not compile, too large leaves null keys.
constexpr std::array<const char*, 25> labelKeys = {
    QT_TRANSLATE_NOOP("AppController", "Refresh"),
    QT_TRANSLATE_NOOP("AppController", "Navigate"),
    QT_TRANSLATE_NOOP("AppController", "Next"),
    QT_TRANSLATE_NOOP("AppController", "Back"),
    QT_TRANSLATE_NOOP("AppController", "List"),
    QT_TRANSLATE_NOOP("AppController", "Thumbnail"),
    QT_TRANSLATE_NOOP("AppController", "Copy"),
    QT_TRANSLATE_NOOP("AppController", "Cut"),
    QT_TRANSLATE_NOOP("AppController", "Paste"),
    QT_TRANSLATE_NOOP("AppController", "Bookmark"),
    QT_TRANSLATE_NOOP("AppController", "Home"),
    QT_TRANSLATE_NOOP("AppController", "Network"),
    QT_TRANSLATE_NOOP("AppController", "Preference"),
    QT_TRANSLATE_NOOP("AppController", "Terminal"),
    QT_TRANSLATE_NOOP("AppController", "Search"),
    QT_TRANSLATE_NOOP("AppController", "Tree View"),
    QT_TRANSLATE_NOOP("AppController", "RAM Usage"),
    QT_TRANSLATE_NOOP("AppController", "CPU Usage"),
    QT_TRANSLATE_NOOP("AppController", "About"),
    QT_TRANSLATE_NOOP("AppController", "Applications"),
    QT_TRANSLATE_NOOP("AppController", "Downloads"),
    QT_TRANSLATE_NOOP("AppController", "Documents"),
    QT_TRANSLATE_NOOP("AppController", "Desktop"),
    QT_TRANSLATE_NOOP("AppController", "Select"),
    QT_TRANSLATE_NOOP("AppController", "File Job Running"),
};

// Each key here must be spelled as in labelKeys, or its label stays English. "RAM Usage", "CPU
// Usage", "Navigate" and "File Job Running" have no row, so a lookup by their labels finds no
// image item.
constexpr ToolbarImageItem imageItems[] = {
    {"Refresh", "refresh", "cmdRefresh:"},
    {"Back", "previous", "cmdBack:"},
    {"Next", "next", "cmdNext:"},
    {"List", "listview", "cmdListView:"},
    {"Thumbnail", "thumbnailview", "cmdThumbnailView:"},
    {"About", "about", "cmdAbout:"},
    {"Copy", "copy", "copy:"},
    {"Cut", "cut", "cut:"},
    {"Paste", "paste", "paste:"},
    {"Bookmark", "bookmark", "cmdEditBookmark:"},
    {"Home", "home", "cmdHome:"},
    {"Network", "internet", "cmdNetwork:"},
    {"Preference", "preference", "cmdPreferences:"},
    {"Terminal", "terminal", "cmdTerminal:"},
    {"Search", "search", "cmdSearch:"},
    {"Tree View", "tree", "cmdShowTree:"},
    {"Select", "select", "cmdSelect:"},
    {"Applications", "applications", "cmdApplications:"},
    {"Desktop", "desktop", "cmdDesktop:"},
    {"Downloads", "downloads", "cmdDownloads:"},
    {"Documents", "documents", "cmdDocuments:"},
};

const QHash<QString, QString>& labels()
{
    // Built once and then kept, so a translator installed after the first call changes no label.
    // Identifiers therefore stay the same for the whole run.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        for (const char* key : labelKeys)
            out.insert(QString::fromLatin1(key), QCoreApplication::translate("AppController", key));
        return out;
    }();
    return table;
}

QStringList labelList(std::initializer_list<const char*> keys)
{
    QStringList out;
    for (const char* key : keys)
        out.append(toolbarLabel(key));
    return out;
}

} // namespace

QString toolbarLabel(const char* key)
{
    const QString english = QString::fromLatin1(key);
    // A key missing from the table comes back as its own label.
    return labels().value(english, english);
}

void computeToolbarLabels() { labels(); }

std::optional<ToolbarImageItem> toolbarImageItemForIdentifier(const QString& identifier)
{
    // Compares labels, not English keys. Should two keys translate to the same text, the earlier
    // row wins.
    for (const ToolbarImageItem& item : imageItems)
        if (toolbarLabel(item.key) == identifier)
            return item;
    return std::nullopt;
}

QString toolbarImageResource(const char* image)
{
    return QStringLiteral(":/images/toolbar/%1.svg").arg(QString::fromLatin1(image));
}

QStringList toolbarAllowedItemIdentifiers()
{
    // "Navigate" is the one label key left out here.
    QStringList out = labelList({"Refresh", "Back", "Next", "List", "Thumbnail", "RAM Usage", "CPU Usage", "About",
                                 "Copy", "Cut", "Paste", "Home", "Bookmark", "Network", "Preference", "Terminal",
                                 "Search", "Tree View", "Applications", "Downloads", "Documents", "Desktop", "Select",
                                 "File Job Running"});
    // The spacer and separator identifiers are appended as they are, without passing through the
    // label table.
    out << ToolbarFlexibleSpaceItemIdentifier << ToolbarSpaceItemIdentifier << ToolbarSeparatorItemIdentifier;
    return out;
}

QStringList toolbarDefaultItemIdentifiers()
{
    const QString space = ToolbarSpaceItemIdentifier;
    const QString flexible = ToolbarFlexibleSpaceItemIdentifier;
    // The list is ordered and holds repeats, three spaces and two flexible ones side by side, so
    // it cannot be treated as a set.
    return QStringList{toolbarLabel("Refresh"), toolbarLabel("Back"), toolbarLabel("Next"), space,
                       toolbarLabel("List"), toolbarLabel("Thumbnail"), space, toolbarLabel("Search"),
                       toolbarLabel("Bookmark"), flexible, flexible, toolbarLabel("Preference"),
                       toolbarLabel("Terminal"), space, toolbarLabel("CPU Usage"), toolbarLabel("RAM Usage"),
                       toolbarLabel("About")};
}

QStringList toolbarSelectableItemIdentifiers() { return labelList({"Tree View", "List", "Thumbnail"}); }
