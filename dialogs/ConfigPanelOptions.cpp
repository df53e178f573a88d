// The view and general pages: the view switches, the pane widths, the
// preview types, the text editor, the copy buffer, and saving or resetting
// all settings.
#include "dialogs/ConfigPanel.h"

#include "model/AppPaths.h"
#include "model/ColorFont.h"
#include "model/GlobalSettings.h"
#include "model/Settings.h"
#include "platform/NativeName.h"
#include "util/MessageBox.h"
#include "util/SvgImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <unistd.h>

namespace {

// The value under this key is the combo's index, not a size in bytes; cmdChangedCopyBufferSize()
// writes it.
const QString copyBufferKey = QStringLiteral("copyBufferSize");
const QString applicationsFolder = QStringLiteral("/usr/share/applications");
constexpr quint64 kMiB = 1024 * 1024;
constexpr int kResetImageSide = 96;

// Each box of the view page: the shell command that flips its setting, and
// the setting's value now.
struct ViewSwitch {
    // A pointer to member, so one constant table serves whichever panel reads it through
    // this->*box.
    QCheckBox* ConfigPanel::*box;
    const char* shellCommand;
    // A lambda without captures turns into this plain pointer; it reads the live settings at each
    // call, so no value is cached here.
    bool (*value)();
};

// The single link between box, command and setting: cmdViewSwitch() ignores a box without a row
// here, and syncViewSwitches() never refreshes it.
const ViewSwitch viewSwitches[] = {
    {&ConfigPanel::chkShowHidden, "cmdShowHiddenItem:",
     [] { return appSettings->isShowingHiddenItems(); }},
    {&ConfigPanel::chkFolderThumbnail, "cmdFolderThumbnail:",
     [] { return appSettings->isThumbnailLoad(); }},
    {&ConfigPanel::chkShowTree, "cmdShowTree:", [] { return appSettings->isShowingTree(); }},
    {&ConfigPanel::chkFillCursorColor, "cmdFillCursorColor:",
     [] { return appColorFont->bFillCursor(); }},
    {&ConfigPanel::chkPackageDir, "cmdPackageDir:",
     [] { return appSettings->isCalcPkgSize(); }},
    {&ConfigPanel::chkThumbnailViewAuto, "cmdCheckThumbnailViewAuto:",
     [] { return appSettings->isThumbnailViewAuto(); }},
    {&ConfigPanel::chkJustAddedFirst, "cmdCheckJustAddedFirst:",
     [] { return appSettings->justAddedFirst(); }},
    {&ConfigPanel::chkCursorInactive, "cmdCheckCursorInactive:",
     [] { return appColorFont->bCursorInactive(); }},
    {&ConfigPanel::chkEmbraceDir, "cmdCheckEmbraceDir:",
     [] { return appColorFont->bEmbraceDir(); }},
};

// The result of unlink() is dropped, so a file that does not exist does not keep the reset from
// removing the rest. A path with an empty native form is skipped.
void removeIgnoringFailure(const QString& path)
{
    const QByteArray native = platform::toNative(path);
    if (!native.isEmpty())
        ::unlink(native.constData());
}

} // namespace

// Sorts a size into a combo position by whole MiB, rounded down: 5 MiB gives 2, and 3.9 MiB counts
// as 3 and gives 1. Each upper bound therefore holds up to the next whole MiB: 32.5 MiB counts as
// 32 and still gives 4.
int ConfigPanel::copyBufferIndexForBytes(quint64 bytes)
{
    const quint64 mib = bytes / kMiB;
    if (mib < 3)
        return 0;
    if (mib <= 4)
        return 1;
    if (mib <= 8)
        return 2;
    if (mib <= 16)
        return 3;
    if (mib <= 32)
        return 4;
    // From 33 MiB up no range fits, and the answer is the same position as for 3 to 4 MiB.
    return 1;
}

QString ConfigPanel::defaultPreviewOpenTypes()
{
    return QStringLiteral(
        "jpg;jpeg;png;gif;tif;tiff;bmp;ico;icns;cur;xbm;psd;ai;eps;heic;svg;mov;mp4;m4v;mp3;m4a;txt;rtf;");
}

// --- View switches --------------------------------------------------------------------------

void ConfigPanel::syncViewSwitches()
{
    // This one null test stands for all boxes; the loop below uses each pointer unchecked.
    // loadColorFont() comes through here too.
    if (!chkShowHidden)
        return;
    for (const ViewSwitch& entry : viewSwitches) {
        QCheckBox* box = this->*entry.box;
        box->setChecked(entry.value());
        // A switch whose command this build lacks stays as it is.
        const QString command = QString::fromLatin1(entry.shellCommand);
        // A host that cannot tell which commands exist leaves every box enabled.
        box->setEnabled(!host_.isCommandAvailable || host_.isCommandAvailable(command));
    }
    // Has to follow the loop, since it reads the tree box that the loop has just set.
    updateWidthFields();
}

void ConfigPanel::cmdViewSwitch(QAbstractButton* box)
{
    for (const ViewSwitch& entry : viewSwitches) {
        if (this->*entry.box != box)
            continue;
        // The shell's command flips the setting, applies it, and sets the
        // box; the boxes then show what the settings hold, also when the
        // command did nothing.
        if (host_.performCommand)
            host_.performCommand(QString::fromLatin1(entry.shellCommand), box);
        // The values are read again from the settings, so a box the user ticked falls back when
        // its command changed nothing.
        syncViewSwitches();
        return;
    }
}

void ConfigPanel::updateWidthFields()
{
    // The widths can be edited only while the tree is shown; the box is asked, not the setting, so
    // it must be up to date first.
    const bool tree = chkShowTree->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{txtLeftPane, txtCenterPane, txtRightPane, butApply})
        control->setEnabled(tree);
}

// --- Pane widths ----------------------------------------------------------------------------

void ConfigPanel::cmdApplyViews()
{
    // toLongLong() gives 0 for text that is no whole number, so 30, 70 and an empty field pass the
    // test below as 30, 70 and 0.
    const qint64 left = txtLeftPane->text().trimmed().toLongLong();
    const qint64 center = txtCenterPane->text().trimmed().toLongLong();
    const qint64 right = txtRightPane->text().trimmed().toLongLong();
    // A negative width cannot be laid out; it is refused like a wrong sum.
    if (left + center + right != 100 || left < 0 || center < 0 || right < 0) {
        runMessageBox(MsgBoxIconWarning, tr("Input Error"), tr("Sum of these values should be 100 (percentage)."),
                      MsgBoxTypeOK, 1);
        return;
    }
    // Nothing is stored before all three values have passed, so the settings never hold part of a
    // refused entry.
    appSettings->setLeftWidth(left);
    appSettings->setCenterWidth(center);
    appSettings->setRightWidth(right);
    if (host_.reloadPanes)
        host_.reloadPanes(true);
}

// --- Text editor and preview types ----------------------------------------------------------

void ConfigPanel::cmdEditorBrowse()
{
    // open() returns at once, so the dialog lives on the heap and deletes itself on closing. The
    // chosen path arrives later in takeEditorPath(); a cancelled dialog emits no fileSelected and
    // changes nothing.
    auto* dialog = new QFileDialog(this, tr("Text Editor"), applicationsFolder);
    dialog->setObjectName(QStringLiteral("editorFileDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(tr("Applications (%1)").arg(QStringLiteral("*.desktop")));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, &ConfigPanel::takeEditorPath);
    dialog->open();
}

void ConfigPanel::takeEditorPath(const QString& path)
{
    if (path.isEmpty())
        return;
    txtEditorPath->setText(path);
    appSettings->setTextEditorPath(path);
}

void ConfigPanel::cmdPreviewOpenTypes()
{
    appSettings->setPreviewOpenTypes(txtPreviewOpenTypes->text().toLower());
    // The field is filled from the settings again, so the user sees the stored form, lower case
    // included: "JPG;Png" is handed over as "jpg;png".
    txtPreviewOpenTypes->setText(appSettings->previewOpenTypes());
}

void ConfigPanel::cmdPreviewOpenTypesReset()
{
    appSettings->setPreviewOpenTypes(defaultPreviewOpenTypes());
    txtPreviewOpenTypes->setText(appSettings->previewOpenTypes());
}

// --- Copy buffer ------------------------------------------------------------------------------

void ConfigPanel::selectCopyBufferItem() { copyBufferSize->setCurrentIndex(copyBufferIndexForBytes(copyBufferBytes())); }

// While a file job runs the choice is refused and the combo goes back; otherwise the index is
// stored and its size put to use.
void ConfigPanel::cmdChangedCopyBufferSize(int index)
{
    GlobalSettings* store = GlobalSettings::standardUserDefaults();
    if (host_.isFileJobRunning && host_.isFileJobRunning()) {
        runMessageBox(MsgBoxIconWarning, tr("WARNING"),
                      tr("File job is working now\nYou cannot change the option before file job has been finished."),
                      MsgBoxTypeOK, 1);
        if (host_.bringAllFileJobs)
            host_.bringAllFileJobs();
        // The combo already shows the refused choice; this puts it back to the size in use.
        selectCopyBufferItem();
    } else if (const std::optional<quint64> bytes = copyBufferBytesForIndex(index)) {
        // Index and bytes are set together, and only for an index that has a size; any other index
        // leaves both as they were.
        store->setInteger(index, copyBufferKey);
        setCopyBufferBytes(*bytes);
    }
    // Reached after a refusal as well, when the stored index is unchanged.
    store->synchronize();
    if (host_.savePreferences)
        host_.savePreferences();
}

// --- Save and reset ------------------------------------------------------------------------------

void ConfigPanel::cmdSaveSettings()
{
    if (host_.savePreferences)
        host_.savePreferences();
    runMessageBox(MsgBoxIconInformation, tr("Information"), tr("Saved All Current Settings."), MsgBoxTypeOK, 1);
}

// The order matters: confirm, check for running jobs, remove the files, call off the save on quit,
// relaunch. Each early return comes before the first file is removed, so a refusal leaves
// everything in place.
void ConfigPanel::cmdResetSettings()
{
    const QImage image = renderSvgImage(QStringLiteral(":/images/reset.svg"), kResetImageSide);
    if (runMessageBoxWithImage(image, tr("Reset to Default Settings"),
                               tr("Do you want to reset all settings to default ?\nIf so Program will be restarted "
                                  "automatically.\nDo you want to proceed ?"),
                               MsgBoxTypeYesNo, 0)
        != 1)
        return;
    // Asked after the question is answered, so a job that began while the box was open still stops
    // the reset.
    if (host_.isFileJobRunning && host_.isFileJobRunning()) {
        runMessageBox(MsgBoxIconWarning, tr("WARNING"),
                      tr("File job is working now\nYou cannot quit application before file job has been finished."),
                      MsgBoxTypeOK, 1);
        if (host_.bringAllFileJobs)
            host_.bringAllFileJobs();
        return;
    }
    // The store of the window frame, the copy buffer and the other values
    // kept outside the settings lives elsewhere and survives.
    for (const QString& path : {settingsFilePath(), userDefaultsFilePath(), colorFontFilePath(), defaultHotkeysFilePath()})
        removeIgnoringFailure(path);
    // The old settings are still in memory. The save on quit is called off before the relaunch, or
    // they could be written back to the files just removed.
    if (host_.clearSaveSettingsOnQuit)
        host_.clearSaveSettingsOnQuit();
    if (host_.relaunch)
        host_.relaunch();
}
