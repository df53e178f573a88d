// The login a server asks for: the server's text as plain text, the
// proposed user, a masked password, the answer only on Connect, and nothing
// of the password left in the panel afterwards.
#include "dialogs/MountPasswordPanel.h"

#include "support/ModalHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

// Runs the login panel twice, once confirmed and once cancelled, and checks what ask returns and
// what stays behind. ask blocks while the panel is open, so the clicks come from a callback
// registered before it. The same panel serves both rounds, which shows that the password field is
// emptied after either answer.
TEST(MountPasswordPanel, AnswersOnConnectOnlyAndForgetsThePassword)
{
    MountPasswordPanel panel;
    QString shownMessage;
    Qt::TextFormat format = Qt::AutoText;
    QString proposedUser;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenModalAppears<MountPasswordPanel>([&](MountPasswordPanel* shown) {
        // The texts are copied while the panel is open and before the fields are overwritten; the
        // checks follow once ask has returned.
        shownMessage = shown->txtMsg->text();
        format = shown->txtMsg->textFormat();
        proposedUser = shown->txtUser->text();
        echo = shown->txtPassword->echoMode();
        shown->txtUser->setText(QStringLiteral("ann"));
        shown->txtPassword->setText(QStringLiteral("s3cret"));
        shown->buttonOK->click();
    });
    const std::optional<platform::MountCredentials> answer =
        panel.ask(QStringLiteral("<b>Password</b> for share on host"), QStringLiteral("guest"), QStringLiteral("WG"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->user, QStringLiteral("ann"));
    EXPECT_EQ(answer->password, QStringLiteral("s3cret"));
    // The domain given to ask comes back unchanged, while user and password are what was typed.
    EXPECT_EQ(answer->domain, QStringLiteral("WG"));
    EXPECT_EQ(shownMessage, QStringLiteral("<b>Password</b> for share on host"));
    // As plain text, the server's <b> tags are shown as characters and not rendered.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(proposedUser, QStringLiteral("guest"));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_TRUE(panel.txtPassword->text().isEmpty()) << "the password does not stay in the panel";

    // A password is typed before Cancel, so the empty field below proves clearing and not just an
    // untouched field.
    whenModalAppears<MountPasswordPanel>([](MountPasswordPanel* shown) {
        shown->txtPassword->setText(QStringLiteral("typed"));
        shown->buttonCancel->click();
    });
    EXPECT_FALSE(panel.ask(QStringLiteral("again"), QString(), QString()).has_value());
    EXPECT_TRUE(panel.txtPassword->text().isEmpty());
}
