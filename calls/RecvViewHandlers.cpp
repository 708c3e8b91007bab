/*
 * Handles the incoming-call window's buttons, its registration and silent save, the lock and the
 * keyboard. Each nested dialog or tool runs inside a TNestedGuard, which sets RefillGuard so the
 * call pipeline does not refill the window under it, and on leaving sets the guard back to the
 * lock state. Registration and the silent save both gather the controls into an input, hand it to
 * TReceiveSave and write the numbers back with ApplyInput; a failed silent save either stays due
 * or goes to LaterSaves as a detached copy. eventFilter routes input-method, focus and Enter
 * events to the helpers at the end.
 */
#include "calls/RecvSaveLater.h"
#include "calls/RecvView.h"
#include "calls/RecvViewText.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonText.h"
#include "main/common/FormParts.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ShellActions.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"
#include "main/identify/AppSub.h"
#include "main/settings/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

// The incoming-call window's handlers: its buttons, the registration, the lock and the keys.

using namespace RecvViewText;

// The guard never counts nesting: it raises the flag on entry, and its end writes the lock state
// back.
TReceiveView::TNestedGuard::TNestedGuard(TReceiveView& View, bool Hourglass) : FView(View), FHourglass(Hourglass)
{
    FView.FRefillGuard = true;
    if (FHourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

TReceiveView::TNestedGuard::~TNestedGuard()
{
    if (FHourglass)
        QApplication::restoreOverrideCursor();
    // Restoring from FLocked rather than to false keeps a locked window guarded after a nested
    // dialog ends.
    FView.FRefillGuard = FView.FLocked;
}

// Tel2 gets only the caret at its end; the other targets get their whole text selected.
void TReceiveView::FocusAfterStop(TRecvFocus Focus)
{
    switch (Focus) {
    case TRecvFocus::Tel1:
        SelectAllAndFocus(edtTel1);
        break;
    case TRecvFocus::Tel2:
        CaretToEnd(edtTel2);
        break;
    case TRecvFocus::Tel2All:
        SelectAllAndFocus(edtTel2);
        break;
    case TRecvFocus::FbTel:
        SelectAllAndFocus(edtFbTel);
        break;
    case TRecvFocus::None:
        break;
    }
}

// On failure with HistoryTakesCalls false the save stays due (FSaveDue) for KeepDueSave or a later
// try; with it true the failure is reported and a detached copy goes to LaterSaves, so nothing
// stays due.
void TReceiveView::SaveBeforeRefill(bool HistoryTakesCalls)
{
    TRecvViewInput Input = GatherInput();
    TLaterSaves::TFailure Failure;
    const bool Saved = TLaterSaves::SaveQuietly(FSave, Input, Failure);
    // The numbers are written back whether or not the save succeeded.
    ApplyInput(Input);
    FSaveDue = !Saved;
    // The window follows the new call all the same; what it showed is written with a later call.
    if (!Saved && HistoryTakesCalls) {
        LaterSaves.Told(Failure);
        LaterSaves.Keep(DetachedSave(), Input);
        FSaveDue = false;
    }
}

// The input is gathered now, so the later save carries the window's current values, not those of
// the failed try.
void TReceiveView::KeepDueSave()
{
    if (!FSaveDue)
        return;
    LaterSaves.Keep(DetachedSave(), GatherInput());
    FSaveDue = false;
}

// The copy has no message and write-failure hooks, so a later save runs without prompts; its
// pick-list hook finds the window through the global ReceiveView when it runs, since this window
// may be gone by then. A negative list means the rank list, any other the select item of that
// number.
TReceiveSave TReceiveView::DetachedSave() const
{
    TReceiveSave Save = FSave;
    Save.Hooks.Message = nullptr;
    Save.Hooks.WriteFailed = nullptr;
    Save.Hooks.PickListChanged = [](int List) {
        if (ReceiveView && List < 0)
            ReceiveView->ReloadRankList();
        else if (ReceiveView)
            ReceiveView->ReloadSelectItemList(List);
    };
    return Save;
}

void TReceiveView::btnAddUpdClick()
{
    RegisterCaller();
}

// The save runs under a guard with the hourglass, so no refill can happen while its prompts are
// open.
void TReceiveView::RegisterCaller()
{
    TRecvViewInput Input = GatherInput();
    TRecvFocus Focus = TRecvFocus::None;
    TRegisterResult Result = TRegisterResult::Stopped;
    {
        TNestedGuard Guard(*this, true);
        Result = FSave.RegisterCaller(Input, Focus);
    }
    ApplyInput(Input);
    // A saved caller closes the window with result 1; a stopped or failed save keeps it open and
    // puts the focus where the save asked.
    if (Result == TRegisterResult::Saved) {
        done(1);
        return;
    }
    if (Result == TRegisterResult::Failed && FSave.IsExisting()) {
        pnlDivision->setText(TextExisting);
        pnlDivision->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        btnAddUpd->setText(CaptionUpdate);
    }
    FocusAfterStop(Focus);
}

void TReceiveView::BringForward()
{
    if (FTables.Settings.NotMoveFocus)
        return;
    // Topmost and back again is what raises a window above all others; a window manager does this
    // with raise and activation. With [SCREEN VIEW] TopView the main window keeps its stay-on-top
    // flag by itself, so raising this one takes nothing from it.
    raise();
    ForceForegroundWindow(this);
}

void TReceiveView::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

// The caret goes to the number that rang: a nonzero TelIndex means edtTel2 in the plain mode.
void TReceiveView::FormShow()
{
    BringForward();
    ApplyMode();
    if (FernbookMode())
        CaretToEnd(edtFbTel);
    else
        CaretToEnd(FSave.CallRecord().TelIndex != 0 ? edtTel2 : edtTel1);
}

// Escape and closing the window go through the cancel button, ending with result 2.
void TReceiveView::reject()
{
    btnCancelClick();
}

void TReceiveView::btnCancelClick()
{
    done(2);
}

// The extra buttons in FLockedButtons are visible only while locked, and RefillGuard follows the
// lock so the pipeline does not refill a locked window.
void TReceiveView::btnLockUnlockClick()
{
    FLocked = !FLocked;
    btnLockUnlock->setText(FLocked ? CaptionUnlock : CaptionLock);
    for (QToolButton* Button : FLockedButtons)
        Button->setVisible(FLocked);
    FRefillGuard = FLocked;
}

void TReceiveView::bbtnExchangeClick()
{
    const QString First = edtTel1->text();
    ShowInEdit(edtTel1, edtTel2->text());
    ShowInEdit(edtTel2, First);
    CaretToEnd(edtTel1);
}

// A missing dictionary tool makes the button do nothing, the caret included.
void TReceiveView::bbtnDicSch(int Tag)
{
    if (!ReceiveViewTools.DicSearch)
        return;
    {
        TNestedGuard Guard(*this, false);
        ReceiveViewTools.DicSearch(*this, Tag);
    }
    // The caption marks the address-book number as searched; GatherInput reads it back as
    // FbTelSearched.
    if (Tag == 4) {
        lblFbTelMain->setText(SearchedTelCaption);
        // The search may have found the caller in the address book, or lost it.
        ShowFbCaption();
    }
    // The tag is clamped to 0..5 and tags 4 and 5 both lead to edtFbTel; tag 3 puts the caret at
    // the end of edtTdfkn.
    QLineEdit* Target[] = {edtTel1, edtTel2, edtPos, edtTdfkn, edtFbTel, edtFbTel};
    CaretToEnd(Target[std::clamp(Tag, 0, 5)]);
}

void TReceiveView::bbtnEditListClick(int Tag)
{
    if (!ReceiveViewTools.EditLists)
        return;
    int Changed = 0;
    {
        TNestedGuard Guard(*this, true);
        Changed = ReceiveViewTools.EditLists(*this, Tag);
    }
    // Bit 1 is the rank list and bits 2, 4 and 8 the select items 1..3: Changed 6 reloads select
    // items 1 and 2.
    if (Changed & 1)
        ReloadRankList();
    for (int N = 0; N < 3; ++N)
        if (Changed & (2 << N))
            ReloadSelectItemList(N);
    QComboBox* Combos[] = {cbxRank, cbxSelectItem1, cbxSelectItem2, cbxSelectItem3};
    // The focus goes to the combo of the list edited, tag clamped to 0..3.
    Combos[std::clamp(Tag, 0, 3)]->setFocus();
}

void TReceiveView::bbtnMapClick()
{
    if (!ReceiveViewTools.Map)
        return;
    TNestedGuard Guard(*this, true);
    ReceiveViewTools.Map(*this);
}

void TReceiveView::bbtnDialClick()
{
    if (!ReceiveViewTools.Dial)
        return;
    QStringList Numbers;
    // The address-book mode dials the main number first, then each combo number; the plain mode
    // hands both edits, even an empty one.
    if (FernbookMode()) {
        Numbers << TrimBlanks(edtFbTel->text());
        for (int I = 0; I < cbxFbTel->count(); ++I)
            Numbers << TrimBlanks(cbxFbTel->itemText(I));
    } else {
        Numbers << TrimBlanks(edtTel1->text()) << TrimBlanks(edtTel2->text());
    }
    TNestedGuard Guard(*this, true);
    ReceiveViewTools.Dial(*this, Numbers);
}

void TReceiveView::bbtnEMailClick()
{
    SendMailTo(this, edtEMail);
}

// With no selected file, the button hands the focus to the note instead.
void TReceiveView::bbtnOpenExtFileClick()
{
    const QTreeWidgetItem* Item = lvExtFile->currentItem();
    if (!Item || !Item->isSelected()) {
        mmoNote->setFocus();
        return;
    }
    // The path opened is the item's column 1 text followed by its column 2 text.
    OpenAttachedFile(this, Item->text(1) + Item->text(2));
}

// A tool that is not installed makes its button do nothing; an installed one runs guarded, with
// the hourglass.
void TReceiveView::RunPrintTool(const std::function<void(TReceiveView&)>& Tool)
{
    if (!Tool)
        return;
    TNestedGuard Guard(*this, true);
    Tool(*this);
}

void TReceiveView::bbnMemoPrintSetClick()
{
    RunPrintTool(ReceiveViewTools.MemoPrintSet);
}

void TReceiveView::bbtnCopyClick()
{
    RunPrintTool(ReceiveViewTools.Copy);
}

void TReceiveView::bbtnMemoPrintClick()
{
    RunPrintTool(ReceiveViewTools.MemoPrint);
}

void TReceiveView::bbtnPrintClick()
{
    RunPrintTool(ReceiveViewTools.ScreenPrint);
}

void TReceiveView::nmedtNameConvertNeed(QObject* Sender, TNameDicKind Kind, bool Show, const QString& Value)
{
    // Only the two name edits are connected here, so the sender is taken to be a TNMDEdit.
    if (ReceiveViewTools.ConvertNeed)
        ReceiveViewTools.ConvertNeed(*this, *static_cast<TNMDEdit*>(Sender), static_cast<int>(Kind), Show, Value);
}

void TReceiveView::nmedtNameConvertKeyDown(QObject*, unsigned& Key, bool& Result)
{
    // Without the tool, Result keeps whatever the edit put in it.
    if (ReceiveViewTools.ConvertKeyDown)
        Result = ReceiveViewTools.ConvertKeyDown(*this, Key);
}

bool TReceiveView::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::InputMethod:
        if (Watched == edtCorpKana)
            return edtCorpKanaInputMethod(static_cast<QInputMethodEvent*>(Event));
        break;
    case QEvent::FocusIn:
        if (auto* Edit = qobject_cast<QLineEdit*>(Watched))
            EditFocusIn(Edit, static_cast<QFocusEvent*>(Event));
        break;
    case QEvent::KeyPress:
        // An Enter that EnterKeyPress takes is eaten; one it declines goes on to the control.
        if (const int Key = static_cast<QKeyEvent*>(Event)->key(); Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            if (EnterKeyPress(Watched))
                return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}

bool TReceiveView::edtCorpKanaInputMethod(QInputMethodEvent* Input)
{
    // The company's reading is kept in half-width katakana, whatever the input method produces.
    return CommitAsHalfKana(edtCorpKana, Input);
}

void TReceiveView::EditFocusIn(QLineEdit* Edit, const QFocusEvent* Focus)
{
    // The edits do not select their text when tabbed into (the dialog's first focus included):
    // the caret goes behind the last character instead.
    const auto Reason = Focus->reason();
    // The caret move is queued so that it runs after the line edit's own focus handling, which
    // would otherwise leave its text selected.
    if (Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason)
        QMetaObject::invokeMethod(
            Edit, [Edit] { Edit->setCursorPosition(static_cast<int>(Edit->text().size())); }, Qt::QueuedConnection);
}

// Returns true when it moved the focus or pressed a button, false to leave the key to the control.
bool TReceiveView::EnterKeyPress(QObject* Control)
{
    // An editable combo reports the key through its line edit.
    for (QComboBox* Combo : {cbxRank, cbxSelectItem1, cbxSelectItem2, cbxSelectItem3})
        if (Control == Combo->lineEdit())
            Control = Combo;
    // The note takes Enter as a new line, whether the key came through the edit or its viewport.
    if (Control == mmoNote || Control == mmoNote->viewport())
        return false;
    if (auto* Button = qobject_cast<QAbstractButton*>(Control)) {
        // Enter presses the focused button, where the walk below leads it (a search button, say).
        Button->click();
        return true;
    }

    const auto Blank = [](const QLineEdit* Edit) { return TrimBlanks(Edit->text()).isEmpty(); };
    const auto GoEnd = [](QLineEdit* Edit) { CaretToEnd(Edit); };
    // A search button without its dictionary cannot take the focus; Enter then goes on to the field.
    const auto Search = [](const QToolButton* Button) { return Button->isEnabled(); };
    if (Control == edtTel1) {
        // With the prefecture blank and the search enabled, Enter lands on the search button and a
        // second Enter presses it; otherwise the caret goes to the end of edtTel2.
        Blank(edtTdfkn) && Search(bbtnTel1Search) ? bbtnTel1Search->setFocus() : GoEnd(edtTel2);
    } else if (Control == edtTel2) {
        Blank(edtTel1) && Blank(edtTdfkn) && Search(bbtnTel2Search) ? bbtnTel2Search->setFocus() : GoEnd(edtPos);
    } else if (Control == edtFbTel) {
        Blank(edtTdfkn) && Search(bbtnFbTel1Search) ? bbtnFbTel1Search->setFocus() : cbxFbTel->setFocus();
    } else if (Control == edtPos) {
        Blank(edtTdfkn) && Search(bbtnPosSearch) ? bbtnPosSearch->setFocus() : GoEnd(edtTdfkn);
    } else if (Control == edtAdrs1) {
        GoEnd(edtAdrs2);
    } else if (Control == edtAdrs2) {
        GoEnd(edtAdrs3);
    } else if (Control == edtAdrs3) {
        GoEnd(edtCorpKana);
    } else if (Control == edtEMail) {
        cbxRank->setFocus();
    } else if (Control == cbxRank) {
        cbxSelectItem1->setFocus();
    } else if (Control == cbxSelectItem1) {
        cbxSelectItem2->setFocus();
    } else if (Control == cbxSelectItem2) {
        cbxSelectItem3->setFocus();
    } else if (Control == cbxSelectItem3) {
        lvExtFile->setFocus();
    } else if (Control == lvExtFile || Control == lvExtFile->viewport()) {
        mmoNote->setFocus();
    } else if (auto* Widget = qobject_cast<QWidget*>(Control);
               Widget &&
               (Control == cbxFbTel || Control == edtTdfkn || Control == edtCorpKana || Control == edtCorpKanji ||
                Control == nmedtNameKana || Control == nmedtNameKanji || Control == cbxPrivCorp ||
                Control == edtMemo1 || Control == edtMemo2 || Control == edtMemo3)) {
        focusNextChild();
        if (auto* Edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            GoEnd(Edit);
    } else {
        // Any control not listed keeps the key.
        return false;
    }
    return true;
}
