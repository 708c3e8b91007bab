#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The window over a print list while its job runs: the sheet in hand of how many, and "キャンセル",
// which ends the job after that sheet. It is modal, so that neither the list nor its settings window
// starts anything meanwhile; the windows of the calls that ring still come up.
class TPrintProgress final : public QDialog
{
public:
    TPrintProgress(QWidget* Owner, int Sheets);

    QLabel* lblProgress;
    QProgressBar* pbPrint;
    QPushButton* btnCancel;

    // Sheet (1-based) is being printed.
    void ShowSheet(int Sheet);
    [[nodiscard]] bool Cancelled() const { return FCancelled; }

protected:
    // "キャンセル", Esc and the close box alike end the job, never the window under it.
    void reject() override;

private:
    int FSheets;
    bool FCancelled = false;
};

// "一覧表を印刷しています  (3 / 1056 枚目)".
[[nodiscard]] QString PrintProgressText(int Sheet, int Sheets);
