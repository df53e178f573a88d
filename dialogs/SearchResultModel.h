#pragma once
// The find window's result list: the rows (FileData records whose Name is
// the full path) and the table that shows them in the columns "Icon",
// "Name", "Location", "Size" and "Date". The rows change on the main thread
// only, in whole batches; a drag out of the table carries the selected rows
// as a file list.
#include "model/FileData.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class SearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IconColumn, NameColumn, LocationColumn, SizeColumn, DateColumn, ColumnCount };
    using Rows = std::vector<std::shared_ptr<FileData>>;

    explicit SearchResultModel(std::function<QImage(const QString&)> iconForFile, QObject* parent = nullptr);

    const Rows& rows() const { return rows_; }
    // One insert for the whole batch.
    void appendRows(Rows batch);
    void setRows(Rows rows);
    // Sorts all rows with the comparator (stable), in one reset.
    void sortRows(FileData::Comparator comparator, const SortContext& context);

    // The column of an identifier ("Name"), -1 for an unknown one.
    static int columnOfIdentifier(const QString& identifier);
    static QString identifierOfColumn(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    std::function<QImage(const QString&)> iconForFile_;
    Rows rows_;
};

// The table: middle-truncated cells, the theme's background, text colour,
// row height and font, several rows selectable, copying drags.
class SearchResultTable : public QTableView {
    Q_OBJECT
public:
    explicit SearchResultTable(QWidget* parent = nullptr);
    void applyTheme();
    // The selected rows in row order.
    std::vector<int> selectedRowNumbers() const;

protected:
    // With no row selected, the first arrow key selects the row the focus
    // shows, not the one after it.
    void keyPressEvent(QKeyEvent* event) override;
};
