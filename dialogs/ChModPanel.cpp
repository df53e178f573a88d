/*
 * Builds a three by three grid of permission boxes and shows their combined mode as an octal
 * number. A change of any box runs cmdCheckItems, which computes the mode afresh from all nine, so
 * no separate value has to be kept in step. The order owner, group, others, with read, write,
 * execute in each, links the grid, checkBoxes and the bits of getOctalValue.
 */
#include "dialogs/ChModPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ChModPanel::ChModPanel(QWidget* mainWindow) : ModalPanel(mainWindow, Placement::CenterOnMainWindow)
{
    setObjectName(QStringLiteral("ChModPanel"));
    setWindowTitle(tr("Change Permissions"));
    setMinimumWidth(320);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QStringList columns = {tr("Read"), tr("Write"), tr("Execute")};
    const QStringList rows = {tr("Owner"), tr("Group"), tr("Others")};
    for (int column = 0; column < 3; ++column)
        grid->addWidget(new QLabel(columns.at(column), this), 0, column + 1, Qt::AlignCenter);
    // Both tables are indexed by row * 3 + column and must keep the same order: row 1, column 2 is
    // index 5, the group's execute box.
    static const std::array<const char*, 9> names = {
        "chkOwnerRead", "chkOwnerWrite", "chkOwnerExecute", "chkGroupRead",    "chkGroupWrite",
        "chkGroupExecute", "chkOthersRead", "chkOthersWrite", "chkOthersExecute"};
    std::array<QCheckBox**, 9> fields = {&chkOwnerRead,    &chkOwnerWrite, &chkOwnerExecute,
                                         &chkGroupRead,    &chkGroupWrite, &chkGroupExecute,
                                         &chkOthersRead,   &chkOthersWrite, &chkOthersExecute};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(rows.at(row), this), row + 1, 0);
        for (int column = 0; column < 3; ++column) {
            const int index = row * 3 + column;
            auto* box = new QCheckBox(this);
            box->setObjectName(QString::fromLatin1(names.at(index)));
            // "Owner Read", "Group Execute", ...
            box->setAccessibleName(rows.at(row) + QLatin1Char(' ') + columns.at(column));
            // txtOctal is still null at this point, so a state set inside this loop would make the
            // slot use a null pointer.
            connect(box, &QCheckBox::stateChanged, this, &ChModPanel::cmdCheckItems);
            grid->addWidget(box, row + 1, column + 1, Qt::AlignCenter);
            *fields.at(index) = box;
        }
    }
    root->addLayout(grid);

    auto* octalRow = new QHBoxLayout;
    auto* label = new QLabel(tr("Octal:"), this);
    txtOctal = new QLineEdit(this);
    txtOctal->setObjectName(QStringLiteral("txtOctal"));
    txtOctal->setReadOnly(true);
    txtOctal->setAccessibleName(label->text());
    label->setBuddy(txtOctal);
    octalRow->addWidget(label);
    octalRow->addWidget(txtOctal, 1);
    root->addLayout(octalRow);
    addOKCancelButtons(root);
    // All boxes start off, so the field first shows 0.
    updateOcatalValue();
}

std::array<QCheckBox*, 9> ChModPanel::checkBoxes() const
{
    // getOctalValue gives out its bits by position, so swapping two entries would swap their
    // permissions.
    return {chkOwnerRead,  chkOwnerWrite,  chkOwnerExecute, chkGroupRead,    chkGroupWrite,
            chkGroupExecute, chkOthersRead, chkOthersWrite,  chkOthersExecute};
}

quint32 ChModPanel::getOctalValue() const
{
    quint32 mode = 0;
    quint32 bit = 0400;
    // The bit starts at owner read and halves with each box. Owner all on, group and others with
    // read and execute: 0700 + 050 + 05 = 0755.
    for (const QCheckBox* box : checkBoxes()) {
        if (box->checkState() != Qt::Unchecked)
            mode |= bit;
        bit >>= 1;
    }
    return mode;
}

void ChModPanel::updateOcatalValue()
{
    txtOctal->setText(QString::number(getOctalValue(), 8));
}

void ChModPanel::cmdCheckItems()
{
    updateOcatalValue();
}
