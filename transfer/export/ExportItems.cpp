/*
 * Turns rows of the call history and of the directory into export text: item names for the header,
 * one formatted value per item, and the comma-separated line, quoted when the settings ask.
 * RecordLine takes a row and a layout of item indices with column breaks. For a history row it
 * asks TCallerEntryLookup for the caller's directory entry at most once a line, and only when an
 * item needs it. Field names and field indices are cached, because the same few are asked for on
 * every line. ExportSettings holds the single settings object that all callers share.
 */
#include "transfer/export/ExportItems.h"

#include "calls/HisPager.h"
#include "directory/Dashrule.h"
#include "directory/Geomark.h"
#include "main/common/CallerRec.h"
#include "main/common/CommonText.h"
#include "platform/db/Table.h"
#include "platform/db/TableQuery.h"
#include "transfer/export/ExportRowBatch.h"
#include "transfer/print/ListItemText.h"

#include <QHash>
#include <algorithm>
#include <iterator>

namespace {

// Item names of a history export, by item index. The three empty slots, 9 to 11, take the
// selection titles the caller passes to ExportItemNames.
const char16_t* const HistoryNames[ExportItemCount] = {u"着信日付",
                                                       u"着信時刻",
                                                       u"電話番号",
                                                       u"会社名カナ",
                                                       u"会社名漢字",
                                                       u"名前カナ",
                                                       u"名前漢字",
                                                       u"区分",
                                                       u"ランク",
                                                       nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       u"郵便番号(名簿)",
                                                       u"都道府県(名簿)",
                                                       u"住所１(名簿)",
                                                       u"住所２(名簿)",
                                                       u"住所３(名簿)",
                                                       u"住所コード(名簿)",
                                                       u"会社名カナ(名簿)",
                                                       u"会社名漢字(名簿)",
                                                       u"名前カナ(名簿)",
                                                       u"名前漢字(名簿)",
                                                       u"登録メモ１(名簿)",
                                                       u"登録メモ２(名簿)",
                                                       u"登録メモ３(名簿)",
                                                       u"メールアドレス(名簿)",
                                                       u"外部ファイル(名簿)",
                                                       u"備考(名簿)"};

// Item names of a directory export, by item index. Every slot has a name, so a directory export
// never reads the selection titles.
const char16_t* const MeiboNames[ExportItemCount] = {u"電話番号１",
                                                     u"電話番号２",
                                                     u"郵便番号",
                                                     u"都道府県",
                                                     u"住所１",
                                                     u"住所２",
                                                     u"住所３",
                                                     u"住所コード",
                                                     u"会社名カナ",
                                                     u"会社名漢字",
                                                     u"名前カナ",
                                                     u"名前漢字",
                                                     u"個人法人区分",
                                                     u"登録メモ１",
                                                     u"登録メモ２",
                                                     u"登録メモ３",
                                                     u"メールアドレス",
                                                     u"ランク",
                                                     u"着信時メッセージ設定",
                                                     u"着信時メッセージ(１行目)",
                                                     u"着信時メッセージ(２行目)",
                                                     u"着信時メッセージ(背景色)",
                                                     u"外部ファイル",
                                                     u"備考",
                                                     u"登録日付",
                                                     u"登録時刻",
                                                     u"更新日付",
                                                     u"更新時刻"};

// A field's name made once, not once an item of every line: an export asks for millions.
const QString& FieldName(const char* Field)
{
    // Keyed by the pointer, not the text: two equal names at different addresses get an entry
    // each, and no string is compared. Each thread fills its own table.
    thread_local QHash<const char*, QString> Names;
    auto Name = Names.constFind(Field);
    if (Name == Names.constEnd())
        Name = Names.insert(Field, QString::fromLatin1(Field));
    return *Name;
}

QString Trimmed(const TFieldValues& Values, const char* Field)
{
    return TrimBlanks(Values.Text(FieldName(Field)));
}

QString WithoutTrailingBlanks(QString Text)
{
    // Only the end's blanks and control characters (code 32 or below) go; leading ones stay, so "
    // ab  " becomes "  ab".
    while (!Text.isEmpty() && Text.back().unicode() <= 32)
        Text.chop(1);
    return Text;
}

// The words that stand for a caller-number code in a file.
bool IsReasonWord(const QString& Text)
{
    // The words are the same for the program's life: made once, not five texts a line.
    static const QStringList Words = [] {
        QStringList Made;
        for (const char Code : {'P', 'O', 'C', 'S', '$'})
            Made << CallerNumberCodeText(QString(QLatin1Char(Code)));
        return Made;
    }();
    return Words.contains(Text);
}

// Lists of lines (notes, attached files) go out as one line, their breaks as TABs.
QString OneLine(const TFieldValues& Values, const char* Field)
{
    // Only CR LF pairs become TABs: "a\r\nb" gives "a\tb", while a lone LF stays in the text.
    return Values.Text(FieldName(Field)).replace(QStringLiteral("\r\n"), QStringLiteral("\t"));
}

QString PostalCode(const TFieldValues& Values, const TExportSettings& Settings)
{
    const QString Code = Trimmed(Values, "Pos");
    // Trimmed first; FormatPostalCode shapes it only when hyphens are wanted.
    return Settings.EditPosHyphen ? FormatPostalCode(Code) : Code;
}

QString Number(const TFieldValues& Values, const char* Display, const char* Search, const TExportSettings& Settings)
{
    // With hyphens wanted, the display field is trimmed and formatted; without, the search field
    // goes out trimmed and otherwise as stored.
    return Settings.EditTelHyphen ? FormatTelHyphen(Trimmed(Values, Display)) : Trimmed(Values, Search);
}

// An empty stamp writes an empty field: a date of 1899 would pass for a real one in the file.
QString DateOf(double Days, bool Slashes)
{
    QString Text = HistoryDateText(Days);
    // With Slashes false, every '/' is removed, so the date's digits run together.
    return Slashes ? Text : Text.remove(QLatin1Char('/'));
}

QString TimeOf(double Days, bool Colons)
{
    QString Text = HistoryTimeText(Days);
    // Works like DateOf, with the colons in place of the slashes.
    return Colons ? Text : Text.remove(QLatin1Char(':'));
}

// Directory items read the same way whether they come from the directory itself or, for the
// history, from the caller's entry: index of the directory table, the field it reads.
const std::pair<int, const char*> EntryFields[] = {
    {3, "Tdfkn"},     {4, "Adrs1"},     {5, "Adrs2"},      {6, "Adrs3"},  {7, "JisCode"}, {8, "CorpKana"},
    {9, "CorpKanji"}, {10, "NameKana"}, {11, "NameKanji"}, {13, "Memo1"}, {14, "Memo2"},  {15, "Memo3"},
    {16, "EMail"},    {17, "Rank"},     {19, "Msg1"},      {20, "Msg2"},  {21, "BGColor"}};

QString EntryField(int MeiboIndex, const TFieldValues& Entry)
{
    // Linear search of EntryFields. An index the table does not list (0 to 2, 12, 18, 22 and up)
    // gives an empty text.
    for (const auto& [No, Field] : EntryFields)
        if (No == MeiboIndex)
            return Trimmed(Entry, Field);
    return {};
}

} // namespace

TExportSettings& ExportSettings()
{
    // Created on first call and kept for the program's life; every caller reads and changes this
    // same object.
    static TExportSettings Settings;
    return Settings;
}

QStringList ExportItemNames(int Source, const QStringList& SelectTitles)
{
    QStringList Names;
    // Any source other than the directory gets the history names.
    const auto& Table = Source == ExportSourceMeibo ? MeiboNames : HistoryNames;
    for (int I = 0; I < ExportItemCount; ++I)
        Names << (Table[I] ? QString::fromUtf16(Table[I]) : SelectTitles.value(I - 9));
    return Names;
}

QString ExportItemName(const QStringList& Names, int Index)
{
    // An index below 0, at ExportItemCount or above, or past the end of Names gives an empty name.
    return Index >= 0 && Index < ExportItemCount ? Names.value(Index) : QString();
}

QString BuildHeaderLine(const TExportLayout& Layout, const QStringList& Names)
{
    QString Line;
    for (qsizetype I = 0; I < Layout.size(); ++I) {
        if (I > 0)
            Line += Layout[I].ColumnNo > 0 ? QStringLiteral(",") : QStringLiteral("＋");
        Line += ExportItemName(Names, Layout[I].ItemIndex);
    }
    return Line;
}

QString BuildRecordLine(const TExportLayout& Layout, const std::function<QString(int)>& ItemValue, bool BindDblQuote,
                        QStringList* Columns)
{
    QString Line;
    Line.reserve(256);
    // Unquoted and not kept apart, a value goes straight onto the line: no column of its own to
    // fill and empty again for every field of every line.
    if (!BindDblQuote && !Columns) {
        for (qsizetype I = 0; I < Layout.size(); ++I) {
            if (I > 0 && Layout[I].ColumnNo > 0)
                Line += QLatin1Char(',');
            Line += ItemValue(Layout[I].ItemIndex);
        }
        return Line;
    }
    // Column gathers the values joined into one column. Close hands it out when it is complete:
    // before the next comma and after the last item.
    QString Column;
    const auto Close = [&] {
        // Columns receives the value as it is, before any quotes are doubled.
        if (Columns)
            Columns->append(Column);
        if (!BindDblQuote) {
            Line += Column;
            return;
        }
        // Quotes inside are doubled and the whole value is wrapped, so a"b goes out as "a""b".
        if (Column.contains(QLatin1Char('"')))
            Column.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        Line += QLatin1Char('"');
        Line += Column;
        Line += QLatin1Char('"');
    };
    for (qsizetype I = 0; I < Layout.size(); ++I) {
        if (I > 0 && Layout[I].ColumnNo > 0) {
            // The column before is closed first and cleared only afterwards, because Close reads
            // Column by reference.
            Close();
            Line += QLatin1Char(',');
            Column.clear();
        }
        Column += ItemValue(Layout[I].ItemIndex);
    }
    // An empty layout gives an empty line and adds nothing to Columns.
    if (!Layout.isEmpty())
        Close();
    return Line;
}

QString FormatHistoryItem(int Index, const TFieldValues& Row, const TFieldValues* Entry,
                          const TExportSettings& Settings)
{
    switch (Index) {
    case 0:
        // EditDate and EditTime decide the slashes and colons of the history's own stamp only.
        return DateOf(Row.DateTime(FieldName("RecvDateTime")), Settings.EditDate);
    case 1:
        return TimeOf(Row.DateTime(FieldName("RecvDateTime")), Settings.EditTime);
    case 2: {
        const QString Tel = Number(Row, "Tel", "SchTel", Settings);
        // A number that has a code text goes out as that text instead of digits. An empty number
        // is never asked.
        const QString Code = Tel.isEmpty() ? QString() : CallerNumberCodeText(Tel);
        if (!Code.isEmpty())
            return Code;
        // A number stored as the text of a reason word with blanks before it keeps them, or the
        // file would bring it back as that reason.
        if (IsReasonWord(Tel))
            return WithoutTrailingBlanks(Row.Text(FieldName(Settings.EditTelHyphen ? "Tel" : "SchTel")));
        return Tel;
    }
    case 7: {
        const QString Division = Trimmed(Row, "Division");
        // Only "0" and "1" have words. Any other division, empty included, writes an empty field.
        return Division == u"0" ? QStringLiteral("新規") : Division == u"1" ? QStringLiteral("既存") : QString();
    }
    default:
        // Items 3 to 11 read their field trimmed. Item 7 has no field there and is handled above.
        if (const char* Field = TrimmedItemField(ExportSourceHistory, Index))
            return Trimmed(Row, Field);
        break;
    }
    // Every item not answered above ends here. It is empty unless ReadsCallerEntry holds for it
    // and an entry was found.
    if (!ReadsCallerEntry(Index) || !Entry)
        return {};
    switch (Index) {
    case 12:
        return PostalCode(*Entry, Settings);
    case 26:
        return OneLine(*Entry, "ExtFile");
    case 27:
        return OneLine(*Entry, "Note");
    // For example, item 18 reads directory item 8 (CorpKana), and item 22 reads item 13 (Memo1).
    default:
        // Items 13 to 25 are the directory's 3 to 11 and 13 to 16.
        return EntryField(Index <= 21 ? Index - 10 : Index - 9, *Entry);
    }
}

const char* TrimmedItemField(int Source, int Index)
{
    if (Source == ExportSourceMeibo) {
        // For the directory, the same fields EntryField reads.
        for (const auto& [No, Field] : EntryFields)
            if (No == Index)
                return Field;
        return nullptr;
    }
    // Indexed from item 3: slot 4 is item 7, the division, which is written as a word and so has
    // no field here.
    static const char* const HistoryFields[] = {"CorpKana", "CorpKanji", "NameKana", "NameKanji", nullptr,
                                                "Rank",     "SelItem1",  "SelItem2", "SelItem3"};
    return Index >= 3 && Index <= 11 ? HistoryFields[Index - 3] : nullptr;
}

QString FormatDirectoryItem(int Index, const TFieldValues& Entry, const TExportSettings& Settings)
{
    switch (Index) {
    case 0:
        return Number(Entry, "Tel1", "SchTel1", Settings);
    case 1:
        return Number(Entry, "Tel2", "SchTel2", Settings);
    case 2:
        return PostalCode(Entry, Settings);
    case 12:
        // Any value but "1", empty included, gives 個人.
        return Trimmed(Entry, "PrivCorp") == u"1" ? QStringLiteral("法人") : QStringLiteral("個人");
    case 18:
        return Trimmed(Entry, "Msg") == u"1" ? QStringLiteral("設定あり") : QStringLiteral("設定なし");
    case 22:
        return OneLine(Entry, "ExtFile");
    case 23:
        return OneLine(Entry, "Note");
    case 24:
    case 26:
        // The directory's stamps always keep their slashes and colons; EditDate and EditTime do
        // not reach them.
        return DateOf(Entry.DateTime(FieldName(Index == 24 ? "AddDateTime" : "UpdDateTime")), true);
    case 25:
    case 27:
        return TimeOf(Entry.DateTime(FieldName(Index == 25 ? "AddDateTime" : "UpdDateTime")), true);
    default:
        // All other items go through EntryFields; an index it lacks gives an empty field.
        return EntryField(Index, Entry);
    }
}

TFieldShape TFieldShape::Of(TTable& Table)
{
    TFieldShape Shape;
    // Index maps each field name to its position, and Types lists the types in field order, so
    // Types[Index[name]] is that field's type.
    for (int I = 0; I < Table.FieldCount(); ++I) {
        Shape.Index.insert(Table.Fields(I).FieldName(), I);
        Shape.Types << Table.Fields(I).DataType();
    }
    return Shape;
}

int TFieldShape::IndexOf(const QString& Field) const
{
    // The cache is keyed by the address of Field's characters, and a hit counts only when the size
    // matches too. The kept copy of Field shares those characters.
    if (const auto Seen = FSeen.constFind(Field.constData());
        Seen != FSeen.constEnd() && Seen->first.size() == Field.size())
        return Seen->second;
    // A name that is no field is cached like any other, as -1.
    const int I = Index.value(Field, -1);
    // A name without characters of its own (empty) is not kept: its place says nothing of it. A
    // caller that makes its names anew each time would fill the memory: what is kept stays a few
    // times the fields.
    if (Field.isEmpty())
        return I;
    // When the cache reaches four times the field count plus 16 (136 for 30 fields), it is emptied
    // whole and fills again.
    if (FSeen.size() >= 4 * Index.size() + 16)
        FSeen.clear();
    FSeen.insert(Field.constData(), {Field, I});
    return I;
}

TCallerEntryLookup::TCallerEntryLookup(TTable& Meibo) : FMeibo(Meibo), FEntries(std::make_unique<TRowBatch>(Meibo)) {}

TCallerEntryLookup::~TCallerEntryLookup() = default;

void TCallerEntryLookup::Prefetch(const std::vector<std::string_view>& SchTels)
{
    // A prefetch starts over: entries and records from earlier calls are dropped, so pointers that
    // Find returned before no longer hold.
    Forget();
    std::vector<std::string_view> Keys;
    Keys.reserve(SchTels.size());
    // Keys stay views into the bytes of SchTels and are kept in FKnown, so those bytes must
    // outlive the Find calls that follow.
    for (const std::string_view SchTel : SchTels)
        if (const std::string_view Key = TrimmedBytes(SchTel); !Key.empty())
            Keys.push_back(Key);
    // Sorted and made unique, so the table is asked for each number once.
    std::sort(Keys.begin(), Keys.end());
    Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
    LookUp(std::move(Keys));
}

void TCallerEntryLookup::Forget()
{
    // All four are cleared together: records point into FEntries, and FKnown's views may point
    // into FOwnKeys.
    FKnown.clear();
    FOwnKeys.clear();
    FEntries->Clear();
    FRecords.clear();
}

void TCallerEntryLookup::LookUp(std::vector<std::string_view> Keys)
{
    // -1 marks a key that no row matched. Misses are kept too, so the same number is not looked up
    // again.
    std::vector<int> Found(Keys.size(), -1);
    FMeibo.LookupRows({QStringLiteral("SchTel1"), QStringLiteral("SchTel2")}, Keys,
                      [&](std::size_t K, const TRowView& Row) {
                          // When more than one row matches a key, the last row reported is the one
                          // kept.
                          Found[K] = static_cast<int>(FRecords.size());
                          FEntries->Add(Row);
                          FRecords.push_back(std::make_unique<TBatchRecord>(*FEntries, FEntries->Size() - 1));
                      });
    for (std::size_t K = 0; K < Keys.size(); ++K)
        FKnown.emplace_back(Keys[K], Found[K]);
    // FKnown stays sorted by key so that Find can binary-search it.
    std::sort(FKnown.begin(), FKnown.end());
}

// The pointer returned holds only until the next Prefetch, or until a Find that forgets at the
// bound.
const TFieldValues* TCallerEntryLookup::Find(std::string_view SchTel)
{
    const std::string_view Key = TrimmedBytes(SchTel);
    // A number of blanks only, or an empty one, is never looked up.
    if (Key.empty())
        return nullptr;
    const auto Before = [](const std::pair<std::string_view, int>& Known, std::string_view Wanted) {
        return Known.first < Wanted;
    };
    auto Known = std::lower_bound(FKnown.begin(), FKnown.end(), Key, Before);
    if (Known == FKnown.end() || Known->first != Key) {
        // Not looked up beforehand: alone, and kept with the rest, up to a bound.
        if (FKnown.size() >= 4096)
            Forget();
        // The key goes into FOwnKeys because the caller's bytes may not last. After LookUp it is
        // always in FKnown, as a record index or -1, so the second search finds it.
        LookUp({FOwnKeys.emplace_back(Key)});
        Known = std::lower_bound(FKnown.begin(), FKnown.end(), Key, Before);
    }
    return Known->second >= 0 ? FRecords[static_cast<std::size_t>(Known->second)].get() : nullptr;
}

QString RecordLine(int Source, const TFieldValues& Row, TCallerEntryLookup* Lookup, const TExportLayout& Layout,
                   const TExportSettings& Settings, QStringList* Columns)
{
    // A directory row is its own entry, so it needs no lookup.
    if (Source == ExportSourceMeibo)
        return BuildRecordLine(
            Layout, [&](int Index) { return FormatDirectoryItem(Index, Row, Settings); }, Settings.BindDblQuote,
            Columns);
    const TFieldValues* Entry = nullptr;
    // Asked limits the lookup to once a line, even when it finds nothing. A line whose items never
    // read the entry asks nothing, and with no Lookup those items stay empty.
    bool Asked = false;
    return BuildRecordLine(
        Layout,
        [&](int Index) {
            if (ReadsCallerEntry(Index) && !Asked && Lookup) {
                Asked = true;
                Entry = Lookup->Find(Row.Text(QStringLiteral("SchTel")));
            }
            return FormatHistoryItem(Index, Row, Entry, Settings);
        },
        Settings.BindDblQuote, Columns);
}

QString CurrentRecordLine(int Source, TTable& Table, TCallerEntryLookup* Lookup, const TExportLayout& Layout,
                          const TExportSettings& Settings)
{
    // The table's current row is wrapped as field values, and no columns are handed back.
    return RecordLine(Source, TTableFieldValues(Table), Lookup, Layout, Settings);
}
