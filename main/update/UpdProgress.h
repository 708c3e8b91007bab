#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TUpdateDialog;

// The window over a check by hand and over every download of an update: what the program waits for,
// how much of the update has come, and a キャンセル that gives the transfer up. It is modal to the whole
// program while it is shown, so that nothing started meanwhile can touch the check's state, and it
// answers throughout: the transfer waits in an event loop that serves it.
class TUpdateProgress : public QDialog
{
public:
    // Shown at once over Owner; Update is cancelled through it.
    TUpdateProgress(QWidget* Owner, const QString& Text, TUpdateDialog& Update);

    QLabel* lblMsg = nullptr;
    QProgressBar* pgbTransfer = nullptr;
    QLabel* lblSize = nullptr;
    QPushButton* btnCancel = nullptr;

    void ShowProgress(qint64 Received, qint64 Total);

protected:
    // Esc and the close box give the transfer up as キャンセル does; the caller closes the window.
    void reject() override;

private:
    TUpdateDialog& FUpdate;
};

// The size of an update as the window gives it: whole KB, rounded up, with thousands separators.
[[nodiscard]] QString UpdateSizeText(qint64 Received, qint64 Total);
