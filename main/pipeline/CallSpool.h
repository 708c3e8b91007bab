#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One call the adapter reported, as the spool keeps it until its history row is written.
struct TSpooledCall
{
    QString Number;      // the notification's text
    qint64 RingTime = 0; // when it rang: milliseconds since the epoch
    qint64 Offset = -1;  // where its line starts in the spool file; -1 while it is not in one
};

// The calls the adapter reported and the history does not hold yet, in a small file of the data
// folder ("RecvQueue.spool"), so that a call that rang survives a crash, a kill, a log-out and a
// history table another program has locked. Append returns once the call's line is on disk; the
// device library is answered only after that. Each line is
//
//   P <ring time, ms since the epoch> <number, percent-encoded UTF-8>
//
// and its first letter turns into "D" once the call's history row is committed. The ring time and
// the number are the call's identity: two lines that share them are one call, and the history
// takes no second row of them. The done mark is not flushed: a mark lost in a crash leaves a call
// whose row is found at the next start and not written again.
//
// The programs of every user whose data folder this is share the file. Each read-modify-write of
// it (an append at the file's real end, a done mark, the emptying) holds an exclusive lock on the
// file (flock) for that moment only, and waits for it a bounded time: a lock that cannot be had
// fails like a disk that cannot be written, and the call is then kept in memory. A line cut short
// by a crash is dropped (its call was never acknowledged), and the file is emptied whenever no
// line in it waits, whoever wrote it. The file keeps room for a couple of thousand lines allocated
// beyond its end, so that calls are still kept on a disk that has filled up since.
class TCallSpool
{
public:
    static const QString FileName;

    TCallSpool() = default;
    ~TCallSpool();
    TCallSpool(const TCallSpool&) = delete;
    TCallSpool& operator=(const TCallSpool&) = delete;

    // Opens the spool of Folder (with its trailing "/"), creating the file (and the folder)
    // owner-only; Waiting gets the calls waiting in it, oldest first, each once: those an earlier
    // run left and those other programs on the folder wait with. False, with a warning logged and
    // LastError set, when the file cannot be opened, locked or read.
    [[nodiscard]] bool Open(const QString& Folder, QList<TSpooledCall>& Waiting);
    void Close();
    [[nodiscard]] bool IsOpen() const { return FFd >= 0; }
    [[nodiscard]] const QString& Folder() const { return FFolder; }
    [[nodiscard]] int WaitingCount() const { return FWaiting; }
    // The system's error number of the last failure (0 when there was none).
    [[nodiscard]] int LastError() const { return FLastError; }

    // Writes the call's line at the file's end and flushes it to disk; sets Call.Offset. False when
    // the call could not be made durable: the file is as it was and Call.Offset stays -1.
    [[nodiscard]] bool Append(TSpooledCall& Call);
    // The open file is still the one at the spool's path: neither removed nor replaced since it
    // was opened, so that a line written to it is found by the next start.
    [[nodiscard]] bool StillAtPath() const;
    // The call's row is committed: its line is marked, if it is still the call's own (the file may
    // have been emptied and written anew by another program since), and the file is emptied once
    // no line in it waits.
    void MarkDone(const TSpooledCall& Call);
    // Moves the waiting Calls into the spool of Folder, which this one becomes; their offsets
    // follow, and Left gets the calls waiting there. Their old lines are marked done only once
    // the new file holds them: false, with nothing changed, when it cannot.
    [[nodiscard]] bool MoveTo(const QString& Folder, const QList<TSpooledCall*>& Calls, QList<TSpooledCall>& Left);

    enum class TTakeResult
    {
        Nothing, // no spool there, or nothing waits in it
        Taken,   // its calls are in this spool now (Taken, oldest first) and done there
        Failed,  // it could not be read or emptied: it is as it was, and so is this one
    };
    // Takes the waiting calls of the spool in another Folder into this one, which is open; a folder
    // or file that does not exist is not made.
    [[nodiscard]] TTakeResult TakeFrom(const QString& Folder, QList<TSpooledCall>& Taken);

    // The data folders whose spools may still hold calls, noted in a file of the settings folder
    // (FolderListName, one absolute folder a line, UTF-8), so that a spool left behind by a change of
    // the data folder is found at the next start. Reading skips what is not a folder's path.
    static const QString FolderListName;
    [[nodiscard]] static QStringList ReadFolderList(const QString& File);
    [[nodiscard]] static bool WriteFolderList(const QString& File, const QStringList& Folders);

    // The same readings of bytes, without a file. ParseSpool answers how many leading bytes are
    // kept (whole lines, none when no call waits) and gives the waiting calls with their offsets.
    [[nodiscard]] static qsizetype ParseSpool(const QByteArray& Bytes, QList<TSpooledCall>& Waiting);
    [[nodiscard]] static QByteArray LineOf(const TSpooledCall& Call);
    // Bytes, from a line's start on, hold Call's line, waiting or done.
    [[nodiscard]] static bool IsLineOf(const QByteArray& Bytes, const TSpooledCall& Call);
    static constexpr char DoneMark = 'D';
    [[nodiscard]] static QStringList ParseFolderList(const QByteArray& Bytes);
    [[nodiscard]] static QByteArray FolderListBytes(const QStringList& Folders);

private:
    // Open that keeps the lock, for a caller that changes the file on what it read.
    bool OpenLocked(const QString& Folder, QList<TSpooledCall>& Waiting);
    bool Lock();
    void Unlock();
    void MarkLocked(const TSpooledCall& Call);
    void EmptyIfNoneWaits();
    void Reserve(qint64 Size);

    int FFd = -1;
    int FLastError = 0;
    QString FFolder;
    int FWaiting = 0;     // of the calls this spool handed out, those not done yet
    qint64 FReserved = 0; // the end of the room kept beyond the file's end
    bool FLocking = true; // false on a file system without locks
};
