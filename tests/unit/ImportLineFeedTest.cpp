#include "transfer/import/ImportLineFeed.h"

#include "platform/text/Cp932.h"
#include "transfer/import/ImportStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The thread that reads an import's lines ahead of the run: every line once, in the file's order,
// however the run's taking and the thread's blocks fall, and no wait at the end of a run.

namespace {

constexpr int LongestLine = 64;

// Line I of a file whose lines are mostly a number and a name, with some the run refuses before
// any table sees them: no second field, or longer than the reader keeps.
int ReasonOf(int I)
{
    return I % 7 == 3 ? ReasonFieldCount : I % 11 == 5 ? ReasonOther : ImportStored;
}

QString LineOf(int I)
{
    switch (ReasonOf(I)) {
    case ReasonFieldCount:
        return QStringLiteral("ひとつだけ\r\n");
    case ReasonOther:
        return QString(LongestLine, u'x') + QStringLiteral(",長い\r\n");
    default:
        return QStringLiteral("03%1,名前%1\r\n").arg(I);
    }
}

std::unique_ptr<TImportLineFeed> FeedOf(const QString& Name, int Lines)
{
    QString Text;
    for (int I = 0; I < Lines; ++I)
        Text += LineOf(I);
    QFile Out(Name);
    EXPECT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Cp932Encode(Text));
    Out.close();
    auto File = std::make_unique<QFile>(Name);
    EXPECT_TRUE(File->open(QIODevice::ReadOnly));
    auto Reader = std::make_unique<TImportLineReader>(*File, LongestLine);
    TImportMapping Mapping(3);
    Mapping[1] = {FieldPiece(0, {})};
    Mapping[2] = {FieldPiece(1, {})};
    return std::make_unique<TImportLineFeed>(std::move(File), std::move(Reader),
                                             TImportLineFeed::TShape{2, TImportEncoding::Cp932, Mapping});
}

} // namespace

TEST(ImportLineFeedTest, EveryLineComesOnceInTheFilesOrderWithItsReason)
{
    // Many more lines than the thread keeps ready: it waits for the run to take them, and takes
    // back the blocks the run is done with.
    QTemporaryDir Dir;
    constexpr int Lines = 5000;
    auto Feed = FeedOf(Dir.filePath(QStringLiteral("in.csv")), Lines);
    for (int I = 0; I < Lines; ++I) {
        const TFedLine* Line = Feed->Next();
        ASSERT_NE(Line, nullptr) << I;
        ASSERT_EQ(Line->Reason, ReasonOf(I)) << I;
        if (Line->Reason == ReasonFieldCount) {
            EXPECT_EQ(Line->Line, Cp932Encode(LineOf(I).chopped(2))) << I;
        } else if (Line->Reason == ImportStored) {
            EXPECT_EQ(Line->Values.mid(1), QStringList({QStringLiteral("03%1").arg(I), QStringLiteral("名前%1").arg(I)}))
                << I;
        }
    }
    EXPECT_EQ(Feed->Next(), nullptr);
    EXPECT_EQ(Feed->Next(), nullptr);
    EXPECT_FALSE(Feed->Failed());
}

TEST(ImportLineFeedTest, ARunThatEndsEarlyDoesNotWaitForTheThread)
{
    // The thread has filled what it keeps ready and waits; the run takes one line and ends.
    QTemporaryDir Dir;
    auto Feed = FeedOf(Dir.filePath(QStringLiteral("in.csv")), 100000);
    ASSERT_NE(Feed->Next(), nullptr);
    Feed.reset();
    SUCCEED();
}
