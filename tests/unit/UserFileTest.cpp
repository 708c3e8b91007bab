#include "platform/sys/UserFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct TUserFileCase
{
    const char* Name;
    TUserFileLimits Limits;
    TUserFileFault Fault;
};

// Every kind of name a user may give: each is answered at once, none is read beyond its limit.
TEST(UserFileTest, EachKindOfNameIsAnsweredWithoutWaiting)
{
    QTemporaryDir Dir;
    const QString At = Dir.path() + QLatin1Char('/');
    const QByteArray Text = "first line\nsecond\n";
    for (const char* Name : {"regular", "huge", "longline"}) {
        QFile File(At + QLatin1String(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(At + QStringLiteral("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(At + QStringLiteral("loop"), At + QStringLiteral("loop")));
    ASSERT_TRUE(QFile::link(At + QStringLiteral("regular"), At + QStringLiteral("link")));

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
        EXPECT_EQ(Read.Bytes, Read.Ok() ? Text : QByteArray()) << Case.Name;
        EXPECT_EQ(Read.Errno != 0, !Read.Ok()) << Case.Name;
        const TUserFile Opened = OpenUserFile(Path, Case.Limits);
        // Line lengths are the reader's to check; the open looks at the size only.
        EXPECT_EQ(Opened.Fault, Case.Limits.MaxLineBytes == 9 ? TUserFileFault::None : Case.Fault) << Case.Name;
        EXPECT_EQ(Opened.File != nullptr, Opened.Ok()) << Case.Name;
    }
}

} // namespace
