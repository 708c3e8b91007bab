/*
 * ShowCall puts a call record into the save object and fills the window from the record as the
 * save then holds it: ring times, the numbers, names and memos, pick lists, position, message
 * panel, note and attached files, and whether the caller is new or existing. In the plain mode the
 * first two slots go into two edits; in the address-book mode the slot that rang goes into one
 * edit and the other filled slots into a combo. GatherInput reads the controls back into the input
 * that TReceiveSave works on, and ApplyInput writes the save's numbers back afterwards. The
 * position and the message colour live in fields, since no control holds them.
 */
#include "calls/RecvView.h"
#include "calls/RecvViewText.h"
#include "main/common/CallerFields.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonText.h"
#include "main/common/FormParts.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"
#include "main/identify/AppSub.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "main/tables/HisInfo.h"
#include "platform/db/TableDays.h"
#include "platform/ui/WindowLog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

// Filling the incoming-call window from a call and reading it back for the save.

using namespace RecvViewText;

namespace {

// A time that does not convert gives an empty label rather than a broken date.
QString DateText(double Days)
{
    const QDateTime Time = DaysToDateTime(Days);
    return Time.isValid() ? Time.toString(QStringLiteral("yyyy年 MM月 dd日")) : QString();
}

QString TimeText(double Days)
{
    const QDateTime Time = DaysToDateTime(Days);
    return Time.isValid() ? Time.toString(QStringLiteral("hh時 mm分 ss秒")) : QString();
}

} // namespace

void TReceiveView::ShowCall(const TCallerRecord& Record)
{
    // Any save still due is dropped here, so a caller that wants to keep it must call KeepDueSave
    // before ShowCall.
    FSaveDue = false;
    FSave.SetCallRecord(Record);
    // The fill reads the record back from the save, not the argument, so it shows what the save
    // will work on.
    const TCallerRecord& R = FSave.CallRecord();

    pnlPrevDate->setText(DateText(R.BeforeRecvDateTime));
    pnlPrevTime->setText(TimeText(R.BeforeRecvDateTime));
    pnlDate->setText(DateText(R.RecvDateTime));
    pnlTime->setText(TimeText(R.RecvDateTime));

    // A slot shows its number only when its search form has at least one digit; with SchTel[0]
    // blank, edtTel1 stays empty even when Tel[0] has text.
    const auto NumberOf = [&R](int Slot) {
        return DigitsOnly(R.SchTel[Slot]).isEmpty() ? QString() : TrimBlanks(R.Tel[Slot]);
    };
    if (!FernbookMode()) {
        ShowInEdit(edtTel1, NumberOf(0));
        ShowInEdit(edtTel2, NumberOf(1));
        setWindowTitle(CaptionView);
    } else {
        // The mask keeps the ringing slot in 0..3: TelIndex 5 gives slot 1.
        const int K = R.TelIndex & 3;
        cbxFbTel->clear();
        // When the slot that rang has no number, the main edit is cleared and the combo stays
        // empty, even if other slots hold numbers.
        if (!NumberOf(K).isEmpty()) {
            ShowInEdit(edtFbTel, NumberOf(K));
            for (int Slot = 0; Slot < TCallerRecord::SlotCount; ++Slot)
                if (Slot != K && !NumberOf(Slot).isEmpty())
                    cbxFbTel->addItem(NumberOf(Slot));
            cbxFbTel->setCurrentIndex(cbxFbTel->count() > 0 ? 0 : -1);
        } else {
            edtFbTel->clear();
        }
        ShowFbCaption();
    }

    ShowCallerAddressAndNames(*this, R);
    ShowCallerMemos(*this, R);
    // A PrivCorp outside the combo's items leaves nothing chosen.
    cbxPrivCorp->setCurrentIndex(R.PrivCorp >= 0 && R.PrivCorp < cbxPrivCorp->count() ? R.PrivCorp : -1);

    // The address-book mode shows any rank text as it came; the plain mode takes only a rank found
    // in the list, exactly and case-sensitively, and leaves the box blank otherwise.
    cbxRank->setCurrentIndex(-1);
    cbxRank->setEditText(QString());
    if (!R.Rank.isEmpty()) {
        if (FernbookMode()) {
            cbxRank->setEditText(R.Rank);
        } else {
            const int Index = cbxRank->findText(R.Rank, Qt::MatchExactly | Qt::MatchCaseSensitive);
            cbxRank->setCurrentIndex(Index);
            if (Index < 0)
                cbxRank->setEditText(QString());
        }
    }

    cbxSelectItem1->setEditText(TrimBlanks(R.SelItem1));
    cbxSelectItem2->setEditText(TrimBlanks(R.SelItem2));
    cbxSelectItem3->setEditText(TrimBlanks(R.SelItem3));

    // Neither value has a control; GatherInput and the map tool read them from these fields.
    FCurLatitude = R.Latitude;
    FCurLongitude = R.Longitude;

    ShowMessagePanel(R.Msg == 1, TrimBlanks(R.Msg1), TrimBlanks(R.Msg2), R.BGColor);
    // The note comes from the save's own note text, not straight from the record's lines.
    mmoNote->setPlainText(FSave.NoteText());
    FillExtFiles(R.ExtFile);

    // RegisterCaller repeats this red existing-caller look when a save fails on an existing
    // caller.
    if (FSave.IsExisting()) {
        pnlDivision->setText(TextExisting);
        pnlDivision->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        btnAddUpd->setText(CaptionUpdate);
    } else {
        pnlDivision->setText(TextNew);
        pnlDivision->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
        btnAddUpd->setText(CaptionRegister);
    }
    ShowEditsFromTheirStart(this);
    LogWindowState(this);
}

void TReceiveView::ShowMessagePanel(bool Shown, const QString& Line1, const QString& Line2, const QString& Color)
{
    // The division label and the message panel share one place: exactly one of them is visible.
    pnlDivision->setVisible(!Shown);
    pnlMsg->setVisible(Shown);
    if (!Shown)
        return;
    lblMsg1->setText(Line1);
    lblMsg2->setText(Line2);
    // A colour text that is no colour leaves the panel in its default colour rather than stopping
    // the call from being shown.
    FMsgColor.reset();
    if (!TrimBlanks(Color).isEmpty())
        if (const auto Value = ColorFromText(Color))
            FMsgColor = ColorOfValue(*Value);
    QPalette Palette = pnlMsg->palette();
    // With no valid colour the panel takes the dialog's own window colour.
    Palette.setColor(QPalette::Window, FMsgColor.value_or(palette().color(QPalette::Window)));
    pnlMsg->setPalette(Palette);
}

void TReceiveView::FillExtFiles(const std::optional<QStringList>& Files)
{
    FillAttachedFiles(lvExtFile, Files.value_or(QStringList()));
}

void TReceiveView::SetCurPosition(int Latitude, int Longitude)
{
    FCurLatitude = Latitude;
    FCurLongitude = Longitude;
}

TRecvViewInput TReceiveView::GatherInput() const
{
    TRecvViewInput I;
    I.Tel1 = edtTel1->text();
    I.Tel2 = edtTel2->text();
    I.FbTel = edtFbTel->text();
    // The caption is set to SearchedTelCaption by the address-book number search (tag 4), so the
    // save learns from the label whether that search ran.
    I.FbTelSearched = lblFbTelMain->text() == SearchedTelCaption;
    static_cast<TCallerFieldTexts&>(I) = ReadCallerFields(*this);
    I.PrivCorp = cbxPrivCorp->currentIndex();
    I.Rank = cbxRank->currentText();
    I.SelItem1 = cbxSelectItem1->currentText();
    I.SelItem2 = cbxSelectItem2->currentText();
    I.SelItem3 = cbxSelectItem3->currentText();
    I.Latitude = FCurLatitude;
    I.Longitude = FCurLongitude;
    // isVisibleTo rather than isVisible, so the answer does not depend on whether the dialog
    // itself is on screen at that moment.
    I.MsgShown = pnlMsg->isVisibleTo(this);
    I.Msg1 = lblMsg1->text();
    I.Msg2 = lblMsg2->text();
    // A colour is written only for a shown panel with a valid colour; otherwise BGColor keeps its
    // default.
    if (I.MsgShown && FMsgColor)
        I.BGColor = ColorToText(ValueOfColor(*FMsgColor));
    // The tables keep the note's lines joined by CR LF, as the record brought them.
    I.Note = mmoNote->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    I.ExtFiles = AttachedFilePaths(lvExtFile);
    return I;
}

void TReceiveView::ApplyInput(const TRecvViewInput& Input)
{
    // Only the two plain-mode numbers are written back after a save; every other control keeps its
    // text.
    ShowInEdit(edtTel1, Input.Tel1);
    ShowInEdit(edtTel2, Input.Tel2);
}

void TReceiveView::ReloadRankList()
{
    RefillRankCombo(cbxRank, FTables.Data ? FTables.Data->Rank() : nullptr);
}

void TReceiveView::ReloadSelectItemList(int N)
{
    // N 0 and 1 pick items 1 and 2, any other N item 3; the data list is clamped to 0..2, so N 5
    // fills combo 3 from list 2.
    QComboBox* Combo = N == 0 ? cbxSelectItem1 : N == 1 ? cbxSelectItem2 : cbxSelectItem3;
    const QString Saved = Combo->currentText();
    Combo->clear();
    if (THistoryData* List = FTables.Data ? FTables.Data->SelItem(std::clamp(N, 0, 2)) : nullptr; List && List->Items())
        for (const THistoryStruct& Item : *List->Items())
            Combo->addItem(Item.Text);
    Combo->setCurrentIndex(-1);
    Combo->setEditText(QString());
    if (TrimBlanks(Saved).isEmpty())
        return;
    // Matching trims both sides: a saved " A " selects the item "A".
    for (int I = 0; I < Combo->count(); ++I) {
        if (TrimBlanks(Combo->itemText(I)) == TrimBlanks(Saved)) {
            Combo->setCurrentIndex(I);
            return;
        }
    }
    // A typed value that is not in the list survives the refill.
    Combo->setEditText(Saved);
}

void TReceiveView::ShowFbCaption()
{
    // The three captions follow FbSeries 0..2; a value outside that range leaves the title as it
    // was while the caller is found.
    static const QString Series[3] = {QStringLiteral("着信照会    - Fernbook2013 [ "),
                                      QStringLiteral("着信照会    - Fernbook2013 Trade [ "),
                                      QStringLiteral("着信照会    - Fernbook2013 Trade Plus [ ")};
    const bool Found = FoundInFbAdrs;
    if (!Found)
        setWindowTitle(CaptionView);
    else if (const TSettings& Chosen = FTables.Settings; Chosen.FbSeries >= 0 && Chosen.FbSeries <= 2)
        setWindowTitle(Series[Chosen.FbSeries] + Chosen.FbAdrsBookName + QStringLiteral(" ]  -"));
}
