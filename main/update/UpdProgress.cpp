/*
 * Builds the modal window shown during update checks and downloads and feeds it from the update
 * dialog's DownloadProgress signal. The bar stays busy until a total is known, then counts in
 * thousandths. Cancelling only disables the button and cancels the update; the window stays for
 * its caller to close.
 */
#include "main/update/UpdProgress.h"

#include "main/update/UpdDlg.h"
#include "platform/ui/WindowScript.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

qint64 Kilobytes(qint64 Bytes)
{
    // Rounds up, so 1 byte shows as 1 KB, 1024 as 1 and 1025 as 2.
    return (Bytes + 1023) / 1024;
}

} // namespace

QString UpdateSizeText(qint64 Received, qint64 Total)
{
    // The Japanese locale supplies the thousands separator, e.g. 1,234,567 bytes give 1206 KB,
    // shown as "1,206 KB".
    const QLocale Japanese(QLocale::Japanese, QLocale::Japan);
    return QStringLiteral("%1 KB ／ %2 KB")
        .arg(Japanese.toString(Kilobytes(Received)), Japanese.toString(Kilobytes(Total)));
}

TUpdateProgress::TUpdateProgress(QWidget* Owner, const QString& Text, TUpdateDialog& Update)
    : QDialog(Owner), FUpdate(Update)
{
    setObjectName(QStringLiteral("UpdateProgress"));
    setWindowTitle(QStringLiteral("アップデート"));
    lblMsg = new QLabel(Text);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    pgbTransfer = new QProgressBar;
    pgbTransfer->setObjectName(QStringLiteral("pgbTransfer"));
    pgbTransfer->setMinimumWidth(320);
    // Until the first byte of a file the bar only says that the program is at work.
    pgbTransfer->setRange(0, 0);
    lblSize = new QLabel;
    lblSize->setObjectName(QStringLiteral("lblSize"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(lblSize, 1);
    Buttons->addWidget(btnCancel);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(lblMsg);
    Layout->addWidget(pgbTransfer);
    Layout->addLayout(Buttons);
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnCancel, &QPushButton::clicked, this, &TUpdateProgress::reject);
    connect(&Update, &TUpdateDialog::DownloadProgress, this, &TUpdateProgress::ShowProgress);
    setWindowModality(Qt::ApplicationModal);
    // Tests watch and cancel the transfer from outside, as a person would.
    ScriptWindow(this);
    show();
}

void TUpdateProgress::ShowProgress(qint64 Received, qint64 Total)
{
    // A total of 0 or less means the length is not known; the bar then stays busy and the size
    // text unchanged.
    if (Total <= 0)
        return;
    pgbTransfer->setRange(0, 1000);
    // Thousandths give a smooth bar for large files, e.g. 512 of 2048 bytes gives 250.
    pgbTransfer->setValue(static_cast<int>(Received * 1000 / Total));
    lblSize->setText(UpdateSizeText(Received, Total));
}

void TUpdateProgress::reject()
{
    // QDialog::reject is not called, so the window stays open. Disabling the button keeps a second
    // click from cancelling twice.
    btnCancel->setEnabled(false);
    FUpdate.Cancel();
}
