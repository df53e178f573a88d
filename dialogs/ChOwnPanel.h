#pragma once
// The owner and group dialog: every user and every group of the system's
// databases, in database order, with the owner and group of initItemPath
// preselected. The lists take no typed names: only names the databases
// hold can be chosen. On OK the caller reads each list's chosen name; an id
// without an entry preselects nothing, and then the list answers "".
#include "dialogs/ModalPanel.h"

class QComboBox;

class ChOwnPanel : public ModalPanel {
    Q_OBJECT
public:
    explicit ChOwnPanel(QWidget* mainWindow = nullptr);

    // The chosen names; "" when nothing is chosen.
    QString selectedOwner() const;
    QString selectedGroup() const;

    QComboBox* cbOwners = nullptr;
    QComboBox* cbGroups = nullptr;
    // Set before showWindow: the item whose owner and group are preselected.
    QString initItemPath;

public Q_SLOTS:
    // The lists' own actions; nothing to do.
    void cmdSelectOwner() {}
    void cmdSelectGroup() {}

protected:
    void windowDidLoad() override;
};
