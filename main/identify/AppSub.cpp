/*
 * Turns a received number into a filled caller record. IdentifyCaller first searches the directory
 * in use, either the own directory table or the linked address book. Only when that reports not
 * found does it fall back to the number dictionary; a hit may be confirmed or refused through a
 * yes/no/cancel question. FoundInFbAdrs is reset at the start of each identification, and
 * FbAdrsRecNo is written by the address-book search. TKeepPosition saves and restores the shared
 * table's index, record and filter around each table search. The rest are small shared helpers for
 * text decoding, company marks, date-times and the registry.
 */
#include "main/identify/AppSub.h"

#include "directory/Dashrule.h"
#include "directory/DicField.h"
#include "directory/Geomark.h"
#include "directory/Numfind.h"
#include "main/common/CommonText.h"
#include "main/common/ProductInfo.h"
#include "main/identify/DBInfoFb.h"
#include "main/identify/FbEditions.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/msg/CoreMessage.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

// This becomes true only when IdentifyCaller's final result is a hit from the address-book search.
bool FoundInFbAdrs = false;
// The RecNo of the address-book entry found. It is cleared when that search starts, when the user
// declines the entry and when the number is not searchable.
std::int32_t FbAdrsRecNo = 0;

namespace {

const QString OwnFoundQuestion = QStringLiteral("登録名簿の中に該当するデータが見つかりました  \r\n"
                                                "このデータを照会しますか？  \r\n\r\n"
                                                "照会しない場合はCDを検索します  \r\n\r\n"
                                                "キャンセルすると検索を中止します  ");
const QString FbNotInstalledQuestion = QStringLiteral("Fernbookのインストール状態を確認できませんでした  \r\n"
                                                      "TolvaneのCDを検索しますか？  \r\n\r\n"
                                                      "キャンセルすると検索を中止します  ");
const QString FbCannotOpenQuestion = QStringLiteral("何らかの理由でFernbookのアドレス帳が開けませんでした  \r\n"
                                                    "TolvaneのCDを検索しますか？  \r\n\r\n"
                                                    "キャンセルすると検索を中止します  ");
const QString FbFoundQuestion = QStringLiteral("Fernbookのアドレス帳の中に該当するデータが見つかりました  \r\n"
                                               "このデータを照会しますか？  \r\n\r\n"
                                               "照会しない場合はTolvaneのCDを検索します  \r\n\r\n"
                                               "キャンセルすると検索を中止します  ");
const QString SetupPathError = QStringLiteral("セットアップパスの指定に誤りがあります  ");

int Ask(const QString& Question)
{
    // Returns the message box's IDYES, IDNO or IDCANCEL code; each caller maps it to an
    // identification result.
    return CoreMessageBox(Question, ProductName, MB_YESNOCANCEL | MB_ICONQUESTION);
}

// A found entry is taken unless the user, asked, goes on searching (No) or stops (Cancel).
int TakeFoundEntry(bool AskUser, const QString& Question)
{
    if (!AskUser)
        return IdentifyFound;
    const int Answer = Ask(Question);
    if (Answer == IDYES)
        return IdentifyFound;
    // Any answer other than Yes or No, including closing the box, counts as stopping the whole
    // identification.
    return Answer == IDNO ? IdentifyNotFound : IdentifyStopped;
}

// The lines of a memo field as a list; a final line break adds no empty line.
QStringList MemoLines(const QString& Text)
{
    if (Text.isEmpty())
        return {};
    // All three line-break forms split the text, so "a\r\nb\n" gives a and b. Only one trailing
    // empty entry is dropped, so "a\n\n" keeps a and one empty line.
    QStringList Lines = Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

// The table object is shared by every holder of the counted open, and a window may stand on it
// with its own index, record and filter. The search looks past the window's filter (a caller is
// who he is whatever the list shows) and puts index, record and filter back afterwards. A range a
// window had set ends with the index change, as it does with any index change.
class TKeepPosition
{
public:
    // The bookmark is taken only when the table has rows, and the filter is turned off so the
    // search sees every row. An exception leaves whatever state was already saved, and the
    // destructor restores just that.
    explicit TKeepPosition(TTable& Table) : FTable(Table), FIndex(Table.IndexName()), FFiltered(Table.Filtered())
    {
        try {
            if (!Table.IsEmpty())
                FBookmark = Table.GetBookmark();
            if (FFiltered)
                Table.SetFiltered(false);
        } catch (const std::exception&) {
        }
    }
    ~TKeepPosition()
    {
        // The index is restored first, then the filter, then the bookmark, so the record is sought
        // under the restored order and filter. Exceptions are swallowed because a destructor must
        // not throw, and the bookmark's result is ignored.
        try {
            FTable.SetIndexName(FIndex);
            if (FFiltered)
                FTable.SetFiltered(true);
            if (FBookmark)
                (void)FTable.GotoBookmark(*FBookmark);
        } catch (const std::exception&) {
        }
    }
    TKeepPosition(const TKeepPosition&) = delete;
    TKeepPosition& operator=(const TKeepPosition&) = delete;

private:
    TTable& FTable;
    QString FIndex;
    bool FFiltered;
    std::optional<qint64> FBookmark;
};

void CopyMeiboEntry(TTable& Table, const QString& Key, TCallerRecord& Record)
{
    const auto Text = [&Table](const char* Name) { return Table.FieldByName(QString::fromLatin1(Name)).AsString(); };
    const auto Number = [&Table](const char* Name) { return Table.FieldByName(QString::fromLatin1(Name)).AsInteger(); };
    Record.RecNo = Number("RecNo");
    // Only the first search number is trimmed. TelIndex is 0 when it equals the key and 1
    // otherwise, which is the case when the hit came through SchTel2.
    Record.SchTel[0] = TrimBlanks(Text("SchTel1"));
    Record.SchTel[1] = Text("SchTel2");
    Record.Tel[0] = Text("Tel1");
    Record.Tel[1] = Text("Tel2");
    Record.TelIndex = Record.SchTel[0] == Key ? 0 : 1;
    Record.Pos = FormatPostalCode(Text("Pos"));
    Record.Tdfkn = Text("Tdfkn");
    Record.Adrs1 = Text("Adrs1");
    Record.Adrs2 = Text("Adrs2");
    Record.Adrs3 = Text("Adrs3");
    Record.JisCode = Text("JisCode");
    Record.KajoCode = TrimBlanks(Text("KajoCode"));
    Record.CorpKana = TrimBlanks(Text("CorpKana"));
    Record.CorpKanji = TrimBlanks(Text("CorpKanji"));
    Record.NameKana = TrimBlanks(Text("NameKana"));
    Record.NameKanji = TrimBlanks(Text("NameKanji"));
    // PrivCorp is 1 only for the exact text "1" after trimming. Msg is 1 only for the stored value
    // 1; any other number gives 0.
    Record.PrivCorp = TrimBlanks(Text("PrivCorp")) == QLatin1String("1") ? 1 : 0;
    Record.Memo1 = Text("Memo1");
    Record.Memo2 = Text("Memo2");
    Record.Memo3 = Text("Memo3");
    Record.Rank = Text("Rank");
    Record.Latitude = Number("Latitude");
    Record.Longitude = Number("Longitude");
    // Division is 1 for both directory sources and 0 for dictionary hits.
    Record.Division = 1;
    Record.EMail = Text("EMail");
    Record.Msg = Number("Msg") == 1 ? 1 : 0;
    Record.Msg1 = Text("Msg1");
    Record.Msg2 = Text("Msg2");
    Record.BGColor = Text("BGColor");
    Record.ExtFile = MemoLines(Text("ExtFile"));
    Record.Note = MemoLines(Text("Note"));
}

// "Keyword" + N; empty for a keyword the book does not have.
QString Keyword(TTable& Table, int N)
{
    // FindField is used instead of FieldByName so that a missing KeywordN column gives an empty
    // text rather than failing.
    TField* Field = Table.FindField(QStringLiteral("Keyword%1").arg(N));
    return Field ? Field->AsString() : QString();
}

void CopyAdrsEntry(const TSettings& Values, TTable& Table, const QString& Key, TCallerRecord& Record)
{
    const auto Text = [&Table](const char* Name) { return Table.FieldByName(QString::fromLatin1(Name)).AsString(); };
    // The four number slots, in order, are Tel, Fax and two portables. SchTel keeps each number
    // trimmed and Tel keeps it hyphenated.
    const char* const NumberFields[TCallerRecord::SlotCount] = {"Tel", "Fax", "Portable1", "Portable2"};
    for (int Slot = 0; Slot < TCallerRecord::SlotCount; ++Slot) {
        Record.SchTel[Slot] = TrimBlanks(Text(NumberFields[Slot]));
        Record.Tel[Slot] = FormatTelHyphen(Record.SchTel[Slot]);
    }
    Record.TelIndex = 0;
    // TelIndex picks the first slot whose number equals the key, and stays 0 when none does.
    for (int Slot = 0; Slot < TCallerRecord::SlotCount; ++Slot)
        if (Record.SchTel[Slot] == Key) {
            Record.TelIndex = Slot;
            break;
        }
    Record.Pos = FormatPostalCode(Text("Pos"));
    Record.Tdfkn = Text("Tdfkn");
    Record.Adrs1 = Text("Adrs1");
    Record.Adrs2 = Text("Adrs2");
    Record.Adrs3 = Text("Adrs3");
    Record.JisCode = Text("JisCode");
    Record.KajoCode = Text("KajoCode");
    Record.CorpKana = Text("CorpKana");
    Record.CorpKanji = Text("CorpKanji");
    Record.NameKana = Text("NameKana");
    // Only the kanji name goes through DecodeFbText, so no other field has its @-groups turned
    // back into characters.
    Record.NameKanji = TrimBlanks(DecodeFbText(Text("NameKanji")));
    // The book keeps true for a person and false for a company; the record has 1 for a company.
    Record.PrivCorp = Table.FieldByName(QStringLiteral("PrivCorp")).AsBoolean() ? 0 : 1;
    // The settings hold zero-based keyword choices. Memo1 to Memo3, Line1 and Line2 add 1 and Rank
    // adds 6, so a Rank of 0 reads Keyword6.
    Record.Memo1 = Keyword(Table, Values.Memo1 + 1);
    Record.Memo2 = Keyword(Table, Values.Memo2 + 1);
    Record.Memo3 = Keyword(Table, Values.Memo3 + 1);
    Record.Rank = Keyword(Table, Values.Rank + 6);
    Record.Latitude = Table.FieldByName(QStringLiteral("Latitude")).AsInteger();
    Record.Longitude = Table.FieldByName(QStringLiteral("Longitude")).AsInteger();
    Record.Division = 1;
    Record.EMail = Text("EMail1");
    Record.Msg1 = Keyword(Table, Values.Line1 + 1);
    Record.Msg2 = Keyword(Table, Values.Line2 + 1);
    // Msg is derived rather than stored: it is 1 when either message keyword is non-empty.
    Record.Msg = !Record.Msg1.isEmpty() || !Record.Msg2.isEmpty() ? 1 : 0;
    // A colour has 24 bits; whatever the book keeps above them is not part of it.
    const auto Colour = static_cast<std::uint32_t>(Table.FieldByName(QStringLiteral("SymbolColor")).AsInteger());
    // The colour is stored as "$" and six upper-case hex digits: 0x12ABCDEF gives $ABCDEF.
    Record.BGColor = QLatin1Char('$') + QStringLiteral("%1").arg(Colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    Record.ExtFile = MemoLines(Text("ExtFile"));
    Record.Note = MemoLines(Text("Note"));
}

// The greatest RecNo among the rows whose number fields hold Key; 0 when none.
std::int32_t FindGreatestAdrsRecNo(TTable& Table, const QString& Key)
{
    std::int32_t Greatest = 0;
    // The four indexes are searched in turn. FindKey lands on the first equal row and the loop
    // walks the run of equal rows, so a number held by several entries, or in several slots,
    // yields the greatest RecNo. The index is left changed; the caller's TKeepPosition restores
    // it.
    for (const char* Index : {"Tel", "Fax", "Portable1", "Portable2"}) {
        const QString Field = QString::fromLatin1(Index);
        Table.SetIndexName(Field);
        if (!Table.FindKey({Key}))
            continue;
        while (!Table.Eof() && Table.FieldByName(Field).AsString() == Key) {
            Greatest =
                std::max(Greatest, static_cast<std::int32_t>(Table.FieldByName(QStringLiteral("RecNo")).AsInteger()));
            Table.Next();
        }
    }
    return Greatest;
}

QString DictionaryWorkFolder(const TSettings& Values)
{
    // The result is CD plus the VxRelvo16 subfolder, normalised and always ending in a slash,
    // since cleanPath removes any trailing one.
    return QDir::cleanPath(Values.CD + QStringLiteral("/VxRelvo16")) + QLatin1Char('/');
}

QString DictionaryFolder()
{
    // "Dic/" is appended directly, so the base path must already end in a separator.
    return (ProgramPath.isEmpty() ? GetProgramFolder() : ProgramPath) + QStringLiteral("Dic/");
}

} // namespace

int IdentifyCaller(const TIdentifyTables& Tables, bool SearchDirectory, bool AskUser, const QString& Number,
                   TCallerRecord& Record)
{
    // The record and FoundInFbAdrs are reset before anything else, so no return path carries over
    // a previous caller.
    ClearCallerRecord(&Record);
    FoundInFbAdrs = false;
    const QChar First = Number.isEmpty() ? QChar() : Number.front();
    // Only a number starting with a digit or a space is searched. Anything else, an empty number
    // included, is stored as it is and reported as IdentifyNoNumber.
    const bool Searchable = (First >= QLatin1Char('0') && First <= QLatin1Char('9')) || First == QLatin1Char(' ');
    if (!Searchable) {
        Record.SchTel[0] = Number;
        Record.Tel[0] = Number;
        FbAdrsRecNo = 0;
        CutCallerRecordToWidths(Record);
        return IdentifyNoNumber;
    }

    // Without SearchDirectory the result stays IdentifyNotFound, so the dictionary is searched
    // directly.
    int Result = IdentifyNotFound;
    bool FoundInBook = false;
    if (SearchDirectory) {
        if (Tables.Settings.UseFbAdrs) {
            Result = SearchFbAdrs(Tables, AskUser, Number, Record);
            FoundInBook = Result == IdentifyFound;
        } else {
            Result = SearchOwnDirectory(Tables.Data, AskUser, Number, Record);
        }
    }
    // Only IdentifyNotFound falls through to the dictionary: a hit (0) or a stop (9) from the
    // directory ends the search there, and the dictionary's own codes are returned unchanged.
    if (Result == IdentifyNotFound)
        Result = SearchTelDictionary(Tables.Settings, Number, Record);
    if (Result != IdentifyFound) {
        // Whatever a search may have left behind, a caller not found is the number alone.
        ClearCallerRecord(&Record);
        Record.SchTel[0] = DigitsOnly(Number);
        Record.Tel[0] = Number;
    } else {
        // FoundInBook is true only for an address-book hit, and the dictionary is then skipped, so
        // a dictionary hit can never set FoundInFbAdrs.
        FoundInFbAdrs = FoundInBook;
    }
    CutCallerRecordToWidths(Record);
    return Result;
}

int SearchOwnDirectory(TDMVxRelvo16* Data, bool AskUser, const QString& Number, TCallerRecord& Record)
{
    if (!Data)
        return IdentifyNotFound;
    TTableUse Use(*Data, TDataTable::Meibo);
    // A failed open, or a module without its table, is reported as plain not found, with no
    // question asked.
    if (!Use.Opened() || !Data->Meibo())
        return IdentifyNotFound;
    TTable& Table = *Data->Meibo();
    const QString Key = DigitsOnly(Number);
    // Without a digit the key would match every entry that has no number.
    if (Key.isEmpty())
        return IdentifyNotFound;
    try {
        // Keep lives inside the try, so the table's position is restored during unwinding, before
        // an exception is turned into not found.
        TKeepPosition Keep(Table);
        // SchTel1 is tried first and SchTel2 only when it misses, so an entry matching on its
        // first number wins.
        Table.SetIndexName(QStringLiteral("SchTel1"));
        bool Found = Table.FindKey({Key});
        if (!Found) {
            Table.SetIndexName(QStringLiteral("SchTel2"));
            Found = Table.FindKey({Key});
        }
        if (!Found)
            return IdentifyNotFound;
        // The entry is copied only after the user accepts, while the cursor still sits on the
        // found row.
        const int Result = TakeFoundEntry(AskUser, OwnFoundQuestion);
        if (Result == IdentifyFound)
            CopyMeiboEntry(Table, Key, Record);
        return Result;
    } catch (const std::exception&) {
        return IdentifyNotFound;
    }
}

int SearchFbAdrs(const TIdentifyTables& Tables, bool AskUser, const QString& Number, TCallerRecord& Record)
{
    const TSettings& Values = Tables.Settings;
    TDMFbarea* const Book = Tables.Book;
    enum class TOutcome
    {
        NotInstalled,
        CannotOpen,
        Found,
        NotFound
    };
    TOutcome Outcome = TOutcome::NotFound;
    // The entry is read into a record of its own and reaches the caller's only once it is taken.
    TCallerRecord Entry;
    FbAdrsRecNo = 0;
    // FbAdrsRecNo is cleared before any outcome, so a failed or empty search leaves it at 0.
    if (!IsFbInstalled(Values.FbSeries)) {
        Outcome = TOutcome::NotInstalled;
    } else {
        const QString BookFolder = FbBookFolder(Values.FbSeries, Values.FbAdrsBook);
        // The optional lets the open be skipped when there is no module or no book folder; both
        // cases count as cannot open.
        std::optional<TAdrsUse> Use;
        if (Book && !BookFolder.isEmpty())
            Use.emplace(*Book, BookFolder);
        if (!Use || !Use->Opened() || !Book->AdrsTable()) {
            Outcome = TOutcome::CannotOpen;
        } else {
            TTable& Table = *Book->AdrsTable();
            const QString Key = DigitsOnly(Number);
            try {
                TKeepPosition Keep(Table);
                // An empty key skips the search entirely instead of matching rows that have no
                // number.
                const std::int32_t RecNo = Key.isEmpty() ? 0 : FindGreatestAdrsRecNo(Table, Key);
                // The index name is cleared before the RecNo found under the number indexes is
                // looked up with FindKey.
                Table.SetIndexName(QString());
                if (RecNo > 0 && Table.FindKey({RecNo})) {
                    FbAdrsRecNo = RecNo;
                    CopyAdrsEntry(Values, Table, Key, Entry);
                    Outcome = TOutcome::Found;
                }
            } catch (const std::exception&) {
                // Any exception, even one thrown during the search itself, is reported as the book
                // not opening.
                Outcome = TOutcome::CannotOpen;
            }
        }
    }

    switch (Outcome) {
    case TOutcome::NotInstalled:
    case TOutcome::CannotOpen:
        // Without asking, an unusable book falls through to the dictionary silently. When asked,
        // Yes continues with the dictionary, and No or Cancel stops the identification.
        if (!AskUser)
            return IdentifyNotFound;
        return Ask(Outcome == TOutcome::NotInstalled ? FbNotInstalledQuestion : FbCannotOpenQuestion) == IDYES
                   ? IdentifyNotFound
                   : IdentifyStopped;
    case TOutcome::Found: {
        const int Result = TakeFoundEntry(AskUser, FbFoundQuestion);
        if (Result == IdentifyFound)
            Record = Entry;
        else
            FbAdrsRecNo = 0; // a declined entry is not the caller's
        return Result;
    }
    case TOutcome::NotFound:
        break;
    }
    return IdentifyNotFound;
}

int SearchTelDictionary(const TSettings& Values, const QString& Number, TCallerRecord& Record)
{
    TNumfindRecord Found;
    // The number is reduced to its digits, and the dictionary's return code is also this
    // function's result.
    const int Rc = SearchNumberDictionary(DigitsOnly(Number), Found, DictionaryWorkFolder(Values), DictionaryFolder());
    // Codes 0, 1, 2 and 5 and the bind error pass silently, 6 shows the set-up path message, and
    // any other code shows the raw code. The code is returned in every case, and only 0 fills the
    // record.
    switch (Rc) {
    case 0:
    case 1:
    case 2:
    case 5:
    case NumfindRcBindError: // no dictionary: the caller carries on with the number alone
        break;
    case 6:
        (void)CoreMessageBox(SetupPathError, ProductName, MB_ICONSTOP);
        break;
    default:
        (void)CoreMessageBox(QStringLiteral("SearchFromTelK (Numfind.so) Call Error\r\nRC = %1").arg(Rc), ProductName,
                             MB_ICONSTOP);
        break;
    }
    if (Rc == 0)
        TakeNumfindRecord(Found, Record);
    return Rc;
}

void TakeNumfindRecord(const TNumfindRecord& Found, TCallerRecord& Record)
{
    // Each fixed-width field is converted using its own array size, so one lambda serves fields of
    // any length.
    const auto Text = [](const auto& Field) { return FixedFieldText(Field, sizeof(Field)); };
    const QString Tel = FormatTelHyphen(Text(Found.Tel));
    Record.SchTel[0] = DigitsOnly(Tel);
    Record.Tel[0] = Tel;
    Record.TelIndex = 0;
    Record.Pos = FormatPostalCode(Text(Found.Pos));
    // Dictionary addresses map differently from directory ones. The prefecture is split out of the
    // combined field, the remainder goes into Adrs1, both address parts are joined into Adrs2, and
    // Adrs3 is left empty.
    const TPrefectureSplit Place = SplitPrefecture(Text(Found.TdfknCity));
    Record.Tdfkn = Place.Prefecture;
    Record.Adrs1 = Place.Rest;
    Record.Adrs2 = Text(Found.Adrs1) + Text(Found.Adrs2);
    Record.Adrs3.clear();
    const QString Codes = Text(Found.Codes);
    // The codes field is cut by position: "ABCDE123456" gives ABCDE and 123456.
    Record.JisCode = Codes.left(5);
    Record.KajoCode = Codes.mid(5, 6);
    const QString TypeCode = Text(Found.TypeCode);
    const QString Name = Text(Found.NameKanji);
    const QString Reading = Text(Found.NameKana);
    // An empty type code means a private person. Any other code, even "00", marks a company,
    // although MarkCompanyName adds no mark for "00".
    if (TypeCode.isEmpty()) {
        Record.NameKana = Reading;
        Record.NameKanji = Name;
        Record.PrivCorp = 0;
    } else {
        Record.CorpKana = Reading;
        Record.CorpKanji = MarkCompanyName(Name, TypeCode);
        Record.PrivCorp = 1;
    }
    Record.Latitude = Arc256ToMilliseconds(Found.Latitude);
    Record.Longitude = Arc256ToMilliseconds(Found.Longitude);
    Record.Division = 0;
}

bool NeedsAreaCodeSearch(int IdentifyResult)
{
    // Not-found codes (8, the dictionary's 1, 2 and 5), IdentifyNoNumber and dictionary errors all
    // leave the area-code search to run; only 0 and 9 skip it.
    return IdentifyResult != IdentifyFound && IdentifyResult != IdentifyStopped;
}

QString DecodeFbText(const QString& Text)
{
    if (!Text.startsWith(QLatin1Char('@')))
        return Text;
    QString Decoded;
    // Only whole five-character groups are read and leftover characters are dropped, so
    // "@0041@0042x" decodes to AB.
    const qsizetype Groups = Text.size() / 5;
    for (qsizetype I = 0; I < Groups; ++I) {
        const QString Group = Text.mid(I * 5, 5);
        bool Ok = false;
        const uint Unit = Group.mid(1).toUInt(&Ok, 16);
        // Each of the four characters must also be a hex digit. A form that toUInt might still
        // accept, such as one with a blank, then makes the whole text come back unchanged.
        const bool Hex = std::all_of(Group.cbegin() + 1, Group.cend(), [](QChar C) {
            return C.isDigit() || (C.toLower() >= QLatin1Char('a') && C.toLower() <= QLatin1Char('f'));
        });
        // One bad group returns the original text rather than a partial decoding.
        if (Group.front() != QLatin1Char('@') || !Ok || !Hex)
            return Text;
        Decoded.append(QChar(static_cast<char16_t>(Unit)));
    }
    return Decoded;
}

QString CompanyTypeMark(QChar Kind)
{
    static const QString Marks[] = {QStringLiteral("（株）"), QStringLiteral("（有）"), QStringLiteral("（資）"),
                                    QStringLiteral("（名）"), QStringLiteral("（相）"), QStringLiteral("（財）"),
                                    QStringLiteral("（社）")};
    if (Kind < QLatin1Char('1') || Kind > QLatin1Char('7'))
        return {};
    // Subtracting the code of '1' maps kind 1 to the first mark through kind 7 to the seventh.
    return Marks[Kind.unicode() - u'1'];
}

QString MarkCompanyName(const QString& Name, const QString& TypeCode)
{
    if (TypeCode.isEmpty() || TypeCode == QLatin1String("00"))
        return Name;
    // A one-character code gets no mark. The first character only chooses placement: with name N,
    // "01" gives （株）N and "11" gives N（株）.
    const QString Mark = TypeCode.size() >= 2 ? CompanyTypeMark(TypeCode[1]) : QString();
    return TypeCode[0] == QLatin1Char('0') ? Mark + Name : Name + Mark;
}

double TruncToSeconds(double DateTime)
{
    // The time of day counts from midnight whichever side of 1899-12-30 the date lies.
    const double Day = std::trunc(DateTime);
    // The fraction is taken as an absolute value so that a negative date-time also counts its time
    // from midnight. Rounding to whole milliseconds and then dividing by 1000 drops them. For
    // 2.5000123 days: 43201062.7 ms rounds to 43201063, which gives 43201 s, so the result is 2 +
    // 43201/86400.
    const double Fraction = std::fabs(DateTime - Day);
    const std::int64_t Milliseconds = std::llround(Fraction * 86400000.0);
    const double Seconds = static_cast<double>(Milliseconds / 1000) / 86400.0;
    // A negative date subtracts the seconds because the fraction was made positive.
    return DateTime < 0 ? Day - Seconds : Day + Seconds;
}

void EnsureMailtoProtocol()
{
    const QString Key = QStringLiteral("HKEY_CLASSES_ROOT\\mailto");
    // The empty value is written only when the key already exists and reading "URL Protocol" gives
    // nothing; a missing key is never created.
    if (RegistryKeyExists(Key) && !ReadRegistryString(Key, QStringLiteral("URL Protocol")))
        (void)WriteRegistryString(Key, QStringLiteral("URL Protocol"), QString());
}

bool IsWow64BeforeVista()
{
    return false;
}
