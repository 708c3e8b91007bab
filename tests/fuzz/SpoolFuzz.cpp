// The call spool and the list of folders that may hold one, of any bytes (a file cut short by a
// crash, a disk that returned garbage), read from memory as the spool reads its file: exactly the
// waiting calls are kept, with their whole lines; each call's offset holds its own line and no
// other call's, so that a done mark never lands on another program's line; a call added after them
// reads back behind them; once all are marked done nothing waits and nothing is kept; the list
// reads back as written.

#include "FuzzSupport.h"
#include "main/pipeline/CallSpool.h"

namespace {

struct TCallKey
{
    QString Number;
    qint64 RingTime;
    bool operator==(const TCallKey&) const = default;
};

QList<TCallKey> Keys(const QList<TSpooledCall>& Calls)
{
    QList<TCallKey> Result;
    for (const TSpooledCall& Call : Calls)
        Result.append({Call.Number, Call.RingTime});
    return Result;
}

void CheckSpool(const QByteArray& Bytes)
{
    QList<TSpooledCall> Waiting;
    const qsizetype KeptSize = TCallSpool::ParseSpool(Bytes, Waiting);
    VX_FUZZ_CHECK(KeptSize >= 0 && KeptSize <= Bytes.size());
    QByteArray Kept = Bytes.left(KeptSize);
    // Only whole lines stay, and nothing at all when no call waits.
    VX_FUZZ_CHECK(Waiting.isEmpty() ? Kept.isEmpty() : Kept.endsWith('\n'));
    for (const TSpooledCall& Call : std::as_const(Waiting)) {
        VX_FUZZ_CHECK(Call.RingTime > 0);
        VX_FUZZ_CHECK(Call.Offset >= 0 && Call.Offset < Kept.size() && Kept.at(Call.Offset) == 'P');
        VX_FUZZ_CHECK(TCallSpool::IsLineOf(Kept.mid(Call.Offset), Call));
        TSpooledCall Other = Call;
        Other.RingTime += 1;
        VX_FUZZ_CHECK(!TCallSpool::IsLineOf(Kept.mid(Call.Offset), Other));
    }

    TSpooledCall Added;
    Added.Number = QString::fromUtf8(Bytes.left(24));
    Added.RingTime = 1765245600000;
    Added.Offset = Kept.size();
    Kept += TCallSpool::LineOf(Added);
    Waiting.append(Added);
    QList<TSpooledCall> Reread;
    VX_FUZZ_CHECK_EQ(TCallSpool::ParseSpool(Kept, Reread), Kept.size());
    VX_FUZZ_CHECK(Keys(Reread) == Keys(Waiting));
    VX_FUZZ_CHECK(Reread.last().Offset == Added.Offset);

    for (const TSpooledCall& Call : std::as_const(Reread))
        Kept[Call.Offset] = TCallSpool::DoneMark;
    QList<TSpooledCall> Left;
    VX_FUZZ_CHECK_EQ(TCallSpool::ParseSpool(Kept, Left), qsizetype{0});
    VX_FUZZ_CHECK(Left.isEmpty());
}

void CheckFolderList(const QByteArray& Bytes)
{
    const QStringList Folders = TCallSpool::ParseFolderList(Bytes);
    VX_FUZZ_CHECK(Folders.size() <= 64);
    for (const QString& Folder : Folders)
        VX_FUZZ_CHECK(Folder.startsWith(u'/') && Folder.endsWith(u'/') && Folders.count(Folder) == 1);
    VX_FUZZ_CHECK_EQ(TCallSpool::ParseFolderList(TCallSpool::FolderListBytes(Folders)), Folders);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    CheckSpool(Bytes);
    CheckFolderList(Bytes);
    return 0;
}
