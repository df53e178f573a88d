#pragma once
// The permissions dialog: nine check boxes for read, write and execute of
// owner, group and others, and their mode in octal. The caller sets the
// boxes after showWindow, then updateOcatalValue; on OK it reads
// getOctalValue.
#include "dialogs/ModalPanel.h"

#include <array>

class QCheckBox;
class QLineEdit;

class ChModPanel : public ModalPanel {
    Q_OBJECT
public:
    explicit ChModPanel(QWidget* mainWindow = nullptr);

    // The mode of the boxes that are on (a box in the mixed state counts as
    // on): owner 0400 0200 0100, group 040 020 010, others 04 02 01.
    quint32 getOctalValue() const;
    // txtOctal shows that mode in octal, without a leading zero ("%o").
    void updateOcatalValue();

    // Every box, in the order of the fields below.
    std::array<QCheckBox*, 9> checkBoxes() const;

    QCheckBox* chkOwnerRead = nullptr;
    QCheckBox* chkOwnerWrite = nullptr;
    QCheckBox* chkOwnerExecute = nullptr;
    QCheckBox* chkGroupRead = nullptr;
    QCheckBox* chkGroupWrite = nullptr;
    QCheckBox* chkGroupExecute = nullptr;
    QCheckBox* chkOthersRead = nullptr;
    QCheckBox* chkOthersWrite = nullptr;
    QCheckBox* chkOthersExecute = nullptr;
    // Display only; nothing reads it back.
    QLineEdit* txtOctal = nullptr;

public Q_SLOTS:
    // Any of the boxes changed.
    void cmdCheckItems();
};
