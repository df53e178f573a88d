/*
 * Shows a caller's list of hotkeys as a read-only table and signals when the user wants to edit a
 * row. The model refers to that list directly, so changed values appear on the next read, but the
 * view learns that the list has changed only through reloadData. Double-click and Return end in
 * the same signal, which carries no row; a receiver can ask selectedRow for it.
 */
#include "dialogs/HotkeyView.h"

#include "model/KeyNames.h"
#include "model/MenuHotkeys.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>

QString hotkeyDisplayText(const Hotkey& hotkey)
{
    if (!findKeyEntryByCharacter(keyCharacterFromString(hotkey.key())))
        return modifierSymbolsFromMask(hotkey.mask());
    return shortcutText(hotkey.key(), hotkey.mask());
}

const QStringList& HotkeyView::columnIdentifiers()
{
    // These stay untranslated because data() compares against them; the headings the user sees
    // come from headerData.
    static const QStringList identifiers = {QStringLiteral("Command"), QStringLiteral("Hotkey")};
    return identifiers;
}

class HotkeyView::Model : public QAbstractTableModel {
public:
    // The list is held by reference, so it must outlive the model.
    Model(QList<Hotkey>& hotkeys, QObject* parent) : QAbstractTableModel(parent), hotkeys_(hotkeys) {}

    // A valid parent is a cell, and the cells of a table have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(hotkeys_.size()); }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(columnIdentifiers().size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is checked against the list's present size because the list can shrink outside
        // the model before reload() runs, and at() needs a row in range.
        if (!index.isValid() || index.row() >= hotkeys_.size()
            || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        const Hotkey& hotkey = hotkeys_.at(index.row());
        const QString& column = columnIdentifiers().at(index.column());
        if (column == QLatin1String("Command"))
            return hotkey.display();
        if (column == QLatin1String("Hotkey"))
            return hotkeyDisplayText(hotkey);
        return QString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
            || section >= columnIdentifiers().size())
            return QAbstractTableModel::headerData(section, orientation, role);
        return section == 0 ? HotkeyView::tr("Command") : HotkeyView::tr("Hotkey");
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void reload()
    {
        // The list has already changed by now, so row-by-row signals would come too late. The
        // reset makes the view drop its old indexes and read everything again.
        beginResetModel();
        endResetModel();
    }

private:
    QList<Hotkey>& hotkeys_;
};

HotkeyView::HotkeyView(QList<Hotkey>& hotkeys, QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("HotkeyView"));
    setAccessibleName(tr("Hotkeys"));
    model_ = new Model(hotkeys, this);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setShowGrid(false);
    setAlternatingRowColors(true);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // A double-click lands on a cell; one on the header never does.
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT doubleClickInHotkeyView();
    });
}

void HotkeyView::reloadData()
{
    // The row is noted first because the reset clears the selection. It is selected again only if
    // it still exists: with 3 rows left, a former row 3 stays unselected.
    const int row = selectedRow();
    model_->reload();
    if (row >= 0 && row < model_->rowCount({}))
        selectRow(row);
}

int HotkeyView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void HotkeyView::selectRow(int row)
{
    // The base class must be named, since a plain selectRow would call this method again without
    // end. The current index is set as well, so the arrow keys go on from this row.
    QTableView::selectRow(row);
    setCurrentIndex(model_->index(row, 0));
}

void HotkeyView::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter comes with KeypadModifier, so it counts as plain; Ctrl+Return and the
    // like go on to the table.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (selectedRow() >= 0)
            Q_EMIT doubleClickInHotkeyView();
        // Accepted even when no row is selected, so Return does not travel on to a surrounding
        // dialog and press its default button.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
