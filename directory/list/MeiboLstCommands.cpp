/*
 * The list window's command handlers for search, page jump, add, inquiry and delete. Each one
 * opens a modal dialog or the record window while DialogOpen is held, so a second command that
 * arrives meanwhile is dropped. It then reloads through LoadPage and moves focus. The search
 * dialog reads and writes Pager.Condition, and the next load and any matching deletion both use
 * it. Inquiry looks up the selected row's RecNo in the Meibo table, and deletion hands Frame
 * callbacks that open the table only while they run.
 */
#include "calls/PagedLines.h"
#include "directory/list/MeiboLst.h"
#include "directory/record/MeiboVw.h"
#include "directory/search/MeiboSch.h"
#include "main/common/CallerRec.h"
#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/db/TableErrorText.h"

#include <QListWidget>
#include <QPushButton>

// The directory list's commands: the search conditions, the page jump, a new entry, the inquiry
// into an entry and deleting entries.

using namespace PagedLines;

void TMeiboList::btnSearchClick()
{
    // Re-entry while one of these dialogs is showing is ignored rather than queued.
    if (DialogOpen)
        return;
    TFlagGuard Guard(DialogOpen);
    {
        // The inner block ends the dialog's lifetime before the page reload below.
        TMeiboSearch Dialog(this);
        Dialog.setProperty("HelpContext", 38);
        Dialog.adjustSize();
        PlaceFormBottomRight(&Dialog, this, 15, 15);
        // The dialog starts from the conditions in force, and StoreConditions is reached only on
        // result 1, so cancelling leaves Pager.Condition untouched.
        Dialog.LoadConditions(Pager.Condition);
        if (Dialog.exec() != 1)
            return;
        Dialog.StoreConditions(Pager.Condition);
    }
    // Starts again at page 1, since new conditions can change how many pages there are.
    LoadPage(0, 1);
    // Focus goes to the list when it has lines, to the search button when conditions left it
    // empty, and otherwise to the add button.
    if (lbxAddMeibo->count() > 0)
        lbxAddMeibo->setFocus();
    else if (Pager.Condition.HasConditions)
        btnSearch->setFocus();
    else
        btnAdd->setFocus();
}

void TMeiboList::bbtnPageJumpClick()
{
    if (DialogOpen)
        return;
    TFlagGuard Guard(DialogOpen);
    constexpr int HelpContextPageJump = 37;
    // A zero answer means no page was chosen, and the current page stays.
    if (const int Page = AskJumpPage(this, HelpContextPageJump, Pager))
        LoadPage(0, Page);
    if (lbxAddMeibo->count() > 0)
        lbxAddMeibo->setFocus();
}

int TMeiboList::RunRecordWindow(const TCallerRecord* Record)
{
    // Shared by add, which passes a null Record, and inquiry; both callers treat an exec result of
    // 1 as a change and reload.
    TMeiboView View(FData, FSettings, FSettingsFolder, this);
    View.ShowRecord(Record);
    lbxAddMeibo->viewport()->update();
    return View.exec();
}

void TMeiboList::btnAddClick()
{
    if (DialogOpen)
        return;
    TFlagGuard Guard(DialogOpen);
    // Page 0 reloads the current page instead of jumping to another.
    if (RunRecordWindow(nullptr) == 1)
        LoadPage(0, 0);
    FocusListOrAdd();
}

void TMeiboList::lbxAddMeiboDblClick()
{
    btnInquiryClick();
}

void TMeiboList::btnInquiryClick()
{
    // Also refused while Loading, not only while a dialog is open.
    if (DialogOpen || Loading)
        return;
    TFlagGuard Guard(DialogOpen);
    const QList<QListWidgetItem*> Selected = lbxAddMeibo->selectedItems();
    // Exactly one line is needed: with several, the user is told and the list keeps focus; with
    // none, focus just moves.
    if (Selected.size() != 1) {
        if (Selected.size() > 1) {
            Message(QStringLiteral("照会するには１件だけ選択してください  "), MB_OK | MB_ICONINFORMATION);
            lbxAddMeibo->setFocus();
        } else {
            FocusListOrAdd();
        }
        return;
    }
    TCallerRecord Record;
    try {
        // TTableUse opens Meibo for this block only; every use below checks Opened first.
        TTableUse Use(FData, TDataTable::Meibo);
        if (Use.Opened())
            FData.Meibo()->SetIndexName(QString());
        // The item's RecNoRole data is the row's RecNo, so a row deleted since the page was loaded
        // ends here with the not-found message.
        if (!Use.Opened() || !FData.Meibo()->FindKey({Selected.first()->data(RecNoRole).toInt()})) {
            Message(QStringLiteral("該当するデータが見つかりませんでした  "), MB_OK | MB_ICONSTOP);
            return;
        }
        MeiboRowToRecord(*FData.Meibo(), Record);
    } catch (const Exception& Error) {
        Message(UserErrorText(Error), MB_OK | MB_ICONSTOP);
        return;
    }
    // FViewedRecNo holds the entry's RecNo only while its window is open and goes back to -1
    // afterwards.
    FViewedRecNo = Record.RecNo;
    const int Result = RunRecordWindow(&Record);
    ClearCallerRecord(&Record);
    FViewedRecNo = -1;
    // Result 1 reloads in place; otherwise the rows are unchanged and only a repaint follows the
    // reset of FViewedRecNo.
    if (Result == 1) {
        LoadPage(0, 0);
        FocusListOrAdd();
    } else {
        lbxAddMeibo->viewport()->update();
    }
}

void TMeiboList::btnDeleteClick()
{
    if (DialogOpen || Loading)
        return;
    // The count is taken before any dialog changes the selection.
    const int SelectedCount = static_cast<int>(lbxAddMeibo->selectedItems().size());
    // With DeleteType set and lines on the list, the user picks between the selected lines and
    // every matching row; otherwise only the selected lines go, after confirmation.
    if (FSettings.DeleteType && lbxAddMeibo->count() > 0) {
        constexpr int HelpContextDeleteTarget = 46;
        TDeleteChoice Choice = TDeleteChoice::None;
        {
            // The guard covers only the question, so the deletion runs after DialogOpen is
            // released.
            TFlagGuard Guard(DialogOpen);
            Choice = AskDeleteTarget(this, QStringLiteral("登録名簿　削除"), HelpContextDeleteTarget, SelectedCount);
        }
        if (Choice != TDeleteChoice::None)
            Choice == TDeleteChoice::Matching ? DeleteMatching() : DeleteSelected();
        return;
    }
    if (SelectedCount > 0 && ConfirmDeletion(this, SelectedCount))
        DeleteSelected();
}

void TMeiboList::DeleteSelected()
{
    // The callback opens Meibo for its own span and answers the deleted RecNos, or an empty list
    // when the table does not open.
    Frame.DeleteSelectedLines([this](const QList<int>& RecNos) {
        TTableUse Use(FData, TDataTable::Meibo);
        return Use.Opened() ? DeleteRowsByRecNo(*FData.Meibo(), RecNos) : QList<int>();
    });
    FocusListOrAdd();
}

void TMeiboList::DeleteMatching()
{
    // Answers 0 deleted when the table cannot be opened.
    Frame.DeleteMatchingLines([this] {
        TTableUse Use(FData, TDataTable::Meibo);
        return Use.Opened() ? Pager.DeleteMatching(*FData.Meibo()) : 0;
    });
    FocusListOrAdd();
}
