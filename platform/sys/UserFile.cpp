#include "platform/sys/UserFile.h"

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
    return OpenUserFile(Path, Limits).Fault;
}
