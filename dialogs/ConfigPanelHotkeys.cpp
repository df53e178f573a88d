// The hotkey page: the edit sheet of one command's shortcut, the end of
// both sheets, and the reset to the default shortcuts.
#include "dialogs/ConfigPanel.h"

#include "dialogs/HotkeyConflicts.h"
#include "dialogs/HotkeyView.h"
#include "model/AppPaths.h"
#include "model/ColorFont.h"
#include "model/KeyNames.h"
#include "model/MenuHotkeys.h"
#include "model/Settings.h"
#include "util/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The row of the key list an item of the combo stands for. The names
// repeat (each letter is listed for its lower- and its upper-case
// character), so the selected position decides; typed text that is not the
// selected item's name picks the first row of that name, and text that is
// no row's name picks none.
const KeyNameEntry* selectedKeyEntry(const QComboBox* combo)
{
    const int index = combo->currentIndex();
    const QString text = combo->currentText();
    if (index >= 0 && index < keyNameTableSize && combo->itemText(index) == text)
        return &keyNameTable.at(size_t(index));
    for (const KeyNameEntry& entry : keyNameTable)
        if (entry.displayName() == text)
            return &entry;
    return nullptr;
}

} // namespace

QList<Hotkey>& ConfigPanel::listHotkeys()
{
    std::optional<QList<Hotkey>>& hotKeys = appSettings->hotKeys();
    if (!hotKeys)
        hotKeys.emplace();
    return *hotKeys;
}

void ConfigPanel::doubleClickInHotkeyView()
{
    const int row = hotkeyView->selectedRow();
    if (row < 0 || row >= listHotkeys().size())
        return;
    const Hotkey& hotkey = listHotkeys().at(row);
    chkCommandFlag->setChecked(hotkey.mask() & commandKeyMask);
    chkOptionFlag->setChecked(hotkey.mask() & optionKeyMask);
    chkShiftFlag->setChecked(hotkey.mask() & shiftKeyMask);
    chkControlFlag->setChecked(hotkey.mask() & controlKeyMask);
    if (const KeyNameEntry* entry = findKeyEntryByCharacter(keyCharacterFromString(hotkey.key())))
        comboKey->setCurrentIndex(int(entry - keyNameTable.data()));
    showHotkeySheet();
}

void ConfigPanel::showHotkeySheet()
{
    hotkeyPanel->open();
    chkCommandFlag->setFocus(Qt::OtherFocusReason);
}

void ConfigPanel::cmdInputOK()
{
    if (hotkeyPanel->isVisible()) {
        const int row = hotkeyView->selectedRow();
        if (row < 0 || row >= listHotkeys().size())
            return;
        qint64 mask = 0;
        if (chkCommandFlag->isChecked())
            mask += commandKeyMask;
        if (chkOptionFlag->isChecked())
            mask += optionKeyMask;
        if (chkShiftFlag->isChecked())
            mask += shiftKeyMask;
        if (chkControlFlag->isChecked())
            mask += controlKeyMask;
        Hotkey& hotkey = listHotkeys()[row];
        QString key = hotkey.key();
        if (const KeyNameEntry* entry = selectedKeyEntry(comboKey))
            key = QString(QChar(entry->character));

        QMenu* contextMenu = host_.menuPopup ? host_.menuPopup() : nullptr;
        // Two items on one shortcut would both go dead, and a key of the
        // list's own would be lost to it: the sheet stays for another choice.
        if (const std::optional<QString> owner = hotkeyConflict(listHotkeys(), row, key, mask, contextMenu)) {
            runMessageBox(MsgBoxIconWarning, tr("WARNING"), tr("This shortcut is already used by '%1'.").arg(*owner),
                          MsgBoxTypeOK, 1);
            return;
        }
        hotkey.setMask(mask);
        hotkey.setKey(key);
        applyHotkey(hotkey, contextMenu);
        hotkeyView->reloadData();
        if (host_.updateButtonsText)
            host_.updateButtonsText();
        hotkeyPanel->accept();
        activateWindow();
        return;
    }
    if (inputTextPanel->isVisible()) {
        listExtColors().append(ExtColor(txtInputResult->text(), appColorFont->textColor()));
        inputTextPanel->accept();
        rulesChanged();
        activateWindow();
    }
}

void ConfigPanel::cmdInputCancel()
{
    if (hotkeyPanel->isVisible())
        hotkeyPanel->reject();
    else if (inputTextPanel->isVisible())
        inputTextPanel->reject();
    activateWindow();
}

void ConfigPanel::cmdResetHotkeys()
{
    if (runMessageBox(MsgBoxIconQuestion, tr("Reset to Default Hotkeys"),
                      tr("Do you really want to all reset to default hotkeys ?"), MsgBoxTypeYesNo, 1)
        != 1)
        return;
    // The shell writes the table from the menu at every start; without it
    // the shortcuts stay as they are.
    const std::optional<QList<Hotkey>> defaults = readDefaultHotkeys(defaultHotkeysFilePath());
    if (!defaults)
        return;
    listHotkeys() = *defaults;
    applyHotkeys(listHotkeys(), host_.menuPopup ? host_.menuPopup() : nullptr);
    hotkeyView->reloadData();
    if (host_.updateButtonsText)
        host_.updateButtonsText();
}
