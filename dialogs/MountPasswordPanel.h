#pragma once
// The login a server asks for while connect-to-server mounts it: the server's
// message, a user name and a masked password, window-modal over the main
// window. What is typed goes to the mount only: it is never stored, shown
// again or logged, and the fields are emptied when the panel closes.
#include "platform/DesktopServices.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class MountPasswordPanel : public QDialog {
    Q_OBJECT
public:
    explicit MountPasswordPanel(QWidget* parent = nullptr);
    ~MountPasswordPanel() override;

    // Runs the panel; the login on OK, none on Cancel. The domain is passed
    // through as the server proposed it.
    std::optional<platform::MountCredentials> ask(const QString& message, const QString& defaultUser,
                                                  const QString& defaultDomain);

    QLabel* txtMsg = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;

private:
    void forget();
};
