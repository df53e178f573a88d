/*
 * Builds the resize dialog, links its two dimension fields while the user types and checks the
 * input before OK can close it. Typing reaches controlTextDidChange, which derives the other
 * dimension through scaled from widthSrc and heightSrc; a click on a mode button reaches cmdRadio,
 * which ends in updateControls. The source size has to be in place when windowDidLoad runs,
 * because the fields are filled from it there. cmdOK checks just the fields of the chosen mode.
 */
#include "dialogs/ResizePanel.h"

#include "util/MessageBox.h"
#include "util/OnlyIntegerValueFormatter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// value × numerator / denominator in 64 bits, truncated toward zero; a
// result beyond 64 bits is held at the nearest end instead of wrapping.
qint64 scaled(qint64 value, qint64 numerator, qint64 denominator)
{
    // Multiplying first keeps the fraction: 960 × 1080 / 1920 gives 540, while 1080 / 1920 alone
    // would truncate to 0. The product of two 64-bit values fits in 128 bits. The denominator must
    // not be 0; the callers check that.
    const __int128 result = static_cast<__int128>(value) * numerator / denominator;
    if (result > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (result < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(result);
}

} // namespace

ResizePanel::ResizePanel(QWidget* mainWindow) : ModalPanel(mainWindow, Placement::CenterOnKeyWindow)
{
    setObjectName(QStringLiteral("ResizePanel"));
    setWindowTitle(tr("Resize Image"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;

    radioPercentage = new QRadioButton(tr("Percentage"), this);
    radioPercentage->setObjectName(QStringLiteral("radioPercentage"));
    radioResolution = new QRadioButton(tr("Size in pixels"), this);
    radioResolution->setObjectName(QStringLiteral("radioResolution"));
    // The two buttons are kept apart by cmdRadio, not by a group.
    radioPercentage->setAutoExclusive(false);
    radioResolution->setAutoExclusive(false);
    radioPercentage->setChecked(true);

    auto* formatter = new OnlyIntegerValueFormatter(this);
    auto makeField = [this, formatter](const char* name, const QString& accessibleName) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setValidator(formatter);
        field->setAccessibleName(accessibleName);
        field->setMaximumWidth(120);
        // textEdited reports typing but not setText, so the field that controlTextDidChange fills
        // in does not trigger a calculation back.
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
        connect(field, &QLineEdit::editingFinished, this, &ResizePanel::cmdChangeTextField);
        return field;
    };
    txtPercentage = makeField("txtPercentage", tr("Percentage"));
    txtWidth = makeField("txtWidth", tr("Width"));
    txtHeight = makeField("txtHeight", tr("Height"));

    checkKeepRatio = new QCheckBox(tr("Keep aspect ratio"), this);
    checkKeepRatio->setObjectName(QStringLiteral("checkKeepRatio"));
    checkKeepRatio->setAccessibleName(checkKeepRatio->text());
    checkKeepRatio->setChecked(true);

    grid->addWidget(radioPercentage, 0, 0);
    grid->addWidget(txtPercentage, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
    grid->addWidget(radioResolution, 1, 0);
    grid->addWidget(new QLabel(tr("Width:"), this), 2, 0, Qt::AlignRight);
    grid->addWidget(txtWidth, 2, 1);
    grid->addWidget(new QLabel(tr("Height:"), this), 3, 0, Qt::AlignRight);
    grid->addWidget(txtHeight, 3, 1);
    grid->addWidget(checkKeepRatio, 4, 0, 1, 3);
    root->addLayout(grid);
    addOKCancelButtons(root);

    // clicked is not emitted by setChecked, so cmdRadio can set both buttons without being called
    // again.
    connect(radioPercentage, &QRadioButton::clicked, this, [this] { cmdRadio(radioPercentage); });
    connect(radioResolution, &QRadioButton::clicked, this, [this] { cmdRadio(radioResolution); });
}

void ResizePanel::windowDidLoad()
{
    txtPercentage->setText(QStringLiteral("100"));
    txtWidth->setText(QString::number(widthSrc));
    txtHeight->setText(QString::number(heightSrc));
    updateControls();
}

qint64 ResizePanel::integerValue(const QLineEdit* field)
{
    // Empty text, stray characters and numbers beyond 64 bits all fail to convert and count as 0,
    // which cmdOK refuses in either mode.
    bool ok = false;
    const qint64 value = field->text().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

void ResizePanel::updateControls()
{
    const bool bySize = radioResolution->isChecked();
    txtWidth->setEnabled(bySize);
    txtHeight->setEnabled(bySize);
    txtPercentage->setEnabled(radioPercentage->isChecked());
}

void ResizePanel::cmdRadio(QRadioButton* chosen)
{
    // Without auto-exclusion, a click on the button already chosen has just unchecked it; checking
    // it again keeps one mode on.
    chosen->setChecked(true);
    (chosen == radioPercentage ? radioResolution : radioPercentage)->setChecked(false);
    updateControls();
}

void ResizePanel::controlTextDidChange(QLineEdit* field)
{
    if (!checkKeepRatio->isChecked())
        return;
    if (field == txtWidth) {
        // With a 1920 × 1080 source, typing 960 sets the height to 540. Truncation can give 0: a
        // width of 1 yields height 0, which cmdOK refuses. A source width of 0 would be a division
        // by zero, so the height is then left alone.
        if (widthSrc != 0)
            txtHeight->setText(QString::number(scaled(widthValue(), heightSrc, widthSrc)));
    } else if (heightSrc != 0) {
        txtWidth->setText(QString::number(scaled(heightValue(), widthSrc, heightSrc)));
    }
}

void ResizePanel::cmdOK()
{
    if (radioPercentage->isChecked()) {
        const qint64 percentage = percentageValue();
        if (percentage < 1 || percentage > 200) {
            runMessageBoxInWindow(this, MsgBoxIconWarning, tr("WARNING"), tr("Pecentage should be 1 to 200"),
                                  MsgBoxTypeOK, 1);
            return;
        }
        // The same size: nothing to do.
        if (percentage == 100) {
            cmdCancel();
            return;
        }
    } else if (widthValue() <= 0 || heightValue() <= 0) {
        runMessageBoxInWindow(this, MsgBoxIconWarning, tr("WARNING"), tr("Image Width/Height must be greater than 0"),
                              MsgBoxTypeOK, 1);
        return;
    }
    // Reached with a percentage of 1 to 99 or 101 to 200, or with both dimensions at least 1.
    acceptWithOK();
}
