/*
 * Asks for a user name and password in a modal dialog and returns them as one value. The
 * constructor builds the widgets once; ask() can then run repeatedly, each time filling the
 * fields, running the dialog, copying the answer out and clearing the password through forget().
 */
#include "dialogs/MountPasswordPanel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MountPasswordPanel::MountPasswordPanel(QWidget* parent) : QDialog(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("MountPasswordPanel"));
    setWindowTitle(tr("Connect to Server"));
    // Window-modal needs a parent window to block; without one the panel blocks the whole
    // application.
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);

    txtMsg = new QLabel(this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    // The server's text is shown as it came, never as markup.
    txtMsg->setTextFormat(Qt::PlainText);
    txtMsg->setWordWrap(true);
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // The echo mode hides the text on screen, while these hints ask input methods not to predict
    // or store it.
    txtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);

    buttonOK = new QPushButton(tr("Connect"), this);
    buttonOK->setObjectName(QStringLiteral("buttonOK"));
    buttonOK->setDefault(true);
    buttonCancel = new QPushButton(tr("Cancel"), this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    connect(buttonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("User:"), txtUser);
    form->addRow(tr("Password:"), txtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buttonCancel);
    buttons->addWidget(buttonOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtMsg);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

MountPasswordPanel::~MountPasswordPanel()
{
    // The field still exists at this point, since child widgets are deleted by the base class
    // destructor, after this body.
    forget();
}

std::optional<platform::MountCredentials> MountPasswordPanel::ask(const QString& message, const QString& defaultUser,
                                                                 const QString& defaultDomain)
{
    txtMsg->setText(message);
    txtUser->setText(defaultUser);
    // Focus then goes to the first field left to fill: the password when a user name was proposed,
    // otherwise the user name.
    txtPassword->clear();
    (defaultUser.isEmpty() ? txtUser : txtPassword)->setFocus(Qt::OtherFocusReason);
    // Stays without a value unless the panel is accepted, so a caller can tell Cancel from a login
    // with blank fields.
    std::optional<platform::MountCredentials> answer;
    if (exec() == QDialog::Accepted)
        answer = platform::MountCredentials{txtUser->text(), defaultDomain, txtPassword->text()};
    // Must come after the answer has taken its text from the field, and runs on Cancel too.
    forget();
    return answer;
}

void MountPasswordPanel::forget()
{
    if (txtPassword)
        txtPassword->clear();
}
