/*
 * Writes files so that a reader sees either the old or the complete new content. TSafeFileWriter
 * writes into a temporary sibling made by mkstemp; Commit syncs it, renames it over the target and
 * syncs the folder, while append mode writes in place and only syncs. Open or OpenUserNamed comes
 * first, then any number of Write calls, then Commit; Discard, also run by the destructor, drops
 * an uncommitted temporary. WriteFileSafely runs that sequence for one buffer, and
 * RemoveSafeWriteTemporaries clears temporaries an interrupted writer left.
 */
#include "platform/sys/SafeWrite.h"

#include "platform/sys/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loops because write may store fewer bytes than asked: an interrupted call is retried, and a zero
// or negative result ends the loop as a failure.
bool WriteAll(int Fd, const char* Data, qsizetype Size)
{
    while (Size > 0) {
        const ssize_t Done = write(Fd, Data, static_cast<size_t>(Size));
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
            return false;
        Data += Done;
        Size -= Done;
    }
    return true;
}

// An existing target lends its mode bits, setuid, setgid and sticky included (07777), so a
// replaced file keeps its mode; a new file, or OwnerOnly, gets 0600. stat follows links, so a
// link's target supplies the mode.
mode_t ModeFor(const QByteArray& Target, TFileAccess Access)
{
    if (Access == TFileAccess::OwnerOnly)
        return 0600;
    struct stat Old;
    if (stat(Target.constData(), &Old) == 0)
        return Old.st_mode & 07777;
    return 0600;
}

} // namespace

TSafeWriteResult WriteFileSafely(const QString& FileName, const QByteArray& Bytes, TFileAccess Access, int* Error)
{
    TSafeFileWriter Writer;
    TSafeWriteResult Result = Writer.Open(FileName, false, Access);
    // Write runs only after a successful Open, and Commit only after a complete Write; on failure
    // the writer's destructor removes the temporary.
    if (Result == TSafeWriteResult::Written)
        Result = Writer.Write(Bytes) ? Writer.Commit() : TSafeWriteResult::WriteFailed;
    if (Error != nullptr)
        *Error = Result == TSafeWriteResult::Written ? 0 : Writer.Error();
    return Result;
}

TSafeFileWriter::~TSafeFileWriter()
{
    Discard();
}

void TSafeFileWriter::Discard()
{
    if (FFd < 0)
        return;
    close(FFd);
    FFd = -1;
    // In append mode the open file is the target itself, so it is kept.
    if (!FAppend)
        unlink(FTemporary.constData());
}

TSafeWriteResult TSafeFileWriter::Open(const QString& FileName, bool Append, TFileAccess Access)
{
    // Dropping an earlier open first means reopening a writer never leaves its previous descriptor
    // or temporary behind.
    Discard();
    FAppend = Append;
    FError = 0;
    FTarget = QFile::encodeName(FileName);
    if (Append) {
        // A file that is added to is written where it lies, never through a link someone put there.
        FFd = open(FTarget.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } else {
        // mkstemp replaces the six X's in place, so "reg.ini" becomes something like
        // "reg.ini.tmp-a1B2c3", the pattern RemoveSafeWriteTemporaries looks for.
        FTemporary = FTarget + ".tmp-XXXXXX";
        FFd = mkstemp(FTemporary.data());
        // errno is saved before Discard, whose close and unlink could overwrite it.
        if (FFd >= 0 && fchmod(FFd, ModeFor(FTarget, Access)) != 0) {
            FError = errno;
            Discard();
            return TSafeWriteResult::CannotCreate;
        }
    }
    if (FFd < 0) {
        FError = errno;
        return TSafeWriteResult::CannotCreate;
    }
    return TSafeWriteResult::Written;
}

TUserFileFault TSafeFileWriter::OpenUserNamed(const QString& FileName, bool Append)
{
    Discard();
    FError = 0;
    TUserWriteTarget Target =
        OpenUserFileForWrite(FileName, Append ? TUserWriteMode::Append : TUserWriteMode::Overwrite);
    if (!Target.Ok()) {
        FError = Target.Errno;
        return Target.Fault;
    }
    if (Append) {
        FAppend = true;
        FTarget = QFile::encodeName(Target.Path);
        // The descriptor OpenUserFileForWrite opened is adopted as is; Discard will close it but
        // not delete the file.
        FFd = Target.Fd;
        return TUserFileFault::None;
    }
    // The temporary file lies in the folder of the file the link names, so the rename replaces that
    // file and not the link.
    return Open(Target.Path, false, TFileAccess::KeepMode) == TSafeWriteResult::Written ? TUserFileFault::None
                                                                                        : TUserFileFault::Unreadable;
}

bool TSafeFileWriter::Write(const char* Data, qsizetype Size)
{
    if (FFd < 0)
        return false;
    if (WriteAll(FFd, Data, Size))
        return true;
    FError = errno;
    return false;
}

TSafeWriteResult TSafeFileWriter::Commit()
{
    if (FFd < 0)
        return TSafeWriteResult::WriteFailed;
    // FFd is cleared first so that a later Discard neither closes the descriptor again nor unlinks
    // the temporary; the code below does its own cleanup.
    const int Fd = FFd;
    FFd = -1;
    const bool Synced = fsync(Fd) == 0;
    if (!Synced)
        FError = errno;
    const bool Closed = close(Fd) == 0;
    // Only the first failure's errno is kept, so a close error does not hide a sync error.
    if (!Closed && Synced)
        FError = errno;
    if (FAppend)
        return Synced && Closed ? TSafeWriteResult::Written : TSafeWriteResult::WriteFailed;
    // rename replaces the target in one step and runs only after the data is synced, so a crash
    // cannot leave a renamed file without its content.
    if (!Synced || !Closed || rename(FTemporary.constData(), FTarget.constData()) != 0) {
        if (Synced && Closed)
            FError = errno;
        unlink(FTemporary.constData());
        return TSafeWriteResult::WriteFailed;
    }
    // The rename itself is durable only once the folder's entry is on disk.
    const QByteArray Folder = QFile::encodeName(QFileInfo(QFile::decodeName(FTarget)).absolutePath());
    const int FolderFd = open(Folder.constData(), O_RDONLY | O_DIRECTORY);
    if (FolderFd >= 0) {
        // A failed folder sync is ignored: the new content is already in place under the target's
        // name.
        fsync(FolderFd);
        close(FolderFd);
    }
    return TSafeWriteResult::Written;
}

bool CopyFileOwnerOnly(const QString& Source, const QString& Dest, int* Error)
{
    int Failure = 0;
    const int In = open(QFile::encodeName(Source).constData(), O_RDONLY | O_CLOEXEC);
    int Out = -1;
    if (In < 0) {
        Failure = errno;
    } else {
        // O_EXCL makes the copy fail when Dest already exists, a link included, instead of writing
        // into it.
        Out = open(QFile::encodeName(Dest).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // The umask can only take more away; a default ACL could add, which fchmod undoes.
        if (Out < 0 || fchmod(Out, 0600) != 0)
            Failure = errno;
    }
    if (Failure == 0) {
        // A 64 KiB buffer on the stack.
        char Buffer[1 << 16];
        for (;;) {
            const ssize_t Got = read(In, Buffer, sizeof Buffer);
            if (Got < 0 && errno == EINTR)
                continue;
            if (Got < 0) {
                Failure = errno;
                break;
            }
            if (Got == 0)
                break;
            if (!WriteAll(Out, Buffer, Got)) {
                Failure = errno;
                break;
            }
        }
        if (Failure == 0 && fsync(Out) != 0)
            Failure = errno;
    }
    if (In >= 0)
        close(In);
    if (Out >= 0 && close(Out) != 0 && Failure == 0)
        Failure = errno;
    // Dest is removed only when this call created it; if either open failed, Out is -1 and an
    // existing Dest is left alone.
    if (Failure != 0 && Out >= 0)
        unlink(QFile::encodeName(Dest).constData());
    if (Error != nullptr)
        *Error = Failure;
    return Failure == 0;
}

void RemoveSafeWriteTemporaries(const QString& FileName, const QDateTime& Before)
{
    const QFileInfo Target(FileName);
    const QString Prefix = Target.fileName() + QStringLiteral(".tmp-");
    QDir Folder = Target.absoluteDir();
    // The glob's six ?s stand for mkstemp's six characters, and the size check below repeats that
    // on the name.
    const QStringList Names =
        Folder.entryList({Prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    // An invalid Before removes every match; otherwise only temporaries last modified strictly
    // before it go. A failed removal is ignored.
    for (const QString& Name : Names)
        if (Name.size() == Prefix.size() + 6 && Name.startsWith(Prefix) &&
            (!Before.isValid() || QFileInfo(Folder.filePath(Name)).lastModified() < Before))
            (void)Folder.remove(Name);
}
