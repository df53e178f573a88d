/*
 * Lets the user pick an owner and a group from the system's names, starting from the pair that
 * initItemPath has now. The constructor only builds two empty lists; windowDidLoad fills them and
 * looks up the item's ids, so the path must be set before it runs. The caller then reads
 * selectedOwner and selectedGroup, which ask the lists directly and keep no copy.
 */
#include "dialogs/ChOwnPanel.h"

#include "platform/UserDatabase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

ChOwnPanel::ChOwnPanel(QWidget* mainWindow) : ModalPanel(mainWindow, Placement::CenterOnMainWindow)
{
    setObjectName(QStringLiteral("ChOwnPanel"));
    setWindowTitle(tr("Change Owner and Group"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbOwners = new QComboBox(this);
    cbOwners->setObjectName(QStringLiteral("cbOwners"));
    cbOwners->setAccessibleName(tr("Owner"));
    cbOwners->setMinimumWidth(220);
    cbGroups = new QComboBox(this);
    cbGroups->setObjectName(QStringLiteral("cbGroups"));
    cbGroups->setAccessibleName(tr("Group"));
    connect(cbOwners, &QComboBox::activated, this, &ChOwnPanel::cmdSelectOwner);
    connect(cbGroups, &QComboBox::activated, this, &ChOwnPanel::cmdSelectGroup);
    form->addRow(tr("Owner:"), cbOwners);
    form->addRow(tr("Group:"), cbGroups);
    root->addLayout(form);
    addOKCancelButtons(root);
}

void ChOwnPanel::windowDidLoad()
{
    cbOwners->addItems(platform::userNames());
    cbGroups->addItems(platform::groupNames());
    // A QComboBox selects its first item when filled from empty. Without this reset, an item whose
    // owner cannot be read would seem to belong to the first user listed.
    cbOwners->setCurrentIndex(-1);
    cbGroups->setCurrentIndex(-1);
    const std::optional<platform::ItemOwner> owner = platform::itemOwner(initItemPath);
    if (!owner)
        return;
    // findText gives -1 for a name the list lacks, which setCurrentIndex takes as no selection.
    if (const std::optional<QString> user = platform::userNameOfId(owner->uid))
        cbOwners->setCurrentIndex(cbOwners->findText(*user, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (const std::optional<QString> group = platform::groupNameOfId(owner->gid))
        cbGroups->setCurrentIndex(cbGroups->findText(*group, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString ChOwnPanel::selectedOwner() const
{
    return cbOwners->currentIndex() < 0 ? QString() : cbOwners->currentText();
}

QString ChOwnPanel::selectedGroup() const
{
    return cbGroups->currentIndex() < 0 ? QString() : cbGroups->currentText();
}
