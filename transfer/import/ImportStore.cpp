/*
 * Turns the values of one import line into a row of the call history or of the directory and
 * stores it. PrepareLine converts the values into a TPreparedLine without touching the table.
 * TImportStore::StoreRecord then checks the record limit, looks up directory entries by their
 * search numbers, appends or edits the row, completes the address, posts it and keeps the added
 * RecNos, the counts and the pick lists up to date. A line that is refused comes back as its
 * reason code; a Post that fails on the disk becomes EImportDiskError, which every store method
 * passes on. ReadTableState must run before the first line and again whenever others may have used
 * the table, since it resets the cached fields and the next RecNo.
 */
#include "transfer/import/ImportStore.h"

#include "directory/Dashrule.h"
#include "main/common/CommonText.h"
#include "main/common/ProductInfo.h"
#include "main/identify/AppSub.h"
#include "main/tables/HisInfo.h"
#include "main/tables/PickListIndex.h"
#include "platform/db/Table.h"
#include "platform/msg/CoreMessage.h"
#include "platform/sys/LocalTime.h"
#include "transfer/common/TelRules.h"
#include "transfer/import/AddressCompletions.h"
#include "transfer/import/KnownNumbers.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

// The fields the runs write, both tables' in one list: a line finds each by its place here instead
// of hashing its name, some thirty times a line.
namespace SF {
// clang-format off
enum : int {
    RecNo, AxsDateTime, RecvDateTime, RecvWeek, SchTel, Tel, SchTel1, SchTel2, Tel1, Tel2, Pos, Tdfkn, Adrs1, Adrs2,
    Adrs3, JisCode, KajoCode, CorpKana, CorpKanji, NameKana, NameKanji, Division, PrivCorp, Rank, SelItem1,
    SelItem2, SelItem3, Memo1, Memo2, Memo3, EMail, Latitude, Longitude, Msg, Msg1, Msg2, BGColor, ExtFile, Note,
    AddDateTime, UpdDateTime, Count
};
// clang-format on
} // namespace SF

// Indexed by the SF enumerators: each name must sit at its enumerator's place, and the assertion
// below checks only the count, not the order.
const char* const StoreFieldNames[] = {
    "RecNo",    "AxsDateTime", "RecvDateTime", "RecvWeek", "SchTel",      "Tel",        "SchTel1",
    "SchTel2",  "Tel1",        "Tel2",         "Pos",      "Tdfkn",       "Adrs1",      "Adrs2",
    "Adrs3",    "JisCode",     "KajoCode",     "CorpKana", "CorpKanji",   "NameKana",   "NameKanji",
    "Division", "PrivCorp",    "Rank",         "SelItem1", "SelItem2",    "SelItem3",   "Memo1",
    "Memo2",    "Memo3",       "EMail",        "Latitude", "Longitude",   "Msg",        "Msg1",
    "Msg2",     "BGColor",     "ExtFile",      "Note",     "AddDateTime", "UpdDateTime"};
static_assert(std::size(StoreFieldNames) == SF::Count);

// A missing item gives an empty text, because QStringList::value answers a default for an index
// out of range.
QString T(const QStringList& Values, int Row)
{
    return TrimBlanks(Values.value(Row));
}

// A number of the file as the current numbering writes it.
QString UpToDate(const QString& Number)
{
    return ConvertExchange0720(ConvertOldMobileNumber(Number));
}

// The number the ASCII digits Text[From, From + Count) write.
int DigitsValue(const QString& Text, qsizetype From, qsizetype Count)
{
    // Callers pass digits only, so nothing is checked; for "1234" with From 1 and Count 2 the loop
    // gives 1*10+2 and then 12*10+3 = 23.
    int Value = 0;
    for (qsizetype I = From; I < From + Count; ++I)
        Value = Value * 10 + (Text.at(I).unicode() - u'0');
    return Value;
}

// A date of eight digits (yyyymmdd) and a time of six (hhnnss), as one moment; invalid when either
// does not exist. Read by hand: format strings cost more than the rest of the line.
QDateTime ReadDateTime(const QString& Date, const QString& Time)
{
    // Only the lengths are checked here; a month of 13 or an hour of 24 is caught by the validity
    // test below.
    if (Date.size() != 8 || Time.size() != 6)
        return {};
    const QDate Day(DigitsValue(Date, 0, 4), DigitsValue(Date, 4, 2), DigitsValue(Date, 6, 2));
    const QTime At(DigitsValue(Time, 0, 2), DigitsValue(Time, 2, 2), DigitsValue(Time, 4, 2));
    if (!Day.isValid() || !At.isValid())
        return {};
    return LocalDateTime(Day, At);
}

// The day of the week (1 Sunday to 7 Saturday) of a stored local time.
int WeekDay(double Days)
{
    // Days counts from 1899-12-30, and its whole part is the calendar day. Qt numbers Monday 1 to
    // Sunday 7, so %7+1 turns Sunday 7 into 1, Monday 1 into 2 and Saturday 6 into 7.
    const QDate Day = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::trunc(Days)));
    return (SteadyLocalOffset(Day) ? Day : DaysToDateTime(Days).date()).dayOfWeek() % 7 + 1;
}

// Each TAB ends a line; what follows the last TAB is a line when it is not empty.
QStringList TabLines(const QString& Text)
{
    // "a\tb\t" splits into "a", "b" and "", and the last, empty piece is dropped; "a\t\tb" keeps
    // its empty middle line; an empty text gives no lines at all.
    QStringList Lines = Text.split(u'\t');
    if (!Lines.isEmpty() && Lines.constLast().isEmpty())
        Lines.removeLast();
    return Lines;
}

QString JoinLines(const std::optional<QStringList>& Lines)
{
    // Every line gets its own CR LF, including the last; no lines or an empty list give an empty
    // text.
    QString Text;
    if (Lines)
        for (const QString& Line : *Lines)
            Text += Line + QStringLiteral("\r\n");
    return Text;
}

qint32 ReadCoordinate(const QString& Value)
{
    // Empty text, "0" and anything longer than ten characters all count as no coordinate. A
    // ten-digit value above the qint32 range, such as 2147483648, also gives 0 instead of
    // throwing.
    const QString Text = TrimBlanks(Value);
    if (Text.isEmpty() || Text == QStringLiteral("0") || Text.size() > 10)
        return 0;
    bool Ok = false;
    const qint64 Number = Text.toLongLong(&Ok);
    if (!Ok)
        throw ERangeError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return Number > 2147483647LL ? 0 : static_cast<qint32>(Number);
}

// Looks each of Numbers up in SchTel1, then in SchTel2, all in one statement: the RecNo of the entry
// found for each. A number Known says no entry holds is not looked up.
std::array<std::optional<int>, 2> FindEntries(TTable& Table, const QStringList& Numbers, const TKnownNumbers* Known)
{
    // Each number that is looked up adds two keys, first SchTel1 and then SchTel2, and Asked keeps
    // the place of its first key. The answers are read by those places: when only the second
    // number is asked, Asked is {-1, 0} and its answers are RecNos[0] and RecNos[1].
    const QString SchTel1 = QStringLiteral("SchTel1");
    const QString SchTel2 = QStringLiteral("SchTel2");
    QList<std::pair<QString, QVariant>> Keys;
    std::array<int, 2> Asked{-1, -1};
    // At most two numbers are looked up, however many the list holds.
    for (int I = 0; I < std::min<int>(2, Numbers.size()); ++I) {
        if (Known && !Known->MayHold(Numbers[I]))
            continue;
        Asked[I] = static_cast<int>(Keys.size());
        Keys << std::pair{SchTel1, QVariant(Numbers[I])} << std::pair{SchTel2, QVariant(Numbers[I])};
    }
    std::array<std::optional<int>, 2> Found;
    if (Keys.isEmpty())
        return Found;
    const std::vector<QVariant> RecNos = Table.LookupKeys(Keys, QStringLiteral("RecNo"));
    for (size_t I = 0; I < Found.size(); ++I) {
        const int At = Asked[I];
        // An answer list too short for a number's two keys leaves that number as not found.
        if (At < 0 || static_cast<size_t>(At) + 1 >= RecNos.size())
            continue;
        // A hit in SchTel1 is taken before one in SchTel2.
        for (const QVariant& RecNo : {RecNos[At], RecNos[At + 1]})
            if (!Found[I] && RecNo.isValid())
                Found[I] = RecNo.toInt();
    }
    return Found;
}

} // namespace

// Every code this switch does not list, including unknown ones, gets the text of the other errors.
QString ReasonText(int Reason)
{
    switch (Reason) {
    case ReasonFieldCount:
        return QStringLiteral("１件目と項目数が不一致");
    case ReasonSameNumber:
        return QStringLiteral("同一電話番号データを上書きしない設定で同一電話番号出現");
    case ReasonDateFormat:
        return QStringLiteral("着信日付か着信時刻の書式不正");
    case ReasonHistoryPost:
        return QStringLiteral("着信対応履歴登録失敗");
    case ReasonManyNumbers:
        return QStringLiteral("複数同一電話番号が存在");
    case ReasonMeiboPost:
        return QStringLiteral("登録名簿登録失敗");
    default:
        return QStringLiteral("その他のエラー");
    }
}

int ConvertHistoryRow(const QStringList& Values, TCallerRecord& Record)
{
    // Separators are stripped before the lengths are checked. A wrong number of digits refuses the
    // line as a bad date format, while the right count for a day or time that does not exist
    // refuses it as ReasonOther.
    const QString Date = DigitsOnly(Values.value(HisItem::RecvDate));
    const QString Time = DigitsOnly(Values.value(HisItem::RecvTime));
    if (Date.size() != 8 || Time.size() != 6)
        return ReasonDateFormat;
    const QDateTime Received = ReadDateTime(Date, Time);
    if (!Received.isValid())
        return ReasonOther;
    Record.RecvDateTime = DateTimeToDays(Received);

    // Only the exact words stand for a reason; anything else is a number as the file wrote it.
    static const struct
    {
        QString Word;
        QChar Code;
    } Codes[] = {{QStringLiteral("匿名着信"), CallerCodeAnonymous},
                 {QStringLiteral("表示圏外"), CallerCodeOutOfArea},
                 {QStringLiteral("公衆電話"), CallerCodePublicPhone},
                 {QStringLiteral("契約条件"), CallerCodeWithheld},
                 {QStringLiteral("特殊電話番号"), CallerCodeSpecial}};
    const QString Number = Values.value(HisItem::Tel);
    QString Display;
    bool IsCode = false;
    // The words are compared exactly, without trimming.
    for (const auto& Code : Codes)
        if (Number == Code.Word) {
            Display = Code.Code;
            IsCode = true;
        }
    if (!IsCode) {
        // The number is brought up to the current numbering, hyphenated and cut to TelWidth.
        Display = FormatTelHyphen(UpToDate(Number)).left(TCallerRecord::TelWidth);
        // Text without a digit is no number to format: it is stored as the file wrote it, so that
        // " 表示圏外" stays that text and never turns into the reason word it resembles.
        if (DigitsOnly(Display).isEmpty())
            Display = Number.left(TCallerRecord::TelWidth);
    }
    Record.Tel[0] = Display;
    // For a reason code or any other text without digits, the search number is the displayed text
    // itself, cut to SchTelWidth.
    Record.SchTel[0] = DigitsOnly(Display).left(TCallerRecord::SchTelWidth);
    if (Record.SchTel[0].isEmpty())
        Record.SchTel[0] = Display.left(TCallerRecord::SchTelWidth);

    const QString Division = T(Values, HisItem::Division);
    // Only the two listed values give 1; anything else, an empty item included, gives 0.
    Record.Division = Division == QStringLiteral("既存") || Division == QStringLiteral("1") ? 1 : 0;
    return ImportStored;
}

namespace {

// The two numbers of a directory line brought up to date; a second alone takes the first's place.
std::array<QString, 2> LineNumbers(const QStringList& Values)
{
    // Each number keeps at most 13 digits. When the first is empty and the second is not, the
    // second moves into the first place and the second is left empty.
    QString Number1 = DigitsOnly(Values.value(MeiboItem::Tel1)).left(13);
    QString Number2 = DigitsOnly(Values.value(MeiboItem::Tel2)).left(13);
    if (Number1.isEmpty())
        std::swap(Number1, Number2);
    if (!Number1.isEmpty())
        Number1 = UpToDate(Number1);
    if (!Number2.isEmpty())
        Number2 = UpToDate(Number2);
    return {Number1, Number2};
}

// How many entries carry the line's numbers: 2 also when they are one number twice.
void CountEntries(TTable& Table, const std::array<QString, 2>& Numbers, int& Count, int& FoundRecNo,
                  const TKnownNumbers* Known)
{
    // No first number means no lookup and a count of 0. The same number given twice counts as 2
    // without any lookup, so StoreDirectoryRow refuses the line.
    Count = 0;
    FoundRecNo = -1;
    const auto& [Number1, Number2] = Numbers;
    if (Number1.isEmpty())
        return;
    if (Number1 == Number2) {
        Count = 2;
        return;
    }
    const auto [Found1, Found2] =
        FindEntries(Table, Number2.isEmpty() ? QStringList{Number1} : QStringList{Number1, Number2}, Known);
    if (Found1) {
        ++Count;
        FoundRecNo = *Found1;
    }
    // The second number counts only when it was found in a different entry: with both numbers in
    // entry 5, Count is 1 and FoundRecNo is 5; with entries 5 and 8, Count is 2.
    if (Found2 && (Count == 0 || *Found2 != FoundRecNo)) {
        ++Count;
        FoundRecNo = *Found2;
    }
}

// The directory fields of Line.Record from the values and the line's numbers in Record.Tel, all but
// the address completion and the times of storing: the postal and address codes stay as the line
// gives them until CompleteDirectoryRow. A coordinate that is no whole number fails the line.
void PrepareDirectoryRow(const QStringList& Values, TPreparedLine& Line)
{
    // Record.Tel holds bare digits on entry, so the search number has to be taken before Tel is
    // hyphenated.
    TCallerRecord& Record = Line.Record;
    for (int Slot = 0; Slot < 2; ++Slot) {
        Record.SchTel[Slot] = Record.Tel[Slot].left(TCallerRecord::SchTelWidth);
        Record.Tel[Slot] = FormatTelHyphen(Record.Tel[Slot]).left(TCallerRecord::TelWidth);
    }

    QString Carried;
    if (const QString Adrs1 = T(Values, MeiboItem::Adrs1); !Adrs1.isEmpty()) {
        // The prefecture is split off first. Whatever SplitText returns after the first part that
        // fits Adrs1Width is put before the second address item, and the same is done again from
        // Adrs2 to Adrs3, where anything beyond Adrs3Width is cut off.
        const TPrefectureSplit Split = SplitPrefecture(Adrs1);
        Record.Tdfkn = Split.Prefecture.left(TCallerRecord::TdfknWidth);
        const QStringList Parts = SplitText(Split.Rest, 1, SplitAtByte, {}, TCallerRecord::Adrs1Width);
        Record.Adrs1 = Parts.value(0);
        Carried = Parts.value(1);
    }
    if (const QString Adrs2 = T(Values, MeiboItem::Adrs2); !Adrs2.isEmpty() || !Carried.isEmpty()) {
        const QStringList Parts = SplitText(Carried + Adrs2, 1, SplitAtByte, {}, TCallerRecord::Adrs2Width);
        Record.Adrs2 = Parts.value(0);
        Carried = Parts.value(1);
    }
    if (const QString Adrs3 = T(Values, MeiboItem::Adrs3); !Adrs3.isEmpty() || !Carried.isEmpty())
        Record.Adrs3 = (Carried + Adrs3).left(TCallerRecord::Adrs3Width);

    const QString PrivCorp = Values.value(MeiboItem::PrivCorp);
    // The item is compared untrimmed against three accepted values; everything else gives 0.
    Record.PrivCorp =
        PrivCorp == QStringLiteral("法人") || PrivCorp == QStringLiteral("会社") || PrivCorp == QStringLiteral("1") ? 1
                                                                                                                    : 0;

    // Only the digits of the postal code are kept here; it is cut to its field in
    // CompleteDirectoryRow.
    Record.Pos = DigitsOnly(Values.value(MeiboItem::Pos));
    Record.JisCode = T(Values, MeiboItem::JisCode);
    // A bad coordinate refuses the line and returns early, so the message flag, the file and note
    // lists and the added time are left unset.
    try {
        Record.Latitude = ReadCoordinate(Values.value(MeiboItem::Latitude));
        Record.Longitude = ReadCoordinate(Values.value(MeiboItem::Longitude));
    } catch (const ERangeError&) {
        Line.Reason = ReasonOther;
        return;
    }

    const QString Msg = Values.value(MeiboItem::Msg);
    Record.Msg = Msg == QStringLiteral("設定あり") || Msg == QStringLiteral("1") ? 1 : 0;
    Record.ExtFile = TabLines(T(Values, MeiboItem::ExtFile));
    Record.Note = TabLines(T(Values, MeiboItem::Note));

    // The added time is taken only from an eight-digit date; a time of any other length than six
    // digits becomes midnight. A day that does not exist leaves AddedGiven false, so the time of
    // storing is used instead.
    const QString Date = DigitsOnly(Values.value(MeiboItem::AddDate));
    QString Time = DigitsOnly(Values.value(MeiboItem::AddTime));
    if (Date.size() == 8) {
        if (Time.size() != 6)
            Time = QStringLiteral("000000");
        if (const QDateTime Added = ReadDateTime(Date, Time); Added.isValid()) {
            Record.AddDateTime = DateTimeToDays(Added);
            Line.AddedGiven = true;
        }
    }
}

// The rest of a prepared directory line, on the run's thread: the address completed, the codes cut
// to their fields, the times of storing.
void CompleteDirectoryRow(TPreparedLine& Line, TAddressCompletions* Search, const QDateTime& Now)
{
    TCallerRecord& Record = Line.Record;
    // Without Search the codes are only cut to their widths. KajoCode starts empty, so only the
    // completion can fill it.
    QString PostalCode = Record.Pos;
    QString JisCode = Record.JisCode;
    QString KajoCode;
    if (Search)
        SupplementAddress(*Search,
                          TrimBlanks(Record.Tdfkn) + TrimBlanks(Record.Adrs1) + TrimBlanks(Record.Adrs2) +
                              TrimBlanks(Record.Adrs3),
                          PostalCode, JisCode, KajoCode, Record.Latitude, Record.Longitude);
    Record.Pos = PostalCode.left(TCallerRecord::PosWidth);
    Record.JisCode = JisCode.left(TCallerRecord::JisCodeWidth);
    Record.KajoCode = KajoCode.left(TCallerRecord::KajoCodeWidth);
    // The added time is cut to whole seconds; the update time keeps its fraction.
    if (!Line.AddedGiven)
        Record.AddDateTime = TruncToSeconds(DateTimeToDays(Now));
    Record.UpdDateTime = DateTimeToDays(Now);
}

} // namespace

TPreparedLine PrepareLine(TImportDest Dest, const QStringList& Values)
{
    TPreparedLine Line;
    // For the directory the numbers are put into Record.Tel first, because PrepareDirectoryRow
    // reads them from there.
    try {
        if (Dest == TImportDest::RecvHis) {
            Line.Reason = ConvertHistoryRow(Values, Line.Record);
        } else {
            Line.Numbers = LineNumbers(Values);
            Line.Record.Tel[0] = Line.Numbers[0];
            Line.Record.Tel[1] = Line.Numbers[1];
            PrepareDirectoryRow(Values, Line);
        }
    } catch (const std::exception&) {
        // Whatever else a value fails fails its line alone, as a refusal of the table would.
        Line.Reason = ReasonOther;
    }
    return Line;
}

void FindSameNumbers(TTable& Table, const QStringList& Values, TCallerRecord& Record, int& Count, int& FoundRecNo,
                     const TKnownNumbers* Known)
{
    // The same numbers and count as a stored line gets, for a caller that holds the line's values
    // without having stored it.
    const std::array<QString, 2> Numbers = LineNumbers(Values);
    Record.Tel[0] = Numbers[0];
    Record.Tel[1] = Numbers[1];
    CountEntries(Table, Numbers, Count, FoundRecNo, Known);
}

void SupplementAddress(TAddressCompletions& Search, const QString& Address, QString& PostalCode, QString& JisCode,
                       QString& KajoCode, qint32& Latitude, qint32& Longitude)
{
    // The completion is looked up only when something is missing: a postal code without seven
    // digits, a JIS code without five, or a zero latitude or longitude.
    const QString Trimmed = TrimBlanks(Address);
    if (Trimmed.isEmpty())
        return;
    const bool NeedPos = DigitsOnly(PostalCode).size() != 7;
    const bool NeedJis = DigitsOnly(JisCode).size() != 5;
    const bool NeedCoordinates = Latitude == 0 || Longitude == 0;
    if (!NeedPos && !NeedJis && !NeedCoordinates)
        return;
    try {
        const TContinualAdrsResult* Found = Search.Find(Trimmed);
        if (!Found)
            return;
        const TContinualAdrsResult& Result = *Found;
        if (NeedPos)
            PostalCode = DigitsOnly(Result.Pos.left(9));
        if (NeedJis) {
            JisCode = TrimBlanks(Result.JisCode);
            KajoCode = TrimBlanks(Result.KajoCode);
        } else if (TrimBlanks(Result.JisCode) == JisCode) {
            KajoCode = TrimBlanks(Result.KajoCode);
        }
        // Both coordinates are replaced even when only one of them was 0.
        if (NeedCoordinates) {
            Latitude = Result.Latitude;
            Longitude = Result.Longitude;
        }
    } catch (const std::exception&) {
        // A completion that cannot be had leaves the line as the file gave it.
    }
}

void ConvertDirectoryRow(const QStringList& Values, TCallerRecord& Record, TAddressCompletions* Search,
                         const QDateTime& Now)
{
    // The record is moved in and back out, so the caller's numbers in Tel go in and the converted
    // fields come back. A bad coordinate still hands back the partly filled record before it
    // throws.
    TPreparedLine Line;
    Line.Record = std::move(Record);
    PrepareDirectoryRow(Values, Line);
    if (Line.Reason == ImportStored)
        CompleteDirectoryRow(Line, Search, Now);
    Record = std::move(Line.Record);
    if (Line.Reason != ImportStored)
        throw ERangeError(QStringLiteral("A coordinate is not a valid integer value"));
}

// Only the directory looks numbers up, so the history store has no TKnownNumbers.
TImportStore::TImportStore(TTable& Table, TImportDest Dest, const TImportPickLists& PickLists)
    : FTable(Table), FFields(SF::Count), FDest(Dest), FPickLists(PickLists)
{
    if (Dest == TImportDest::Meibo)
        FKnown = std::make_unique<TKnownNumbers>(Table);
}

TImportStore::~TImportStore() = default;

void TImportStore::ReadTableState()
{
    RecordCount = FTable.RecordCount();
    ReadNextRecNo();
}

void TImportStore::ReadNextRecNo()
{
    // Others have had the table between two batches: its fields are looked up again.
    FFields.assign(SF::Count, nullptr);
    FTable.SetFiltered(false);
    if (FTable.RangeActive())
        FTable.CancelRange();
    FTable.SetIndexName({});
    if (FKnown)
        FKnown->Refresh();
    FTable.Last();
    // The next RecNo is one more than the RecNo of the last row after the filter, range and index
    // are reset; an empty table starts at 0.
    NextRecNo = FTable.IsEmpty() ? 0 : FTable.FieldByName(QStringLiteral("RecNo")).AsInteger() + 1;
}

void TImportStore::Committed()
{
    if (FKnown)
        FKnown->Settle();
}

TField& TImportStore::Field(int Which)
{
    // The slot is taken by reference, so the first lookup fills the cache and later calls skip the
    // name lookup.
    TField*& Known = FFields[static_cast<size_t>(Which)];
    if (!Known)
        Known = &FTable.FieldByName(QLatin1String(StoreFieldNames[Which]));
    return *Known;
}

bool TImportStore::LimitReached()
{
    // The limit is checked against the next RecNo, not the count of rows. When it is reached, a
    // fresh count decides the message: rows still below the limit mean the numbers are used up,
    // otherwise the table is full. The caller gets ImportStop.
    if (NextRecNo < RecNoLimit)
        return false;
    // Calls during the run may have added rows the count does not know of.
    RecordCount = FTable.RecordCount();
    (void)CoreMessageBox(RecordCount < RecNoLimit ? ImportCounterFull : ImportTableFull, ProductName,
                         MB_OK | MB_ICONINFORMATION);
    return true;
}

int TImportStore::StoreRecord(const QStringList& Values)
{
    TPreparedLine Line = PrepareLine(FDest, Values);
    return StoreRecord(Values, Line);
}

int TImportStore::StoreRecord(const QStringList& Values, TPreparedLine& Line)
{
    return FDest == TImportDest::RecvHis ? StoreHistoryRow(Values, Line) : StoreDirectoryRow(Values, Line);
}

int TImportStore::StoreHistoryRow(const QStringList& Values, const TPreparedLine& Line)
{
    const TCallerRecord& Record = Line.Record;
    try {
        // The limit comes before the line's own reason, so at the limit even a line that would be
        // refused stops the run.
        if (LimitReached())
            return ImportStop;
        if (Line.Reason != ImportStored)
            return Line.Reason;
        FTable.Append();
        // The new row's texts are empty already and stored as empty texts.
        auto Set = [this](int Which, const QString& Value) {
            if (!Value.isEmpty())
                Field(Which).SetAsString(Value);
        };
        Field(SF::RecNo).SetAsInteger(NextRecNo);
        Field(SF::AxsDateTime).SetAsDateTime(Now());
        Field(SF::RecvDateTime).SetAsFloat(Record.RecvDateTime);
        // The day of the week is derived from the stored received time, not read from the file.
        Field(SF::RecvWeek).SetAsInteger(WeekDay(Record.RecvDateTime));
        Set(SF::SchTel, Record.SchTel[0]);
        Set(SF::Tel, Record.Tel[0]);
        Set(SF::CorpKana, T(Values, HisItem::CorpKana));
        Set(SF::CorpKanji, T(Values, HisItem::CorpKanji));
        Set(SF::NameKana, T(Values, HisItem::NameKana));
        Set(SF::NameKanji, T(Values, HisItem::NameKanji));
        Set(SF::Division, QString::number(Record.Division));
        Set(SF::Rank, T(Values, HisItem::Rank));
        static const int SelItems[] = {SF::SelItem1, SF::SelItem2, SF::SelItem3};
        for (int I = 0; I < 3; ++I)
            Set(SelItems[I], T(Values, HisItem::SelItem1 + I));
        try {
            // A failed Post cancels the row. A disk failure leaves the run through
            // EImportDiskError; any other failure refuses just this line.
            FTable.Post();
        } catch (const EDatabaseError& Error) {
            FTable.Cancel();
            if (Error.DiskFailed())
                throw EImportDiskError(Error.Message());
            return ReasonHistoryPost;
        }
        // The RecNo is kept only after a successful Post, so that the run's added rows can be
        // deleted again; then the count and the next RecNo go up.
        AddedRecNos.append(NextRecNo);
        ++RecordCount;
        ++NextRecNo;
        AddRankHistory(T(Values, HisItem::Rank));
        AddSelItemHistory(Values);
        return ImportStored;
    } catch (const EImportDiskError&) {
        throw;
    } catch (const std::exception&) {
        // A row left open is cancelled, so the next line's Append or Edit does not start from it.
        if (FTable.State() == TDataSetState::Edit || FTable.State() == TDataSetState::Insert)
            FTable.Cancel();
        return ReasonOther;
    }
}

int TImportStore::StoreDirectoryRow(const QStringList& Values, TPreparedLine& Line)
{
    TCallerRecord& Record = Line.Record;
    int Result = ImportStored;
    try {
        int Count = 0;
        int FoundRecNo = -1;
        // The table is searched before the line's own reason is looked at, so a refusal for
        // several entries or an existing number wins over, for example, a bad coordinate.
        CountEntries(FTable, Line.Numbers, Count, FoundRecNo, FKnown.get());
        const bool NewEntry = Count == 0;
        if (Count >= 2)
            return ReasonManyNumbers;
        if (Count == 1 && !SameReplace)
            return ReasonSameNumber;
        if (NewEntry) {
            if (LimitReached())
                return ImportStop;
            FTable.Append();
        } else {
            // The default index is chosen because FindKey is given the RecNo.
            FTable.SetIndexName({});
            if (!FTable.FindKey({FoundRecNo}))
                return ReasonOther;
            FTable.Edit();
        }
        // The row just opened by Append or Edit is cancelled before the line's reason is returned.
        if (Line.Reason != ImportStored) {
            FTable.Cancel();
            return Line.Reason;
        }
        const QDateTime Now = this->Now();
        // The address completion and the times are done here, after the lookups, with one Now for
        // both the access and the stored times.
        CompleteDirectoryRow(Line, AdrsSearch, Now);
        // A new entry's texts are empty already and stored as empty texts: most items of a line are.
        auto Set = [this, NewEntry](int Which, const QString& Value) {
            if (!NewEntry || !Value.isEmpty())
                Field(Which).SetAsString(Value);
        };
        auto SetInt = [this](int Which, int Value) { Field(Which).SetAsInteger(Value); };
        // An edited entry keeps its own RecNo.
        if (NewEntry)
            SetInt(SF::RecNo, NextRecNo);
        Field(SF::AxsDateTime).SetAsDateTime(Now);
        Set(SF::SchTel1, Record.SchTel[0]);
        Set(SF::SchTel2, Record.SchTel[1]);
        Set(SF::Tel1, Record.Tel[0]);
        Set(SF::Tel2, Record.Tel[1]);
        Set(SF::Pos, Record.Pos);
        Set(SF::Tdfkn, Record.Tdfkn);
        Set(SF::Adrs1, Record.Adrs1);
        Set(SF::Adrs2, Record.Adrs2);
        Set(SF::Adrs3, Record.Adrs3);
        Set(SF::JisCode, Record.JisCode);
        Set(SF::KajoCode, Record.KajoCode);
        // The items stored as the line gives them, trimmed.
        static const std::pair<int, int> AsGiven[] = {
            {SF::CorpKana, MeiboItem::CorpKana}, {SF::CorpKanji, MeiboItem::CorpKanji},
            {SF::NameKana, MeiboItem::NameKana}, {SF::NameKanji, MeiboItem::NameKanji},
            {SF::Memo1, MeiboItem::Memo1},       {SF::Memo2, MeiboItem::Memo1 + 1},
            {SF::Memo3, MeiboItem::Memo1 + 2},   {SF::EMail, MeiboItem::EMail},
            {SF::Rank, MeiboItem::Rank},         {SF::Msg1, MeiboItem::Msg1},
            {SF::Msg2, MeiboItem::Msg2},         {SF::BGColor, MeiboItem::BGColor}};
        for (const auto& [Which, Item] : AsGiven)
            Set(Which, T(Values, Item));
        Set(SF::PrivCorp, QString::number(Record.PrivCorp));
        SetInt(SF::Latitude, Record.Latitude);
        SetInt(SF::Longitude, Record.Longitude);
        SetInt(SF::Msg, Record.Msg);
        Set(SF::ExtFile, JoinLines(Record.ExtFile));
        Set(SF::Note, JoinLines(Record.Note));
        // The added time is written on a replaced entry too: it becomes the line's date or the
        // time of storing.
        Field(SF::AddDateTime).SetAsFloat(Record.AddDateTime);
        Field(SF::UpdDateTime).SetAsFloat(Record.UpdDateTime);
        try {
            FTable.Post();
        } catch (const EDatabaseError& Error) {
            FTable.Cancel();
            if (Error.DiskFailed())
                throw EImportDiskError(Error.Message());
            Result = ReasonMeiboPost;
        }
        // After a successful Post the search numbers go into the known numbers. A new entry counts
        // as an added row; a replaced one only raises ReplacedCount, so the deletion of added rows
        // cannot undo it.
        if (Result == ImportStored) {
            if (FKnown)
                for (const QString& Number : Record.SchTel)
                    FKnown->Add(Number);
            if (NewEntry) {
                AddedRecNos.append(NextRecNo);
                ++RecordCount;
                ++NextRecNo;
            } else {
                ++ReplacedCount;
            }
            // Directory lines add to the rank list only, never to the selection item lists.
            AddRankHistory(T(Values, MeiboItem::Rank));
        }
    } catch (const EImportDiskError&) {
        throw;
    } catch (const std::exception&) {
        if (FTable.State() == TDataSetState::Edit || FTable.State() == TDataSetState::Insert)
            FTable.Cancel();
        Result = ReasonOther;
    }
    return Result;
}

TPickListIndex* TImportStore::IndexOf(THistoryData* List, std::unique_ptr<TPickListIndex>& Index,
                                      qint64 Expected)
{
    // No pick list, or one without items, means nothing to add to. The index is made on first use
    // and kept for the rest of the run.
    if (!List || !List->Items())
        return nullptr;
    if (!Index)
        Index = std::make_unique<TPickListIndex>(*List, Expected);
    return Index.get();
}

void TImportStore::AddRankHistory(const QString& Rank)
{
    // An empty rank adds nothing; a rank is only added when it is not there yet.
    if (Rank.isEmpty())
        return;
    // A rank is one of a few words: room for a value a line would be megabytes never used.
    if (TPickListIndex* Index = IndexOf(FPickLists.Rank, FRankIndex, 0))
        Index->AddIfAbsent(Rank);
}

void TImportStore::AddSelItemHistory(const QStringList& Values)
{
    // The selection items are taken untrimmed, unlike the rank, and each one is moved to the
    // front, so the values of the latest lines come first.
    for (int I = 0; I < 3; ++I) {
        const QString Value = Values.value(HisItem::SelItem1 + I);
        if (Value.isEmpty())
            continue;
        if (TPickListIndex* Index =
                IndexOf(FPickLists.SelItems[static_cast<size_t>(I)], FSelItemIndex[static_cast<size_t>(I)], ExpectedRows))
            Index->MoveToFront(Value);
    }
}

void TImportStore::SavePickLists()
{
    // Only lists whose index changed are applied and saved; the answer of Save is not looked at.
    auto Save = [](THistoryData* List, std::unique_ptr<TPickListIndex>& Index) {
        if (!List || !Index || !Index->Changed())
            return;
        Index->Apply();
        (void)List->Save();
    };
    Save(FPickLists.Rank, FRankIndex);
    for (size_t I = 0; I < 3; ++I)
        Save(FPickLists.SelItems[I], FSelItemIndex[I]);
}
