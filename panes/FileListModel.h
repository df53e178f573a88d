#pragma once
// The file list's data source: one row per FileData of a file view, six
// columns ("Icon", "Name", "Ext", "Size", "Date", "Kind").
//
// The rows belong to the file view, which rebuilds and reorders them in
// place; the model is told through reloadAll and reloadRows. Until then it
// keeps answering with the row count it last announced, so a view that
// paints in between never indexes past the rows.
//
// Every text a cell draws is also the model's display text, so screen
// readers and accessibility tools read the list as it is drawn; the header
// names its columns by their identifiers for them.
#include "panes/FileListSort.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

class ColorFont;

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // rows: the file view's row list; it must outlive the model.
    explicit FileListModel(const filelist::FileRows* rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row's record with its column field set to the column about to be
    // drawn; null for a row outside the list.
    FileData* objectValue(int row, int column) const;

    // The rows changed: a new row count resets the model (views drop their
    // selection, which the caller puts back); the same count redraws all.
    void reloadAll();
    // Redraws whole rows; rows outside the list are ignored.
    void reloadRows(const std::vector<qint64>& rows);

    // The texts and colours of the cells, shared with the cell painting.
    // The Name column shows folders as "[name]" when the theme embraces
    // them; Icon has no text.
    static QString cellText(const FileData& row, int column, const ColorFont& theme);
    // The text colour before the cursor's contrast colour: the theme's text
    // colour, the extension's colour, then the marked or the folder colour.
    static QColor textColor(const FileData& row, const ColorFont& theme);
    static Qt::Alignment alignment(int column);
    // The tool tip of a row, plain text; measures an image file's pixel size
    // the first time (regular files only).
    static QString toolTip(FileData& row);

private:
    const filelist::FileRows* rows_;
    int announcedRows_ = 0;
};
