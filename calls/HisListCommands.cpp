/*
 * Each command returns at once while Busy is set, and the inquiry and deletion also while Loading
 * is set or FData is absent, so a second click during a dialog or a load does nothing. The RecvHis
 * table is held through a TTableUse only while the table work runs. The search dialog, the
 * delete-target question and the modal view each run inside a TIdleOff scope. The inquiry reads
 * the selected row by its RecNo, builds a caller record and passes it to OpenReceiveView.
 * Deletions go through Frame, which gets back from the lambdas here what was actually deleted.
 */
#include "calls/HisList.h"
#include "calls/HisListParts.h"
#include "calls/HisSch.h"
#include "main/common/CallerRec.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonText.h"
#include "main/common/MsgBoxPos.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/db/TableErrorText.h"

#include <QListWidget>
#include <QPushButton>

// The call-history list's commands: the search conditions, the inquiry into a call, deleting rows
// and the purge of old ones.

using namespace HisListParts;
using namespace PagedLines;

void THistoryList::OpenReceiveView(const TCallerRecord& Record)
{
    if (!ReceiveViewLink.Installed())
        return;
    // An open view is reused only when NewDataView is set and RefillGuard does not hold;
    // FShownCallRecNo then marks the shown call's row and the list is asked to repaint.
    if (ReceiveViewLink.Exists()) {
        if (!FSettings.NewDataView || ReceiveViewLink.RefillGuard())
            return;
        FShownCallRecNo = Record.HisRecNo;
        lbxRecvHis->viewport()->update();
        ReceiveViewLink.ShowCall(Record);
        ReceiveViewLink.BringForward();
        return;
    }
    // A modal view opens only while IdleFlag is set; otherwise the request is dropped.
    if (!*IdleFlag)
        return;
    FShownCallRecNo = Record.HisRecNo;
    lbxRecvHis->viewport()->update();
    int Result = 0;
    {
        TIdleOff Modal(IdleFlag);
        Result = ReceiveViewLink.ShowModal(this, Record);
    }
    // The mark is cleared once the modal view closes; result 1 reloads the page, and any other
    // result only repaints the list.
    FShownCallRecNo = -1;
    if (Result == 1) {
        LoadPage(0, 0);
        if (isVisible())
            FocusListOrCancel();
    } else {
        lbxRecvHis->viewport()->update();
    }
}

void THistoryList::PurgeOldRows()
{
    if (!FData)
        return;
    // Limit is today's day number since 1899-12-30 less DeleteDay: with today at day 45000 and
    // DeleteDay 30 it is 44970, and rows whose truncated date is 44970 or earlier are purged.
    const int Limit = static_cast<int>(QDate(1899, 12, 30).daysTo(QDate::currentDate())) - FSettings.DeleteDay;
    TTableUse Use(*FData, TDataTable::RecvHis);
    if (!Use.Opened())
        return;
    try {
        // The confirmation runs once, just before the first deletion, so it is asked only when an
        // old row exists; with AutoDelConfirm off it passes without asking, and any answer but No
        // goes ahead.
        PurgeHistoryRows(*FData->RecvHis(), Limit, [this] {
            if (!FSettings.AutoDelConfirm)
                return true;
            return Message(this,
                           QStringLiteral("着信対応履歴に指定日数  ") + QString::number(FSettings.DeleteDay) +
                               QStringLiteral("日を経過したデータが存在します  ") + QStringLiteral("\r\n") +
                               QStringLiteral("削除してもよろしいですか？  "),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDNO;
        });
    } catch (const Exception& Error) {
        Message(this, UserErrorText(Error), MB_OK | MB_ICONSTOP);
    }
}

void THistoryList::btnSearchClick()
{
    if (Busy)
        return;
    TFlagGuard Guard(Busy);
    TIdleOff Modal(IdleFlag);
    THistorySearch Dialog(this);
    Dialog.setProperty("HelpContext", 25);
    Dialog.adjustSize();
    PlaceFormBottomRight(&Dialog, this, 15, 15);
    Dialog.LoadConditions(FCondition);
    // Cancelling leaves FCondition and the list untouched.
    if (Dialog.exec() != 1)
        return;
    Dialog.StoreConditions(FCondition);
    ApplyWeekdayColours();
    LoadPage(0, 1);
    if (lbxRecvHis->count() > 0)
        lbxRecvHis->setFocus();
    else if (FCondition.HasConditions)
        btnSearch->setFocus();
    else
        btnCancel->setFocus();
}

void THistoryList::lbxRecvHisDblClick()
{
    btnInquiryClick();
}

void THistoryList::btnInquiryClick()
{
    if (Busy || Loading || !FData)
        return;
    TFlagGuard Guard(Busy);
    const QList<QListWidgetItem*> Selected = lbxRecvHis->selectedItems();
    // Exactly one row must be selected; with none, focus simply returns, and with several a
    // message says why first.
    if (Selected.size() != 1) {
        if (Selected.size() > 1)
            Message(this, QStringLiteral("照会するには１件だけ選択してください  "), MB_OK | MB_ICONINFORMATION);
        FocusListOrCancel();
        return;
    }
    TCallerRecord Record;
    try {
        TTableUse Use(*FData, TDataTable::RecvHis);
        TTable& Table = *FData->RecvHis();
        // The index name is cleared so FindKey looks up the RecNo stored with the selected item.
        if (Use.Opened())
            Table.SetIndexName(QString());
        if (!Use.Opened() || !Table.FindKey({Selected.first()->data(RecNoRole).toInt()})) {
            Message(this, NotFoundText, MB_OK | MB_ICONSTOP);
            return;
        }
        const QString Tel = TrimBlanks(Table.FieldByName(QStringLiteral("Tel")).AsString());
        // SchTel is read before PreviousCallTime moves the cursor; it later puts the number that
        // rang first among the numbers searched.
        const QString SchTel = Table.FieldByName(QStringLiteral("SchTel")).AsString();
        if (IdentifyCaller) {
            IdentifyCaller(FSettings.EarlierSearch, false, Tel, Record);
        } else {
            // Without the directory look-up the record carries the number as it rang.
            Record.Tel[0] = Tel;
            Record.SchTel[0] = IsCallerNumberCode(Tel) ? Tel : DigitsOnly(Tel);
        }
        // This reads the current row too, so it must run before PreviousCallTime changes the index
        // and range.
        TakeOverHistoryRow(Table, Record);
        if (FSettings.BeforeRecvDateTime) {
            const double Before = PreviousCallTime(Table, PreviousCallNumbers(Record, SchTel), Record.RecvDateTime);
            // PreviousCallTime answers 0 when there is no earlier call; the record then keeps its
            // own value.
            if (Before > 0)
                Record.BeforeRecvDateTime = Before;
        }
    } catch (const Exception& Error) {
        Message(this, UserErrorText(Error), MB_OK | MB_ICONSTOP);
        return;
    }
    OpenReceiveView(Record);
    ClearCallerRecord(&Record);
}

void THistoryList::btnDeleteClick()
{
    if (Busy || Loading || !FData)
        return;
    TFlagGuard Guard(Busy);
    const int SelectedCount = static_cast<int>(lbxRecvHis->selectedItems().size());
    // With DeleteType set, a non-empty list asks whether to delete the selection or all matching
    // rows; an empty list falls to the plain path, which with nothing selected does nothing.
    if (FSettings.DeleteType && lbxRecvHis->count() > 0) {
        constexpr int HelpContextDeleteTarget = 34;
        TDeleteChoice Choice = TDeleteChoice::None;
        {
            TIdleOff Modal(IdleFlag);
            Choice =
                AskDeleteTarget(this, QStringLiteral("着信対応履歴　削除"), HelpContextDeleteTarget, SelectedCount);
        }
        if (Choice != TDeleteChoice::None)
            Choice == TDeleteChoice::Matching ? DeleteAllMatching() : DeleteSelected();
        return;
    }
    if (SelectedCount > 0 && ConfirmDeletion(this, SelectedCount))
        DeleteSelected();
}

void THistoryList::DeleteSelected()
{
    // Frame gets back only the RecNos actually deleted, or an empty list when the table cannot be
    // opened.
    Frame.DeleteSelectedLines([this](const QList<int>& RecNos) {
        TTableUse Use(*FData, TDataTable::RecvHis);
        return Use.Opened() ? DeleteHistoryRows(*FData->RecvHis(), RecNos) : QList<int>();
    });
    FocusListOrCancel();
}

void THistoryList::DeleteAllMatching()
{
    Frame.DeleteMatchingLines([this] {
        TTableUse Use(*FData, TDataTable::RecvHis);
        // The pager takes the list's current conditions and weekday buttons, so the deletion
        // covers what the list filters; it answers 0 when the table cannot be opened.
        Pager.Condition = FCondition;
        Pager.Weekdays = WeekdayState();
        return Use.Opened() ? Pager.DeleteMatching(*FData->RecvHis()) : 0;
    });
    FocusListOrCancel();
}
