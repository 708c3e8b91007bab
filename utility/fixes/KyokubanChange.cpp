/*
 * Rewrites the telephone numbers stored in the reception history and directory tables, once the
 * main program is confirmed not running, the user agrees, both tables are free and a backup has
 * been saved. RunKyokubanChange opens both tables through a private module and counts their rows
 * for the progress callbacks. It then loads the hyphenation library and walks the history and then
 * the directory, with one TTelCache shared between the two walks. Each stored number starting with
 * 0 is converted against a single date fixed for the run and hyphenated where the library manages
 * it. It is then written back with its digits-only search column and the run's access time, while
 * rows whose numbers come out unchanged are not written.
 */
#include "utility/fixes/KyokubanChange.h"

#include "directory/Dashrule.h"
#include "main/common/CommonText.h"
#include "main/common/ProductInfo.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/msg/CoreMessage.h"
#include "transfer/common/TelRules.h"
#include "utility/start/UtilFolders.h"
#include "utility/start/UtilityRunning.h"
#include "utility/tables/TableSafety.h"

#include <QHash>

namespace Utility {

namespace {

// Values not starting with 0 come back as they are. Otherwise only the digits pass through the
// old-mobile conversion and then the exchange conversion for Today, so the exchange rule sees the
// mobile rule's result.
QString ConvertStoredTel(const QString& Tel, const QDate& Today)
{
    // An empty string also fails this test and is returned unchanged.
    if (!Tel.startsWith(QLatin1Char('0')))
        return Tel;
    QString Number = ConvertExchange0720(ConvertOldMobileNumber(DigitsOnly(Tel)), Today);
    // Without a hyphenation the digits stand as the rules left them.
    (void)HyphenateTel(Number);
    return Number.trimmed();
}

} // namespace

// Single-number entry: reads the date from TelRulesNow at every call, whereas a run fixes one date
// in its cache.
QString ConvertStoredTel(const QString& Tel)
{
    return ConvertStoredTel(Tel, TelRulesNow().date());
}

namespace {

// The history holds the same callers' numbers many times over: within one run a number is worked
// out once, and on the run's own day.
class TTelCache
{
public:
    explicit TTelCache(const QDate& Today) : FToday(Today) {}
    // Non-0 values bypass the cache exactly as ConvertStoredTel would return them, so the cache
    // holds only numbers it actually converted.
    QString Convert(const QString& Tel)
    {
        if (!Tel.startsWith(QLatin1Char('0')))
            return Tel;
        auto Found = FDone.constFind(Tel);
        if (Found == FDone.constEnd()) {
            // A directory's numbers are mostly each its own: the memory stays bounded, the
            // history's frequent callers are worked out again after a clearing at most.
            if (FDone.size() >= MaxKept)
                FDone.clear();
            // insert hands back an iterator to the new entry, so the miss path needs no second
            // lookup.
            Found = FDone.insert(Tel, ConvertStoredTel(Tel, FToday));
        }
        return *Found;
    }

private:
    // On reaching the ceiling the whole cache is dropped at once, not entry by entry: the 65537th
    // distinct number empties it and starts it again with that one entry.
    static constexpr qsizetype MaxKept = 65536;
    QDate FToday;
    QHash<QString, QString> FDone;
};

// The library's use count goes back down once, unless the binding failed and took it down itself.
struct THyphenLibrary
{
    // Loading happens in the member initialiser, so constructing the object is what loads the
    // library; Rc 0 is the only value the run goes on with.
    int Rc = LoadHyphenLibrary(ProgramPath, ProgramPath + QStringLiteral("Dic/"));
    ~THyphenLibrary()
    {
        if (Rc != HyphenRcBindError)
            FreeHyphenLibrary();
    }
    THyphenLibrary() = default;
    // Not copyable, so the library is freed at most once per load.
    THyphenLibrary(const THyphenLibrary&) = delete;
    THyphenLibrary& operator=(const THyphenLibrary&) = delete;
};

// Opens the table just long enough to read its record count, and gives 0 when it cannot be opened.
// Such a table adds nothing to the progress total and is skipped later.
int CountRows(TDMVxRelvo16& Module, TDataTable Which)
{
    TTableUse Use(Module, Which);
    // Any Which other than RecvHis reads Meibo.
    return Use.Opened() ? (Which == TDataTable::RecvHis ? Module.RecvHis() : Module.Meibo())->RecordCount() : 0;
}

// Each table is rewritten in one transaction, a row's numbers under a savepoint of their own: a
// row the table refuses keeps its old values.
void WalkHistory(TTable& Table, const QDateTime& Now, TTelCache& Cache, const TFixProgress& Progress)
{
    (void)Table.RewriteRows({QStringLiteral("Tel")},
                            {QStringLiteral("AxsDateTime"), QStringLiteral("SchTel"), QStringLiteral("Tel")},
                            [&](const QVariantList& Values, QVariantList& NewValues) {
                                // One step for each row the callback is given, whether or not it
                                // changes.
                                if (Progress.Step)
                                    Progress.Step();
                                // Values follow the read list: index 0 is Tel.
                                const QString Tel = Values[0].toString().trimmed();
                                const QString NewTel = Cache.Convert(Tel);
                                if (NewTel == Tel)
                                    return false;
                                // NewValues follow the write list's order: access time,
                                // digits-only search number, then the converted number.
                                NewValues << Now << DigitsOnly(NewTel) << NewTel;
                                return true;
                            });
}

void WalkDirectory(TTable& Table, const QDateTime& Now, TTelCache& Cache, const TFixProgress& Progress)
{
    (void)Table.RewriteRows({QStringLiteral("Tel1"), QStringLiteral("Tel2")},
                            {QStringLiteral("AxsDateTime"), QStringLiteral("SchTel1"), QStringLiteral("SchTel2"),
                             QStringLiteral("Tel1"), QStringLiteral("Tel2")},
                            [&](const QVariantList& Values, QVariantList& NewValues) {
                                if (Progress.Step)
                                    Progress.Step();
                                const QString Tel1 = Values[0].toString().trimmed();
                                // A row without its first number is left as the user keeps it, whatever its second
                                // holds.
                                if (Tel1.isEmpty())
                                    return false;
                                // An empty second number stays empty, since Convert returns it
                                // unchanged.
                                const QString Tel2 = Values[1].toString().trimmed();
                                const QString NewTel1 = Cache.Convert(Tel1);
                                const QString NewTel2 = Cache.Convert(Tel2);
                                // A row is written when either number changes, and then both are
                                // written, the unchanged one in its trimmed form.
                                if (NewTel1 == Tel1 && NewTel2 == Tel2)
                                    return false;
                                // Order matches the write list: time, both search columns, then
                                // both numbers.
                                NewValues << Now << DigitsOnly(NewTel1) << DigitsOnly(NewTel2) << NewTel1 << NewTel2;
                                return true;
                            });
}

} // namespace

// Returns false when nothing was converted: the main program runs, the user declines, the tables
// are busy, the backup fails or the library does not load. Otherwise it returns true, however the
// single rows fared.
bool RunKyokubanChange(const TFixProgress& Progress)
{
    if (IsMainProgramRunning())
        return false;
    if (CoreMessageBox(
            QStringLiteral("登録されているデータの局番変換を行います  \r\n\r\n現在のデータ保存フォルダーの下に "
                           "「backup.kyk」 \r\nフォルダーを作成し、そこに変換前のファイルを保存します　  "
                           "\r\n\r\nよろしいですか？　  "),
            ProductName, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    if (!TablesFree(DataPath, {RecvHisFileName, MeiboFileName}, QStringLiteral("局番変換")))
        return false;
    // The backup is saved before any table is opened, so a failed save stops the run with both
    // tables untouched.
    if (!SaveTablesBeforeChange(KyokubanBackupFolder))
        return false;
    {
        // The module lives only in this block, so the tables are closed before the closing message
        // appears.
        TDMVxRelvo16 Module(DataPath, ProgramPath, TModuleReach::Private);
        Module.CreateRecvHisTable();
        Module.CreateMeiboTable();
        // Lets the window repaint after the dialogs before the busy state starts.
        if (Progress.ProcessMessages)
            Progress.ProcessMessages();
        if (Progress.Busy)
            Progress.Busy(true);
        const int HisCount = CountRows(Module, TDataTable::RecvHis);
        const int MeiboCount = CountRows(Module, TDataTable::Meibo);
        if (Progress.Start)
            Progress.Start(HisCount + MeiboCount);
        // Loaded only after Start has had the total; on failure Busy is turned back off but Reset
        // is not called.
        THyphenLibrary Hyphen;
        if (Hyphen.Rc != 0) {
            if (Progress.Busy)
                Progress.Busy(false);
            return false;
        }
        // One moment for the whole run: every changed row gets the same access time and every
        // number is converted for the same date.
        const QDateTime Now = TelRulesNow();
        TTelCache Cache(Now.date());
        // A table counted as empty or unopenable is not opened a second time.
        if (HisCount > 0) {
            TTableUse Use(Module, TDataTable::RecvHis);
            if (Use.Opened())
                WalkHistory(*Module.RecvHis(), Now, Cache, Progress);
        }
        if (MeiboCount > 0) {
            TTableUse Use(Module, TDataTable::Meibo);
            if (Use.Opened())
                WalkDirectory(*Module.Meibo(), Now, Cache, Progress);
        }
        if (Progress.Busy)
            Progress.Busy(false);
    }
    (void)CoreMessageBox(QStringLiteral("一括変換が終了しました  "), ProductName, MB_OK | MB_ICONINFORMATION);
    if (Progress.Reset)
        Progress.Reset();
    return true;
}

} // namespace Utility
