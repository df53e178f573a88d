/*
 * Builds a date field with two shortcut buttons above the usual OK and Cancel, all wired to slots
 * of the same object. Both shortcuts go through cmdSetNow, and Touch then ends the dialog by the
 * inherited cmdOK. The caller reads the chosen moment from dateOfItem afterwards; no file is
 * changed here.
 */
#include "dialogs/FileAttrPanel.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FileAttrPanel::FileAttrPanel(QWidget* mainWindow) : ModalPanel(mainWindow, Placement::CenterOnMainWindow)
{
    setObjectName(QStringLiteral("FileAttrPanel"));
    setWindowTitle(tr("Change Date"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Date and time:"), this);
    dateOfItem = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    dateOfItem->setObjectName(QStringLiteral("dateOfItem"));
    dateOfItem->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dateOfItem->setCalendarPopup(true);
    dateOfItem->setAccessibleName(label->text());
    label->setBuddy(dateOfItem);
    row->addWidget(label);
    row->addWidget(dateOfItem, 1);
    auto* now = new QPushButton(tr("Now"), this);
    now->setObjectName(QStringLiteral("cmdSetNow"));
    now->setAccessibleName(now->text());
    // An auto-default button can take the Enter key in a dialog; this one gives that up.
    now->setAutoDefault(false);
    connect(now, &QPushButton::clicked, this, &FileAttrPanel::cmdSetNow);
    row->addWidget(now);
    auto* touch = new QPushButton(tr("Touch"), this);
    touch->setObjectName(QStringLiteral("cmdTouch"));
    touch->setAccessibleName(touch->text());
    touch->setAutoDefault(false);
    connect(touch, &QPushButton::clicked, this, &FileAttrPanel::cmdTouch);
    row->addWidget(touch);
    root->addLayout(row);
    addOKCancelButtons(root);
}

void FileAttrPanel::cmdSetNow()
{
    dateOfItem->setDateTime(QDateTime::currentDateTime());
}

void FileAttrPanel::cmdTouch()
{
    // The field is set first, because after OK its old date would be read.
    cmdSetNow();
    cmdOK();
}
