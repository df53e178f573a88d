/*
 * Lays out the format buttons and turns a press into a number: the constructor stores each
 * button's index as its tag, and cmdFormat copies that tag to typeFormat before it answers OK.
 */
#include "dialogs/FormatPanel.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <array>

FormatPanel::FormatPanel(QWidget* mainWindow) : ModalPanel(mainWindow, Placement::CenterOnKeyWindow)
{
    setObjectName(QStringLiteral("FormatPanel"));
    setWindowTitle(tr("Image Format"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The position is the format number, so a new order would change what typeFormat means.
    static const std::array<const char*, 6> titles = {"JPEG", "PNG", "GIF", "TIFF", "BMP", "ICNS"};
    for (int tag = 0; tag < int(titles.size()); ++tag) {
        auto* button = new QPushButton(QString::fromLatin1(titles.at(tag)), this);
        button->setObjectName(QStringLiteral("format%1").arg(tag));
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
        button->setProperty(tagProperty, tag);
        connect(button, &QPushButton::clicked, this, [this, button] { cmdFormat(button); });
        // Three to a row: tag 4 goes to row 1, column 1.
        grid->addWidget(button, tag / 3, tag % 3);
    }
    root->addLayout(grid);
    addOKCancelButtons(root);
}

void FormatPanel::cmdFormat(QObject* sender)
{
    if (sender)
        typeFormat = sender->property(tagProperty).toLongLong();
    cmdOK();
}
