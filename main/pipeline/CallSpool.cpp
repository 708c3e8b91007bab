#include "main/pipeline/CallSpool.h"

#include "main/common/ProgramFiles.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SafeWrite.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const QString TCallSpool::FileName = CallSpoolFileName;
const QString TCallSpool::FolderListName = CallSpoolFolderListName;

namespace {

constexpr char WaitingMark = 'P';
constexpr char DoneMark = TCallSpool::DoneMark;
// A line is about 30 bytes: room for some two thousand calls while the disk is full.
constexpr off_t ReserveBytes = 64 * 1024;
// More than any office changes its data folder between two starts; a longer file is not ours.
constexpr qsizetype MostFolders = 64;
constexpr qint64 MostFolderListBytes = 256 * 1024;
// Another program holds the spool's lock only for a few small writes and their flush; a lock held
// longer than this belongs to a program that hangs, and the call is rather kept in memory.
constexpr qint64 LockPatienceMs = 500;

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool WriteAllAt(int Fd, const QByteArray& Bytes, qint64 Offset)
{
    qsizetype Written = 0;
    while (Written < Bytes.size()) {
        const ssize_t Done = pwrite(Fd, Bytes.constData() + Written, static_cast<size_t>(Bytes.size() - Written),
                                    static_cast<off_t>(Offset + Written));
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
            return false;
        Written += Done;
    }
    return true;
}

bool ReadAll(int Fd, QByteArray& Bytes)
{
    char Chunk[65536];
    for (qint64 Offset = 0;;) {
        const ssize_t Got = pread(Fd, Chunk, sizeof(Chunk), static_cast<off_t>(Offset));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            return false;
        if (Got == 0)
            return true;
        Bytes.append(Chunk, Got);
        Offset += Got;
    }
}

// "P 1765245600000 0312345678": the state letter, the ring time and the number.
bool ParseLine(const QByteArray& Line, char& State, TSpooledCall& Call)
{
    const QList<QByteArray> Parts = Line.split(' ');
    if (Parts.size() != 3 || Parts[0].size() != 1 || (Parts[0][0] != WaitingMark && Parts[0][0] != DoneMark))
        return false;
    bool Ok = false;
    Call.RingTime = Parts[1].toLongLong(&Ok);
    if (!Ok || Call.RingTime <= 0)
        return false;
    State = Parts[0][0];
    Call.Number = QUrl::fromPercentEncoding(Parts[2]);
    return true;
}

qint64 FileSize(int Fd)
{
    struct stat Info
    {
    };
    return fstat(Fd, &Info) == 0 ? static_cast<qint64>(Info.st_size) : -1;
}

// The folder's entry of a new file reaches the disk only with the folder itself.
void SyncFolder(const QString& Folder)
{
    const int Fd = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0) {
        fsync(Fd);
        ::close(Fd);
    }
}

} // namespace

TCallSpool::~TCallSpool()
{
    Close();
}

bool TCallSpool::Open(const QString& Folder, QList<TSpooledCall>& Waiting)
{
    if (!OpenLocked(Folder, Waiting))
        return false;
    Unlock();
    return true;
}

bool TCallSpool::OpenLocked(const QString& Folder, QList<TSpooledCall>& Waiting)
{
    Close();
    Waiting.clear();
    // The spool holds customers' numbers, as the tables beside it do.
    FLastError = 0;
    if (!QDir(Folder).exists()) {
        if (!CreateOwnerOnlyFolder(Folder)) {
            // What the user has to know is that the folder is not there, whatever kept it from being made.
            FLastError = ENOENT;
            qWarning().noquote() << "Call spool: cannot make the folder" << Folder;
            return false;
        }
        QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString Path = Folder + FileName;
    const bool Existed = QFile::exists(Path);
    // A link in the spool's place could lead the calls' numbers anywhere: it is not followed.
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) {
        FLastError = errno;
        qWarning().noquote() << "Call spool: cannot open" << Path << SystemError();
        return false;
    }
    FFd = Fd;
    FFolder = Folder;
    if (!Lock()) {
        Close();
        return false;
    }
    QByteArray Bytes;
    if (!ReadAll(FFd, Bytes)) {
        FLastError = errno;
        qWarning().noquote() << "Call spool: cannot read" << Path << SystemError();
        Unlock();
        Close();
        return false;
    }
    QList<TSpooledCall> Lines;
    const qsizetype Kept = ParseSpool(Bytes, Lines);
    // A call written twice (a copy of the file appended to it, a move cut short) is one call.
    QSet<QPair<qint64, QString>> Seen;
    for (const TSpooledCall& Call : std::as_const(Lines)) {
        if (Seen.contains({Call.RingTime, Call.Number}))
            MarkLocked(Call);
        else
            Waiting.append(Call);
        Seen.insert({Call.RingTime, Call.Number});
    }
    // What follows the last whole line is no call, and a file where nothing waits has no line worth
    // keeping; whoever else writes it waits for the lock meanwhile.
    if (Kept != Bytes.size() && ftruncate(FFd, static_cast<off_t>(Kept)) != 0)
        qWarning().noquote() << "Call spool: cannot trim" << Path << SystemError();
    FWaiting = static_cast<int>(Waiting.size());
    Reserve(Kept);
    if (!Existed)
        SyncFolder(Folder);
    return true;
}

bool TCallSpool::Lock()
{
    if (!FLocking)
        return true;
    QElapsedTimer Waited;
    Waited.start();
    for (unsigned long Pause = 1;; Pause = std::min<unsigned long>(Pause * 2, 20)) {
        if (flock(FFd, LOCK_EX | LOCK_NB) == 0)
            return true;
        const int Error = errno;
        if (Error == EINTR)
            continue;
        if (Error == ENOLCK || Error == EINVAL || Error == EOPNOTSUPP) {
            // A file system that keeps no locks: the spool is still the best place for the calls.
            qWarning().noquote() << "Call spool: the file system of" << FFolder << "keeps no locks";
            FLocking = false;
            return true;
        }
        if (Error != EWOULDBLOCK || Waited.elapsed() >= LockPatienceMs) {
            FLastError = Error;
            qWarning().noquote() << "Call spool: cannot lock" << FFolder + FileName << SystemError();
            return false;
        }
        QThread::msleep(Pause);
    }
}

void TCallSpool::Unlock()
{
    if (FLocking && FFd >= 0)
        (void)flock(FFd, LOCK_UN);
}

qsizetype TCallSpool::ParseSpool(const QByteArray& Bytes, QList<TSpooledCall>& Waiting)
{
    Waiting.clear();
    // Only whole lines count: a line without its end was being written when the program died,
    // before its call was acknowledged.
    const qsizetype Whole = Bytes.lastIndexOf('\n') + 1;
    int Skipped = 0;
    for (qsizetype Start = 0; Start < Whole;) {
        const qsizetype End = Bytes.indexOf('\n', Start);
        TSpooledCall Call;
        char State = 0;
        if (ParseLine(Bytes.mid(Start, End - Start), State, Call)) {
            if (State == WaitingMark) {
                Call.Offset = Start;
                Waiting.append(Call);
            }
        } else {
            ++Skipped;
        }
        Start = End + 1;
    }
    if (Skipped > 0)
        qWarning().noquote() << "Call spool:" << Skipped << "lines are not calls; skipped";
    return Waiting.isEmpty() ? 0 : Whole;
}

QByteArray TCallSpool::LineOf(const TSpooledCall& Call)
{
    return QByteArray(1, WaitingMark) + ' ' + QByteArray::number(Call.RingTime) + ' ' +
           QUrl::toPercentEncoding(Call.Number) + '\n';
}

bool TCallSpool::IsLineOf(const QByteArray& Bytes, const TSpooledCall& Call)
{
    const qsizetype End = Bytes.indexOf('\n');
    TSpooledCall There;
    char State = 0;
    return End >= 0 && ParseLine(Bytes.left(End), State, There) && There.RingTime == Call.RingTime &&
           There.Number == Call.Number;
}

bool TCallSpool::StillAtPath() const
{
    if (FFd < 0)
        return false;
    struct stat Open
    {
    };
    struct stat AtPath
    {
    };
    if (fstat(FFd, &Open) != 0 || Open.st_nlink == 0)
        return false;
    if (::stat(QFile::encodeName(FFolder + FileName).constData(), &AtPath) != 0)
        return false;
    return Open.st_dev == AtPath.st_dev && Open.st_ino == AtPath.st_ino;
}

void TCallSpool::Reserve(qint64 Size)
{
    // Blocks allocated beyond the end: a line written into them needs nothing more of the disk. A file
    // system that cannot do it (or a disk already full) leaves the spool as it is.
    if (FFd < 0)
        return;
    if (fallocate(FFd, FALLOC_FL_KEEP_SIZE, 0, Size + ReserveBytes) == 0)
        FReserved = Size + ReserveBytes;
    else if (errno != EOPNOTSUPP && errno != ENOSPC)
        qWarning().noquote() << "Call spool: cannot keep room in" << FFolder + FileName << SystemError();
}

void TCallSpool::Close()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    FFolder.clear();
    FWaiting = 0;
    FReserved = 0;
    FLocking = true;
}

bool TCallSpool::Append(TSpooledCall& Call)
{
    Call.Offset = -1;
    if (FFd < 0) {
        FLastError = FLastError != 0 ? FLastError : EBADF;
        return false;
    }
    if (!Lock())
        return false;
    // The end is the file's, not this program's idea of it: others append to it too.
    qint64 Size = FileSize(FFd);
    char Last = '\n';
    if (Size < 0 || (Size > 0 && pread(FFd, &Last, 1, static_cast<off_t>(Size - 1)) != 1)) {
        FLastError = errno;
        qWarning().noquote() << "Call spool: cannot read" << FFolder + FileName << SystemError();
        Unlock();
        return false;
    }
    if (Last != '\n') {
        // A writer died in the middle of its line, before its call was acknowledged: a line end
        // behind it could make a call of a number cut short. The new line takes its place.
        QByteArray Bytes;
        if (!ReadAll(FFd, Bytes) || ftruncate(FFd, static_cast<off_t>(Bytes.lastIndexOf('\n') + 1)) != 0) {
            FLastError = errno;
            qWarning().noquote() << "Call spool: cannot trim" << FFolder + FileName << SystemError();
            Unlock();
            return false;
        }
        Size = Bytes.lastIndexOf('\n') + 1;
    }
    const QByteArray Line = LineOf(Call);
    errno = 0;
    if (!WriteAllAt(FFd, Line, Size) || fdatasync(FFd) != 0) {
        // A short write that reports no error is a full disk.
        FLastError = errno != 0 ? errno : ENOSPC;
        qWarning().noquote() << "Call spool: cannot write" << FFolder + FileName << SystemError();
        // What may have reached the file is no call: the next line starts where this one did.
        if (ftruncate(FFd, static_cast<off_t>(Size)) != 0)
            qWarning().noquote() << "Call spool: cannot trim" << FFolder + FileName << SystemError();
        Unlock();
        return false;
    }
    const qint64 End = Size + Line.size();
    if (End + ReserveBytes / 2 > FReserved)
        Reserve(End);
    Unlock();
    FLastError = 0;
    Call.Offset = Size;
    ++FWaiting;
    return true;
}

void TCallSpool::MarkLocked(const TSpooledCall& Call)
{
    QByteArray Line(LineOf(Call).size(), '\0');
    const ssize_t Got = pread(FFd, Line.data(), static_cast<size_t>(Line.size()), static_cast<off_t>(Call.Offset));
    // Another program emptied the file once every line in it was done, and may have written other
    // calls over the place since: only the call's own line takes its mark.
    if (Got != Line.size() || !IsLineOf(Line, Call) || Line[0] == DoneMark)
        return;
    if (!WriteAllAt(FFd, QByteArray(1, DoneMark), Call.Offset))
        qWarning().noquote() << "Call spool: cannot mark a call done in" << FFolder + FileName << SystemError();
}

void TCallSpool::EmptyIfNoneWaits()
{
    // Only the file tells whether the programs of other users still wait with calls in it.
    QByteArray Bytes;
    QList<TSpooledCall> Waiting;
    if (!ReadAll(FFd, Bytes) || ParseSpool(Bytes, Waiting) != 0)
        return;
    if (ftruncate(FFd, 0) == 0)
        Reserve(0);
    else
        qWarning().noquote() << "Call spool: cannot empty" << FFolder + FileName << SystemError();
}

void TCallSpool::MarkDone(const TSpooledCall& Call)
{
    if (FFd < 0 || Call.Offset < 0)
        return;
    if (FWaiting > 0)
        --FWaiting;
    // Without the lock the line stays waiting: the next start finds the call's row and writes none.
    if (!Lock())
        return;
    MarkLocked(Call);
    if (FWaiting == 0)
        EmptyIfNoneWaits();
    Unlock();
}

bool TCallSpool::MoveTo(const QString& Folder, const QList<TSpooledCall*>& Calls, QList<TSpooledCall>& Left)
{
    TCallSpool Target;
    if (!Target.Open(Folder, Left)) {
        FLastError = Target.LastError();
        return false;
    }
    // Held until the old lines are done, so that nothing is moved that cannot be marked here.
    if (FFd >= 0 && !Lock())
        return false;
    QList<TSpooledCall> Moved;
    for (const TSpooledCall* Call : Calls) {
        TSpooledCall Copy = *Call;
        if (!Target.Append(Copy)) {
            FLastError = Target.LastError();
            // The calls all stay here, and none of them there: a later start in that folder must not
            // find them a second time.
            for (const TSpooledCall& Done : std::as_const(Moved))
                Target.MarkDone(Done);
            Unlock();
            return false;
        }
        Moved.append(Copy);
    }
    if (FFd >= 0) {
        // The file stays as long as another program still waits with calls in it.
        for (const TSpooledCall* Call : Calls)
            MarkLocked(*Call);
        EmptyIfNoneWaits();
        Unlock();
    }
    for (qsizetype I = 0; I < Calls.size(); ++I)
        Calls[I]->Offset = Moved[I].Offset;
    Close();
    FFd = std::exchange(Target.FFd, -1);
    FFolder = Target.FFolder;
    FWaiting = Target.FWaiting;
    FReserved = Target.FReserved;
    FLocking = Target.FLocking;
    return true;
}

TCallSpool::TTakeResult TCallSpool::TakeFrom(const QString& Folder, QList<TSpooledCall>& Taken)
{
    Taken.clear();
    const QString Path = Folder + FileName;
    if (FFd < 0 || !QFileInfo::exists(Path))
        return TTakeResult::Nothing;
    // The other spool stays locked until its lines are done: what is taken is what is marked there.
    TCallSpool Other;
    if (!Other.OpenLocked(Folder, Taken)) {
        FLastError = Other.LastError();
        return TTakeResult::Failed;
    }
    if (Taken.isEmpty())
        return TTakeResult::Nothing;
    const QList<TSpooledCall> There = Taken;
    for (qsizetype I = 0; I < Taken.size(); ++I) {
        if (!Append(Taken[I])) {
            // None of them is here after all: the other spool still holds them all.
            const int Error = FLastError;
            for (qsizetype J = 0; J < I; ++J)
                MarkDone(Taken[J]);
            FLastError = Error;
            Taken.clear();
            return TTakeResult::Failed;
        }
    }
    for (const TSpooledCall& Call : There)
        Other.MarkLocked(Call);
    Other.EmptyIfNoneWaits();
    if (fsync(Other.FFd) != 0) {
        // Both hold them now; the history takes no second row of a call all the same.
        FLastError = errno;
        qWarning().noquote() << "Call spool: cannot empty" << Path << SystemError();
    }
    return TTakeResult::Taken;
}

QStringList TCallSpool::ReadFolderList(const QString& File)
{
    QFile In(File);
    if (!In.open(QIODevice::ReadOnly))
        return {};
    return ParseFolderList(In.read(MostFolderListBytes));
}

QStringList TCallSpool::ParseFolderList(const QByteArray& Bytes)
{
    QStringList Folders;
    for (const QByteArray& Line : Bytes.left(MostFolderListBytes).split('\n')) {
        const QString Folder = QString::fromUtf8(Line);
        // A line that is not valid UTF-8, not absolute or not ending in "/" was not written here.
        if (Folder.toUtf8() != Line || !Folder.startsWith(u'/') || !Folder.endsWith(u'/') || Folder.contains(u'\0'))
            continue;
        if (!Folders.contains(Folder))
            Folders.append(Folder);
        if (Folders.size() == MostFolders)
            break;
    }
    return Folders;
}

QByteArray TCallSpool::FolderListBytes(const QStringList& Folders)
{
    QByteArray Bytes;
    for (const QString& Folder : Folders)
        Bytes += Folder.toUtf8() + '\n';
    return Bytes;
}

bool TCallSpool::WriteFolderList(const QString& File, const QStringList& Folders)
{
    return WriteFileSafely(File, FolderListBytes(Folders), TFileAccess::OwnerOnly) == TSafeWriteResult::Written;
}
