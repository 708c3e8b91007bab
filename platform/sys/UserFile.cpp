/*
 * Opens, reads and checks files whose names come from the user, and prepares such names for
 * writing. OpenUserFile is the gate the readers share: it opens without blocking so a FIFO cannot
 * stall it, uses fstat to refuse anything but a regular file within MaxBytes, then hands a
 * blocking descriptor to a QFile. OpenUserFileForWrite first follows links with FollowUserLinks
 * and refuses by lstat alone. Only for Append does it open the file, and it checks that file again
 * once open.
 */
#include "platform/sys/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TUserFile Fail(TUserFileFault Fault, int Errno)
{
    TUserFile Result;
    Result.Fault = Fault;
    Result.Errno = Errno;
    return Result;
}

// Each piece between LFs is measured without its LF, the piece after the last LF included, and a
// CR before an LF counts. With MaxLineBytes 2, "ab", LF, "cde" fails on its 3-byte second line.
bool LinesFit(const QByteArray& Bytes, qint64 MaxLineBytes)
{
    if (MaxLineBytes == NoUserFileLimit)
        return true;
    qsizetype Start = 0;
    for (;;) {
        const qsizetype End = Bytes.indexOf('\n', Start);
        const qsizetype Length = (End < 0 ? Bytes.size() : End) - Start;
        if (Length > MaxLineBytes)
            return false;
        if (End < 0)
            return true;
        Start = End + 1;
    }
}

} // namespace

TUserFile OpenUserFile(const QString& Path, TUserFileLimits Limits)
{
    if (Path.isEmpty())
        return Fail(TUserFileFault::Missing, ENOENT);
    const QByteArray Name = QFile::encodeName(Path);
    // Without O_NONBLOCK a FIFO's open waits for a writer; a regular file ignores the flag.
    const int Fd = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) {
        const int Error = errno;
        // A name that does not exist, or whose path runs through something that is not a folder,
        // is Missing. Any other failure of open, such as EACCES, is Unreadable.
        return Fail(Error == ENOENT || Error == ENOTDIR ? TUserFileFault::Missing : TUserFileFault::Unreadable, Error);
    }
    struct stat Info
    {
    };
    const auto Refuse = [Fd](TUserFileFault Fault, int Error) {
        ::close(Fd);
        return Fail(Fault, Error);
    };
    if (::fstat(Fd, &Info) != 0)
        return Refuse(TUserFileFault::Unreadable, errno);
    // A folder reports EISDIR and any other kind reports EINVAL, so the system's message still
    // tells a folder apart.
    if (!S_ISREG(Info.st_mode))
        return Refuse(TUserFileFault::NotAFile, S_ISDIR(Info.st_mode) ? EISDIR : EINVAL);
    if (Info.st_size > Limits.MaxBytes)
        return Refuse(TUserFileFault::TooLarge, EFBIG);
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags < 0 || ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) != 0)
        return Refuse(TUserFileFault::Unreadable, errno);

    TUserFile Result;
    // Named before it is opened, so that its errors name the user's file.
    Result.File = std::make_unique<QFile>(Path);
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds. If it fails, the
    // descriptor is still ours to close.
    if (!Result.File->open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Fd);
        return Fail(TUserFileFault::Unreadable, EIO);
    }
    Result.Fault = TUserFileFault::None;
    Result.Size = Info.st_size;
    return Result;
}

TUserFileBytes ReadUserFile(const QString& Path, TUserFileLimits Limits)
{
    TUserFile Opened = OpenUserFile(Path, Limits);
    TUserFileBytes Result;
    Result.Fault = Opened.Fault;
    Result.Errno = Opened.Errno;
    if (!Opened.Ok())
        return Result;
    // The file may grow after its size was looked at: never more than one byte past the limit is taken.
    constexpr qint64 Piece = 64 * 1024;
    Result.Bytes.reserve(qsizetype(std::min<qint64>(Opened.Size, Limits.MaxBytes)));
    while (Result.Bytes.size() <= Limits.MaxBytes) {
        const qint64 Room = Limits.MaxBytes - Result.Bytes.size();
        // Near the limit one byte more than the room is asked, which is how growth past the limit
        // shows. With MaxBytes 100 and 150 bytes, the read asks 101 and gets 101, so the file is
        // refused. With exactly 100 bytes it gets 100, then asks 1, gets nothing and stops.
        const QByteArray Read = Opened.File->read(Room < Piece ? Room + 1 : Piece);
        if (Read.isEmpty())
            break;
        Result.Bytes += Read;
    }
    if (Opened.File->error() != QFileDevice::NoError) {
        Result.Bytes.clear();
        Result.Fault = TUserFileFault::Unreadable;
        Result.Errno = EIO;
    } else if (Result.Bytes.size() > Limits.MaxBytes || !LinesFit(Result.Bytes, Limits.MaxLineBytes)) {
        Result.Bytes.clear();
        Result.Fault = TUserFileFault::TooLarge;
        Result.Errno = EFBIG;
    }
    return Result;
}

TUserFileFault CheckUserFile(const QString& Path, TUserFileLimits Limits)
{
    // Only the type and MaxBytes are checked here, not MaxLineBytes. The temporary TUserFile
    // closes the file as it goes.
    return OpenUserFile(Path, Limits).Fault;
}

QString FollowUserLinks(const QString& Path)
{
    QString Current = QFileInfo(Path).absoluteFilePath();
    // As many hops as the kernel allows before it calls it a loop.
    for (int Hop = 0; Hop <= 40; ++Hop) {
        const QByteArray Name = QFile::encodeName(Current);
        struct stat Info
        {
        };
        // A name that does not exist also ends the walk, so a dangling last link yields the path
        // where a write would create the file.
        if (::lstat(Name.constData(), &Info) != 0 || !S_ISLNK(Info.st_mode))
            return Current;
        QByteArray Target(4096, '\0');
        const ssize_t Length = ::readlink(Name.constData(), Target.data(), size_t(Target.size()));
        if (Length < 0 || Length >= Target.size())
            return {};
        Target.truncate(Length);
        const QString Next = QFile::decodeName(Target);
        Current = QDir::isAbsolutePath(Next)
                      ? QDir::cleanPath(Next)
                      : QDir::cleanPath(QFileInfo(Current).absolutePath() + QLatin1Char('/') + Next);
    }
    return {};
}

TUserWriteTarget OpenUserFileForWrite(const QString& Path, TUserWriteMode Mode)
{
    TUserWriteTarget Result;
    const auto Refuse = [&Result](TUserFileFault Fault, int Error) {
        Result.Fault = Fault;
        Result.Errno = Error;
        Result.Path.clear();
        return std::move(Result);
    };
    if (Path.isEmpty())
        return Refuse(TUserFileFault::Missing, ENOENT);
    Result.Path = FollowUserLinks(Path);
    // FollowUserLinks answers empty only for a chain it could not finish or read, and that is
    // reported as ELOOP.
    if (Result.Path.isEmpty())
        return Refuse(TUserFileFault::Unreadable, ELOOP);
    const QByteArray Name = QFile::encodeName(Result.Path);
    struct stat Info
    {
    };
    const bool Exists = ::lstat(Name.constData(), &Info) == 0;
    // Any lstat failure other than a missing name is refused. A missing name is made later by the
    // write.
    if (!Exists && errno != ENOENT)
        return Refuse(TUserFileFault::Unreadable, errno);
    // Looked at, not opened: opening a device may itself do something (a tape rewinds).
    if (Exists && !S_ISREG(Info.st_mode))
        return Refuse(TUserFileFault::NotAFile, S_ISDIR(Info.st_mode) ? EISDIR : EINVAL);
    // Overwrite opens nothing: Fd stays -1, and the caller's temporary file is renamed over Path.
    if (Mode == TUserWriteMode::Overwrite) {
        Result.Fault = TUserFileFault::None;
        return Result;
    }
    // Something may have taken the name since it was looked at: O_NONBLOCK keeps a FIFO's open from
    // waiting for a reader, O_NOFOLLOW keeps a new link from being followed unchecked.
    const int Fd =
        ::open(Name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (Fd < 0) {
        const int Error = errno;
        // A non-blocking write-only open of a FIFO without a reader gives ENXIO, and O_NOFOLLOW on
        // a link gives ELOOP. Both mean the name is not a regular file.
        return Refuse(Error == ENXIO || Error == ELOOP || Error == EISDIR ? TUserFileFault::NotAFile
                                                                          : TUserFileFault::Unreadable,
                      Error);
    }
    struct stat Opened
    {
    };
    const auto Close = [Fd, &Refuse](TUserFileFault Fault, int Error) {
        ::close(Fd);
        return Refuse(Fault, Error);
    };
    if (::fstat(Fd, &Opened) != 0)
        return Close(TUserFileFault::Unreadable, errno);
    // Checked again on the open descriptor, since the name may have changed between lstat and
    // open.
    if (!S_ISREG(Opened.st_mode))
        return Close(TUserFileFault::NotAFile, EINVAL);
    // A file made here is the owner's alone, whatever a default ACL of the folder would add.
    if (!Exists && ::fchmod(Fd, 0600) != 0)
        return Close(TUserFileFault::Unreadable, errno);
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags < 0 || ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) != 0)
        return Close(TUserFileFault::Unreadable, errno);
    Result.Fault = TUserFileFault::None;
    Result.Fd = Fd;
    return Result;
}
