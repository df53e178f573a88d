/*
 * Asks for file masks in an editable combo and turns the accepted text into a list. The
 * constructor builds the widgets, windowDidLoad fills the combo from the stored history, and cmdOK
 * updates combo, history and filters before it accepts the panel.
 */
#include "dialogs/SelectPanel.h"

#include "model/RecentList.h"
#include "model/Settings.h"
#include "util/MaskCombo.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString anyFile = QStringLiteral("*.*");

} // namespace

SelectPanel::SelectPanel(QWidget* mainWindow) : ModalPanel(mainWindow, Placement::CenterOnMainWindow)
{
    setObjectName(QStringLiteral("SelectPanel"));
    setWindowTitle(tr("Select"));
    auto* root = new QVBoxLayout(this);
    auto* prompt = new QLabel(tr("Select items matching:"), this);
    root->addWidget(prompt);
    comboFilter = new QComboBox(this);
    comboFilter->setObjectName(QStringLiteral("comboFilter"));
    comboFilter->setEditable(true);
    // The list changes only through addCombo, on OK.
    comboFilter->setInsertPolicy(QComboBox::NoInsert);
    comboFilter->setMinimumWidth(320);
    comboFilter->setAccessibleName(prompt->text());
    prompt->setBuddy(comboFilter);
    root->addWidget(comboFilter);
    addOKCancelButtons(root);
}

void SelectPanel::windowDidLoad()
{
    // Each insertion at 0 pushes earlier ones down, so a history of a, b shows as b, a, *.* and
    // its last entry is preselected.
    comboFilter->insertItem(0, anyFile);
    for (const QString& mask : appSettings->filters())
        comboFilter->insertItem(0, mask);
    comboFilter->setCurrentIndex(0);
}

void SelectPanel::addCombo(const QString& text)
{
    addToMaskCombo(comboFilter, text);
}

void SelectPanel::cmdOK()
{
    const QString text = comboFilter->currentText();
    if (text != anyFile) {
        addCombo(text);
        addToRecentList(appSettings->filters(), text);
        // Empty parts are kept: "*.txt;" yields "*.txt" and an empty string.
        filters = text.split(QLatin1Char(';'));
    }
    acceptWithOK();
}
