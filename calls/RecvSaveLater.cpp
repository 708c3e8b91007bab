/*
 * Queues the incoming-call window's failed automatic saves and retries them oldest first, showing
 * a failure at most once until the queue empties. SaveQuietly swaps in a write-failure hook that
 * records the failure, runs the save quietly, then puts the caller's hook back. Told uses Tell
 * when set, else a message box.
 */
#include "calls/RecvSaveLater.h"

#include "main/common/ProductInfo.h"
#include "main/tables/DBInfo.h"
#include "platform/db/TableErrorText.h"
#include "platform/msg/CoreMessage.h"
#include "platform/msg/MessageBoxFlags.h"

TLaterSaves LaterSaves;

bool TLaterSaves::SaveQuietly(TReceiveSave& Save, TRecvViewInput& Input, TFailure& Failure)
{
    Failure = {};
    const auto Hook = Save.Hooks.WriteFailed;
    Save.Hooks.WriteFailed = [&Failure](const QString& What, const QString& Cause) {
        // Only the first reported failure is kept, so later ones cannot replace the cause the box
        // names.
        if (Failure.What.isEmpty())
            Failure = {What, Cause};
    };
    bool Written = false;
    {
        TQuietOpen Quiet;
        TDMVxRelvo16* const Data = Save.Data();
        if (Data)
            (void)Data->TakeQuietFailures();
        try {
            Written = Save.SaveBeforeRefill(Input);
        } catch (const std::exception& Error) {
            Failure = {QString(), UserErrorText(Error)};
        }
        // A table that did not open: the data module's words say which and why.
        if (const QStringList Opens = Data ? Data->TakeQuietFailures() : QStringList();
            !Opens.isEmpty() && Failure.What.isEmpty())
            Failure = {Opens.join(QStringLiteral("\r\n")), QString()};
    }
    Save.Hooks.WriteFailed = Hook;
    return Written;
}

void TLaterSaves::Keep(const TReceiveSave& Save, const TRecvViewInput& Input)
{
    FKept.push_back({Save, Input});
}

void TLaterSaves::Retry(bool Tell)
{
    while (!FKept.empty()) {
        TFailure Failure;
        // A save is popped only after it is written, so one that fails again stays first and keeps
        // the order.
        if (!SaveQuietly(FKept.front().Save, FKept.front().Input, Failure)) {
            if (Tell)
                Told(Failure);
            return;
        }
        FKept.pop_front();
    }
    FTold = false;
}

void TLaterSaves::Told(const TFailure& Failure)
{
    // Only Retry clears FTold, once every kept save is written, so repeated failures show a single
    // box.
    if (FTold)
        return;
    FTold = true;
    const QString Text = FailureText(Failure);
    if (this->Tell)
        this->Tell(Text);
    else
        (void)CoreMessageBox(Text, ProductName, MB_OK | MB_ICONSTOP);
}

QString TLaterSaves::FailureText(const TFailure& Failure)
{
    QString Text = QStringLiteral("着信照会の内容を保存できませんでした  \r\n");
    if (!Failure.What.isEmpty())
        Text += Failure.What.trimmed() + QStringLiteral("  \r\n");
    if (!Failure.Cause.isEmpty())
        Text += Failure.Cause.trimmed() + QStringLiteral("  \r\n");
    return Text + QStringLiteral("保存できなかった内容は保持しており、次の着信のときにもう一度保存します  ");
}
