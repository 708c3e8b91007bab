/*
 * Drives the file-import window through its own widgets as a user would, then checks the boxes it
 * shows, the rows it writes and the files it leaves behind. A test writes its input into the
 * per-test data folder with WriteInput. It then opens the window with Open, which picks the
 * destination and types the path followed by Enter. Next it maps source fields onto destination
 * items with Map, MapHistory or the all-set button, and finally presses import. Message boxes are
 * answered in order by a TScriptedBoxes script such as "Yes,OK", and their texts are compared
 * afterwards. SetUp and TearDown reset the shared Settings and the message-box hook, so no test
 * sees another's state.
 */
#include "transfer/import/FImport.h"

#include "directory/Dashrule.h"
#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/msg/CoreMessage.h"
#include "platform/text/Cp932.h"
#include "platform/ui/FilePrompt.h"
#include "tests/support/RecvData.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "transfer/import/ConstIn.h"
#include "transfer/import/ImportRun.h"
#include "transfer/import/SetOrdVw.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The binary folder with a trailing slash, so that the hyphenation library and its "Dic/" folder
// can be joined onto it directly.
const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");

class FImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings and SettingsPath are shared globals that the window reads and saves through.
        // Each test starts from defaults, with its settings pointed at its own data folder.
        Settings = TSettings();
        SettingsPath = Data.Folder;
        // The logic's boxes go where the program sends them.
        SetCoreMessageBox([](const QString& Text, const QString& Caption, unsigned Flags) {
            return ShowMessageBox(nullptr, Text, Caption, Flags);
        });
    }
    // Undoes SetUp in reverse, so a later test or fixture does not inherit the hook or this test's
    // settings.
    void TearDown() override
    {
        SetCoreMessageBox({});
        Settings = TSettings();
        SettingsPath.clear();
    }

    void WriteInput(const QByteArray& Bytes, const QString& Name = QStringLiteral("in.csv"))
    {
        // The file is opened with Truncate, so writing a name a second time replaces the earlier
        // content instead of appending to it. The UTF-8 test relies on this when it rewrites
        // in.csv as CP932.
        QFile File(Data.Folder + Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Bytes);
    }
    // A window with the file typed and read as the user does it: the name, then Enter.
    std::unique_ptr<TFileImport> Open(bool Directory, const QString& Name = QStringLiteral("in.csv"))
    {
        // The destination radio button is clicked before the path is typed. The file is therefore
        // read with the destination already chosen, and the field list and auto-mapping depend on
        // that choice, as the all-set test shows for directory and history.
        auto Window = std::make_unique<TFileImport>(*DMVxRelvo16, Settings, SettingsPath);
        (Directory ? Window->rbAddMeibo : Window->rbRecvHis)->click();
        Window->show();
        Window->edtFile->setText(Data.Folder + Name);
        Window->edtFile->setFocus();
        // Enter in the file field is what makes the window read the file. Refusals of a bad file
        // therefore appear as boxes during Open itself.
        QTest::keyClick(Window->edtFile, Qt::Key_Return);
        return Window;
    }
    // Column 1 of the source grid holds the field text; Row is the 0-based field position.
    static QString Source(TFileImport& Window, int Row) { return Window.sgSrc->item(Row, 1)->text(); }
    // Row is the 1-based item number used in the test names, hence Row - 1. A cell with no item
    // returns an empty string, so checks on unset pieces do not dereference null.
    static QString Piece(TFileImport& Window, int Row, int Column)
    {
        const QTableWidgetItem* Item = Window.sgDest->item(Row - 1, Column);
        return Item ? Item->text() : QString();
    }
    // Sets source field Field into destination Row with "セット" or "追加".
    static void Map(TFileImport& Window, int Field, int Row)
    {
        // The window shows either the set or the add button for the chosen item. Clicking
        // whichever is visible lets repeated calls on one item append pieces: three calls on item
        // 11 fill columns 1, 2 and 3.
        Window.sgSrc->setCurrentCell(Field, 1);
        Window.sgDest->setCurrentCell(Row - 1, 1);
        (Window.bbtnSet->isVisible() ? Window.bbtnSet : Window.bbtnAdd)->click();
    }

    // Gives each test its own data folder and the query helpers Rows and AddCall.
    TRecvData Data;
};

TEST_F(FImportTest, FirstLineFieldsKeepQuotesAndBlankHeadersStillImport)
{
    // Yes starts the run and OK closes the completion notice; any box beyond the script would
    // change the recorded texts.
    TScriptedBoxes Boxes("Yes,OK");
    // The header holds five fields: a, "b,c" whose comma is quoted, an empty field, two spaces,
    // and an empty quoted field.
    WriteInput(Cp932Encode(QStringLiteral("a,\"b,c\",,  ,\"\"\r\n0311111111,x,名1,名2,名3\r\n")));
    auto Window = Open(true);
    // Five rows, so the quoted comma did not split a field.
    ASSERT_EQ(Window->sgSrc->rowCount(), 5);
    // The header field keeps its quotes in the source list.
    EXPECT_EQ(Source(*Window, 1), QStringLiteral("\"b,c\""));
    Map(*Window, 0, 1);
    // Fields 2 to 4 have blank headers and are shown by 1-based position, as 項目3 to 項目5, in the
    // order they were added to item 11.
    for (int Field = 2; Field <= 4; ++Field)
        Map(*Window, Field, 11);
    EXPECT_EQ(Piece(*Window, 11, 1), QStringLiteral("項目3"));
    EXPECT_EQ(Piece(*Window, 11, 2), QStringLiteral("項目4"));
    EXPECT_EQ(Piece(*Window, 11, 3), QStringLiteral("項目5"));
    // Skipping the first record leaves only the data line to import. Turning off the supplement
    // lets the run go without the address library that the stop-icon test shows an unchecked run
    // needs.
    Window->chkSkipRecord->setChecked(true);
    Window->chkNotAutoSupplement->setChecked(true);
    Window->btnImport->click();
    // The three pieces of item 11 are joined without a separator into NameKanji.
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT SchTel1, NameKanji FROM Meibo"), QStringList({"0311111111|名1名2名3"}));
    EXPECT_EQ(Window->result(), QDialog::Accepted);
}

TEST_F(FImportTest, AutoMappingTakesTheEarlierFieldAndLeavesQuotedHeaders)
{
    TScriptedBoxes Boxes("Yes,Yes");
    WriteInput(Cp932Encode(QStringLiteral("都道府県,住所,電話番号１,電話番号\r\n")));
    auto Directory = Open(true);
    // All-set maps each source field whose header names a destination item.
    Directory->bbtnAllSet->click();
    EXPECT_EQ(Piece(*Directory, 4, 1), QStringLiteral("都道府県"));
    EXPECT_EQ(Piece(*Directory, 4, 2), QStringLiteral("住所"));
    // Both telephone fields name 電話番号１'s entry; the earlier field wins, shown as its name.
    EXPECT_EQ(Directory->PieceCodes[1][1], QStringLiteral("2"));
    EXPECT_EQ(Piece(*Directory, 1, 1), QStringLiteral("電話番号１"));
    // Once headers were recognised, the first line is marked to be skipped.
    EXPECT_TRUE(Directory->chkSkipRecord->isChecked());

    // The quoted header keeps its quotes and so matches nothing. Piece codes are 0-based field
    // positions, as the directory case shows with 電話番号１ at position 2, so code 2 here is 時刻.
    WriteInput(Cp932Encode(QStringLiteral("\"着信日付\",ｼﾞｺｸ,時刻\r\n")), QStringLiteral("his.csv"));
    auto History = Open(false, QStringLiteral("his.csv"));
    History->bbtnAllSet->click();
    EXPECT_TRUE(History->PieceCodes[1][1].isEmpty());
    EXPECT_EQ(History->PieceCodes[1][2], QStringLiteral("2"));
}

TEST_F(FImportTest, NinePiecesCloseAddAndConstantUntilOneIsDeleted)
{
    // Plain ASCII needs no CP932 encoding.
    WriteInput("a,b\r\n");
    auto Window = Open(true);
    // Alternating fields 0 and 1 onto item 3: the first call sets and the next eight add, giving
    // nine pieces, at which add and constant are both disabled.
    for (int I = 0; I < 9; ++I)
        Map(*Window, I % 2, 3);
    EXPECT_FALSE(Window->bbtnAdd->isEnabled());
    EXPECT_FALSE(Window->bbtnConst->isEnabled());
    Window->bbtnDelete->click();
    EXPECT_TRUE(Window->bbtnAdd->isEnabled());
    EXPECT_TRUE(Window->bbtnConst->isEnabled());
    // After the delete, column 9 is empty, so the item is back to eight pieces and both buttons
    // reopen.
    EXPECT_TRUE(Piece(*Window, 3, 9).isEmpty());
}

TEST_F(FImportTest, TheErrorFileIsRefusedInAnyCaseAndThroughALink)
{
    TScriptedBoxes Boxes;
    // InError.txt is the name the import itself writes its error log under in the data folder, as
    // the round-trip test reads it back.
    WriteInput("x\r\n", QStringLiteral("InError.txt"));
    // A link with an innocent name, to show that the refusal follows the link to its target.
    ASSERT_TRUE(QFile::link(Data.Folder + QStringLiteral("InError.txt"), Data.Folder + QStringLiteral("link.csv")));
    // The upper-case spelling shows the name match ignores case.
    for (const char* Name : {"INERROR.TXT", "link.csv"}) {
        auto Window = Open(false, QString::fromLatin1(Name));
        EXPECT_FALSE(Window->btnImport->isEnabled()) << Name;
        EXPECT_FALSE(Window->sgSrc->isEnabled()) << Name;
    }
    // Exactly one refusal per open, and no other box.
    EXPECT_EQ(Boxes.Texts(), QStringList({ImportErrorFileRefusal, ImportErrorFileRefusal}));
}

// Directory records of the test, written as a CSV by the test itself, come back field for field.
TEST_F(FImportTest, DirectoryRecordsComeBackAsWrittenAndASecondRunReplacesNothing)
{
    // Zero means loaded; FormatTelHyphen below needs the library and its dictionary.
    ASSERT_EQ(LoadHyphenLibrary(BinFolder, BinFolder + QStringLiteral("Dic/")), 0);
    // The values each record must come back with after the import, before the stored forms are
    // derived from them.
    struct TRecord
    {
        QString Tel1, Tdfkn, Adrs1, CorpKanji, NameKanji, PrivCorp, Note;
    };
    QList<TRecord> Records;
    // Every header names a destination item, so all-set maps every field.
    QString Csv = QStringLiteral("電話番号１,住所１,会社名漢字,名前漢字,個人法人区分,備考\r\n");
    // CSV quoting: inner quotes are doubled and the whole value is wrapped in quotes.
    auto Quote = [](QString Text) { return QLatin1Char('"') + Text.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    for (int I = 0; I < 200; ++I) {
        TRecord R;
        // Distinct numbers, 0310000000 upward in steps of 7, so the first run has no duplicate
        // among its own records.
        R.Tel1 = QStringLiteral("03%1").arg(10000000 + I * 7);
        // Every third record has no prefecture. The address field is written as prefecture plus
        // address, and the import must split it back into Tdfkn and Adrs1, leaving Tdfkn empty for
        // those records.
        R.Tdfkn = I % 3 == 0 ? QString() : QStringLiteral("大阪府");
        // ～ and ① test characters that must survive the CP932 encode and decode.
        R.Adrs1 = QStringLiteral("北区～%1番①").arg(I);
        // Half-width kana, a comma and quotes inside one quoted value; every fourth company is
        // blank.
        R.CorpKanji = I % 4 == 0 ? QString() : QStringLiteral("ｶﾞｽ,\"%1\"商会").arg(I);
        R.NameKanji = QStringLiteral("名前%1").arg(I);
        // Stored as "1" for 法人 and "0" for 個人, as the expected rows show.
        R.PrivCorp = I % 2 ? QStringLiteral("法人") : QStringLiteral("個人");
        // A tab in the note comes back as CRLF, and the stored note ends with a further CRLF.
        R.Note = QStringLiteral("行%1\t二行目").arg(I);
        Records.append(R);
        Csv += QStringList({R.Tel1, Quote(R.Tdfkn + R.Adrs1), Quote(R.CorpKanji), R.NameKanji, R.PrivCorp, R.Note})
                   .join(u',') +
               QStringLiteral("\r\n");
    }
    WriteInput(Cp932Encode(Csv));

    // The same file is imported twice. On the second run every number already exists and
    // duplicates are not overwritten, so 200 are read and 0 registered.
    for (int Run = 0; Run < 2; ++Run) {
        // Three boxes per run; the second is the start question and the third is the completion
        // summary.
        TScriptedBoxes Boxes("Yes,Yes,OK");
        auto Window = Open(true);
        Window->chkNotAutoSupplement->setChecked(true);
        Window->bbtnAllSet->click();
        Window->btnImport->click();
        const QStringList Texts = Boxes.Texts();
        ASSERT_EQ(Texts.size(), 3) << Run;
        EXPECT_EQ(Texts[1], QStringLiteral("テキストファイルの取り込みを開始します  \r\nよろしいですか？  "));
        // The start question defaults to No, so a stray Enter does not begin the import.
        EXPECT_EQ(Boxes.Boxes()[1].value(QStringLiteral("default")).toString(), QStringLiteral("No"));
        EXPECT_EQ(Texts[2], QStringLiteral("テキストファイルの取り込みが完了しました  \r\n\r\n読込件数 : 200 件\r\n"
                                           "登録件数 : %1 件")
                                .arg(Run == 0 ? 200 : 0));
    }
    // The run leaves a copy of the directory database in backupMB.imp.
    EXPECT_TRUE(QFile::exists(Data.Folder + QStringLiteral("backupMB.imp/Meibo.DB")));
    const QStringList Rows =
        Data.Rows(MeiboFileName,
                  "SELECT RecNo, Tel1, Tdfkn, Adrs1, CorpKanji, NameKanji, PrivCorp, Note FROM Meibo ORDER BY RecNo");
    // Exactly 200 rows, with RecNo 0 to 199 in record order, so the second run added nothing.
    ASSERT_EQ(Rows.size(), 200);
    for (int I = 0; I < 200; ++I) {
        const TRecord& R = Records[I];
        EXPECT_EQ(Rows[I],
                  QStringList({QString::number(I), FormatTelHyphen(R.Tel1), R.Tdfkn, R.Adrs1, R.CorpKanji, R.NameKanji,
                               R.PrivCorp == QStringLiteral("法人") ? "1" : "0",
                               QString(R.Note).replace(u'\t', QStringLiteral("\r\n")) + QStringLiteral("\r\n")})
                      .join(u'|'));
    }
    // Guards against a vacuous comparison: if hyphenation left numbers unchanged, the expected
    // rows would prove nothing about it.
    EXPECT_NE(FormatTelHyphen(Records[0].Tel1), Records[0].Tel1) << "the hyphenation library hyphenates";
    QFile Errors(Data.Folder + QStringLiteral("InError.txt"));
    ASSERT_TRUE(Errors.open(QIODevice::ReadOnly));
    // The error log after the second run has one line per refused record. Splitting on '\n' gives
    // 200 lines plus the empty piece after the final newline.
    const QList<QByteArray> Lines = Errors.readAll().split('\n');
    EXPECT_EQ(Lines.size(), 201);
    // Each line begins with the record's 1-based position, the CP932 message for a same-number
    // record, and the number as read, before hyphenation.
    EXPECT_TRUE(Lines[0].startsWith(
        "1," + Cp932Encode(QStringLiteral("同一電話番号データを上書きしない設定で同一電話番号出現,")) + "0310000000,"));
    FreeHyphenLibrary();
}

} // namespace

namespace {

// A history file of calls, date, time and number in the first three fields.
QByteArray Calls(int Count)
{
    // Count lines, each with the same date and time and a distinct number counting up from
    // 0310000000.
    QByteArray Text;
    for (int I = 0; I < Count; ++I)
        Text += "20261201,090000,03" + QByteArray::number(10000000 + I) + "\r\n";
    return Text;
}

void MapHistory(TFileImport& Window)
{
    // Fields 0 to 2 go one-to-one onto the first three history items: date, time and number, as
    // the checks test's messages name them. Each item starts empty, so the set button is the one
    // shown.
    for (int Field = 0; Field < 3; ++Field) {
        Window.sgSrc->setCurrentCell(Field, 1);
        Window.sgDest->setCurrentCell(Field, 1);
        Window.bbtnSet->click();
    }
}

TEST_F(FImportTest, ChecksBeforeTheRunStopWithTheirMessages)
{
    TScriptedBoxes Boxes;
    WriteInput(Calls(1));
    auto Window = Open(false);
    // Nothing mapped yet: the first refusal.
    Window->btnImport->click();
    Window->sgSrc->setCurrentCell(2, 1);
    Window->sgDest->setCurrentCell(2, 1);
    // Field 2 onto the third item sets only the number, so the date is reported missing.
    Window->bbtnSet->click();
    Window->btnImport->click();
    Window->sgSrc->setCurrentCell(0, 1);
    Window->sgDest->setCurrentCell(0, 1);
    // With the date set, the time is reported next, so the required items are checked in item
    // order.
    Window->bbtnSet->click();
    Window->btnImport->click();
    MapHistory(*Window);
    // With everything mapped, skipping the header leaves too little of a one-line file to import.
    Window->chkSkipRecord->setChecked(true);
    Window->btnImport->click();
    EXPECT_EQ(Boxes.Texts(),
              QStringList({QStringLiteral("入力する項目がセットされていません  "),
                           QStringLiteral("着信日付は必須項目ですのでセットしてください  "),
                           QStringLiteral("着信時刻は必須項目ですのでセットしてください  "),
                           QStringLiteral("指定したテキストファイルには  \r\n内容が１件しかありませんでした  ")}));
    // No backup folder exists, so all these checks stop the run before any backup is made.
    EXPECT_FALSE(QFile::exists(Data.Folder + QStringLiteral("backupRH.imp")));
    EXPECT_TRUE(Window->isVisible());
}

TEST_F(FImportTest, AFileThatWentAwayAfterReadingIsSaidSo)
{
    TScriptedBoxes Boxes;
    WriteInput(Calls(2));
    auto Window = Open(false);
    MapHistory(*Window);
    // The file is removed after it was read and mapped, so only the import's own reopening can
    // fail.
    ASSERT_TRUE(QFile::remove(Data.Folder + QStringLiteral("in.csv")));
    Window->btnImport->click();
    ASSERT_EQ(Boxes.Boxes().size(), 1);
    EXPECT_TRUE(Boxes.Texts()[0].startsWith(QStringLiteral("テキストファイルが読み込めませんでした")));
    // A single box with the stop icon; no start question came before it.
    EXPECT_EQ(Boxes.Boxes()[0].value(QStringLiteral("icon")).toString(), QStringLiteral("Stop"));
}

// A field dropped on an item row is set there; held over the header it is refused and the items
// scroll up a row. The events go straight to the window's filter: the application delivers drag
// events only while a drag of its own is running.
TEST_F(FImportTest, DropsSetPiecesAndTheHeaderScrollsUp)
{
    WriteInput("a,b\r\n");
    auto Window = Open(true);
    // A height of 300 makes the destination grid scroll.
    Window->resize(Window->width(), 300);
    QTableWidget* Dest = Window->sgDest;
    // Starting three rows down leaves room for the header hover to scroll up by one.
    Dest->verticalScrollBar()->setValue(3);
    Window->sgSrc->setCurrentCell(1, 1);
    QMimeData Data;
    // The payload names source field 1, the same field made current in the source grid.
    Data.setData(QStringLiteral("application/x-tolvane-import-field"), "1");
    // rowAt(5) is the top visible item row at this scroll position; column 2 is a cell on it.
    const QRect Cell = Dest->visualRect(Dest->model()->index(Dest->rowAt(5), 2));
    QDragMoveEvent Over(Cell.center(), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    (void)static_cast<QObject*>(Window.get())->eventFilter(Dest->viewport(), &Over);
    EXPECT_TRUE(Over.isAccepted());
    QDropEvent Drop(QPointF(Cell.center()), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    (void)static_cast<QObject*>(Window.get())->eventFilter(Dest->viewport(), &Drop);
    // Field 1's header "b" becomes the first piece of the row it was dropped on; Piece takes the
    // 1-based item number, hence + 1.
    EXPECT_EQ(Piece(*Window, Dest->rowAt(5) + 1, 1), QStringLiteral("b"));

    QDragMoveEvent OverHeader(QPoint(10, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    (void)static_cast<QObject*>(Window.get())->eventFilter(Dest->horizontalHeader(), &OverHeader);
    EXPECT_FALSE(OverHeader.isAccepted());
    // The refused hover over the header scrolled the items from 3 to 2.
    EXPECT_EQ(Dest->verticalScrollBar()->value(), 2);
}

TEST_F(FImportTest, ABackupThatDoesNotFitStartsNothing)
{
    // Only the start question is answered; the second box is the space notice.
    TScriptedBoxes Boxes("Yes");
    // Replaces the measuring hook with a fixed result that the window judges too small for the
    // backup.
    FileImportHooks().MeasureBackup = [](const QString&, const QStringList&, const QString&) {
        return TBackupMeasure{4096, 8192, 4096};
    };
    WriteInput(Calls(2));
    auto Window = Open(false);
    MapHistory(*Window);
    Window->btnImport->click();
    // The hook is restored before any assertion, so a failing ASSERT cannot leave it replaced for
    // later tests.
    FileImportHooks().MeasureBackup = MeasureBackup;
    ASSERT_EQ(Boxes.Texts().size(), 2);
    EXPECT_TRUE(Boxes.Texts()[1].startsWith(QStringLiteral("バックアップを作成するための空き容量が不足しています")));
    // Nothing was registered and no backup folder was made.
    EXPECT_TRUE(Data.Rows(RecvHisFileName, "SELECT RecNo FROM RecvHis").isEmpty());
    EXPECT_FALSE(QFile::exists(Data.Folder + QStringLiteral("backupRH.imp")));
}

TEST_F(FImportTest, TheLimitEndsTheRunTheSummaryFollowsAndTheListIsReloaded)
{
    // A call stored at record number 99998 leaves room for just one more.
    Data.AddCall(99998, QStringLiteral("0399999999"));
    int Reloads = 0;
    // Counts how often the window asks for the history list to be reloaded; it is reset before the
    // assertions for the same reason as the backup hook.
    FileImportHooks().ReloadHistoryList = [&] { ++Reloads; };
    TScriptedBoxes Boxes("Yes");
    WriteInput(Calls(3));
    auto Window = Open(false);
    MapHistory(*Window);
    Window->btnImport->click();
    FileImportHooks().ReloadHistoryList = {};
    // The limit message comes after the start question, then the summary. The second line is read
    // but not registered, which gives 2 read and 1 registered, and the third line is never read.
    EXPECT_EQ(Boxes.Texts().mid(1),
              QStringList({QStringLiteral("データ管理カウンタが一杯になり登録できませんでした  \r\n"
                                          "最適化処理を行うことにより登録できるようになります  "),
                           QStringLiteral("テキストファイルの取り込みが完了しました  \r\n\r\n読込件数 : 2 件\r\n"
                                          "登録件数 : 1 件")}));
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(Window->result(), QDialog::Accepted);
    // Even a run cut short by the limit saves the file path and the destination to the settings
    // file.
    const TFileImportSettings Saved = ReadFileImportSettings(SettingsFileName());
    EXPECT_EQ(Saved.File, Data.Folder + QStringLiteral("in.csv"));
    EXPECT_EQ(Saved.ImportDest, TImportDest::RecvHis);
}

// Without the address library a run that completes addresses cannot start: the window says why
// with a stop icon, stays open, and saves nothing.
TEST_F(FImportTest, AnErrorOutsideALineIsShownAndNothingIsSaved)
{
    TScriptedBoxes Boxes("Yes");
    // The program folder is pointed at the data folder, where the address library the existing
    // comment speaks of is not found.
    ProgramPath = Data.Folder;
    WriteInput("0311111111\r\n");
    auto Window = Open(true);
    // With the default current cells, this sets field 0 onto the first item.
    Window->bbtnSet->click();
    Window->chkNotAutoSupplement->setChecked(false);
    Window->btnImport->click();
    ProgramPath.clear();
    const QList<QJsonObject> Shown = Boxes.Boxes();
    // The start question and the stop, nothing more.
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_EQ(Shown[1].value(QStringLiteral("icon")).toString(), QStringLiteral("Stop"));
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->gbxFile->isEnabled());
    // No FILE IMPORT section, so settings are saved only by a run that gets under way.
    EXPECT_FALSE(TMemIniFile(SettingsFileName()).SectionExists(QStringLiteral("FILE IMPORT")));
}

TEST_F(FImportTest, TheFernbookNoticeComesForTheDirectoryOnly)
{
    TScriptedBoxes Boxes;
    // With the address-book option on, choosing the directory destination brings a notice.
    Settings.UseFbAdrs = true;
    TFileImport Window(*DMVxRelvo16, Settings, SettingsPath);
    Window.show();
    // Showing the window alone brings no notice.
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    Window.rbAddMeibo->click();
    // Switching back to history brings no second notice.
    Window.rbRecvHis->click();
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_TRUE(
        Boxes.Texts()[0].startsWith(QStringLiteral("ここでのテキストファイル取り込みはTolvaneの登録名簿が対象です")));
    // The same-number replacement box ends disabled on the history destination.
    EXPECT_FALSE(Window.chkSameReplace->isEnabled());
}

} // namespace

namespace {

TEST_F(FImportTest, PicturesOfTheWindowsAndTheirSmallDialogs)
{
    // Among the headers are a quoted name and a blank one.
    WriteInput(Cp932Encode(QStringLiteral("電話番号,会社名,\"住所\",,メモ\r\n")));
    auto Window = Open(true);
    Window->sgSrc->setCurrentCell(0, 1);
    Window->sgDest->setCurrentCell(0, 1);
    Window->bbtnSet->click();
    Window->sgSrc->setCurrentCell(3, 1);
    // The destination cell stays on item 1, so field 3 is added as its second piece.
    Window->bbtnAdd->click();
    SaveScreenshot(*Window, QStringLiteral("FileImport"));
    ExpectLabelsWhole(*Window, QStringLiteral("FileImport"));
    // Dialogs keep one size: a window manager gives a window that may change its size a grip
    // along its bottom edge.
    const auto KeepsOneSize = [](const QWidget& Dialog) {
        EXPECT_EQ(Dialog.minimumSize(), Dialog.maximumSize()) << Dialog.objectName().toStdString();
    };
    KeepsOneSize(*Window);

    // A constant limited to 8 characters; the date button fills today's date as yyyyMMdd, exactly
    // 8.
    TConstantInput Input(Window.get());
    Input.SetMaxLength(8);
    Input.show();
    Input.btnDate->click();
    EXPECT_EQ(Input.GetValue(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // Only spaces count as blank; OK then rejects the dialog.
    Input.edtConst->setText(QStringLiteral("  "));
    Input.btnOk->click();
    EXPECT_EQ(Input.result(), QDialog::Rejected) << "a blank value sets nothing";
    // The same dialog is shown again and reused.
    Input.show();
    Input.edtConst->setText(QStringLiteral(" 固定 "));
    SaveScreenshot(Input, QStringLiteral("ConstantInput"));
    KeepsOneSize(Input);
    ExpectLabelsWhole(Input, QStringLiteral("ConstantInput"));
    // Enter on the focused OK presses it.
    QApplication::setActiveWindow(&Input);
    Input.btnOk->setFocus();
    QTest::keyClick(Input.btnOk, Qt::Key_Return);
    EXPECT_EQ(Input.result(), QDialog::Accepted);
    // The value comes back trimmed of its surrounding spaces.
    EXPECT_EQ(Input.GetValue(), QStringLiteral("固定"));

    TSetOrderView View(Window.get());
    // The order view lists the pieces in the given order, one per row, with the text in column 1.
    View.SetPieces({QStringLiteral("電話番号"), QStringLiteral("項目4")});
    View.show();
    EXPECT_EQ(View.sgOrder->item(1, 1)->text(), QStringLiteral("項目4"));
    SaveScreenshot(View, QStringLiteral("SetOrderView"));
    KeepsOneSize(View);
}

} // namespace

// A UTF-8 file is read as UTF-8 when the user says so, and as CP932 when not; the question comes only
// for a file that looks like UTF-8.
TEST_F(FImportTest, AUtf8FileIsAskedAboutBeforeAnythingIsRead)
{
    // The question asked once the first bytes look like UTF-8.
    const QString Question = QStringLiteral("指定したテキストファイルは UTF-8 で書かれているようです  \r\n"
                                            "UTF-8 として読み込みますか？  \r\n\r\n"
                                            "「いいえ」を選ぶと Shift_JIS (CP932) として読み込みます  ");
    // The UTF-8 byte order mark, followed by UTF-8 text.
    WriteInput(QByteArray("\xEF\xBB\xBF") + QStringLiteral("着信日付,着信時刻,電話番号,会社名\r\n"
                                                           "20130401,090000,0311111111,東京商店\r\n")
                                                .toUtf8());
    {
        // Yes reads the file as UTF-8; the rest answer the boxes of the import.
        TScriptedBoxes Boxes("Yes,Yes,Yes,OK");
        auto Window = Open(false);
        EXPECT_EQ(Source(*Window, 3), QStringLiteral("会社名"));
        Window->bbtnAllSet->click();
        Window->btnImport->click();
        ASSERT_FALSE(Boxes.Texts().isEmpty());
        // The UTF-8 question comes before every other box.
        EXPECT_EQ(Boxes.Texts()[0], Question);
        // The company name reached the history intact, so the whole run read UTF-8.
        EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT CorpKanji FROM RecvHis"), QStringList{"東京商店"});
    }
    {
        // Read as CP932 the bytes are other characters, and not even the same fields.
        TScriptedBoxes Boxes("No");
        auto Window = Open(false);
        for (int Row = 0; Row < Window->sgSrc->rowCount(); ++Row) {
            EXPECT_NE(Source(*Window, Row), QStringLiteral("会社名"));
        }
    }
    // The same header written in CP932 raises no question.
    WriteInput(Cp932Encode(QStringLiteral("着信日付,着信時刻,電話番号,会社名\r\n")));
    TScriptedBoxes Boxes;
    auto Window = Open(false);
    EXPECT_EQ(Boxes.Texts(), QStringList());
    EXPECT_EQ(Source(*Window, 3), QStringLiteral("会社名"));
}

TEST_F(FImportTest, AFirstLineOfTooManyFieldsIsRefused)
{
    // A first line of 300000 commas holds 300001 fields.
    WriteInput(QByteArray(300000, ',') + "\r\n1\r\n");
    TScriptedBoxes Boxes;
    auto Window = Open(false);
    EXPECT_EQ(Boxes.Texts(), QStringList({QStringLiteral("指定したテキストファイルは１件目の項目数が多すぎるため  \r\n"
                                                         "取り込むことができません  ")}));
    // The source list stays blank: nothing of the refused line is shown.
    for (int Row = 0; Row < Window->sgSrc->rowCount(); ++Row) {
        EXPECT_EQ(Source(*Window, Row), QString()) << Row;
    }
    EXPECT_FALSE(Window->btnImport->isEnabled());
}

// A name typed and the same name chosen in the prompt are answered alike; a single line of megabytes
// is not read whole (the FIFO's row is the end-to-end test's).
TEST_F(FImportTest, ATypedAndAChosenNameAreRefusedAlike)
{
    // A folder with a file's name.
    ASSERT_TRUE(QDir().mkpath(Data.Folder + QStringLiteral("folder.csv")));
    // One byte over the line limit.
    WriteInput(QByteArray(MaxImportLineBytes + 1, 'x') + "\r\n1\r\n", QStringLiteral("long.csv"));
    const std::pair<const char*, QString> Cases[] = {
        {"folder.csv", QStringLiteral("「%1folder.csv」はフォルダです  \r\nテキストファイルを指定してください  ")},
        {"long.csv", QStringLiteral("「%1long.csv」は１行が長すぎるため  \r\n取り込むことができません  ")},
    };
    for (const auto& [Name, Text] : Cases) {
        const QString Path = Data.Folder + QString::fromLatin1(Name);
        TScriptedBoxes Boxes;
        auto Window = Open(false, QString::fromLatin1(Name));
        EXPECT_FALSE(Window->btnImport->isEnabled()) << Name;
        // The file prompt takes its answer from this variable. Resetting makes it reread the
        // variable now, and the variable is cleared afterwards so later prompts are not answered
        // by it.
        qputenv("VX_FILEDIALOG_ANSWERS", Path.toUtf8());
        ResetFilePromptAnswers();
        Window->bbtnBrowseFile->click();
        qunsetenv("VX_FILEDIALOG_ANSWERS");
        EXPECT_FALSE(Window->btnImport->isEnabled()) << Name;
        // Only texts holding %1 get the data folder put in.
        const QString Said = Text.contains(QLatin1String("%1")) ? Text.arg(Data.Folder) : Text;
        // The same text twice: once for the typed name and once for the chosen one.
        EXPECT_EQ(Boxes.Texts(), QStringList({Said, Said})) << Name;
    }
}

// The backup holds the customers' data: a backup folder left open to others by an earlier version is
// closed by the next import.
TEST_F(FImportTest, TheBackupFolderIsTheOwnersAlone)
{
    const QString Backup = Data.Folder + QStringLiteral("backupRH.imp");
    ASSERT_TRUE(QDir().mkpath(Backup));
    // Group and others may read and enter the folder, as the existing comment's earlier version
    // left it.
    ASSERT_TRUE(QFile::setPermissions(Backup, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
    // The history holds one call before the run.
    Data.AddCall(0, QStringLiteral("0399999999"));
    TScriptedBoxes Boxes("Yes");
    WriteInput(Calls(2));
    auto Window = Open(false);
    MapHistory(*Window);
    Window->btnImport->click();
    // The mask 0x0077 covers every group and other permission bit, so the owner alone has access.
    EXPECT_EQ(QFileInfo(Backup).permissions() & 0x0077, 0);
    EXPECT_TRUE(QFile::exists(Backup + QStringLiteral("/RecvHis.DB")));
    // The unfinished-import marker is gone after a completed run.
    EXPECT_FALSE(QFile::exists(Data.Folder + ImportUnfinishedFileName));
}
