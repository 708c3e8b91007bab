#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <limits>
#include <memory>

// The one road to a file the user named: typed, chosen in a prompt, or lying in a folder the user
// chose. Such a name may be a FIFO (an open would wait for a writer for ever), a device, a folder,
// or a file far larger than its reader means to hold.

enum class TUserFileFault
{
    None,
    Missing,
    NotAFile,
    TooLarge,
    Unreadable
};

inline constexpr qint64 NoUserFileLimit = std::numeric_limits<qint64>::max();

struct TUserFileLimits
{
    qint64 MaxBytes = NoUserFileLimit;
    // Checked by ReadUserFile over the whole file; a streaming reader checks it as it goes.
    qint64 MaxLineBytes = NoUserFileLimit;
};

// The file opened for reading, or why not: a fault and the system's error number where there was one.
struct [[nodiscard]] TUserFile
{
    TUserFileFault Fault = TUserFileFault::Missing;
    int Errno = 0;
    qint64 Size = 0;
    // Open and blocking for reads when Fault is None; it closes the descriptor.
    std::unique_ptr<QFile> File;

    [[nodiscard]] bool Ok() const { return Fault == TUserFileFault::None; }
};

[[nodiscard]] TUserFile OpenUserFile(const QString& Path, TUserFileLimits Limits = {});

// The whole file, refused as TooLarge also when a line (ended by LF) is longer than MaxLineBytes.
struct [[nodiscard]] TUserFileBytes
{
    TUserFileFault Fault = TUserFileFault::Missing;
    int Errno = 0;
    QByteArray Bytes;

    [[nodiscard]] bool Ok() const { return Fault == TUserFileFault::None; }
};

[[nodiscard]] TUserFileBytes ReadUserFile(const QString& Path, TUserFileLimits Limits = {});

// For a caller that hands the name to a library of its own: the checks of OpenUserFile, the file
// closed again.
[[nodiscard]] TUserFileFault CheckUserFile(const QString& Path, TUserFileLimits Limits = {});

// Writing to a name the user gave. Such a name may be a link (followed: the bytes go to the file it
// names, in that file's own folder, and the link stays), a FIFO, a device or a folder (refused as
// NotAFile, at once: nothing here ever waits for a reader to turn up).
enum class TUserWriteMode
{
    Overwrite, // the caller writes a new file beside Path and renames it over Path
    Append,    // the caller writes through Fd, onto the end of the file (made when missing)
};

struct [[nodiscard]] TUserWriteTarget
{
    TUserFileFault Fault = TUserFileFault::Unreadable;
    int Errno = 0;
    // Where the bytes go: the name with every link followed. Empty when refused.
    QString Path;
    // Append only: open, blocking, O_APPEND; the caller closes it.
    int Fd = -1;

    [[nodiscard]] bool Ok() const { return Fault == TUserFileFault::None; }
};

[[nodiscard]] TUserWriteTarget OpenUserFileForWrite(const QString& Path, TUserWriteMode Mode);

// The name with every link followed, the last one possibly dangling (where a write would create the
// file); empty for a loop of links.
[[nodiscard]] QString FollowUserLinks(const QString& Path);
