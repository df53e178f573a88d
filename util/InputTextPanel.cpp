/*
 * Builds a small dialog from an icon, a prompt, a text field and two buttons, and turns its
 * outcome into a number. Each text change runs updateControls, which decides whether OK can be
 * pressed. The button slots store their answer in retCode and then call done, which hands retCode
 * to QDialog as the result that exec, and so runModal, returns.
 */
#include "util/InputTextPanel.h"

#include "util/WindowExtensions.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtMath>

namespace {

constexpr int kImageSide = 48;
constexpr int kInputWidth = 320;

} // namespace

// The parent is the top-level window around mainWindow, so a nested widget may be passed.
// mainWindow_ reads the parent back and is null when no window was active either.
InputTextPanel::InputTextPanel(QWidget* mainWindow)
    : QDialog(mainWindow ? mainWindow->window() : QApplication::activeWindow())
    , mainWindow_(parentWidget())
{
    setObjectName(QStringLiteral("InputTextPanel"));
    imageView = new QLabel(this);
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setFixedSize(kImageSide, kImageSide);
    imageView->setAlignment(Qt::AlignCenter);

    txtMsg = new QLabel(this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setTextFormat(Qt::PlainText);
    txtMsg->setWordWrap(true);

    txtInput = new QLineEdit(this);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    txtInput->setMinimumWidth(kInputWidth);
    // The prompt names the field for screen readers.
    txtMsg->setBuddy(txtInput);

    buttonOK = new QPushButton(tr("OK"), this);
    buttonOK->setObjectName(QStringLiteral("buttonOK"));
    buttonOK->setAccessibleName(buttonOK->text());
    buttonOK->setAutoDefault(false);
    buttonOK->setDefault(true);
    buttonCancel = new QPushButton(tr("Cancel"), this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAccessibleName(buttonCancel->text());
    // A dialog's buttons are auto-default: left so, Cancel would become the default while focused
    // and Return would press it instead of OK.
    buttonCancel->setAutoDefault(false);

    connect(buttonOK, &QPushButton::clicked, this, &InputTextPanel::cmdOK);
    connect(buttonCancel, &QPushButton::clicked, this, &InputTextPanel::cmdCancel);
    connect(txtInput, &QLineEdit::textChanged, this, &InputTextPanel::updateControls);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buttonCancel);
    buttons->addWidget(buttonOK);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(16);
    grid->addWidget(imageView, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(txtMsg, 0, 1);
    grid->addWidget(txtInput, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);

    updateControls();
    adjustSize();
    centerIn(this, mainWindow_);
}

void InputTextPanel::showWindow()
{
    ensurePolished();
    layout()->activate();
}

void InputTextPanel::setIcon(const QImage& image)
{
    if (image.isNull()) {
        imageView->clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const int side = qCeil(kImageSide * ratio);
    // At a ratio of 1.5 the side is 72 pixels, so a 200 x 100 image becomes 72 x 36. The ratio set
    // next makes it draw 48 points wide; without it the picture would overflow the label.
    QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    imageView->setPixmap(QPixmap::fromImage(scaled));
}

void InputTextPanel::updateControls()
{
    buttonOK->setEnabled(!txtInput->text().isEmpty());
}

int InputTextPanel::runModal()
{
    txtInput->setFocus(Qt::OtherFocusReason);
    return exec();
}

void InputTextPanel::cmdOK()
{
    // Callers may invoke the slot directly; an empty text is never an answer.
    if (txtInput->text().isEmpty())
        return;
    retCode = 1;
    done(1);
}

void InputTextPanel::cmdCancel()
{
    retCode = 0;
    done(0);
}

// The argument is ignored, so retCode must be set before this is called.
void InputTextPanel::done(int)
{
    QDialog::done(static_cast<int>(retCode));
}
