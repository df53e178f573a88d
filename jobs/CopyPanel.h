#pragma once
// The Copy/Move dialog the shell runs before a copy or move of the active
// pane's selection: the target folder (typed, or picked from the mounted
// volumes, the bookmarks or a folder chooser), what to do when a target
// exists, and the file masks with their history. OK writes the resolved
// target, the masks and the option into the job.
//
// The shell runs it modally:
//     CopyPanel dialog(isMoving, mainWindow);
//     dialog.setAction(action);
//     dialog.txtTarget()->setText(otherPaneFolder);
//     if (dialog.exec() != 1) return;   // the result is retCode
#include "jobs/Action.h"

#include <QDialog>
#include <QMutex>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class CopyPanel : public QDialog {
    Q_OBJECT
public:
    explicit CopyPanel(bool isMoving = false, QWidget* mainWindow = nullptr);

    bool isMoving() const { return isMoving_; }

    // The job being edited; its conflict option is shown at once.
    void setAction(ActionPtr action);
    ActionPtr action() const;

    // 1 after OK, 0 otherwise; the modal run ends with it.
    qint64 retCode() const { return retCode_; }

    QLineEdit* txtTarget() const { return txtTarget_; }
    QComboBox* popupOption() const { return popupOption_; }
    QComboBox* comboFilter() const { return comboFilter_; }
    QToolButton* quickTarget() const { return quickTarget_; }

    // The mask list keeps a text once (ignoring case), newest first, and
    // drops the last entry once it holds 11 or more.
    void addCombo(const QString& text);

    // The text as an absolute path with every link, "." and ".." resolved;
    // a relative text is taken from base, never from the process's current
    // folder. Nothing when it names no existing item.
    static std::optional<QString> resolveRealPath(const QString& text, const QString& base);

    // The mounted volumes the pull-down offers, in its order: "/" and the
    // volumes of the volumes folder, sorted ignoring case with digit runs
    // compared by value.
    static QStringList mountedVolumePaths();

public Q_SLOTS:
    void cmdOption(int index);
    void cmdSelectVolume(qint64 tag);
    void cmdSelectQuickTarget(qint64 tag);
    void cmdBrowse();
    void cmdChangeTarget();
    void cmdOK();
    void cmdCancel();
    // Every end of the modal run answers retCode.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildQuickTargetMenu();
    void chooseTarget(const QString& folder);

    QLineEdit* txtTarget_ = nullptr;
    QComboBox* popupOption_ = nullptr;
    QComboBox* comboFilter_ = nullptr;
    QToolButton* quickTarget_ = nullptr;
    QLabel* imageView = nullptr;

    const bool isMoving_;
    qint64 retCode_ = 0;
    mutable QMutex actionMutex_;
    ActionPtr action_;
};
