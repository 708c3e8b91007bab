// Export, import the file into an empty data folder and export again, all through the windows a
// user works with: the two files are the same bytes.
#include "directory/Dashrule.h"
#include "main/common/CommonText.h"
#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp932.h"
#include "platform/ui/FilePrompt.h"
#include "tests/support/ProgramListData.h"
#include "tests/support/RecvData.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/WhenModal.h"
#include "transfer/export/AMFELst.h"
#include "transfer/export/ExportSettings.h"
#include "transfer/export/FExpPw.h"
#include "transfer/export/FExport.h"
#include "transfer/export/RHFELst.h"
#include "transfer/import/FImport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Base value for every date-time stored by the seed. Each row adds its own offset, so within each
// table no two rows share a value, and the third call lies more than one whole unit after the
// first two.
constexpr double Day = 46000.0;

// Appends one call to the history table through the global module. The Texts fill the fields
// listed in Fields, in that order. A list of five, as the second and third seeded calls give, sets
// CorpKana to Division and leaves Rank and the three SelItem fields unset.
void AddCall(int RecNo, double When, const QString& Tel, const QStringList& Texts)
{
    TTableUse Use(*DMVxRelvo16, TDataTable::RecvHis);
    TTable& T = *RecvHisTable;
    T.Append();
    T.FieldByName(QStringLiteral("RecNo")).SetAsInteger(RecNo);
    T.FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(When);
    T.FieldByName(QStringLiteral("Tel")).SetAsString(Tel);
    // A withheld number keeps its letter as the search number, as the call road stores it.
    T.FieldByName(QStringLiteral("SchTel")).SetAsString(Tel == QStringLiteral("P") ? Tel : DigitsOnly(Tel));
    static const char* const Fields[] = {"CorpKana", "CorpKanji", "NameKana", "NameKanji", "Division",
                                         "Rank",     "SelItem1",  "SelItem2", "SelItem3"};
    for (int I = 0; I < Texts.size(); ++I)
        T.FieldByName(QLatin1String(Fields[I])).SetAsString(Texts[I]);
    T.Post();
}

// Appends one entry to the name list table. AddDateTime is Day + 0.25 + RecNo / 100, so entry 0
// gets 46000.25 and entry 1 gets 46000.26. Msg is 1 for each entry, and each key of Values is used
// directly as a field name.
void AddEntry(int RecNo, const QMap<QString, QString>& Values)
{
    TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
    TTable& T = *MeiboTable;
    T.Append();
    T.FieldByName(QStringLiteral("RecNo")).SetAsInteger(RecNo);
    T.FieldByName(QStringLiteral("AddDateTime")).SetAsFloat(Day + 0.25 + RecNo / 100.0);
    T.FieldByName(QStringLiteral("Msg")).SetAsInteger(1);
    for (auto It = Values.cbegin(); It != Values.cend(); ++It)
        T.FieldByName(It.key()).SetAsString(It.value());
    // The search numbers are derived from Tel1 and Tel2 after the plain values are set. An absent
    // key is read by value() as an empty QString.
    T.FieldByName(QStringLiteral("SchTel1")).SetAsString(DigitsOnly(Values.value(QStringLiteral("Tel1"))));
    T.FieldByName(QStringLiteral("SchTel2")).SetAsString(DigitsOnly(Values.value(QStringLiteral("Tel2"))));
    T.Post();
}

// Fills the history with three calls and the name list with two entries. Their texts carry commas,
// double quotes, CR LF breaks, half-width kana and characters such as ～ and ①, so all of these
// must survive export and import unchanged. The first call and entry 0 share the number
// 03-1234-5678.
void Seed()
{
    AddCall(0, Day + 0.375, QStringLiteral("03-1234-5678"),
            {QStringLiteral("ｶﾞｽ"), QStringLiteral("山田,商店"), QStringLiteral("ﾔﾏﾀﾞ"), QStringLiteral("山田\"太郎\""),
             QStringLiteral("0"), QStringLiteral("Ａ"), QStringLiteral("見積～①"), QStringLiteral("折返し"),
             QStringLiteral("済")});
    AddCall(1, Day + 0.5, QStringLiteral("P"),
            {QString(), QStringLiteral("匿名"), QString(), QString(), QStringLiteral("0")});
    AddCall(2, Day + 1.625, QStringLiteral("090-1111-2222"),
            {QStringLiteral("ｽｽﾞｷ"), QStringLiteral("鈴木"), QString(), QString(), QStringLiteral("1")});
    AddEntry(0, {{QStringLiteral("Tel1"), QStringLiteral("03-1234-5678")},
                 {QStringLiteral("Tel2"), QStringLiteral("090-1111-2222")},
                 {QStringLiteral("Pos"), QStringLiteral("1000001")},
                 {QStringLiteral("Tdfkn"), QStringLiteral("東京都")},
                 {QStringLiteral("Adrs1"), QStringLiteral("千代田区")},
                 {QStringLiteral("Adrs2"), QStringLiteral("千代田１－１")},
                 {QStringLiteral("Adrs3"), QStringLiteral("\"ビル\",３階")},
                 {QStringLiteral("JisCode"), QStringLiteral("13101")},
                 {QStringLiteral("CorpKana"), QStringLiteral("ｶﾞｽﾔ")},
                 {QStringLiteral("CorpKanji"), QStringLiteral("山田,商店～①")},
                 {QStringLiteral("NameKana"), QStringLiteral("ﾔﾏﾀﾞ")},
                 {QStringLiteral("NameKanji"), QStringLiteral("山田太郎")},
                 {QStringLiteral("PrivCorp"), QStringLiteral("1")},
                 {QStringLiteral("Memo1"), QStringLiteral("メモ,一")},
                 {QStringLiteral("EMail"), QStringLiteral("yamada@example.jp")},
                 {QStringLiteral("Rank"), QStringLiteral("Ａ")},
                 {QStringLiteral("Msg1"), QStringLiteral("お得意様")},
                 {QStringLiteral("Note"), QStringLiteral("一行目\r\n\"二\"行目\r\n")}});
    // Entry 1 sets only three fields, so most of its columns export empty.
    AddEntry(1, {{QStringLiteral("Tel1"), QStringLiteral("06-9876-5432")},
                 {QStringLiteral("NameKanji"), QStringLiteral("大阪一郎")},
                 {QStringLiteral("Note"), QStringLiteral("一行\r\n")}});
}

// Writes every record of a source with the given items, all values quoted, with the header; as a
// self-restoring file under Password when it is given.
void ExportAllOf(int Source, int Items, bool Hyphens, const QString& Target, const QString& Password = {})
{
    // A fresh state, not the one on disk: only what is set below goes into the settings file.
    TExportState State;
    State.Settings.Source = Source;
    State.Settings.Range = 2;
    State.Settings.Type = Password.isEmpty() ? 1 : 0;
    State.Settings.OutHeader = true;
    State.Settings.BindDblQuote = true;
    State.Settings.EditTelHyphen = Hyphens;
    State.Settings.EditPosHyphen = Hyphens;
    // The items go into the layout of the chosen source only; the other layout stays empty.
    TExportLayout& Layout = Source == ExportSourceMeibo ? State.Meibo : State.History;
    // Each of the Items entries pairs I + 1 with I, so Items 12 gives {1,0}, {2,1} up to {12,11}.
    for (int I = 0; I < Items; ++I)
        Layout.append({I + 1, I});
    {
        // The inner scope ends the ini object before the window is built, so the window reads the
        // written state. A failed UpdateFile returns from this helper through ASSERT.
        TMemIniFile Ini(SettingsFileName());
        WriteExportSettings(Ini, State);
        ASSERT_TRUE(Ini.UpdateFile());
    }
    // The save prompt takes its answer from VX_FILEDIALOG_ANSWERS, and the reset after setting it
    // makes Target the next answer.
    qputenv("VX_FILEDIALOG_ANSWERS", Target.toUtf8());
    ResetFilePromptAnswers();
    // The scope's question, then a new target instead of the last one, when there is one.
    TScriptedBoxes Boxes("Yes,Yes");
    TFileExport Export(*DMVxRelvo16, ::Settings);
    Export.show();
    // Stands in for the window's own opening of the list. It builds the name list or the history
    // list over ProgramListData, depending on the source the window passes, hands it the shown
    // layout and names, and runs it modally.
    FileExportHooks().ShowList = [Password](QWidget* Owner, int From, const TExportLayout& Shown,
                                            const QStringList& Names) {
        std::unique_ptr<TFileExportList> List;
        if (From == ExportSourceMeibo)
            List = std::make_unique<TAddMeiboFileExportList>(ProgramListData(), Owner);
        else
            List = std::make_unique<TRecvHisFileExportList>(ProgramListData(), Owner);
        List->SetLayout(Shown, Names);
        // Answers for the list are queued before exec shows it. The password answer is queued
        // inside them before Export is pressed, so the password dialog that Export opens is
        // answered too. The second entry gets the lower-case spelling, which the dialog accepts
        // while keeping the first spelling, as FExpPwTest shows.
        WhenModal<TFileExportList>([Password](TFileExportList* Window) {
            if (!Password.isEmpty())
                WhenModal<TFileExportPassword>([Password](TFileExportPassword* Dialog) {
                    Dialog->medtPassword1->setText(Password);
                    Dialog->medtPassword2->setText(Password.toLower());
                    Dialog->btnSet->click();
                });
            // Export writes the file; Cancel then closes the list, so exec returns and the click
            // on btnList can finish.
            Window->btnExport->click();
            Window->btnCancel->click();
        });
        List->exec();
    };
    Export.btnList->click();
    // Cleared so that no later window reuses this lambda and its captured Password.
    FileExportHooks() = {};
    // The last box must be the completion notice; when it is not, all box texts are printed,
    // joined by |.
    ASSERT_FALSE(Boxes.Texts().isEmpty());
    EXPECT_TRUE(Boxes.Texts().last().startsWith(QStringLiteral("テキストファイル出力が完了しました")))
        << Boxes.Texts().join(u'|').toStdString();
}

// Imports File through the import window into the data folder of the current settings. The
// scripted boxes answer up to three questions with Yes, and the last box must be the completion
// notice.
void Import(int Source, const QString& File)
{
    qputenv("VX_FILEDIALOG_ANSWERS", File.toUtf8());
    ResetFilePromptAnswers();
    TScriptedBoxes Boxes("Yes,Yes,Yes");
    TFileImport Window(*DMVxRelvo16, ::Settings, SettingsPath);
    Window.show();
    (Source == ExportSourceMeibo ? Window.rbAddMeibo : Window.rbRecvHis)->click();
    // Browse takes File from the prompt answer set above.
    Window.bbtnBrowseFile->click();
    Window.chkSkipRecord->setChecked(true);
    Window.chkNotAutoSupplement->setChecked(true);
    Window.bbtnAllSet->click();
    Window.btnImport->click();
    ASSERT_FALSE(Boxes.Texts().isEmpty());
    EXPECT_TRUE(Boxes.Texts().last().startsWith(QStringLiteral("テキストファイルの取り込みが完了しました")))
        << Boxes.Texts().join(u'|').toStdString();
}

// Gives an empty array when the file cannot be opened, which is why the tests count line breaks
// before comparing: two missing files would otherwise pass as equal.
QByteArray Read(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

class ExportRoundTripTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The numbers are hyphenated as the running program does it, with the library of the program folder.
        const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");
        ASSERT_EQ(LoadHyphenLibrary(BinFolder, BinFolder + QStringLiteral("Dic/")), 0);
        // Settings, SettingsPath and ExportSettings are globals shared with the windows, so each
        // one is reset here and again in TearDown.
        Settings = TSettings();
        // Apart from the exports: every name in the settings folder is the programs'.
        SettingsPath = Dir.path() + QStringLiteral("/settings/");
        ASSERT_TRUE(QDir().mkpath(SettingsPath));
        ExportSettings() = TExportSettings();
    }
    // Also clears the prompt's environment answer, so a later test does not inherit a target.
    void TearDown() override
    {
        FreeHyphenLibrary();
        Settings = TSettings();
        SettingsPath.clear();
        ExportSettings() = TExportSettings();
        qunsetenv("VX_FILEDIALOG_ANSWERS");
        ResetFilePromptAnswers();
    }
    // A new temporary folder for each test. It holds the settings folder and every exported or
    // restored file, and it is removed with the fixture.
    QTemporaryDir Dir;
};

} // namespace

// Exports both tables from seeded data into the first files, imports those files into a second,
// empty data folder, and exports again into the second files. The bytes are then compared. Each
// TRecvData scope is its own data folder, and Settings.DataPath is pointed at it before anything
// touches the tables.
TEST_P(ExportRoundTripTest, TheFileComesBackTheSame)
{
    const bool Hyphens = GetParam();
    const QString First = Dir.filePath(QStringLiteral("first"));
    const QString Second = Dir.filePath(QStringLiteral("second"));
    {
        TRecvData Data;
        Settings.DataPath = Data.Folder;
        Seed();
        // The history export uses 12 items and the name list export 26, in both rounds.
        ExportAllOf(ExportSourceHistory, 12, Hyphens, First + QStringLiteral("-calls.txt"));
        ExportAllOf(ExportSourceMeibo, 26, Hyphens, First + QStringLiteral("-meibo.txt"));
    }
    {
        TRecvData Data;
        Settings.DataPath = Data.Folder;
        Import(ExportSourceHistory, First + QStringLiteral("-calls.txt"));
        Import(ExportSourceMeibo, First + QStringLiteral("-meibo.txt"));
        ExportAllOf(ExportSourceHistory, 12, Hyphens, Second + QStringLiteral("-calls.txt"));
        ExportAllOf(ExportSourceMeibo, 26, Hyphens, Second + QStringLiteral("-meibo.txt"));
    }
    // More than two CR LF pairs in the first file show that rows were written. On a mismatch, both
    // files are printed decoded from CP932, with substitutes for bytes that do not decode.
    for (const QString& Name : {QStringLiteral("-calls.txt"), QStringLiteral("-meibo.txt")}) {
        const QByteArray Before = Read(First + Name);
        EXPECT_GT(Before.count("\r\n"), 2) << Name.toStdString();
        const QByteArray After = Read(Second + Name);
        EXPECT_TRUE(After == Before) << Name.toStdString() << "\n"
                                     << Cp932Decode(Before, TDecodeMode::Substitute).value_or(QString()).toStdString()
                                     << "\n"
                                     << Cp932Decode(After, TDecodeMode::Substitute).value_or(QString()).toStdString();
    }
}

// Exported as a self-restoring file (typed as .txt), restored by the file itself, imported into an
// empty data folder and exported as plain text: the same bytes as the plain export of the original.
TEST_P(ExportRoundTripTest, AnEncryptedExportRestoresToThePlainExport)
{
    const bool Hyphens = GetParam();
    const QString Plain = Dir.filePath(QStringLiteral("plain-calls.txt"));
    // Packed is only a folder path. The export is aimed at calls.txt inside it, but the check
    // below requires that only calls.exe remains there.
    const QString Packed = Dir.filePath(QStringLiteral("packed/"));
    const QString Restored = Dir.filePath(QStringLiteral("restored/"));
    ASSERT_TRUE(QDir().mkpath(Restored));
    {
        TRecvData Data;
        Settings.DataPath = Data.Folder;
        Seed();
        ExportAllOf(ExportSourceHistory, 12, Hyphens, Plain);
        ExportAllOf(ExportSourceHistory, 12, Hyphens, Packed + QStringLiteral("calls.txt"), QStringLiteral("AbC12345"));
    }
    EXPECT_EQ(QDir(Packed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("calls.exe")})
        << "no working folder and no plain text stay beside the program file";
    // The settings keep the path of the program file under FileEncrypt in the FILE EXPORT RECVHIS
    // LIST section.
    EXPECT_EQ(TMemIniFile(SettingsFileName())
                  .ReadString(QStringLiteral("FILE EXPORT RECVHIS LIST"), QStringLiteral("FileEncrypt"), {}),
              Packed + QStringLiteral("calls.exe"));

    // Runs the program file with the Restored folder as its argument and the password on standard
    // input, in lower case, while the first entry had AbC12345. Closing the write channel ends the
    // input. It has 60 seconds to exit with code 0, and its error output is printed if it does
    // not.
    QProcess Restore;
    Restore.start(Packed + QStringLiteral("calls.exe"), {Restored});
    Restore.write("abc12345\n");
    Restore.closeWriteChannel();
    ASSERT_TRUE(Restore.waitForFinished(60000));
    ASSERT_EQ(Restore.exitCode(), 0) << Restore.readAllStandardError().toStdString();
    EXPECT_EQ(Read(Restored + QStringLiteral("calls.txt")), Read(Plain));

    // The restored file then goes through the same import and export as in the first test, in a
    // fresh data folder.
    const QString Again = Dir.filePath(QStringLiteral("again-calls.txt"));
    {
        TRecvData Data;
        Settings.DataPath = Data.Folder;
        Import(ExportSourceHistory, Restored + QStringLiteral("calls.txt"));
        ExportAllOf(ExportSourceHistory, 12, Hyphens, Again);
    }
    // The same guard as in the first test, so that two empty reads cannot match.
    EXPECT_GT(Read(Plain).count("\r\n"), 2);
    EXPECT_TRUE(Read(Again) == Read(Plain));
}

// Runs each test twice, with Hyphens false and with Hyphens true, so both settings of the
// telephone and postal hyphen editing take part.
INSTANTIATE_TEST_SUITE_P(BothHyphenOptions, ExportRoundTripTest, ::testing::Bool());
