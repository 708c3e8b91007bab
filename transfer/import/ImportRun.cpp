#include "transfer/import/ImportRun.h"

#include "directory/dic/ConAdrsDicClass.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/db/TableIndexes.h"
#include "platform/sys/SafeWrite.h"
#include "platform/sys/UserFile.h"
#include "platform/text/Cp932.h"
#include "transfer/common/TableCopy.h"
#include "transfer/import/AddressCompletions.h"
#include "transfer/import/ImportLineFeed.h"
#include "transfer/import/ImportStore.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <condition_variable>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

bool IsImportErrorFile(const QString& FileName, const QString& DataPath)
{
    const QString ErrorFile = QFileInfo(DataPath + ImportErrorFileName).absoluteFilePath();
    if (QFileInfo(FileName).absoluteFilePath().compare(ErrorFile, Qt::CaseInsensitive) == 0)
        return true;
    struct stat Given
    {
    };
    struct stat Error
    {
    };
    return ::stat(QFile::encodeName(FileName).constData(), &Given) == 0 &&
           ::stat(QFile::encodeName(ErrorFile).constData(), &Error) == 0 && Given.st_dev == Error.st_dev &&
           Given.st_ino == Error.st_ino;
}

QString ImportBackupFolder(const QString& DataPath, TImportDest Dest)
{
    return DataPath + (Dest == TImportDest::RecvHis ? ImportRecvHisBackupFolder : ImportMeiboBackupFolder);
}

const QStringList& ImportTableFiles(TImportDest Dest)
{
    return Dest == TImportDest::RecvHis ? RecvHisTableFiles : MeiboTableFiles;
}

void MarkImportUnfinished(const QString& DataPath, TImportDest Dest, bool Unfinished)
{
    const QString Mark = DataPath + ImportUnfinishedFileName;
    if (!Unfinished) {
        QFile::remove(Mark);
        return;
    }
    (void)WriteFileSafely(Mark, Dest == TImportDest::RecvHis ? "RecvHis\n" : "Meibo\n", TFileAccess::OwnerOnly);
}

QString TakeUnfinishedImportNotice(const QString& DataPath)
{
    QFile Mark(DataPath + ImportUnfinishedFileName);
    if (!Mark.open(QIODevice::ReadOnly))
        return {};
    const TImportDest Dest = Mark.read(16).startsWith("Meibo") ? TImportDest::Meibo : TImportDest::RecvHis;
    Mark.close();
    Mark.remove();
    return QStringLiteral("前回のテキストファイルの取り込みは、プログラムが終了したため最後まで行われませんでした  \r\n"
                          "途中までの%1が登録されています  \r\n"
                          "取り込み前の%2は「%3」フォルダにバックアップしてあります  ")
        .arg(Dest == TImportDest::RecvHis ? QStringLiteral("着信データ") : QStringLiteral("名簿データ"),
             Dest == TImportDest::RecvHis ? QStringLiteral("着信対応履歴") : QStringLiteral("登録名簿"),
             QDir::toNativeSeparators(ImportBackupFolder(DataPath, Dest)));
}

QString ImportDiskErrorText(const QString& DataPath, TImportDest Dest, int RowsLeft)
{
    const QString Table = Dest == TImportDest::RecvHis ? QStringLiteral("着信対応履歴") : QStringLiteral("登録名簿");
    return QStringLiteral("ディスクの空き容量が不足しているか、ディスクに書き込めないため  \r\n"
                          "テキストファイルの取り込みを中止しました  \r\n") +
           (RowsLeft == 0
                ? QStringLiteral("取り込んだデータは取り消し、%1は取り込み前の状態です  \r\n").arg(Table)
                : QStringLiteral("取り込んだデータのうち %1 件が%2に残っています  \r\n").arg(RowsLeft).arg(Table)) +
           QStringLiteral("取り込み前の%1は「%2」フォルダにバックアップしてあります  ")
               .arg(Table, QDir::toNativeSeparators(ImportBackupFolder(DataPath, Dest)));
}

QString ImportSummaryText(const TImportCounts& Counts)
{
    const QString Summary =
        QStringLiteral("テキストファイルの取り込みが完了しました  \r\n\r\n読込件数 : %1 件\r\n登録件数 : %2 件")
            .arg(Counts.ReadCount)
            .arg(Counts.StoredCount);
    if (Counts.CountedLines <= Counts.ReadCount)
        return Summary;
    return Summary + QStringLiteral("\r\n\r\n取り込み中にテキストファイルが短くなったため  \r\n"
                                    "%1 件のうち %2 件目までで終了しました  ")
                         .arg(Counts.CountedLines)
                         .arg(Counts.ReadCount);
}

bool DefersIndexes(qint64 Lines, qint64 Rows, qint64 MinLines)
{
    return Lines >= MinLines && Lines >= Rows;
}

QStringList IndexesKeptByImport(TImportDest Dest)
{
    // The directory's run looks every line's numbers up, and so does the identification of a call.
    if (Dest == TImportDest::Meibo)
        return {QStringLiteral("SchTel1"), QStringLiteral("SchTel2")};
    return {};
}

int RestoreImportIndexes(TTable& Table)
{
    return MissingIndexes(Table).isEmpty() ? 0 : BuildMissingIndexes(Table);
}

void RestoreImportIndexes(const QString& DataPath)
{
    for (const QString& File : {RecvHisFileName, MeiboFileName}) {
        TTable Table;
        Table.SetDatabaseName(DataPath);
        Table.SetTableName(File);
        if (!Table.Exists())
            continue;
        try {
            Table.Open();
            (void)RestoreImportIndexes(Table);
        } catch (const std::exception& Error) {
            qWarning().noquote() << "The indexes of" << File << "could not be built:" << Error.what();
        }
    }
}

void TImportRun::WriteErrorLine(int Reason, int ReadCount, const QByteArray& Line)
{
    QFile File(DataPath + ImportErrorFileName);
    // The file lies in the data folder: a link put in its place is not followed.
    const int Fd = ::open(QFile::encodeName(File.fileName()).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (FErrorFileStarted ? O_APPEND : O_TRUNC), 0600);
    if (Fd < 0 || !File.open(Fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        if (Fd >= 0)
            ::close(Fd);
        throw EInOutError(QStringLiteral("エラーファイルに書き込めませんでした  \r\n") + File.fileName());
    }
    FErrorFileStarted = true;
    const QByteArray Bytes =
        QByteArray::number(ReadCount) + ',' + Cp932Encode(ReasonText(Reason)) + ',' + Line + "\r\n";
    if (File.write(Bytes) != Bytes.size() || !File.flush())
        throw EImportDiskError(QStringLiteral("エラーファイルに書き込めませんでした  \r\n") + File.fileName());
}

TImportRun::TImportRun(TDMVxRelvo16& Data) : FData(&Data) {}
TImportRun::TImportRun(TImportRun&&) noexcept = default;
TImportRun& TImportRun::operator=(TImportRun&&) noexcept = default;

TImportRun::~TImportRun()
{
    Close();
}

void TImportRun::Close()
{
    FStore.reset();
    FTable = nullptr;
    FUse.reset();
    FFeed.reset();
    FAddresses.reset();
    FAdrsSearch.reset();
}

TImportCounts TImportRun::RunImport()
{
    Begin();
    while (RunBatch(std::chrono::milliseconds::max())) {
    }
    return Finish();
}

void TImportRun::Begin()
{
    Close();
    FErrorFileStarted = false;
    FCounts = {};
    const bool Directory = Options.Dest == TImportDest::Meibo;
    // The history takes no address; the directory asks the address library only when told to.
    if (Directory && !Options.NotAutoSupplement) {
        FAdrsSearch = std::make_unique<TContinualAdrsSearch>(ProgramPath, ProgramPath + QStringLiteral("Dic/"));
        FAddresses = std::make_unique<TAddressCompletions>(*FAdrsSearch);
    }

    TUserFile Opened = OpenUserFile(FileName);
    if (!Opened.Ok()) {
        Close();
        throw EInOutError(QStringLiteral("テキストファイルが読み込めませんでした  \r\n") + FileName);
    }
    auto Reader = std::make_unique<TImportLineReader>(*Opened.File, MaxImportLineBytes);
    QByteArray Line;
    if (Options.SkipRecord)
        (void)Reader->ReadLine(Line);

    FUse = std::make_unique<TTableUse>(*FData, Directory ? TDataTable::Meibo : TDataTable::RecvHis);
    if (!FUse->Opened()) {
        Close();
        throw EDatabaseError(Directory ? MeiboOpenError : RecvHisOpenError);
    }
    FTable = Directory ? FData->Meibo() : FData->RecvHis();
    // The run meets the data module here: its table and pick lists are handed to the store.
    FStore = std::make_unique<TImportStore>(
        *FTable, Options.Dest,
        TImportPickLists{FData->Rank(), {FData->SelItem(0), FData->SelItem(1), FData->SelItem(2)}});
    FStore->SameReplace = Options.SameReplace;
    FStore->ExpectedRows = LineCount;
    FStore->AdrsSearch = FAddresses.get();
    FStore->ReadTableState();
    FIndexesDeferred = false;
    if (DefersIndexes(LineCount, FStore->RecordCount, DeferIndexesFrom)) {
        try {
            FIndexesDeferred = !DropSecondaryIndexes(*FTable, IndexesKeptByImport(Options.Dest)).isEmpty();
        } catch (const EDatabaseError& Error) {
            // Another program reading the table for longer than the session waits: the rows go into
            // the indexes one by one, as in a small run.
            qWarning().noquote() << "The import keeps the indexes:" << Error.Message();
        }
    }
    FFeed = std::make_unique<TImportLineFeed>(
        std::move(Opened.File), std::move(Reader),
        TImportLineFeed::TShape{SourceCount, Options.Encoding, Mapping, Options.Dest});
}

bool TImportRun::RunBatch(std::chrono::milliseconds Budget, const std::function<bool()>& Yield)
{
    if (!FStore)
        return false;
    TTable& Table = *FTable;
    // What the batch adds and replaces counts only once it is committed.
    const qsizetype AddedBefore = FStore->AddedRecNos.size();
    const int ReplacedBefore = FStore->ReplacedCount;
    QElapsedTimer Clock;
    Clock.start();
    bool More = true;
    // One transaction for the batch. A line writes its row with one statement, after every check
    // that may refuse it, and a statement that fails is undone whole by SQLite: a refused line
    // leaves nothing without a savepoint of its own, which would copy every page the row touches.
    Table.StartTransaction();
    try {
        // Calls between two batches may have added rows and moved the table's cursor; read once
        // the batch holds the table, so that no other writer's rows come between.
        FStore->ReadNextRecNo();
        while (true) {
            TFedLine* Fed = FFeed->Next();
            if (!Fed) {
                if (FFeed->Failed())
                    throw EInOutError(QStringLiteral("テキストファイルが読み込めませんでした  \r\n") + FileName);
                More = false;
                if (FCounts.ReadCount < LineCount)
                    FCounts.CountedLines = LineCount;
                break;
            }
            ++FCounts.ReadCount;
            int Reason = Fed->Reason;
            if (Reason == ImportStored) {
                Reason = FStore->StoreRecord(Fed->Values, Fed->Prepared);
                if (Reason == ImportStop) {
                    More = false;
                    break;
                }
            }
            if (Reason == ImportStored)
                ++FCounts.StoredCount;
            else
                WriteErrorLine(Reason, FCounts.ReadCount, Fed->Line);
            if (Clock.elapsed() >= Budget.count() || (Yield && Yield()))
                break;
        }
        Table.Commit();
        FStore->Committed();
    } catch (const std::exception& Error) {
        const auto* Database = dynamic_cast<const EDatabaseError*>(&Error);
        if (dynamic_cast<const EImportDiskError*>(&Error) || (Database && Database->DiskFailed())) {
            // A disk that takes no more would refuse every further line: the run stops, and what it
            // stored goes again, so that the table is what it was before and the backup says the same.
            if (Table.InTransaction()) {
                Table.Rollback();
                FStore->AddedRecNos.resize(AddedBefore);
                FStore->ReplacedCount = ReplacedBefore;
            }
            FailOnDisk();
        }
        // Whatever else ends the run, the rows stored so far are kept where they can be.
        if (Table.InTransaction()) {
            try {
                Table.Commit();
            } catch (const std::exception&) {
                Table.Rollback();
            }
        }
        (void)TryRestoreIndexes();
        FStore->SavePickLists();
        Close();
        throw;
    }
    return More;
}

void TImportRun::FailOnDisk()
{
    const int RowsLeft = RemoveAddedRows();
    // Without the run's rows the indexes take the pages they had before.
    (void)TryRestoreIndexes();
    Close();
    throw EInOutError(ImportDiskErrorText(DataPath, Options.Dest, RowsLeft));
}

bool TImportRun::TryRestoreIndexes()
{
    if (!FIndexesDeferred)
        return true;
    try {
        (void)BuildMissingIndexes(*FTable);
        FIndexesDeferred = false;
        return true;
    } catch (const std::exception& Error) {
        qWarning().noquote() << "The indexes wait for the next start:" << Error.what();
        return false;
    }
}

int TImportRun::RemoveAddedRows()
{
    TTable& Table = *FTable;
    // Replaced entries are only in the backup.
    const int Replaced = FStore->ReplacedCount;
    try {
        Table.StartTransaction();
        Table.SetIndexName({});
        for (const int RecNo : std::as_const(FStore->AddedRecNos))
            if (Table.FindKey({RecNo}))
                Table.Delete();
        Table.Commit();
        FStore->AddedRecNos.clear();
        return Replaced;
    } catch (const std::exception&) {
        if (Table.InTransaction())
            Table.Rollback();
        return Replaced + int(FStore->AddedRecNos.size());
    }
}

namespace {

// The turns the thread of a run gives its event loop while the indexes are built on another: the
// build waits between two indexes until one whole turn has begun after the last commit, so that a
// call that waits for the table's lock in that turn gets it before the next sort takes it again.
class TLoopTurns
{
public:
    void Passed()
    {
        {
            const std::lock_guard Lock(FMutex);
            ++FCount;
        }
        FChanged.notify_all();
    }
    void WaitForOne()
    {
        std::unique_lock Lock(FMutex);
        const qint64 From = FCount;
        FChanged.wait(Lock, [&] { return FEnded || FCount >= From + 2; });
    }
    // The loop gives no more turns: the build goes on without them.
    void End()
    {
        {
            const std::lock_guard Lock(FMutex);
            FEnded = true;
        }
        FChanged.notify_all();
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    qint64 FCount = 0;
    bool FEnded = false;
};

} // namespace

TImportCounts TImportRun::Finish(const std::function<void()>& Turn)
{
    // The indexes are built on a connection of their own while the pick lists, files of their own,
    // are written: a run of values each new writes lists as long as the table. Given Turn, this
    // thread serves its event loop meanwhile, calls that write their rows among them, and the build
    // lets each such write in between two indexes. The build is waited for whichever way the lists
    // end.
    std::future<void> Indexes;
    TLoopTurns Turns;
    if (FStore && FIndexesDeferred) {
        // Made ready here, where the table object lives; the build touches it no more.
        auto Build = std::make_shared<TIndexBuild>(*FTable);
        Indexes = std::async(std::launch::async, [Build, &Turns, Served = bool(Turn)] {
            (void)Build->Run([&] {
                if (Served)
                    Turns.WaitForOne();
            });
        });
    }
    {
        const auto Ended = qScopeGuard([&Turns] { Turns.End(); });
        if (FStore)
            FStore->SavePickLists();
        while (Turn && Indexes.valid() && Indexes.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            Turn();
            Turns.Passed();
        }
    }
    if (Indexes.valid()) {
        try {
            Indexes.get();
            FIndexesDeferred = false;
        } catch (const EDatabaseError& Error) {
            if (Error.DiskFailed())
                FailOnDisk();
            // The rows are all there; the indexes that could not be had now come at the next start.
            qWarning().noquote() << "The indexes wait for the next start:" << Error.Message();
        }
    }
    Close();
    return FCounts;
}

void TImportRun::Abandon()
{
    if (FStore)
        FStore->SavePickLists();
    Close();
}
