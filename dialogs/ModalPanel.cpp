/*
 * Runs a modal dialog whose answer is kept in retCode. Closing goes through done(), which ignores
 * its argument and passes retCode on, so a subclass decides the result by setting that field.
 * runModalForWindow calls showWindow itself when the caller has not.
 */
#include "dialogs/ModalPanel.h"

#include "util/WindowExtensions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>

ModalPanel::ModalPanel(QWidget* mainWindow, Placement placement)
    : QDialog(mainWindow ? mainWindow->window() : QApplication::activeWindow())
    , mainWindow_(mainWindow)
    , placement_(placement)
{
}

void ModalPanel::showWindow()
{
    if (!loaded_) {
        // Set before the call, so a windowDidLoad that reaches showWindow does not run the set-up
        // again.
        loaded_ = true;
        windowDidLoad();
    }
    // Style and layout are settled first, because adjustSize works from the size hints they
    // produce.
    ensurePolished();
    if (layout())
        layout()->activate();
    adjustSize();
    // On a repeated call the panel may itself be the active window; it cannot be centred on
    // itself, so null is passed.
    QWidget* centre = placement_ == Placement::CenterOnMainWindow ? mainWindow_.data() : QApplication::activeWindow();
    centerIn(this, centre == this ? nullptr : centre);
}

int ModalPanel::runModalForWindow()
{
    if (!loaded_)
        showWindow();
    return exec();
}

void ModalPanel::cmdOK()
{
    acceptWithOK();
}

void ModalPanel::acceptWithOK()
{
    retCode = 1;
    done(1);
}

void ModalPanel::cmdCancel()
{
    retCode = 0;
    done(0);
}

void ModalPanel::done(int)
{
    QDialog::done(static_cast<int>(retCode));
}

void ModalPanel::addOKCancelButtons(QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    buttonCancel = new QPushButton(tr("Cancel"), this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAccessibleName(buttonCancel->text());
    buttonCancel->setAutoDefault(false);
    buttonOK = new QPushButton(tr("OK"), this);
    buttonOK->setObjectName(QStringLiteral("buttonOK"));
    buttonOK->setAccessibleName(buttonOK->text());
    buttonOK->setAutoDefault(false);
    buttonOK->setDefault(true);
    connect(buttonCancel, &QPushButton::clicked, this, &ModalPanel::cmdCancel);
    connect(buttonOK, &QPushButton::clicked, this, [this] { cmdOK(); });
    row->addWidget(buttonCancel);
    row->addWidget(buttonOK);
    layout->addLayout(row);
}
