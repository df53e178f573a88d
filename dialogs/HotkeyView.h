#pragma once
// The hotkey page's table: every rebindable menu command with its current
// shortcut, in the order of the settings' own list (nothing is copied, so
// the table always shows what the next save writes). Two columns, addressed
// by the identifiers "Command" and "Hotkey"; no cell is edited in place.
// Return on a row asks for its edit sheet as a double-click does.
#include "model/Hotkey.h"

#include <QList>
#include <QString>
#include <QTableView>

class QAbstractTableModel;

// The "Hotkey" column's text of a record: its shortcut in the desktop's
// words ("Ctrl+Shift+K", "F5"). A key that no key-name row has shows the
// modifier words alone.
QString hotkeyDisplayText(const Hotkey& hotkey);

class HotkeyView : public QTableView {
    Q_OBJECT
public:
    // The column identifiers, in column order.
    static const QStringList& columnIdentifiers();

    HotkeyView(QList<Hotkey>& hotkeys, QWidget* parent = nullptr);

    // The table reads the list again.
    void reloadData();
    // The selected row; -1 when none.
    int selectedRow() const;
    void selectRow(int row);

Q_SIGNALS:
    // A double-click on a row (not the header), or Return with a row
    // selected.
    void doubleClickInHotkeyView();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;
    Model* model_ = nullptr;
};
