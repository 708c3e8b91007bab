/*
 * Checks how ReadUserFile, OpenUserFile and TSafeFileWriter::OpenUserNamed answer each kind of
 * path a user might type: plain files, links, a FIFO, a directory, missing names, a path through a
 * file, a self-referring link and device nodes. Each test builds its fixtures in a QTemporaryDir
 * and then walks a table of cases. For each case it asserts the fault returned, the bytes read or
 * written, and that the errno or handle agrees with Ok(). Opening a FIFO for reading blocks until
 * a writer appears unless it is opened without waiting, so the FIFO rows hang the test if either
 * side waits.
 */
#include "platform/sys/UserFile.h"

#include "platform/sys/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One read case: a name inside the temporary folder, the limits to pass, and the fault both reads
// expect.
struct TUserFileCase
{
    const char* Name;
    // {} leaves the library's defaults; otherwise the first number limits total bytes and the
    // second the longest line (MaxLineBytes). Both limits are inclusive: the 18-byte text with its
    // 10-byte "first line" passes {18, 10}.
    TUserFileLimits Limits;
    TUserFileFault Fault;
};

// Every kind of name a user may give: each is answered at once, none is read beyond its limit.
TEST(UserFileTest, EachKindOfNameIsAnsweredWithoutWaiting)
{
    QTemporaryDir Dir;
    const QString At = Dir.path() + QLatin1Char('/');
    const QByteArray Text = "first line\nsecond\n";
    // All three files hold the same text; only their rows' limits make "huge" and "longline"
    // differ.
    for (const char* Name : {"regular", "huge", "longline"}) {
        QFile File(At + QLatin1String(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }
    // The FIFO has no writer, so a read that opened it the ordinary way would wait forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(At + QStringLiteral("fifo")).constData(), 0600), 0);
    // A link to itself cannot be resolved (the system reports a loop), which the cases expect as
    // Unreadable, not Missing.
    ASSERT_TRUE(QFile::link(At + QStringLiteral("loop"), At + QStringLiteral("loop")));
    ASSERT_TRUE(QFile::link(At + QStringLiteral("regular"), At + QStringLiteral("link")));

    // "regular/below" passes through a plain file as if it were a folder and is expected as
    // Missing. "huge" fails because 18 bytes exceed 17. "longline" fails because the 10-byte first
    // line exceeds 9.
    const TUserFileCase Cases[] = {
        {"regular", {}, TUserFileFault::None},
        {"link", {18, 10}, TUserFileFault::None},
        {"fifo", {}, TUserFileFault::NotAFile},
        {".", {}, TUserFileFault::NotAFile},
        {"missing", {}, TUserFileFault::Missing},
        {"regular/below", {}, TUserFileFault::Missing},
        {"huge", {17, NoUserFileLimit}, TUserFileFault::TooLarge},
        {"longline", {NoUserFileLimit, 9}, TUserFileFault::TooLarge},
        {"loop", {}, TUserFileFault::Unreadable},
    };
    for (const TUserFileCase& Case : Cases) {
        const QString Path = At + QLatin1String(Case.Name);
        const TUserFileBytes Read = ReadUserFile(Path, Case.Limits);
        EXPECT_EQ(Read.Fault, Case.Fault) << Case.Name;
        // Bytes are filled only on success; any fault leaves them empty.
        EXPECT_EQ(Read.Bytes, Read.Ok() ? Text : QByteArray()) << Case.Name;
        // A fault always carries a nonzero errno, and success always carries zero.
        EXPECT_EQ(Read.Errno != 0, !Read.Ok()) << Case.Name;
        const TUserFile Opened = OpenUserFile(Path, Case.Limits);
        // Line lengths are the reader's to check; the open looks at the size only.
        EXPECT_EQ(Opened.Fault, Case.Limits.MaxLineBytes == 9 ? TUserFileFault::None : Case.Fault) << Case.Name;
        // A handle is returned exactly when the open reports no fault.
        EXPECT_EQ(Opened.File != nullptr, Opened.Ok()) << Case.Name;
    }
}


// One write case: the target name, whether to append, the fault expected from the open, and the
// text expected afterwards.
struct TUserWriteCase
{
    const char* Name;
    bool Append;
    TUserFileFault Fault;
    const char* Holds; // what the file the name leads to holds afterwards
};

// Every kind of target a user may name: refused at once unless a plain file; a link is followed to the
// file it names, which takes the bytes, and stays a link.
TEST(UserFileTest, AWriteToANamedPlaceNeverWaitsNorReplacesALink)
{
    QTemporaryDir Dir;
    const QString At = Dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(At + QStringLiteral("sub")));
    QFile Real(At + QStringLiteral("sub/real"));
    ASSERT_TRUE(Real.open(QIODevice::WriteOnly) && Real.write("old\n") == 4);
    Real.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(At + QStringLiteral("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(At + QStringLiteral("sub/real"), At + QStringLiteral("link")));
    // The link's target is relative, so it is resolved from the link's own folder and reaches the
    // same sub/real.
    ASSERT_TRUE(QFile::link(QStringLiteral("sub/real"), At + QStringLiteral("relative")));
    // sub/new does not exist yet, so an append through this link has to create the file it names.
    ASSERT_TRUE(QFile::link(At + QStringLiteral("sub/new"), At + QStringLiteral("dangling")));
    ASSERT_TRUE(QFile::link(At + QStringLiteral("loop"), At + QStringLiteral("loop")));

    // Row order matters. "link" overwrites sub/real with "new\n", then "relative" appends to the
    // same file, giving "new\nnew\n". "dangling" creates sub/new holding only "new\n".
    const TUserWriteCase Cases[] = {
        {"fifo", false, TUserFileFault::NotAFile, nullptr},
        {"fifo", true, TUserFileFault::NotAFile, nullptr},
        {"sub", false, TUserFileFault::NotAFile, nullptr},
        {"/dev/null", false, TUserFileFault::NotAFile, nullptr},
        {"/dev/zero", true, TUserFileFault::NotAFile, nullptr},
        {"loop", false, TUserFileFault::Unreadable, nullptr},
        {"link", false, TUserFileFault::None, "new\n"},
        {"relative", true, TUserFileFault::None, "new\nnew\n"},
        {"dangling", true, TUserFileFault::None, "new\n"},
    };
    for (const TUserWriteCase& Case : Cases) {
        // Names starting with '/' are device paths used as they stand; the rest are placed in the
        // temporary folder.
        const QString Path = Case.Name[0] == '/' ? QLatin1String(Case.Name) : At + QLatin1String(Case.Name);
        TSafeFileWriter Writer;
        ASSERT_EQ(Writer.OpenUserNamed(Path, Case.Append), Case.Fault) << Case.Name;
        // Error() is nonzero exactly when the open was refused.
        EXPECT_EQ(Writer.Error() != 0, Case.Fault != TUserFileFault::None) << Case.Name;
        if (Case.Fault != TUserFileFault::None)
            continue;
        ASSERT_TRUE(Writer.Write(QByteArrayLiteral("new\n")));
        ASSERT_EQ(Writer.Commit(), TSafeWriteResult::Written) << Case.Name;
        // After the commit the name must still be a link, so the bytes went into the target rather
        // than a new file replacing the link.
        EXPECT_TRUE(QFileInfo(Path).isSymLink()) << Case.Name;
        // canonicalFilePath follows the link, and the relative link, to the real file that was
        // written.
        QFile Target(QFileInfo(Path).canonicalFilePath());
        ASSERT_TRUE(Target.open(QIODevice::ReadOnly)) << Case.Name;
        EXPECT_EQ(Target.readAll(), QByteArray(Case.Holds)) << Case.Name;
    }
    // No temporary file left beside the targets.
    EXPECT_EQ(QDir(At + QStringLiteral("sub")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
