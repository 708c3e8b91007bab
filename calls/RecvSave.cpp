/*
 * Saves a call shown in the incoming-call window. It builds a TCallerRecord from the window's
 * texts and the record the window was filled from, updates the call's history row, moves the
 * chosen select items and rank to the top of their pick lists, and, when something changed, writes
 * the caller's entry either to the Meibo table or to an address book's table. SaveBeforeRefill and
 * RegisterCaller first settle FIsExisting and whether anything changed, by number look-ups or by
 * finding the book entry, and then run SaveSequence, which calls the writers in a fixed order.
 * SetCallRecord must come before either, since FCallRecord and FIsExisting are read throughout. A
 * new entry that is written turns FIsExisting on and keeps its RecNo, so a repeated save updates
 * that entry instead of adding another.
 */
#include "calls/RecvSave.h"

#include "main/common/CommonText.h"
#include "main/common/ProductInfo.h"
#include "main/identify/DBInfoFb.h"
#include "main/settings/Settings.h"
#include "main/tables/AdrsTableDef.h"
#include "main/tables/DBInfo.h"
#include "main/tables/HisInfo.h"
#include "platform/db/Table.h"
#include "platform/db/TableErrorText.h"
#include "platform/msg/CoreMessage.h"
#include "platform/msg/MessageBoxFlags.h"

#include <QDateTime>
#include <set>

namespace {

QString Digits(const QString& Text)
{
    // The digit form of a number: written to the search fields and used wherever two numbers are
    // compared regardless of their other characters.
    return DigitsOnly(Text, KeepDigits);
}

bool Blank(const QString& Text)
{
    // A text is blank when nothing is left after TrimBlanks, so a field holding only blanks counts
    // as empty.
    return TrimBlanks(Text).isEmpty();
}

double Now()
{
    // The current time in the day count DateTimeToDays uses; it is written to the access and
    // update times.
    return DateTimeToDays(QDateTime::currentDateTime());
}

// Entries keep their creation time to the second, so that two saves within one second compare equal.
double NowToSeconds()
{
    QDateTime Time = QDateTime::currentDateTime();
    // Rebuilding the time from hour, minute and second drops the milliseconds, e.g. 10:15:30.742
    // becomes 10:15:30.
    Time.setTime(QTime(Time.time().hour(), Time.time().minute(), Time.time().second()));
    return DateTimeToDays(Time);
}

// 1 Sunday .. 7 Saturday, as the history keeps the weekday.
int Weekday(double Days)
{
    const QDateTime Time = DaysToDateTime(Days);
    // Qt numbers Monday 1 .. Sunday 7, so % 7 + 1 maps Sunday 7 to 1, Monday 1 to 2 and Saturday 6
    // to 7; an invalid time gives 0.
    return Time.isValid() ? Time.date().dayOfWeek() % 7 + 1 : 0;
}

} // namespace

QString FbKeywordField(int Setting, int Offset)
{
    // The name is "Keyword" plus Setting + Offset, e.g. Setting 3 with Offset 1 gives "Keyword4",
    // and a rank Setting 2 with Offset 6 gives "Keyword8".
    return QStringLiteral("Keyword") + QString::number(Setting + Offset);
}

void TReceiveSave::SetCallRecord(const TCallerRecord& Record)
{
    FCallRecord = Record;
    // The Note lines are joined with CR LF, as the window's Note text is, so ChangeFlag can
    // compare the two directly; a record without Note keeps an empty text.
    FNoteText = Record.Note ? Record.Note->join(QStringLiteral("\r\n")) : QString();
    // A nonzero Division marks the shown caller as an existing directory entry.
    FIsExisting = Record.Division != 0;
}

int TReceiveSave::Message(const QString& Text, unsigned Flags) const
{
    // Hooks.Message, when set, replaces the core message box with the product's caption.
    return Hooks.Message ? Hooks.Message(Text, Flags) : CoreMessageBox(Text, ProductName, Flags);
}

void TReceiveSave::Fail(const QString& What, const QString& Cause) const
{
    // Without a hook the box shows What, then Cause on its own line when there is one, then
    // MsgInputKept.
    if (Hooks.WriteFailed)
        Hooks.WriteFailed(What, Cause);
    else
        Message(What + QStringLiteral("\r\n") + (Cause.isEmpty() ? QString() : Cause + QStringLiteral("\r\n")) +
                    MsgInputKept,
                MB_OK | MB_ICONSTOP);
}

void TReceiveSave::MoveLoneSecondNumber(TRecvViewInput& Input)
{
    // Callers run this after validation, so that every later comparison and look-up sees the moved
    // numbers: Tel1 "" with Tel2 "090…" becomes Tel1 "090…" with Tel2 empty.
    if (Blank(Input.Tel1) && !Blank(Input.Tel2)) {
        Input.Tel1 = Input.Tel2;
        Input.Tel2.clear();
    }
}

bool TReceiveSave::NumbersUnchanged(const TRecvViewInput& Input) const
{
    // An address book has only the slot that rang in the window; & 3 keeps the index to 0..3. The
    // trimmed texts are compared, so a change of punctuation alone counts as a change here.
    if (FMode == TMode::Fernbook)
        return TrimBlanks(Input.FbTel) == TrimBlanks(FCallRecord.Tel[FCallRecord.TelIndex & 3]);
    return TrimBlanks(Input.Tel1) == TrimBlanks(FCallRecord.Tel[0]) &&
           TrimBlanks(Input.Tel2) == TrimBlanks(FCallRecord.Tel[1]);
}

QString TReceiveSave::ChangedNumber(const QString& Edit, int Slot) const
{
    const QString Text = TrimBlanks(Edit);
    const QString Stored = TrimBlanks(FCallRecord.Tel[Slot]);
    // Empty when the edit is blank, or when it matches the stored number as text or by digits;
    // otherwise the trimmed edit, which the callers then look up.
    if (Text.isEmpty() || Text == Stored || Digits(Text) == Digits(Stored))
        return {};
    return Text;
}

void TReceiveSave::LookUp(const QString& Number, TEntryLookUp How, std::set<int>& Rows) const
{
    // An existing caller's own row is left out of the look-up. Without data, Rows stays as it was,
    // so a caller that had no hits still sees none.
    if (FData)
        LookUpEntries(*FData, Number, How, FIsExisting ? FCallRecord.RecNo : NoEntry, Rows);
}

bool TReceiveSave::ChangeFlag(const TRecvViewInput& Input) const
{
    const TCallerRecord& R = FCallRecord;
    auto Same = [](const QString& A, const QString& B) { return TrimBlanks(A) == TrimBlanks(B); };
    // True when any field other than the numbers differs from the shown record: texts are compared
    // after trimming, and PrivCorp, the position and the Note text compare exactly.
    const bool Unchanged =
        Same(Input.Pos, R.Pos) && Same(Input.Tdfkn, R.Tdfkn) && Same(Input.Adrs1, R.Adrs1) &&
        Same(Input.Adrs2, R.Adrs2) && Same(Input.Adrs3, R.Adrs3) && Same(Input.JisCode, R.JisCode) &&
        Same(Input.KajoCode, R.KajoCode) && Same(Input.CorpKana, R.CorpKana) && Same(Input.CorpKanji, R.CorpKanji) &&
        Same(Input.NameKana, R.NameKana) && Same(Input.NameKanji, R.NameKanji) && Same(Input.Memo1, R.Memo1) &&
        Same(Input.Memo2, R.Memo2) && Same(Input.Memo3, R.Memo3) && Same(Input.EMail, R.EMail) &&
        Same(Input.SelItem1, R.SelItem1) && Same(Input.SelItem2, R.SelItem2) && Same(Input.SelItem3, R.SelItem3) &&
        Input.PrivCorp == R.PrivCorp && Input.Rank == TrimBlanks(R.Rank) && Input.Latitude == R.Latitude &&
        Input.Longitude == R.Longitude && Input.Note == FNoteText;
    return !Unchanged;
}

TCallerRecord TReceiveSave::GatherCallRecord(const TRecvViewInput& Input) const
{
    TCallerRecord Record;
    // The identifiers carry over from the shown record so that the history and directory writers
    // find the rows the window was filled from.
    Record.HisRecNo = FCallRecord.HisRecNo;
    Record.RecNo = FCallRecord.RecNo;
    Record.TelIndex = FCallRecord.TelIndex;
    // The record keeps the number the call came with unless the edit still holds it; the directory
    // entry takes the edits directly.
    auto Slot = [&](int Index, const QString& Edit, bool TakeEdit) {
        // For example, with stored SchTel "0312345678", the edit "03-1234-5678" still holds that
        // number, so the record takes the edit's form; an edit of "0398765432" leaves the stored
        // number in the record. Only an address-book number that came from a number search is
        // taken regardless.
        if (TakeEdit || FCallRecord.SchTel[Index] == Digits(Edit)) {
            Record.SchTel[Index] = Digits(Edit);
            Record.Tel[Index] = TrimBlanks(Edit);
        } else {
            Record.SchTel[Index] = TrimBlanks(FCallRecord.SchTel[Index]);
            Record.Tel[Index] = TrimBlanks(FCallRecord.Tel[Index]);
        }
    };
    // In Own mode both numbers are kept in the record this way; the Meibo writer takes Input.Tel1
    // and Input.Tel2 themselves.
    if (FMode == TMode::Own) {
        Slot(0, Input.Tel1, false);
        Slot(1, Input.Tel2, false);
    } else {
        Slot(FCallRecord.TelIndex & 3, Input.FbTel, Input.FbTelSearched);
    }
    Record.Pos = Digits(Input.Pos);
    Record.Tdfkn = TrimBlanks(Input.Tdfkn);
    Record.Adrs1 = TrimBlanks(Input.Adrs1);
    Record.Adrs2 = TrimBlanks(Input.Adrs2);
    Record.Adrs3 = TrimBlanks(Input.Adrs3);
    Record.JisCode = TrimBlanks(Input.JisCode);
    Record.KajoCode = TrimBlanks(Input.KajoCode);
    Record.CorpKana = TrimBlanks(Input.CorpKana);
    Record.CorpKanji = TrimBlanks(Input.CorpKanji);
    Record.NameKana = TrimBlanks(Input.NameKana);
    Record.NameKanji = TrimBlanks(Input.NameKanji);
    Record.Memo1 = TrimBlanks(Input.Memo1);
    Record.Memo2 = TrimBlanks(Input.Memo2);
    Record.Memo3 = TrimBlanks(Input.Memo3);
    Record.SelItem1 = TrimBlanks(Input.SelItem1);
    Record.SelItem2 = TrimBlanks(Input.SelItem2);
    Record.SelItem3 = TrimBlanks(Input.SelItem3);
    Record.EMail = TrimBlanks(Input.EMail);
    Record.PrivCorp = Input.PrivCorp;
    Record.Rank = Input.Rank;
    Record.Latitude = Input.Latitude;
    Record.Longitude = Input.Longitude;
    Record.RecvDateTime = FCallRecord.RecvDateTime;
    Record.BeforeRecvDateTime = FCallRecord.BeforeRecvDateTime;
    Record.Division = FCallRecord.Division;
    // The message fields are filled only when the panel is shown; otherwise they keep
    // TCallerRecord's defaults and the Meibo writer stores Msg 0.
    if (Input.MsgShown) {
        Record.Msg = 1;
        Record.Msg1 = Input.Msg1;
        Record.Msg2 = Input.Msg2;
        Record.BGColor = Input.BGColor;
    }
    // An empty note gives an empty list rather than a list holding one empty line, which splitting
    // "" would give.
    Record.Note = Input.Note.isEmpty() ? QStringList() : Input.Note.split(QStringLiteral("\r\n"));
    Record.ExtFile = Input.ExtFiles;
    // Existing entries get 0; the writers also set AddDateTime only for new rows.
    Record.AddDateTime = FIsExisting ? 0 : NowToSeconds();
    Record.UpdDateTime = Now();
    // The cut is made after every field is set, so the history row, the pick lists and the
    // directory all get the same values.
    CutCallerRecordToWidths(Record);
    return Record;
}

bool TReceiveSave::UpdateHistoryRow(const TCallerRecord& Record, bool* WriteFailed)
{
    // Cleared first so that the quiet false returns (no history, no row yet, row missing) leave it
    // false; only an open failure or a failed write sets it, and only that makes SaveSequence
    // report a failure.
    if (WriteFailed)
        *WriteFailed = false;
    // A call shown as it rang whose row the history has not taken yet: the row comes with the
    // caller's entry as the directory has it then.
    if (!FData || !FData->RecvHis() || Record.HisRecNo < 0)
        return false;
    TTableUse Use(*FData, TDataTable::RecvHis);
    if (!Use.Opened()) {
        // The data module has shown why the table did not open.
        if (WriteFailed)
            *WriteFailed = true;
        return false;
    }
    TTable& T = *FData->RecvHis();
    // The index name is cleared before FindKey so that the look-up goes by the row number and not
    // by an index another user of the shared table left set.
    T.SetIndexName(QString());
    if (!T.FindKey({Record.HisRecNo})) {
        Message(MsgRowMissing, MB_OK | MB_ICONSTOP);
        return false;
    }
    try {
        T.Edit();
        T.FieldByName(QStringLiteral("AxsDateTime")).SetAsFloat(Now());
        T.FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(Record.RecvDateTime);
        // The weekday comes from the ring time, not from the time of saving.
        T.FieldByName(QStringLiteral("RecvWeek")).SetAsInteger(Weekday(Record.RecvDateTime));
        T.FieldByName(QStringLiteral("CorpKana")).SetAsString(TrimBlanks(Record.CorpKana));
        T.FieldByName(QStringLiteral("CorpKanji")).SetAsString(TrimBlanks(Record.CorpKanji));
        T.FieldByName(QStringLiteral("NameKana")).SetAsString(TrimBlanks(Record.NameKana));
        T.FieldByName(QStringLiteral("NameKanji")).SetAsString(TrimBlanks(Record.NameKanji));
        T.FieldByName(QStringLiteral("Division")).SetAsString(QString::number(Record.Division));
        T.FieldByName(QStringLiteral("Rank")).SetAsString(TrimBlanks(Record.Rank));
        T.FieldByName(QStringLiteral("SelItem1")).SetAsString(TrimBlanks(Record.SelItem1));
        T.FieldByName(QStringLiteral("SelItem2")).SetAsString(TrimBlanks(Record.SelItem2));
        T.FieldByName(QStringLiteral("SelItem3")).SetAsString(TrimBlanks(Record.SelItem3));
        T.Post();
    } catch (const EDatabaseError& Error) {
        // A failed Edit or Post can leave the table in edit state; cancelling drops the
        // half-written row so the shared table is not left editing.
        if (T.State() == TDataSetState::Edit)
            T.Cancel();
        Fail(MsgHistoryWriteFailed, TableErrorText(Error));
        if (WriteFailed)
            *WriteFailed = true;
        return false;
    }
    return true;
}

namespace {

// Moves Value to the top of List and saves the list; false when nothing moved.
bool Promote(THistoryData* List, const QString& Value, const std::function<void(const QString&)>& Fail)
{
    // Nothing to do without a list, a value or any items. When the value is already first (index
    // 0), nothing moves and false is returned.
    if (!List || Value.isEmpty() || !List->Items())
        return false;
    const int Index = List->IndexOf(Value);
    if (Index == 0)
        return false;
    try {
        // Index -1 means the value is new, and it is only inserted. For example, with [A, B, C]
        // and value C, index 2 is deleted and C is inserted first, giving [C, A, B].
        if (Index > 0)
            List->Delete(Index);
        List->Insert(0, Value, 0);
        if (!List->Save())
            Fail(List->FileName());
    } catch (const Exception& Error) {
        Fail(UserErrorText(Error));
    }
    // True even when the save failed, because the list in memory has been reordered and the window
    // must show it.
    return true;
}

} // namespace

std::function<void(const QString&)> TReceiveSave::PickListFailed() const
{
    // The lambda holds this; Promote calls it at once, and it must not be kept beyond the object's
    // life.
    return [this](const QString& Cause) { Fail(MsgPickListWriteFailed, Cause); };
}

void TReceiveSave::PromoteSelectItems(const TCallerRecord& Record)
{
    const QString Values[3] = {Record.SelItem1, Record.SelItem2, Record.SelItem3};
    // N is the list index 0..2 matching SelItem1..3; the hook gets the same N so the window
    // reloads only that list.
    for (int N = 0; N < 3; ++N)
        if (Promote(FData ? FData->SelItem(N) : nullptr, Values[N], PickListFailed()) && Hooks.PickListChanged)
            Hooks.PickListChanged(N);
}

void TReceiveSave::PromoteRank(const TCallerRecord& Record)
{
    // The rank list is reported as -1 to set it apart from the three select-item lists.
    if (Promote(FData ? FData->Rank() : nullptr, Record.Rank, PickListFailed()) && Hooks.PickListChanged)
        Hooks.PickListChanged(-1);
}

int TReceiveSave::WriteMeiboRecord(const TCallerRecord& Record, const TRecvViewInput& Input)
{
    // Without the table, or when it does not open, the result is 2, which SaveSequence counts as a
    // failure.
    if (!FData || !FData->Meibo())
        return 2;
    TTableUse Use(*FData, TDataTable::Meibo);
    if (!Use.Opened())
        return 2;
    TTable& T = *FData->Meibo();
    T.SetIndexName(QString());
    int RecNo = Record.RecNo;
    const bool Existing = FIsExisting;
    try {
        if (Existing) {
            if (!T.FindKey({RecNo})) {
                Message(MsgRowMissing, MB_OK | MB_ICONSTOP);
                return 1;
            }
            T.Edit();
        } else {
            // Only a new row needs a fresh RecNo; an exhausted counter refuses with result 1, and
            // TableFull chooses which message explains it.
            const TNextRecNo Next = NextRecNo(T);
            if (Next.Exhausted) {
                Message(Next.TableFull ? MsgTableFull : MsgMeiboCounterFull, MB_OK | MB_ICONINFORMATION);
                return 1;
            }
            RecNo = Next.RecNo;
            T.Append();
        }
        auto Set = [&T](const char* Field, const QString& Value) {
            T.FieldByName(QString::fromLatin1(Field)).SetAsString(Value);
        };
        T.FieldByName(QStringLiteral("RecNo")).SetAsInteger(RecNo);
        T.FieldByName(QStringLiteral("AxsDateTime")).SetAsFloat(Now());
        // The numbers come from the window's edits and not from the record, so the directory gets
        // the edited numbers while the record may have kept the number that rang.
        Set("SchTel1", Digits(Input.Tel1));
        Set("SchTel2", Digits(Input.Tel2));
        Set("Tel1", TrimBlanks(Input.Tel1));
        Set("Tel2", TrimBlanks(Input.Tel2));
        Set("Pos", Digits(Record.Pos));
        Set("Tdfkn", TrimBlanks(Record.Tdfkn));
        Set("Adrs1", TrimBlanks(Record.Adrs1));
        Set("Adrs2", TrimBlanks(Record.Adrs2));
        Set("Adrs3", TrimBlanks(Record.Adrs3));
        Set("JisCode", TrimBlanks(Record.JisCode));
        Set("KajoCode", TrimBlanks(Record.KajoCode));
        Set("CorpKana", TrimBlanks(Record.CorpKana));
        Set("CorpKanji", TrimBlanks(Record.CorpKanji));
        Set("NameKana", TrimBlanks(Record.NameKana));
        Set("NameKanji", TrimBlanks(Record.NameKanji));
        Set("PrivCorp", QString::number(Record.PrivCorp));
        Set("Memo1", TrimBlanks(Record.Memo1));
        Set("Memo2", TrimBlanks(Record.Memo2));
        Set("Memo3", TrimBlanks(Record.Memo3));
        Set("EMail", TrimBlanks(Record.EMail));
        Set("Rank", TrimBlanks(Record.Rank));
        T.FieldByName(QStringLiteral("Latitude")).SetAsInteger(Input.Latitude);
        T.FieldByName(QStringLiteral("Longitude")).SetAsInteger(Input.Longitude);
        // Msg is 1 only when the panel was shown, since GatherCallRecord sets Record.Msg only
        // then.
        T.FieldByName(QStringLiteral("Msg")).SetAsInteger(Record.Msg == 1 ? 1 : 0);
        Set("Msg1", TrimBlanks(Record.Msg1));
        Set("Msg2", TrimBlanks(Record.Msg2));
        Set("BGColor", Record.BGColor);
        Set("ExtFile", Record.ExtFile ? Record.ExtFile->join(QStringLiteral("\r\n")) : QString());
        Set("Note", Input.Note);
        if (!Existing)
            T.FieldByName(QStringLiteral("AddDateTime")).SetAsFloat(NowToSeconds());
        T.FieldByName(QStringLiteral("UpdDateTime")).SetAsFloat(Now());
        T.Post();
    } catch (const EDatabaseError& Error) {
        // A failed Append leaves the table in insert state and a failed Edit leaves it in edit
        // state; either is cancelled before the failure is reported.
        if (T.State() == TDataSetState::Edit || T.State() == TDataSetState::Insert)
            T.Cancel();
        Fail(MsgMeiboWriteFailed, TableErrorText(Error));
        return 2;
    }
    if (!Existing) {
        // From now on the shown caller is this entry: a second save updates it instead of adding
        // another.
        FIsExisting = true;
        FCallRecord.RecNo = RecNo;
    }
    return 0;
}

void TReceiveSave::FindFbEntry(const QString& BookFolder)
{
    // Below 1 means the identification found no book entry. FIsExisting is reset on every call, so
    // an earlier SetExisting does not carry over into the book.
    const int Wanted = Hooks.Fb.FbAdrsRecNo ? Hooks.Fb.FbAdrsRecNo() : 0;
    if (Wanted < 1) {
        FIsExisting = false;
        return;
    }
    FIsExisting = false;
    TDMFbarea* const Module = Book();
    if (!Module)
        return;
    // A book that does not open is reported by the write that follows.
    TAdrsUse Use(*Module, BookFolder);
    if (!Use.Opened())
        return;
    try {
        TTable& T = *Module->AdrsTable();
        T.SetIndexName(QString());
        // The entry counts as existing only if the book still has that row; a table error during
        // the look-up counts as not found.
        FIsExisting = T.FindKey({Wanted});
        if (FIsExisting)
            FCallRecord.RecNo = Wanted;
    } catch (const EDatabaseError&) {
        FIsExisting = false;
    }
}

int TReceiveSave::WriteFernbookRecord(const TCallerRecord& Record, const TRecvViewInput& Input,
                                      const QString& BookFolder)
{
    // The state is captured before writing, because a successful Post of a new row changes
    // FIsExisting.
    const bool Existing = FIsExisting;
    TDMFbarea* const Module = Book();
    if (!Module) {
        Fail(MsgFbWriteFailed, QString());
        return 2;
    }
    TAdrsUse Use(*Module, BookFolder);
    if (!Use.Opened()) {
        Fail(MsgFbWriteFailed, BookFolder + AdrsFileName);
        return 2;
    }
    try {
        TTable& T = *Module->AdrsTable();
        T.SetIndexName(QString());
        // The inner handler can reach T, so it cancels the open edit or insert and rethrows; the
        // outer handler then reports the failure once.
        try {
            if (Existing) {
                if (!T.FindKey({Record.RecNo})) {
                    Message(MsgRowMissing, MB_OK | MB_ICONSTOP);
                    return 1;
                }
                T.Edit();
            } else {
                // The book numbers its rows itself; the count only says whether a row may be added.
                if (const TNextRecNo Next = NextRecNo(T); Next.Exhausted) {
                    Message(Next.TableFull ? MsgTableFull : MsgFbCounterFull, MB_OK | MB_ICONINFORMATION);
                    return 1;
                }
                T.Append();
            }
            auto Set = [&T](const QString& Field, const QString& Value) { T.FieldByName(Field).SetAsString(Value); };
            static const QString NumberFields[4] = {QStringLiteral("Tel"), QStringLiteral("Fax"),
                                                    QStringLiteral("Portable1"), QStringLiteral("Portable2")};
            // Only the number field of the slot that rang is written: TelIndex 2, for example,
            // writes Portable1, and the other number fields of an edited entry stay as they were.
            Set(NumberFields[Record.TelIndex & 3], Digits(Input.FbTel));
            Set(QStringLiteral("Pos"), Digits(Record.Pos));
            Set(QStringLiteral("Tdfkn"), TrimBlanks(Record.Tdfkn));
            Set(QStringLiteral("Adrs1"), TrimBlanks(Record.Adrs1));
            Set(QStringLiteral("Adrs2"), TrimBlanks(Record.Adrs2));
            Set(QStringLiteral("Adrs3"), TrimBlanks(Record.Adrs3));
            Set(QStringLiteral("JisCode"), TrimBlanks(Record.JisCode));
            Set(QStringLiteral("KajoCode"), TrimBlanks(Record.KajoCode));
            Set(QStringLiteral("CorpKana"), TrimBlanks(Record.CorpKana));
            Set(QStringLiteral("CorpKanji"), TrimBlanks(Record.CorpKanji));
            Set(QStringLiteral("NameKana"), TrimBlanks(Record.NameKana));
            Set(QStringLiteral("NameKanji"), TrimBlanks(Record.NameKanji));
            // PrivCorp 1 is stored as false and any other value as true.
            T.FieldByName(QStringLiteral("PrivCorp")).SetAsBoolean(Record.PrivCorp != 1);
            // The memo, rank and message lines go to the keyword fields the settings choose; Memo1
            // with setting 2, for example, goes to Keyword3.
            Set(FbKeywordField(FSettings->Memo1, 1), TrimBlanks(Record.Memo1));
            Set(FbKeywordField(FSettings->Memo2, 1), TrimBlanks(Record.Memo2));
            Set(FbKeywordField(FSettings->Memo3, 1), TrimBlanks(Record.Memo3));
            Set(QStringLiteral("EMail1"), TrimBlanks(Record.EMail));
            Set(FbKeywordField(FSettings->Rank, 6), TrimBlanks(Record.Rank));
            T.FieldByName(QStringLiteral("Latitude")).SetAsInteger(Input.Latitude);
            T.FieldByName(QStringLiteral("Longitude")).SetAsInteger(Input.Longitude);
            Set(FbKeywordField(FSettings->Line1, 1), TrimBlanks(Record.Msg1));
            Set(FbKeywordField(FSettings->Line2, 1), TrimBlanks(Record.Msg2));
            // A blank BGColor, or one that ColorFromText cannot read, gives
            // DefaultAddressBookColor.
            const unsigned Color = ColorFromText(Record.BGColor).value_or(DefaultAddressBookColor);
            T.FieldByName(QStringLiteral("SymbolColor")).SetAsInteger(static_cast<int>(Color));
            Set(QStringLiteral("ExtFile"), Record.ExtFile ? Record.ExtFile->join(QStringLiteral("\r\n")) : QString());
            Set(QStringLiteral("Note"), Input.Note);
            if (!Existing)
                T.FieldByName(QStringLiteral("AddDateTime")).SetAsFloat(NowToSeconds());
            T.FieldByName(QStringLiteral("UpdDateTime")).SetAsFloat(Now());
            T.Post();
            if (!Existing) {
                FIsExisting = true;
                // The book numbers its rows itself, so the new RecNo is read back after Post.
                FCallRecord.RecNo = T.FieldByName(QStringLiteral("RecNo")).AsInteger();
            }
        } catch (const EDatabaseError&) {
            if (T.State() == TDataSetState::Edit || T.State() == TDataSetState::Insert)
                T.Cancel();
            throw;
        }
    } catch (const EDatabaseError& Error) {
        Fail(MsgFbWriteFailed, TableErrorText(Error));
        return 2;
    }
    return 0;
}

bool TReceiveSave::SaveSequence(const TRecvViewInput& Input, bool Changed, const QString& BookFolder, int* WriteResult,
                                bool* HistoryUpdated)
{
    // The record is gathered once and used by every writer. The history row is written first, the
    // pick lists are promoted even if it failed, and the directory is written only when something
    // changed.
    const TCallerRecord Record = GatherCallRecord(Input);
    bool HistoryFailed = false;
    const bool Updated = UpdateHistoryRow(Record, &HistoryFailed);
    if (HistoryUpdated)
        *HistoryUpdated = Updated;
    PromoteSelectItems(Record);
    PromoteRank(Record);
    int Result = 0;
    if (Changed)
        Result = FMode == TMode::Own ? WriteMeiboRecord(Record, Input) : WriteFernbookRecord(Record, Input, BookFolder);
    if (WriteResult)
        *WriteResult = Result;
    // A refused directory write (1) is not a failure; only a failed history write or a failed
    // directory write (2) makes this false.
    return !HistoryFailed && Result != 2;
}

bool TReceiveSave::SaveBeforeRefill(TRecvViewInput& Input)
{
    if (FMode == TMode::Fernbook) {
        // The silent save returns true without writing when the number is invalid or no book is
        // installed, because there is nothing to report.
        if (!IsValidTelText(Input.FbTel) || !Hooks.Fb.Installed || !Hooks.Fb.Installed())
            return true;
        const QString Folder = Hooks.Fb.BookFolder ? Hooks.Fb.BookFolder() : QString();
        FindFbEntry(Folder);
        bool Changed = true;
        // Same entry, same number: the directory is written only if another field changed. With
        // SameTelUpdate off, nothing is written, not even the history row.
        if (FIsExisting && NumbersUnchanged(Input)) {
            Changed = ChangeFlag(Input);
            if (!FSettings->SameTelUpdate)
                return true;
        }
        return SaveSequence(Input, Changed, Folder, nullptr, nullptr);
    }

    // Invalid numbers, or two numbers with equal digits, skip the save; for example, two blank
    // numbers both give "" and skip it.
    if (!IsValidTelText(Input.Tel1) || !IsValidTelText(Input.Tel2) || Digits(Input.Tel1) == Digits(Input.Tel2))
        return true;
    MoveLoneSecondNumber(Input);
    bool Changed = true;
    if (FIsExisting) {
        if (NumbersUnchanged(Input)) {
            Changed = ChangeFlag(Input);
            if (!FSettings->SameTelUpdate)
                return true;
        } else {
            std::set<int> Hits;
            const QString New1 = ChangedNumber(Input.Tel1, 0);
            // A number only moved to the other slot is not looked up: with stored A and B, the
            // edits B and A pass both checks.
            if (!New1.isEmpty() && Digits(New1) != Digits(FCallRecord.Tel[1]))
                LookUp(New1, TEntryLookUp::Both, Hits);
            const QString New2 = ChangedNumber(Input.Tel2, 1);
            if (!New2.isEmpty() && Digits(New2) != Digits(FCallRecord.Tel[0]))
                LookUp(New2, TEntryLookUp::Both, Hits);
            // A changed number that already belongs to another entry makes the silent save write
            // nothing.
            if (!Hits.empty())
                return true;
        }
    } else {
        // A new caller with no first number (after the move) is not saved.
        if (Blank(Input.Tel1))
            return true;
        std::set<int> Hits;
        LookUp(Input.Tel1, TEntryLookUp::Both, Hits);
        if (!Blank(Input.Tel2))
            LookUp(Input.Tel2, TEntryLookUp::Both, Hits);
        // Exactly one matching entry, with SameTelUpdate on, turns the save into an update of that
        // entry. Several entries, or one entry with the setting off, skip the save.
        if (Hits.size() == 1 && FSettings->SameTelUpdate) {
            FIsExisting = true;
            FCallRecord.RecNo = *Hits.begin();
        } else if (!Hits.empty()) {
            return true;
        }
    }
    bool HistoryUpdated = false;
    const bool Written = SaveSequence(Input, Changed, QString(), nullptr, &HistoryUpdated);
    // The history page is reloaded only when the row was actually written.
    if (HistoryUpdated && Hooks.ReloadHistoryPage)
        Hooks.ReloadHistoryPage();
    return Written;
}

TRegisterResult TReceiveSave::RegisterCaller(TRecvViewInput& Input, TRecvFocus& Focus)
{
    // Focus stays None unless a check stops the registration with a field to point at.
    Focus = TRecvFocus::None;
    bool Changed = true;
    QString Folder;

    if (FMode == TMode::Fernbook) {
        if (!IsValidTelText(Input.FbTel)) {
            Message(MsgInvalidTel, MB_OK | MB_ICONINFORMATION);
            Focus = TRecvFocus::FbTel;
            return TRegisterResult::Stopped;
        }
        if (!Hooks.Fb.Installed || !Hooks.Fb.Installed()) {
            Message(MsgFbNotInstalled, MB_OK | MB_ICONINFORMATION);
            return TRegisterResult::Stopped;
        }
        Folder = Hooks.Fb.BookFolder ? Hooks.Fb.BookFolder() : QString();
        FindFbEntry(Folder);
        // Unlike the silent save, registration into a book does not depend on SameTelUpdate: an
        // unchanged entry still gets its history row and pick lists.
        if (FIsExisting && NumbersUnchanged(Input))
            Changed = ChangeFlag(Input);
    } else {
        if (!IsValidTelText(Input.Tel1)) {
            Message(MsgInvalidTel, MB_OK | MB_ICONINFORMATION);
            Focus = TRecvFocus::Tel1;
            return TRegisterResult::Stopped;
        }
        if (!IsValidTelText(Input.Tel2)) {
            Message(MsgInvalidTel, MB_OK | MB_ICONINFORMATION);
            Focus = TRecvFocus::Tel2All;
            return TRegisterResult::Stopped;
        }
        // Equal numbers are refused only when Tel1 has digits, so two blank numbers pass this
        // check.
        if (!Digits(Input.Tel1).isEmpty() && Digits(Input.Tel1) == Digits(Input.Tel2)) {
            Message(MsgSameTel, MB_OK | MB_ICONINFORMATION);
            Focus = TRecvFocus::Tel1;
            return TRegisterResult::Stopped;
        }
        MoveLoneSecondNumber(Input);
        if (FIsExisting) {
            if (!NumbersUnchanged(Input)) {
                const QString New1 = ChangedNumber(Input.Tel1, 0);
                if (!New1.isEmpty() && Digits(New1) != Digits(FCallRecord.Tel[1])) {
                    std::set<int> Hits;
                    // Any hit stops the registration. Focus stays None for the first number and
                    // goes to Tel2 for the second.
                    LookUp(New1, TEntryLookUp::SecondIfNone, Hits);
                    if (!Hits.empty()) {
                        Message(MsgChangedTelExists, MB_OK | MB_ICONINFORMATION);
                        return TRegisterResult::Stopped;
                    }
                }
                const QString New2 = ChangedNumber(Input.Tel2, 1);
                if (!New2.isEmpty() && Digits(New2) != Digits(FCallRecord.Tel[0])) {
                    std::set<int> Hits;
                    LookUp(New2, TEntryLookUp::SecondIfNone, Hits);
                    if (!Hits.empty()) {
                        Message(MsgChangedTelExists, MB_OK | MB_ICONINFORMATION);
                        Focus = TRecvFocus::Tel2;
                        return TRegisterResult::Stopped;
                    }
                }
            } else {
                Changed = ChangeFlag(Input);
            }
        } else if (!Blank(Input.Tel1)) {
            std::set<int> Hits;
            LookUp(Input.Tel1, TEntryLookUp::Both, Hits);
            const bool Tel1Hit = !Hits.empty();
            if (!Blank(Input.Tel2))
                LookUp(Input.Tel2, TEntryLookUp::Both, Hits);
            // Hits is a set of rows, so two numbers of the same entry count once; two or more
            // different entries cannot be merged into one.
            if (Hits.size() >= 2) {
                Message(MsgTwoEntries, MB_OK | MB_ICONINFORMATION);
                return TRegisterResult::Stopped;
            }
            if (Hits.size() == 1) {
                // With a single match, the user chooses whether the registration replaces that
                // entry. On a no, focus goes to Tel2 when only the second number matched.
                if (Message(MsgReplace, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                    if (!Tel1Hit)
                        Focus = TRecvFocus::Tel2;
                    return TRegisterResult::Stopped;
                }
                FIsExisting = true;
                FCallRecord.RecNo = *Hits.begin();
            }
        }
    }

    int WriteResult = 0;
    const bool Written = SaveSequence(Input, Changed, Folder, &WriteResult, nullptr);
    // A refused write gets a message built from one of two words, chosen by FIsExisting, followed
    // by MsgNotDone. A refusal still ends as Saved below, since only failed writes keep the
    // window.
    if (WriteResult == 1)
        Message((FIsExisting ? QStringLiteral("変更") : QStringLiteral("登録")) + MsgNotDone,
                MB_OK | MB_ICONINFORMATION);
    if (!Written) {
        // Nothing the user typed is lost: the window stays, and a second try finds what was written.
        return TRegisterResult::Failed;
    }
    return TRegisterResult::Saved;
}
