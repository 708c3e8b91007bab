#pragma once

#include "main/common/CallerRec.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/LocalTime.h"
#include "transfer/import/ImportItems.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TTable;
class TField;
class TAddressCompletions;
class TPickListIndex;
class THistoryData;
class TKnownNumbers;

// The disk took no more of the run (full, or failing): no line can be stored, so the run stops.
class EImportDiskError : public Exception
{
public:
    using Exception::Exception;
};

// What storing one line of an import answers: stored, stop the run, or the reason the line was
// refused, which the run writes to the error file.
inline constexpr int ImportStored = 0;
inline constexpr int ImportStop = 9;
inline constexpr int ReasonFieldCount = 1;
inline constexpr int ReasonSameNumber = 2;
inline constexpr int ReasonDateFormat = -11;
inline constexpr int ReasonHistoryPost = -12;
inline constexpr int ReasonManyNumbers = -21;
inline constexpr int ReasonMeiboPost = -22;
inline constexpr int ReasonOther = -99;

// The text the error file gives a reason.
[[nodiscard]] QString ReasonText(int Reason);

// Record numbers end before this one.
inline constexpr int RecNoLimit = 100000;

inline const QString ImportCounterFull = QStringLiteral("データ管理カウンタが一杯になり登録できませんでした  \r\n"
                                                        "最適化処理を行うことにより登録できるようになります  ");
inline const QString ImportTableFull = QStringLiteral("最大登録件数10万件に達しました  \r\nこれ以上登録できません  ");

// What a line's values come to before any table or the address completion is asked: worked out on
// the import's line feed, ahead of the run, so that the run's thread is left the tables' work.
struct TPreparedLine
{
    // ImportStored, or the reason the values fail the line (a date, a coordinate): told when the
    // line's turn comes, after whatever the run refuses it for first.
    int Reason = ImportStored;
    TCallerRecord Record;
    // The directory's: the line's numbers brought up to date, as they are looked up (the first set
    // if either is), and whether Record.AddDateTime is the line's rather than the time of storing.
    std::array<QString, 2> Numbers;
    bool AddedGiven = false;
};

// Prepares the line's item values for a table of Dest; safe on any thread.
[[nodiscard]] TPreparedLine PrepareLine(TImportDest Dest, const QStringList& Values);

// The line's item values (entry n for item row n) turned into the history fields of Record
// (SchTel[0], Tel[0], RecvDateTime, Division). Answers 0, ReasonDateFormat or ReasonOther.
[[nodiscard]] int ConvertHistoryRow(const QStringList& Values, TCallerRecord& Record);

// The two numbers of a directory line, brought up to date, into Record's display numbers, and how
// many entries of Table (open, any index) carry them: Count 2 also when the line's two numbers are
// equal. FoundRecNo is the RecNo of the entry found last. Known, when given, spares the look-up of
// a number no entry holds.
void FindSameNumbers(TTable& Table, const QStringList& Values, TCallerRecord& Record, int& Count, int& FoundRecNo,
                     const TKnownNumbers* Known = nullptr);

// Missing postal code, address code or coordinates of Address completed from the continual address
// search; a failing search changes nothing.
void SupplementAddress(TAddressCompletions& Search, const QString& Address, QString& PostalCode, QString& JisCode,
                       QString& KajoCode, qint32& Latitude, qint32& Longitude);

// The directory fields of Record from the line's values (after FindSameNumbers). Search, when
// given, completes the address. Throws on a value that fails the line (a coordinate that is no
// whole number).
void ConvertDirectoryRow(const QStringList& Values, TCallerRecord& Record, TAddressCompletions* Search,
                         const QDateTime& Now);

// The pick lists a run adds the texts of its stored rows to; a list not given is left alone.
struct TImportPickLists
{
    THistoryData* Rank = nullptr;
    std::array<THistoryData*, 3> SelItems{};
};

// Stores the lines of one run into one open table, counting its rows and record numbers.
class TImportStore
{
public:
    TImportStore(TTable& Table, TImportDest Dest, const TImportPickLists& PickLists);
    ~TImportStore();
    TImportStore(const TImportStore&) = delete;
    TImportStore& operator=(const TImportStore&) = delete;

    bool SameReplace = false;
    // The lines the run is to store, when known: the pick lists make room for their values at once.
    qint64 ExpectedRows = 0;
    TAddressCompletions* AdrsSearch = nullptr; // completion of addresses; none: off
    std::function<QDateTime()> Now = [] { return LocalNow(); };

    // The table's state at the start of the run: its rows, and the next record number (0 for an
    // empty table, else the last RecNo + 1). Kept up to date by each stored row.
    int RecordCount = 0;
    int NextRecNo = 0;
    void ReadTableState();
    // NextRecNo alone, read again after others (a call) may have added rows; and the directory's
    // numbers, where others wrote to it.
    void ReadNextRecNo();
    // The run's rows so far are committed.
    void Committed();
    // The record numbers of the rows this run added, in their order.
    QList<int> AddedRecNos;
    // How many entries of the directory the run replaced.
    int ReplacedCount = 0;

    // One line: ImportStored, ImportStop (the record numbers are used up; the user has been told)
    // or a reason. A refused line leaves no pending row behind.
    [[nodiscard]] int StoreRecord(const QStringList& Values);
    // The same, with the line prepared already.
    [[nodiscard]] int StoreRecord(const QStringList& Values, TPreparedLine& Line);

    // The pick lists take the stored rows' ranks and select items in memory, through a hash beside
    // each list; SavePickLists writes the lists that changed, once the rows are committed.
    void AddRankHistory(const QString& Rank);
    void AddSelItemHistory(const QStringList& Values);
    void SavePickLists();

private:
    [[nodiscard]] int StoreHistoryRow(const QStringList& Values, const TPreparedLine& Line);
    [[nodiscard]] int StoreDirectoryRow(const QStringList& Values, TPreparedLine& Line);
    [[nodiscard]] bool LimitReached();
    // The destination's field at that place of the fields runs write, looked up once a batch, not
    // for every line.
    [[nodiscard]] TField& Field(int Which);

    TTable& FTable;
    std::vector<TField*> FFields;
    TImportDest FDest;
    TImportPickLists FPickLists;
    // Expected: the new values the run may bring, room made for them at once.
    TPickListIndex* IndexOf(THistoryData* List, std::unique_ptr<TPickListIndex>& Index, qint64 Expected);

    std::unique_ptr<TKnownNumbers> FKnown;
    std::unique_ptr<TPickListIndex> FRankIndex;
    std::array<std::unique_ptr<TPickListIndex>, 3> FSelItemIndex;
};
