#pragma once
// The saved layout of a list's columns: their order and widths, kept in the
// user-defaults file (a binary property list dictionary) under the list's
// autosave name. Every list with the same autosave name shares one layout:
// the last one changed is what the next list made starts with.
//
// The value under the name is data holding one line per column, in the
// order shown: the column's identifier, a blank and its width in pixels.
// The file may hold other keys; saving keeps them. The file comes from
// disk, so reading refuses a damaged dictionary, unknown or repeated
// identifiers and widths outside kMinWidth..kMaxWidth, and the list then
// keeps its own layout.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct ColumnLayout {
    struct Column {
        QString identifier;
        int width = 0;
        bool operator==(const Column&) const = default;
    };
    QList<Column> columns; // in the order shown
    bool operator==(const ColumnLayout&) const = default;
};

class ColumnLayoutStore {
public:
    static constexpr int kMinWidth = 1;
    static constexpr int kMaxWidth = 100000;

    // filePath: the user-defaults file; identifiers: the list's columns, all
    // of which a stored layout must name exactly once.
    ColumnLayoutStore(const QString& filePath, const QString& autosaveName, const QStringList& identifiers);

    // The stored layout; nothing when the file, the key or the value is
    // missing or refused.
    std::optional<ColumnLayout> load() const;
    // Writes the layout atomically, keeping the file's other keys; false
    // when the file could not be written.
    bool save(const ColumnLayout& layout) const;

    QByteArray encode(const ColumnLayout& layout) const;
    std::optional<ColumnLayout> decode(const QByteArray& data) const;

private:
    QString filePath_;
    QString autosaveName_;
    QStringList identifiers_;
};

} // namespace platform
