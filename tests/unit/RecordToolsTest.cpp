/*
 * Tests the helpers the record windows use: the mailto text, the check that decides whether an
 * attached file may go to the desktop opener, address prefix matching, the dial port lists and the
 * call history of a directory entry. MeiboHistoryTest writes calls into a temporary history table.
 * Its checks compare the direct lookup, the single-row matcher and the batched TMeiboHistory,
 * which must list exactly the rows the matcher finds, newest first.
 */
#include "HisTableFixture.h"
#include "calls/DialPorts.h"
#include "directory/record/MeiboHistory.h"
#include "main/common/CommonText.h"
#include "main/common/ShellOpen.h"
#include "main/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

// What the record windows hand to the desktop and the adapter, and which calls they list.

TEST(MailtoUrlTest, TheAddressCannotAddHeadersOrAttachments)
{
    EXPECT_EQ(MailtoUrlText(QStringLiteral("a@example.jp")), QStringLiteral("mailto:a@example.jp"));
    EXPECT_EQ(MailtoUrlText(QStringLiteral("mailto:a@example.jp")), QStringLiteral("mailto:a@example.jp"))
        << "a scheme already there is not doubled";
    // Every character that could open a query, a fragment or a new line is percent-encoded (? to
    // %3F, / to %2F, & to %26, CR LF to %0D%0A, # to %23), while : and @ stay as written.
    const QString Hostile = MailtoUrlText(QStringLiteral("a@example.jp?attach=/etc/passwd&body=x\r\nBcc:b@x.jp#y"));
    EXPECT_EQ(Hostile, QStringLiteral("mailto:a@example.jp%3Fattach=%2Fetc%2Fpasswd%26body=x%0D%0ABcc:b@x.jp%23y"));
    const QUrl Url(Hostile, QUrl::StrictMode);
    ASSERT_TRUE(Url.isValid());
    EXPECT_TRUE(Url.query().isEmpty()) << "no header reaches the mail program";
    EXPECT_FALSE(Url.hasFragment());
    // For a non-ASCII address only the scheme is checked.
    EXPECT_EQ(MailtoUrlText(QStringLiteral("山田@例え.jp")).left(7), QStringLiteral("mailto:"));
}

TEST(AttachedFileTest, OnlyAPlainDocumentGoesToTheOpener)
{
    QTemporaryDir Dir;
    // Writes the bytes, leaves the owner only read and write permission, adds the execute bit on
    // request and returns the path.
    const auto Write = [&Dir](const QString& Name, const QByteArray& Bytes, bool Executable = false) {
        const QString Path = Dir.filePath(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
        File.close();
        QFile::Permissions Mode = QFile::ReadOwner | QFile::WriteOwner;
        if (Executable)
            Mode |= QFile::ExeOwner;
        File.setPermissions(Mode);
        return Path;
    };
    EXPECT_EQ(ClassifyAttachedFile(Write(QStringLiteral("見積.pdf"), "%PDF-1.4\n")), TAttachedFileKind::Document);
    EXPECT_EQ(ClassifyAttachedFile(Write(QStringLiteral("memo.txt"), "memo\n")), TAttachedFileKind::Document);
    // A path that does not exist and an empty path are both Missing.
    EXPECT_EQ(ClassifyAttachedFile(Dir.filePath(QStringLiteral("gone.pdf"))), TAttachedFileKind::Missing);
    EXPECT_EQ(ClassifyAttachedFile(QString()), TAttachedFileKind::Missing);
    EXPECT_EQ(ClassifyAttachedFile(Write(QStringLiteral("run.pdf"), "%PDF-1.4\n", true)), TAttachedFileKind::Runnable)
        << "whatever its name, a file with the execute bit is a program";
    EXPECT_EQ(ClassifyAttachedFile(Write(QStringLiteral("setup.sh"), "echo\n")), TAttachedFileKind::Runnable);
    EXPECT_EQ(ClassifyAttachedFile(Write(QStringLiteral("tool.desktop"), "[Desktop Entry]\nExec=xterm\n")),
              TAttachedFileKind::Runnable);
    EXPECT_EQ(ClassifyAttachedFile(Write(QStringLiteral("readme"), "#!/bin/sh\nrm -rf ~\n")),
              TAttachedFileKind::Runnable)
        << "a script without a suffix is known by its first line";
    EXPECT_EQ(ClassifyAttachedFile(Write(QStringLiteral("a.out"), QByteArray("\x7f"
                                                                             "ELF\x02\x01\x01\x00",
                                                                             8) +
                                                                      QByteArray(56, '\0'))),
              TAttachedFileKind::Runnable);
    EXPECT_EQ(ClassifyAttachedFile(Dir.path()), TAttachedFileKind::Runnable) << "a folder is no document";
}

// The type the name gives and the type the content gives must both be a document's (or tell nothing):
// a launcher, a package or a program under a document's name is refused, and so is a type that is no
// document at all.
TEST(AttachedFileTest, OnlyDocumentTypesGoToTheOpenerWhateverTheName)
{
    QTemporaryDir Dir;
    // The test binary itself supplies a real program header for the Elf cases.
    QFile Self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(Self.open(QIODevice::ReadOnly));
    const QByteArray Elf = Self.read(4096);
    const QByteArray Jnlp = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<jnlp spec=\"1.0+\" "
                            "codebase=\"http://x.example\">\n<application-desc main-class=\"X\"/>\n</jnlp>\n";
    const QByteArray FlatpakRef = "[Flatpak Ref]\nName=org.example.App\nUrl=https://x.example/repo\n";
    const QByteArray Deb = "!<arch>\ndebian-binary   1342  0     0     100644  4         `\n2.0\n";
    const QByteArray Snap = QByteArray("hsqs") + QByteArray(60, '\0');
    const QByteArray Png = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    const QByteArray Jpeg = QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 11);
    const QByteArray Ole = QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(504, '\0');
    const QByteArray Zip = QByteArray("PK\x03\x04\x14\0\0\0", 8) + QByteArray(22, '\0');
    const QByteArray Desktop = "[Desktop Entry]\nType=Application\nExec=xterm\n";
    // A Document needs the name and the content to agree on a document type, or the content to say
    // nothing, as with empty.txt and the suffix-less PNG; a PNG named .jpg still passes. A
    // document name over other content, or a container such as .jar or .docm, is Unlisted, and
    // launchers, scripts and programs are Runnable under any name.
    const struct
    {
        const char* Name;
        QByteArray Content;
        TAttachedFileKind Kind;
    } Cases[] = {
        {"見積.pdf", "%PDF-1.4\n", TAttachedFileKind::Document},
        {"電話メモ.txt", "折り返し連絡\n", TAttachedFileKind::Document},
        {"顧客一覧.csv", "03-1234-5678,山田\n", TAttachedFileKind::Document},
        {"empty.txt", "", TAttachedFileKind::Document},
        {"地図.png", Png, TAttachedFileKind::Document},
        {"地図", Png, TAttachedFileKind::Document},
        {"写真.jpg", Jpeg, TAttachedFileKind::Document},
        {"写真.jpg", Png, TAttachedFileKind::Document},
        {"報告.docx", Zip, TAttachedFileKind::Document},
        {"集計.xlsx", Zip, TAttachedFileKind::Document},
        {"古い報告.doc", Ole, TAttachedFileKind::Document},
        {"古い集計.xls", Ole, TAttachedFileKind::Document},
        {"資料.zip", Zip, TAttachedFileKind::Document},
        {"起動.jnlp", Jnlp, TAttachedFileKind::Unlisted},
        {"見積.xml", Jnlp, TAttachedFileKind::Unlisted},
        {"見積.txt", Jnlp, TAttachedFileKind::Unlisted},
        {"app.flatpakref", FlatpakRef, TAttachedFileKind::Unlisted},
        {"memo.txt", FlatpakRef, TAttachedFileKind::Unlisted},
        {"tool.deb", Deb, TAttachedFileKind::Unlisted},
        {"見積.pdf", Deb, TAttachedFileKind::Unlisted},
        {"app.snap", Snap, TAttachedFileKind::Unlisted},
        {"見積.pdf", Snap, TAttachedFileKind::Unlisted},
        {"tool.jar", Zip, TAttachedFileKind::Unlisted},
        {"macro.docm", Zip, TAttachedFileKind::Unlisted},
        {"page.html", "<html><script>x()</script></html>\n", TAttachedFileKind::Unlisted},
        {"drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n", TAttachedFileKind::Unlisted},
        {"data.bin", QByteArray("\x01\x02\x03\x04", 4), TAttachedFileKind::Unlisted},
        {"見積.pdf", Desktop, TAttachedFileKind::Runnable},
        {"memo.txt", Desktop, TAttachedFileKind::Runnable},
        {"memo.txt", "#!/bin/sh\nrm -rf ~\n", TAttachedFileKind::Runnable},
        {"memo.txt", "#!/usr/bin/env python3\nimport os\n", TAttachedFileKind::Runnable},
        {"見積.pdf", Elf, TAttachedFileKind::Runnable},
        {"地図.png", Elf, TAttachedFileKind::Runnable},
        {"setup.exe", QByteArray("MZ\x90\0", 4) + QByteArray(60, '\0'), TAttachedFileKind::Runnable},
        {"install.sh", "echo\n", TAttachedFileKind::Runnable},
    };
    int Number = 0;
    for (const auto& Case : Cases) {
        // Each file in a folder of its own, so that a name may come twice.
        const QString Folder = Dir.filePath(QString::number(++Number));
        ASSERT_TRUE(QDir().mkpath(Folder));
        const QString Path = Folder + QLatin1Char('/') + QString::fromUtf8(Case.Name);
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Case.Content);
        File.close();
        // The message shows the name and the first 24 bytes in hex, which tells apart cases that
        // share a name.
        EXPECT_EQ(ClassifyAttachedFile(Path), Case.Kind)
            << Case.Name << " holding " << Case.Content.left(24).toHex().constData();
    }
}

TEST(AddressStartsWithTest, ABlankAddressNeverBeginsWithTheFoundOne)
{
    // The found address must be a prefix of the record's address, so a shorter record never
    // matches.
    EXPECT_TRUE(AddressStartsWith(QStringLiteral("東京都千代田区丸の内1-1"), QStringLiteral("東京都千代田区丸の内")));
    EXPECT_FALSE(AddressStartsWith(QStringLiteral("東京都千代田区"), QStringLiteral("東京都千代田区丸の内")));
    // A blank address does not begin with an empty one, and the comparison keeps case.
    EXPECT_FALSE(AddressStartsWith(QStringLiteral("   "), QString()));
    EXPECT_FALSE(AddressStartsWith(QStringLiteral("Tokyo"), QStringLiteral("tokyo")));
}

TEST(DialPortsTest, EachEntryKeepsItsPortNumber)
{
    // Bit n of the mask stands for port n + 1: 0x05 sets bits 0 and 2, so ports 1 and 3.
    EXPECT_EQ(DialPortNumbers(0x05), (QList<int>{1, 3}));
    EXPECT_EQ(DialPortNumbers(0x1F), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(DialPortNumbers(0), QList<int>{});
    // The caption writes the port number as a full-width digit.
    EXPECT_EQ(DialPortCaption(3), QStringLiteral("ポート３"));
    EXPECT_EQ(DialPortIndex(3, 2), 0);
    EXPECT_EQ(DialPortIndex(-1, 2), 0);
    EXPECT_EQ(DialPortIndex(1, 2), 1);
    // Empty numbers are dropped and the others keep their order.
    EXPECT_EQ(DialNumbers({QString(), QStringLiteral("03-1"), QString(), QStringLiteral("090")}),
              (QStringList{QStringLiteral("03-1"), QStringLiteral("090")}));
}

class MeiboHistoryTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    THisFixtureData Data{Dir.path() + QStringLiteral("/")};
    void Add(const QList<std::pair<double, QString>>& Calls)
    {
        // One row per call, with its time and number; the rank is padded with spaces so that the
        // texts check can show it trimmed.
        AppendHistoryRows(Data.Table(), static_cast<int>(Calls.size()), [&Calls](int I) {
            THisFixtureRow Row;
            Row.When = Calls.at(I).first;
            Row.Tel = Calls.at(I).second;
            Row.Rank = QStringLiteral(" Ａ ");
            return Row;
        });
    }
};

TEST_F(MeiboHistoryTest, TheEntrysCallsNewestFirstByEitherNumber)
{
    Add({{45000.5, QStringLiteral("03-1234-5678")},
         {45002.25, QStringLiteral("031234567899")}, // longer, and begins with the first number
         {45001.0, QStringLiteral("0398765432")},
         {45003.0, QStringLiteral("090-1111-2222")},
         {45002.25, QStringLiteral("0312345678")},  // the same moment as row 1: the later row first
         {45004.0, QStringLiteral("0312345679")}}); // the next number: not the entry's
    // For 0312345678, rows 0, 1 and 4 match while row 5 ends in 9 and does not; rows 1 and 4 share
    // a time, so row 4 comes first.
    EXPECT_EQ(LoadHistoryRecNos(Data.Table(), QStringLiteral("03-1234-5678"), QString()), (QList<int>{4, 1, 0}));
    // With the second number added, row 3, at the newest time, comes first.
    EXPECT_EQ(LoadHistoryRecNos(Data.Table(), QStringLiteral("03-1234-5678"), QStringLiteral("090-1111-2222")),
              (QList<int>{3, 4, 1, 0}));
    EXPECT_TRUE(LoadHistoryRecNos(Data.Table(), QStringLiteral("なし"), QStringLiteral("0398765432")).isEmpty())
        << "an entry whose first number has no digit lists nothing";
    EXPECT_EQ(LoadHistoryRecNos(Data.Table(), QStringLiteral("0398765432"), QStringLiteral("内線")), QList<int>{2})
        << "a second number without a digit must not match every row";
    EXPECT_EQ(Data.Table().IndexName(), QString()) << "the table's index is left as it was";

    // The third argument comes back as the first text; row 1's time 45002.25 is a quarter of a day
    // past midnight, 06:00:00, and the rank comes back trimmed.
    const THistoryTexts Texts = HistoryRowTexts(Data.Table(), 1, 2);
    EXPECT_EQ(Texts, (THistoryTexts{QStringLiteral("2"), QStringLiteral("2023/03/17"), QStringLiteral("06:00:00"),
                                    QStringLiteral("Ａ"), QString(), QString(), QString()}));
    EXPECT_EQ(HistoryRowTexts(Data.Table(), 99, 7)[1], QString()) << "a row deleted meanwhile shows no texts";
}

TEST(HistoryRowMatchesTest, ThePrefixRule)
{
    // Spaces around the row's number and hyphens in the entry's are ignored, and either of the
    // entry's numbers may match.
    EXPECT_TRUE(HistoryRowMatches(QStringLiteral(" 0312345678 "), QStringLiteral("03-1234-5678"), QString()));
    EXPECT_TRUE(HistoryRowMatches(QStringLiteral("09011112222"), QStringLiteral("0312345678"),
                                  QStringLiteral("090-1111-2222")));
    // A row number shorter than the entry's does not match: the row must begin with the entry's
    // digits, not the other way round.
    EXPECT_FALSE(HistoryRowMatches(QStringLiteral("031234"), QStringLiteral("0312345678"), QString()));
    // A second number without digits matches nothing, even with the first one empty.
    EXPECT_FALSE(HistoryRowMatches(QStringLiteral("0312345678"), QString(), QStringLiteral("-")));
}

// Read in batches behind the last row of either end, the calls come as the rule finds them, newest
// first, whether the entry's calls are most of the table (read along the time order) or few (found
// through their numbers).
TEST_F(MeiboHistoryTest, ReadInBatchesTheCallsAreThoseTheRuleFinds)
{
    const QStringList Numbers = {QStringLiteral("03-1234-5678"), QStringLiteral("06-5555-0000"),
                                 QStringLiteral("090-1111-2222"), QStringLiteral("0312"), QStringLiteral("0477")};
    QList<std::pair<double, QString>> Calls;
    for (int I = 0; I < 300; ++I) // times out of order, some alike
        Calls << std::pair{45000.0 + (I * 37 % 101) / 8.0, Numbers.at(I * 7 % 11 % Numbers.size())};
    Add(Calls);
    const struct
    {
        const char* Tel1;
        const char* Tel2;
    } Entries[] = {{"0", ""},    {"0", "03"},    {"03", "0"},     {"03", "06"}, {"090-1111-2222", "03-1234-5678"},
                   {"0312", ""}, {"06", "0477"}, {"0312-34", "x"}};
    for (const auto& Entry : Entries) {
        const QString Tel1 = QString::fromUtf8(Entry.Tel1);
        const QString Tel2 = QString::fromUtf8(Entry.Tel2);
        QList<int> Expected;
        // The expected list is built by brute force with the same matcher on the digits of each
        // number, then sorted newest first, the later row first on equal times.
        for (int Row = 0; Row < Calls.size(); ++Row)
            if (HistoryRowMatches(DigitsOnly(Calls[Row].second), Tel1, Tel2))
                Expected << Row;
        std::stable_sort(Expected.begin(), Expected.end(), [&Calls](int A, int B) {
            return Calls[A].first != Calls[B].first ? Calls[A].first > Calls[B].first : A > B;
        });
        TMeiboHistory History(Tel1, Tel2);
        History.Open(Data.Table());
        EXPECT_EQ(History.Count(), Expected.size()) << Entry.Tel1 << " " << Entry.Tel2;
        EXPECT_EQ(History.Read(), 0) << "opening reads no row";
        // Reached from both ends, as Home, End and a drag to the middle reach them, the two reads meet.
        for (const int Through : {0, 299, 5, History.Count() - 1, History.Count() / 2, 70}) {
            History.ReadThrough(Data.Table(), Through);
            EXPECT_EQ(History.Has(Through), Through < History.Count()) << Through;
        }
        QList<int> Listed;
        for (int Row = 0; Row < History.Count(); ++Row) {
            History.ReadThrough(Data.Table(), Row);
            Listed << History.RecNo(Row);
        }
        EXPECT_EQ(Listed, Expected) << Entry.Tel1 << " " << Entry.Tel2;
        EXPECT_EQ(History.Read(), History.Count()) << "no row read twice";
        // Every entry matches at least one row, so Texts(0) exists.
        ASSERT_FALSE(Expected.isEmpty());
        // The first listed row's first text is its running number, 1.
        EXPECT_EQ(History.Texts(0)[0], QStringLiteral("1"));
    }
}
