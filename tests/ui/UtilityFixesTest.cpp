/*
 * Exercises the utility's two data fixes, the telephone-number rewrite (RunKyokubanChange) and the
 * address and postal-code conversion (RunConvertAdrsPos), run directly and from the main window's
 * buttons. TFixWorld builds each test's program folder, fixes the telephone rules' clock at
 * RunTime and fills the call history or directory table, so the rows each fix writes can be read
 * back with SqlRows and matched exactly. The tests also check the side effects: the backup.kyk and
 * backup.cap copies, the end message with its counts, the load-error boxes when a library is
 * absent, and the refusal while the main program holds its single-instance claim.
 */
#include "directory/Dashrule.h"
#include "main/common/CommonText.h"
#include "main/common/ProgramFiles.h"
#include "main/start/MainHooks.h"
#include "main/start/ProgramStart.h"
#include "platform/db/Table.h"
#include "platform/sys/SingleInstance.h"
#include "tests/support/DicProgramFolder.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/SqlRows.h"
#include "tests/support/TableFaults.h"
#include "tests/support/UtilityWorld.h"
#include "transfer/common/TelRules.h"
#include "utility/fixes/AdrsPosConvert.h"
#include "utility/fixes/KyokubanChange.h"
#include "utility/forms/UtilMainForm.h"
#include "utility/start/UtilityRunning.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace Utility;

namespace {

// The fixed moment every rewritten row is stamped with; the expected rows build their AxsDateTime
// text from it through Days.
const QDateTime RunTime(QDate(2026, 12, 9), QTime(10, 30, 0));
// The end message of the telephone rewrite, compared with the last box text, so it keeps its
// trailing spaces exactly.
const QString Done = QStringLiteral("一括変換が終了しました  ");

// The run's clock, and a program folder with the stand-ins, for one test.
class TFixWorld : public TUtilityWorld
{
public:
    // Without names one file that MakeProgramFolder leaves out of the program folder; an empty
    // value leaves nothing out.
    explicit TFixWorld(const QString& Without = {})
    {
        // ProgramPath is the global the fixes read their libraries and conversion folder from, so
        // it must be set before any Run call.
        ProgramPath = MakeProgramFolder(Program, Without);
        // Naming Addrmend.so leaves out both linked libraries, not only that one, which is how the
        // test with both libraries missing gets that state.
        if (Without != QStringLiteral("Addrmend.so"))
            for (const char* Name : {"Addrmend.so", "Postmend.so"})
                QFile::link(QStringLiteral(VX_BIN_DIR "/") + QLatin1String(Name), ProgramPath + QLatin1String(Name));
        QDir().mkpath(ProgramPath + QStringLiteral("AddConv"));
        // Every call that reads the telephone rules' current time now gets RunTime, so the stamp
        // in the expected rows is known in advance.
        SetTelRulesNow([] { return RunTime; });
    }
    // Clearing the clock here keeps RunTime from leaking into the next test.
    ~TFixWorld() { SetTelRulesNow({}); }

    // Rows of one table: each a list of (field, value).
    void Fill(TDataTable Which, const QList<QList<std::pair<QString, QString>>>& Rows) const
    {
        // The module creates the empty table file first, so Fill also works on a folder that has
        // no table yet.
        TDMVxRelvo16 Module(Data(), ProgramPath);
        Which == TDataTable::RecvHis ? Module.CreateRecvHisTable() : Module.CreateMeiboTable();
        TTableUse Use(Module, Which);
        // RecvHisTable and MeiboTable are the globals the TTableUse opened; Fill writes through
        // them rather than through a table of its own.
        TTable& Table = *(Which == TDataTable::RecvHis ? RecvHisTable : MeiboTable);
        TTableTransaction Transaction(Table);
        // RecNo is numbered from 0 in the order of Rows, which is what the ORDER BY RecNo queries
        // and the Refuse calls count by; fields a row does not name keep the table's defaults,
        // such as AxsDateTime at 0.000000.
        int RecNo = 0;
        for (const auto& Row : Rows) {
            Table.Append();
            Table.FieldByName(QStringLiteral("RecNo")).SetAsInteger(RecNo++);
            for (const auto& [Name, Value] : Row)
                Table.FieldByName(Name).SetAsString(Value);
            Table.Post();
        }
        // All rows are committed together, so a failure midway leaves no partly filled table on
        // disk.
        Transaction.Commit();
    }

    // Lines is written as given, tab-separated fields ending in a newline, into the AddConv folder
    // the constructor made.
    void WriteTable(const QByteArray& Lines) const
    {
        QFile Out(ProgramPath + QStringLiteral("AddConv/Addrmend.tsv"));
        // ASSERT_TRUE here ends only this helper, so the calling test carries on without the file
        // and fails at its own expectations.
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(Lines);
    }

    // A table that refuses to change the row numbered RecNo, as a damaged or locked row would.
    void Refuse(const QString& File, const char* Table, int RecNo) const
    {
        EXPECT_TRUE(TableFaults::RefuseRow(Data() + File, QString::fromLatin1(Table), RecNo));
    }

private:
    QTemporaryDir Program;
};

// The date-time as the tables hold it: days since 1899-12-30.
QString Days(const QDateTime& Time)
{
    // For RunTime this gives 46365 whole days plus 10.5/24 = 0.4375 of a day, printed with six
    // decimals as 46365.437500, the same form the query's printf('%.6f') gives.
    const double Value = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(Time) / 86400000.0;
    return QString::number(Value, 'f', 6);
}

// Each row comes back as RecNo|Tel|SchTel|AxsDateTime; an untouched date prints as 0.000000.
QStringList HistoryRows(const QString& Folder)
{
    return SqlRows(Folder + RecvHisFileName,
                   "SELECT RecNo, Tel, SchTel, printf('%.6f', AxsDateTime) FROM RecvHis ORDER BY RecNo");
}

// Rows as one text, so that a failure shows them.
std::string Lines(const QStringList& Rows)
{
    return Rows.join(QLatin1Char('\n')).toStdString();
}

// Collects each box's caption in the order shown; captions carry the load-error names, while
// Texts() carries the message bodies.
QStringList Captions(const TScriptedBoxes& Boxes)
{
    QStringList Result;
    for (const QJsonObject& Box : Boxes.Boxes())
        Result << Box.value(QStringLiteral("caption")).toString();
    return Result;
}

} // namespace

TEST(KyokubanChangeTest, HistoryNumbersAreRewrittenAndRehyphenatedAndOthersLeftAlone)
{
    TFixWorld World;
    // Six rows cover each case: an old-form number with its digits in SchTel, a non-number, an
    // empty field, an unhyphenated number, a number already in the new form, and an old number
    // whose row will be refused.
    World.Fill(TDataTable::RecvHis, {{{"Tel", "010-1234-567"}, {"SchTel", "0101234567"}},
                                     {{"Tel", "P"}},
                                     {{"Tel", ""}},
                                     {{"Tel", "0312345678"}, {"SchTel", "0312345678"}},
                                     {{"Tel", "090-1123-4567"}, {"SchTel", "09011234567"}},
                                     {{"Tel", "0101234567"}}});
    // Row 5 cannot be written, yet the run must still end with true and the end message, leaving
    // that row as it was.
    World.Refuse(RecvHisFileName, "RecvHis", 5);
    // Read before the run so the backup.kyk copy can be compared with the table as it stood.
    const QStringList Before = HistoryRows(World.Data());
    // The single Yes answers the confirmation the fix asks before it changes anything.
    TScriptedBoxes Boxes("Yes");
    EXPECT_TRUE(RunKyokubanChange());
    const QString Now = Days(RunTime);
    // Only rewritten rows get the RunTime stamp: row 0 becomes the new number with new search
    // digits, row 3 is only hyphenated and keeps its SchTel, while rows 1, 2, 4 and the refused
    // row 5 keep 0.000000.
    EXPECT_EQ(
        Lines(HistoryRows(World.Data())),
        Lines({"0|090-1123-4567|09011234567|" + Now, "1|P||0.000000", "2|||0.000000",
               "3|03-1234-5678|0312345678|" + Now, "4|090-1123-4567|09011234567|0.000000", "5|0101234567||0.000000"}));
    EXPECT_EQ(Boxes.Texts().last(), Done);
    // The copy taken before the rewrite must hold the rows exactly as Before read them.
    EXPECT_EQ(HistoryRows(World.Data() + QStringLiteral("backup.kyk/")), Before);
}

TEST(KyokubanChangeTest, DirectoryRowsWithoutAFirstNumberAreLeftUnchanged)
{
    TFixWorld World;
    // Row 0 has an empty Tel1 and a number in Tel2; it stays whole, so Tel2 is not rewritten when
    // Tel1 is empty.
    World.Fill(TDataTable::Meibo, {{{"Tel1", ""}, {"Tel2", "0101234567"}},
                                   {{"Tel1", "0101234567"}, {"Tel2", "0312345678"}},
                                   {{"Tel1", "03-1234-5678"}, {"Tel2", ""}}});
    TScriptedBoxes Boxes("Yes");
    EXPECT_TRUE(RunKyokubanChange());
    const QString Now = Days(RunTime);
    // Row 1 has both numbers rewritten and is stamped, while row 2's Tel1 is already hyphenated
    // and the row keeps 0.000000.
    EXPECT_EQ(Lines(SqlRows(World.Data() + MeiboFileName, "SELECT RecNo, Tel1, SchTel1, Tel2, SchTel2, "
                                                          "printf('%.6f', AxsDateTime) FROM Meibo ORDER BY RecNo")),
              Lines({"0|||0101234567||0.000000", "1|090-1123-4567|09011234567|03-1234-5678|0312345678|" + Now,
                     "2|03-1234-5678||||0.000000"}));
}

TEST(KyokubanChangeTest, TheEarlierExchangeStaysBeforeItsDayAndNumbersAreHyphenated)
{
    TFixWorld World;
    // The hyphenation library is loaded by hand because ConvertStoredTel is called here without a
    // run around it; 0 means it loaded.
    ASSERT_EQ(LoadHyphenLibrary(ProgramPath, ProgramPath + QStringLiteral("Dic/")), 0);
    // Converted under RunTime, the number after the exchange change.
    const QString After = ConvertStoredTel(QStringLiteral("0720123456"));
    // Moves the rules' clock to a day before the change, so the same number must come back with
    // its digits unchanged.
    SetTelRulesClock([] { return QDate(1999, 12, 31); });
    const QString Before = ConvertStoredTel(QStringLiteral("0720123456"));
    FreeHyphenLibrary();
    // DigitsOnly drops the hyphens, so only the digits are compared, not where the hyphens fall.
    EXPECT_TRUE(DigitsOnly(After).startsWith(QStringLiteral("0728"))) << After.toStdString();
    EXPECT_EQ(DigitsOnly(Before), QStringLiteral("0720123456"));
}

TEST(KyokubanChangeTest, WithoutTheHyphenationLibraryNoTableChanges)
{
    // The folder lacks the hyphenation library, so the fix must stop before it opens any table.
    TFixWorld World(QStringLiteral("Dashrule.so"));
    World.Fill(TDataTable::RecvHis, {{{"Tel", "010-1234-567"}}});
    const QByteArray Before = TUtilityWorld::Bytes(World.Data() + RecvHisFileName);
    TScriptedBoxes Boxes("Yes");
    // False marks a run that stopped; the table's bytes must then match those read before it.
    EXPECT_FALSE(RunKyokubanChange());
    EXPECT_EQ(Captions(Boxes).last(), QStringLiteral("Dashrule.so LoadLibrary Error"));
    EXPECT_EQ(TUtilityWorld::Bytes(World.Data() + RecvHisFileName), Before);
}

TEST(AdrsPosConvertRunTest, ConvertedRowsAreCountedAndARefusedRowKeepsItsValues)
{
    TFixWorld World;
    // One conversion line: the old prefecture and city as one key, then the new prefecture, new
    // city, JIS code and postal code.
    World.WriteTable("東京都旧市\t東京都\t新市\t13999\t1000001\n");
    World.Fill(TDataTable::Meibo, {{{"Tdfkn", "東京都"}, {"Adrs1", "旧市"}, {"Adrs2", "本町"}, {"Pos", "1230000"}},
                                   {{"Tdfkn", "大阪府"}, {"Adrs1", "大阪市"}},
                                   {{"Tdfkn", "東京都"}, {"Adrs1", "旧市"}, {"Adrs2", "北町"}}});
    // Row 2 matches the conversion line too, but it is refused, so only row 0 is converted and the
    // end message counts 3 rows read and 1 converted.
    World.Refuse(MeiboFileName, "Meibo", 2);
    TScriptedBoxes Boxes("Yes");
    EXPECT_TRUE(RunConvertAdrsPos());
    EXPECT_EQ(SqlRows(World.Data() + MeiboFileName,
                      "SELECT RecNo, Tdfkn, Adrs1, Adrs2, Pos, JisCode FROM Meibo ORDER BY RecNo"),
              (QStringList{"0|東京都|新市|本町|1000001|13999", "1|大阪府|大阪市|||", "2|東京都|旧市|北町||"}));
    // The counts follow the rows: all 3 were read and only row 0 changed.
    EXPECT_EQ(Boxes.Texts().last(),
              QStringLiteral("住所・郵便番号変換が終了しました  \r\n\r\n  処理件数 = 3\r\n  変換件数 = 1"));
    EXPECT_TRUE(QFile::exists(World.Data() + QStringLiteral("backup.cap/") + MeiboFileName));
}

TEST(AdrsPosConvertRunTest, WithBothLibrariesMissingEveryRowIsReadAndNoneWritten)
{
    // Naming Addrmend.so leaves out both libraries, so each gets its own load-error box.
    TFixWorld World(QStringLiteral("Addrmend.so"));
    World.WriteTable("東京都旧市\t東京都\t新市\t13999\t1000001\n");
    World.Fill(TDataTable::Meibo, {{{"Tdfkn", "東京都"}, {"Adrs1", "旧市"}}, {{"Tdfkn", "東京都"}}});
    const QByteArray Before = TUtilityWorld::Bytes(World.Data() + MeiboFileName);
    TScriptedBoxes Boxes("Yes");
    EXPECT_TRUE(RunConvertAdrsPos());
    // Caption 0 is the confirmation; the two that follow are the load errors in this order.
    EXPECT_EQ(Captions(Boxes).mid(1, 2),
              (QStringList{"Addrmend.so LoadLibrary Error", "Postmend.so LoadLibrary Error"}));
    // Every row is still read and counted, but none is converted, and the run still reports true.
    EXPECT_EQ(Boxes.Texts().last(),
              QStringLiteral("住所・郵便番号変換が終了しました  \r\n\r\n  処理件数 = 2\r\n  変換件数 = 0"));
    EXPECT_EQ(SqlRows(World.Data() + MeiboFileName, "SELECT Tdfkn, Adrs1 FROM Meibo ORDER BY RecNo"),
              (QStringList{"東京都|旧市", "東京都|"}));
}

TEST(UtilityFixesRunningTest, BothFixesRefuseWhileTheMainProgramRuns)
{
    TFixWorld World;
    World.Fill(TDataTable::RecvHis, {{{"Tel", "010-1234-567"}}});
    World.Fill(TDataTable::Meibo, {{{"Tel1", "0101234567"}, {"Tdfkn", "東京都"}}});
    // Holding the main program's single-instance claim makes the utility see the main program as
    // running.
    TSingleInstance MainProgram(MAIN_INSTANCE_NAME);
    ASSERT_EQ(MainProgram.Acquire(), TSingleInstance::EAcquire::Acquired);
    const QByteArray Meibo = TUtilityWorld::Bytes(World.Data() + MeiboFileName);
    const QByteArray RecvHis = TUtilityWorld::Bytes(World.Data() + RecvHisFileName);
    // Two answers, one for each command, in case each asks before it checks for the main program.
    TScriptedBoxes Boxes("Yes,Yes");
    TMainForm Form(SettingsPath);
    Form.show();
    Form.bbtn06PP->click();
    Form.bbtnConvertAdrsPos->click();
    // Each command shows only the running message, and neither table nor backup folder is touched.
    EXPECT_EQ(Boxes.Texts(), QStringList(2, QString::fromUtf8(MainProgramRunningMessage)));
    EXPECT_EQ(TUtilityWorld::Bytes(World.Data() + MeiboFileName), Meibo);
    EXPECT_EQ(TUtilityWorld::Bytes(World.Data() + RecvHisFileName), RecvHis);
    EXPECT_FALSE(QFile::exists(World.Data() + "backup.kyk"));
    EXPECT_FALSE(QFile::exists(World.Data() + "backup.cap"));
}

TEST(UtilityFixesWindowTest, TheExchangeNumberButtonRewritesTheTablesAndKeepsASafetyCopy)
{
    TFixWorld World;
    World.Fill(TDataTable::RecvHis, {{{"Tel", "010-1234-567"}}, {{"Tel", "P"}}});
    World.Fill(TDataTable::Meibo, {{{"Tel1", "0101234567"}, {"Tel2", "0312345678"}}});
    const QStringList Before = HistoryRows(World.Data());
    TScriptedBoxes Boxes("Yes");
    TMainForm Form(SettingsPath);
    Form.show();
    Form.pgctlUtility->setCurrentWidget(Form.tabstKyokubanChange);
    // Highest keeps the largest value the progress bar reached, since only its value after the run
    // can be read otherwise.
    int Highest = 0;
    QObject::connect(Form.pgbar06PP, &QProgressBar::valueChanged,
                     [&Highest](int Value) { Highest = std::max(Highest, Value); });
    Form.bbtn06PP->click();
    EXPECT_EQ(Boxes.Texts().last(), Done);
    // The bar rose to 3 during the run and was set back to 0 when it ended.
    EXPECT_EQ(Highest, 3);
    EXPECT_EQ(Form.pgbar06PP->value(), 0);
    const QString Now = Days(RunTime);
    EXPECT_EQ(Lines(HistoryRows(World.Data())), Lines({"0|090-1123-4567|09011234567|" + Now, "1|P||0.000000"}));
    EXPECT_EQ(SqlRows(World.Data() + MeiboFileName, "SELECT Tel1, SchTel1, Tel2, SchTel2 FROM Meibo"),
              QStringList{"090-1123-4567|09011234567|03-1234-5678|0312345678"});
    EXPECT_EQ(HistoryRows(World.Data() + QStringLiteral("backup.kyk/")), Before);
}

TEST(AdrsPosConvertRunTest, AConversionFolderTooLongForTheRecordsStopsBeforeAnyChange)
{
    TFixWorld World;
    World.Fill(TDataTable::Meibo, {{{"Tdfkn", "東京都"}, {"Adrs1", "旧市"}}});
    const QByteArray Before = TUtilityWorld::Bytes(World.Data() + MeiboFileName);
    const QString Saved = ProgramPath;
    // The new folder's path is given 250 characters of folder names, making it too long for the
    // records the conversion keeps.
    ProgramPath = World.Path(QString(120, QLatin1Char('a')) + QLatin1Char('/') + QString(130, QLatin1Char('b'))) +
                  QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(ProgramPath));
    TScriptedBoxes Boxes("Yes");
    EXPECT_FALSE(RunConvertAdrsPos());
    // ProgramPath is restored before the ASSERT below, which would otherwise end the test and
    // leave the long path for later tests.
    ProgramPath = Saved;
    // Two boxes: the confirmation, then the error about the folder's name.
    ASSERT_EQ(Boxes.Texts().size(), 2);
    EXPECT_TRUE(Boxes.Texts()[1].startsWith(QStringLiteral("変換データのフォルダー名が長すぎます")))
        << Lines(Boxes.Texts());
    EXPECT_EQ(TUtilityWorld::Bytes(World.Data() + MeiboFileName), Before);
    EXPECT_FALSE(QFile::exists(World.Data() + "backup.cap"));
}
