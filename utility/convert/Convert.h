#pragma once

#include "platform/sys/Exceptions.h"
#include "utility/convert/OlderRules.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class TField;
class TTable;
class THistoryData;
class TDMVxRelvo16;

// The conversion of an earlier version's data into the version-16 tables and pick lists of the data
// folder that the conversion's data module (TConversionModule, created by the caller) points at. The family's frame is
// built once here: counting, progress, record numbering and its limit, posting in bulk, the pick-list
// merge and the settings hand-over; each version only says how its rows become version-16 rows.
namespace Utility {

// Counters of the last conversion: history rows, directory rows, select items 1 to 3, rank entries.
extern std::array<int, 6> ConvertCounts;

// The hand-over stopped because the device library could not be loaded (its message is shown).
class EConvertAborted : public Exception
{
public:
    EConvertAborted() : Exception(QString()) {}
};

// Where one conversion writes: the version-16 data module of the destination folder, kept to the
// conversion and released on every way out, and the settings folder (with its trailing "/") that
// takes the earlier version's adapter settings.
class TConversionModule
{
public:
    TConversionModule(const QString& DataFolder, QString SettingsFolder);
    ~TConversionModule();
    TConversionModule(const TConversionModule&) = delete;
    TConversionModule& operator=(const TConversionModule&) = delete;

    [[nodiscard]] TDMVxRelvo16& Data() const { return *FModule; }
    [[nodiscard]] const QString& SettingsFolder() const { return FSettingsFolder; }

private:
    std::unique_ptr<TDMVxRelvo16> FModule;
    QString FSettingsFolder;
};

// The progress of one conversion: the page's bar, or the progress window of the silent start.
class TConvertProgress
{
public:
    virtual ~TConvertProgress() = default;
    virtual void Start(int Total) = 0;
    virtual void Step() = 0;
    // The conversion is over, whatever its outcome.
    virtual void Finish() {}
};

// When a conversion's bar moves: once a thousandth more of its rows is done, and at the last. A bar
// a few hundred pixels wide shows no single row of 200,000, and every move costs the bar a look at
// its style, the progress window a turn of its event loop.
class TProgressStride
{
public:
    void Start(int Total)
    {
        FTotal = Total;
        FStride = Total > 1000 ? Total / 1000 : 1;
        FDone = FShown = 0;
    }
    // One row more; how many rows the bar moves by now (0 while they wait for the rest of their share).
    [[nodiscard]] int Step()
    {
        ++FDone;
        if (FDone - FShown < FStride && FDone < FTotal)
            return 0;
        const int Moves = FDone - FShown;
        FShown = FDone;
        return Moves;
    }

private:
    int FTotal = 0;
    int FStride = 1;
    int FDone = 0;
    int FShown = 0;
};

inline constexpr int HighestRecNo = 99999;
inline const QString TableFullMessage = QStringLiteral("最大登録件数10万件に達しました  \r\nこれ以上登録できません  ");
inline const QString CounterFullMessage = QStringLiteral(
    "データ管理カウンタが一杯になり登録できませんでした  \r\n最適化処理を行うことにより登録できるようになります  ");

// Appends rows to a destination table in one transaction, numbering them on from its last RecNo:
// a row whose post fails leaves nothing and is not counted; whatever ends
// the run, the rows posted so far are committed. Into an empty table the rows go without the
// secondary indexes, which the commit builds; those named in LookUps stay, for the run reads by them.
class TRowPoster
{
public:
    explicit TRowPoster(TTable& Table, const QStringList& LookUps = {});
    ~TRowPoster();
    TRowPoster(const TRowPoster&) = delete;
    TRowPoster& operator=(const TRowPoster&) = delete;

    // False, after the limit's message, once the next RecNo would pass HighestRecNo: the copy stops.
    [[nodiscard]] bool RoomForMore();
    // Appends one row with the next RecNo, filled by Fill; true when it was posted.
    bool Post(const std::function<void(TTable&)>& Fill);

private:
    TTable& FTable;
    TField* FRecNo;
    int FCount = 0;
    int FNext = 0;
};

// Merges pick-list entries (in the source list's order) into Dest: walked from the last to the
// first, each goes to the top, leaving an entry both hold once. Counter is incremented and Step run
// for every entry walked; Dest is saved when anything was walked.
void MergePickList(const QStringList& Source, THistoryData& Dest, int& Counter, const std::function<void()>& Step);

// Writes the earlier version's adapter, port and IP-PBX choice, and the device library's version,
// into VxRelvo16.ini of SettingsFolder (with its trailing "/"), and for versions 13 to 15 copies that
// version's VxComm3ip.ini there. The library's version is read first: when the library cannot be
// loaded nothing is changed and EConvertAborted is thrown.
void CarryOverAdapterSettings(int Version, const QString& SettingsFolder);

// The converter of version 7 to 15 (SourceFolder with a trailing "/"). Errors other than a row's
// failed post go up to the caller; what was posted stays.
void ConvertVersion(const TConversionModule& Into, int Version, const QString& SourceFolder,
                    TConvertProgress& Progress);

// The converters of versions 6 to 1 (SourceFolder with a trailing "/"). Choice is asked each time a
// person's name is too long for the name fields. Errors go up as with ConvertVersion.
void ConvertVersion6(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice);
void ConvertVersion5(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice);
void ConvertVersion4(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice);
void ConvertVersion3(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice);
void ConvertVersion2(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice);
void ConvertVersion1(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice);

// The converter of Version, 1 to 15; Choice serves versions 1 to 6.
void ConvertEarlierVersion(const TConversionModule& Into, int Version, const QString& SourceFolder,
                           TConvertProgress& Progress, const TNameOverflowChoice& Choice);

// The end message of the page: the counts, with the rank line for versions 7 to 15.
[[nodiscard]] QString ConvertEndMessage(int Version);

} // namespace Utility
