#pragma once
// The folder chooser of the dialogs: Qt's own file dialog (named widgets,
// reachable by tests and screen readers), folders only, window-modal over
// its parent. It returns at once; chosen runs with the folder on OK.
#include <QString>
#include <functional>

class QWidget;

void chooseFolder(QWidget* parent, const QString& title, const QString& start,
                  std::function<void(const QString& folder)> chosen);
