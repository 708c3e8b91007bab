#include "main/pipeline/CallSpool.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray FileBytes(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

TSpooledCall Call(const QString& Number, qint64 RingTime)
{
    TSpooledCall C;
    C.Number = Number;
    C.RingTime = RingTime;
    return C;
}

TEST(CallSpoolTest, WaitingCallsComeBackInTheirOrderAndDoneOnesDoNot)
{
    QTemporaryDir Dir;
    const QString Folder = Dir.filePath(QStringLiteral("data/"));
    const QString Path = Folder + TCallSpool::FileName;
    // Numbers as adapters send them: digits, a reason code, blanks and characters a line must not split on.
    const QList<TSpooledCall> Sent = {
        Call(QStringLiteral("0312345678"), 1765245600001), Call(QStringLiteral("$"), 1765245600002),
        Call(QStringLiteral(" 03 1234 5678"), 1765245600003), Call(QStringLiteral("ｱ%\r0"), 1765245600004),
        Call(QStringLiteral("P"), 1765245600005)};
    {
        TCallSpool Spool;
        QList<TSpooledCall> Left;
        ASSERT_TRUE(Spool.Open(Folder, Left));
        EXPECT_TRUE(Left.isEmpty());
        // Owner-only, as the tables beside it.
        EXPECT_EQ(QFileInfo(Path).permissions() & 0x0077, 0);
        QList<TSpooledCall> Calls = Sent;
        for (TSpooledCall& C : Calls) {
            ASSERT_TRUE(Spool.Append(C));
        }
        Spool.MarkDone(Calls[1]);
        Spool.MarkDone(Calls[3]);
        EXPECT_EQ(Spool.WaitingCount(), 3);
        EXPECT_EQ(FileBytes(Path).count('\n'), 5);
    }
    // A crash in the middle of the next line leaves half of it behind.
    {
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::Append));
        File.write("P 17652456");
    }
    TCallSpool Spool;
    QList<TSpooledCall> Left;
    ASSERT_TRUE(Spool.Open(Folder, Left));
    ASSERT_EQ(Left.size(), 3);
    for (int I = 0; I < 3; ++I) {
        const TSpooledCall& Want = Sent[QList<int>{0, 2, 4}[I]];
        EXPECT_EQ(Left[I].Number, Want.Number) << I;
        EXPECT_EQ(Left[I].RingTime, Want.RingTime) << I;
    }
    // The half line is gone, so the next call starts a line of its own.
    TSpooledCall Next = Call(QStringLiteral("0611112222"), 1765245600006);
    ASSERT_TRUE(Spool.Append(Next));
    EXPECT_TRUE(FileBytes(Path).endsWith("\nP 1765245600006 0611112222\n")) << FileBytes(Path).toStdString();

    // Once nothing waits, the file is empty.
    for (const TSpooledCall& C : Left)
        Spool.MarkDone(C);
    EXPECT_FALSE(FileBytes(Path).isEmpty());
    Spool.MarkDone(Next);
    EXPECT_EQ(FileBytes(Path), QByteArray());
}

TEST(CallSpoolTest, ALineThatIsNoCallIsSkippedAndTheRestKept)
{
    QTemporaryDir Dir;
    const QString Folder = Dir.path() + u'/';
    QFile File(Folder + TCallSpool::FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("P 1765245600001 0311111111\nX 1 2\nP notatime 0322222222\n\nD 1765245600002 0333333333\n"
               "P 1765245600003 0344444444\n");
    File.close();
    TCallSpool Spool;
    QList<TSpooledCall> Left;
    ASSERT_TRUE(Spool.Open(Folder, Left));
    ASSERT_EQ(Left.size(), 2);
    EXPECT_EQ(Left[0].Number, QStringLiteral("0311111111"));
    EXPECT_EQ(Left[1].Number, QStringLiteral("0344444444"));
    // Marking goes to each call's own line.
    Spool.MarkDone(Left[1]);
    EXPECT_TRUE(FileBytes(Folder + TCallSpool::FileName).endsWith("D 1765245600003 0344444444\n"));
}

TEST(CallSpoolTest, MovingTakesTheWaitingCallsAlongAndEmptiesTheOldFile)
{
    QTemporaryDir Dir;
    const QString Old = Dir.filePath(QStringLiteral("old/"));
    const QString New = Dir.filePath(QStringLiteral("new/"));
    {
        // An earlier run left a call in the new folder.
        TCallSpool Earlier;
        QList<TSpooledCall> Left;
        ASSERT_TRUE(Earlier.Open(New, Left));
        TSpooledCall C = Call(QStringLiteral("0300000000"), 1765245600000);
        ASSERT_TRUE(Earlier.Append(C));
    }
    TCallSpool Spool;
    QList<TSpooledCall> Left;
    ASSERT_TRUE(Spool.Open(Old, Left));
    TSpooledCall A = Call(QStringLiteral("0311111111"), 1765245600001);
    TSpooledCall B = Call(QStringLiteral("0322222222"), 1765245600002);
    ASSERT_TRUE(Spool.Append(A) && Spool.Append(B));

    ASSERT_TRUE(Spool.MoveTo(New, {&A, &B}, Left));
    ASSERT_EQ(Left.size(), 1);
    EXPECT_EQ(Left[0].Number, QStringLiteral("0300000000"));
    EXPECT_EQ(FileBytes(Old + TCallSpool::FileName), QByteArray());
    EXPECT_EQ(Spool.Folder(), New);
    EXPECT_EQ(Spool.WaitingCount(), 3);
    // The moved calls are marked in their new lines.
    Spool.MarkDone(A);
    EXPECT_EQ(FileBytes(New + TCallSpool::FileName),
              "P 1765245600000 0300000000\nD 1765245600001 0311111111\nP 1765245600002 0322222222\n");

    // A folder that cannot be made keeps everything where it was.
    QFile Blocker(Dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    EXPECT_FALSE(Spool.MoveTo(Dir.filePath(QStringLiteral("file/sub/")), {&B}, Left));
    EXPECT_EQ(Spool.Folder(), New);
    Spool.MarkDone(B);
    EXPECT_EQ(Spool.WaitingCount(), 1);
}

// The programs of several users share the data folder's spool: none writes over, empties or marks a
// line of another, whoever wrote the file last; a line written twice is one call; a lock held
// elsewhere keeps a call off the disk rather than waiting on.
TEST(CallSpoolTest, ProgramsSharingTheFolderKeepEachOthersLines)
{
    struct TWorld
    {
        QString Folder;
        TCallSpool Mine, Theirs;
        TSpooledCall A = Call(QStringLiteral("0311111111"), 1765245600001);
        TSpooledCall B = Call(QStringLiteral("0322222222"), 1765245600002);
        TSpooledCall C = Call(QStringLiteral("0333333333"), 1765245600003);
        QList<TSpooledCall> Found;
    };
    const QByteArray LineA = TCallSpool::LineOf(Call(QStringLiteral("0311111111"), 1765245600001));
    const struct
    {
        const char* Name;
        QByteArray Before; // what the file holds when both open it
        std::function<void(TWorld&)> Run;
        QStringList Waiting; // what waits in the file at the end; none: it is empty
    } Cases[] = {
        {"each marks its own lines only",
         "",
         [](TWorld& W) {
             ASSERT_TRUE(W.Mine.Append(W.A) && W.Theirs.Append(W.B) && W.Mine.Append(W.C));
             W.Mine.MarkDone(W.A);
             W.Mine.MarkDone(W.C);
         },
         {QStringLiteral("0322222222")}},
        {"emptied by the other and written anew",
         "",
         [](TWorld& W) {
             ASSERT_TRUE(W.Mine.Append(W.A));
             ASSERT_TRUE(W.Theirs.Open(W.Folder, W.Found));
             W.Theirs.MarkDone(W.Found.value(0));
             ASSERT_TRUE(W.Theirs.Append(W.B));
             W.Mine.MarkDone(W.A);
         },
         {QStringLiteral("0322222222")}},
        {"a half line a dying writer left",
         "",
         [](TWorld& W) {
             QFile File(W.Folder + TCallSpool::FileName);
             ASSERT_TRUE(File.open(QIODevice::Append) && File.write("P 1765245600009 03") > 0);
             File.close();
             ASSERT_TRUE(W.Mine.Append(W.A));
         },
         {QStringLiteral("0311111111")}},
        {"a line written twice",
         LineA + LineA,
         [](TWorld& W) {
             ASSERT_TRUE(W.Mine.Open(W.Folder, W.Found));
             ASSERT_EQ(W.Found.size(), 1);
             W.Mine.MarkDone(W.Found[0]);
         },
         {}},
        {"a lock held elsewhere",
         "",
         [](TWorld& W) {
             const int Other = ::open(QFile::encodeName(W.Folder + TCallSpool::FileName).constData(), O_RDWR);
             ASSERT_EQ(flock(Other, LOCK_EX), 0);
             EXPECT_FALSE(W.Mine.Append(W.A));
             EXPECT_EQ(W.A.Offset, -1);
             EXPECT_EQ(W.Mine.LastError(), EWOULDBLOCK);
             ::close(Other);
             ASSERT_TRUE(W.Mine.Append(W.C));
         },
         {QStringLiteral("0333333333")}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTemporaryDir Dir;
        TWorld World;
        World.Folder = Dir.path() + u'/';
        QFile File(World.Folder + TCallSpool::FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly) && File.write(Case.Before) == Case.Before.size());
        File.close();
        QList<TSpooledCall> Left;
        ASSERT_TRUE(World.Mine.Open(World.Folder, Left) && World.Theirs.Open(World.Folder, Left));
        Case.Run(World);
        const QByteArray Bytes = FileBytes(File.fileName());
        QList<TSpooledCall> Waiting;
        (void)TCallSpool::ParseSpool(Bytes, Waiting);
        QStringList Numbers;
        for (const TSpooledCall& C : Waiting)
            Numbers << C.Number;
        EXPECT_EQ(Numbers, Case.Waiting) << Bytes.toStdString();
        EXPECT_EQ(Bytes.isEmpty(), Case.Waiting.isEmpty()) << Bytes.toStdString();
    }
}

} // namespace
