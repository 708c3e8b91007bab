#include "tests/support/MeiboFixture.h"
#include "tests/support/ProgramHarness.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The menu window's "登録名簿" opens the directory list in the running program; closing it leaves
// the program on its line, and the calls that come meanwhile are written.
TEST(MeiboListE2ETest, OpensFromTheMenuAndClosesAgain)
{
    TProgramHarness Program;
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("tbtnMeiboList"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MeiboList")));
    EXPECT_EQ(Program.WindowFills(QStringLiteral("MeiboList")).last().value(QStringLiteral("title")).toString(),
              QStringLiteral("登録名簿一覧"));
    // A call while the list is up is written all the same.
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345678")), 0);
    ASSERT_TRUE(Program.WaitForRows(1));

    Program.AnswerDialog(QStringLiteral("MeiboList"), {}, QStringLiteral("btnCancel"));
    QThread::msleep(500);
    EXPECT_EQ(Program.Process().state(), QProcess::Running);
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345679")), 0);
    ASSERT_TRUE(Program.WaitForRows(2));
    // The list wrote its place on closing.
    EXPECT_FALSE(Program.Setting(QStringLiteral("MEIBO LIST"), QStringLiteral("Width")).isEmpty());
}

// A search in the running program's directory list: the list shows the entries the conditions meet,
// and its count is theirs.
TEST(MeiboListE2ETest, ASearchListsTheEntriesItMeets)
{
    TProgramHarness Program;
    QList<QMap<QString, QVariant>> Entries;
    const char* const Numbers[][2] = {
        {"0312345678", "田中　一郎"}, {"0698765432", "鈴木　花子"}, {"0312340000", "佐藤　次郎"}};
    for (int I = 0; I < 3; ++I)
        Entries.append({{QStringLiteral("RecNo"), I + 1},
                        {QStringLiteral("SchTel1"), QLatin1String(Numbers[I][0])},
                        {QStringLiteral("Tel1"), QLatin1String(Numbers[I][0])},
                        {QStringLiteral("NameKanji"), QString::fromUtf8(Numbers[I][1])}});
    WriteMeiboEntries(Program.DataFolder(), Entries);
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("tbtnMeiboList"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MeiboList")));
    // The list's command opens the search dialog, whose answer comes next, and then the list logs
    // what it shows: the lines go in order.
    Program.ScriptLine({{QStringLiteral("window"), QStringLiteral("MeiboList")},
                        {QStringLiteral("click"), QStringLiteral("btnSearch")}});
    Program.AnswerDialog(QStringLiteral("MeiboSearch"), {{QStringLiteral("edtTel"), QStringLiteral("0312")}},
                         QStringLiteral("btnSearch"));
    Program.ScriptLine({{QStringLiteral("window"), QStringLiteral("MeiboList")}, {QStringLiteral("log"), true}});
    const auto Shown = [&Program] {
        const QList<QJsonObject> Fills = Program.WindowFills(QStringLiteral("MeiboList"));
        return QString::fromUtf8(QJsonDocument(Fills.last()).toJson());
    };
    QElapsedTimer Clock;
    Clock.start();
    while (!Shown().contains(QStringLiteral("件数 ： 2")) && Clock.elapsed() < TProgramHarness::Patience)
        QThread::msleep(100);
    ASSERT_TRUE(Shown().contains(QStringLiteral("件数 ： 2"))) << qPrintable(Shown());
    EXPECT_TRUE(Shown().contains(QStringLiteral("田中　一郎")) && Shown().contains(QStringLiteral("佐藤　次郎")));
    EXPECT_FALSE(Shown().contains(QStringLiteral("鈴木　花子")));
}

} // namespace
