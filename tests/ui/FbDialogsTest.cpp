/*
 * Tests the Fernbook-link dialogs and the helpers around them. The backup question and the start
 * question must show the linked edition and book, and answer 1 for yes and 2 for no. A cancelled
 * backup with progress must return false and leave the earlier backup copy as it was.
 * InstallFbEnvHooks must send the settings dialog's hooks to the settings object and module slot
 * given to it. The fixture restores the global Settings after each test, while tests that fill
 * FbDataPaths or FbAdrsBooks empty them again themselves.
 */
#include "main/identify/FbDialogs.h"

#include "main/identify/DBInfoFb.h"
#include "main/identify/FbEditions.h"
#include "main/settings/EnvApply.h"
#include "main/settings/Settings.h"
#include "main/tables/AdrsTableDef.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Gathers the text of every QLabel under Dialog at any depth, so the tests can check the shown
// lines without knowing each label's object name.
QStringList LabelTexts(const QWidget& Dialog)
{
    QStringList Texts;
    for (const QLabel* Label : Dialog.findChildren<QLabel*>())
        Texts << Label->text();
    return Texts;
}

class FbDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps a copy of the global settings so that TearDown can put them back and one test's
        // FbSeries or book name never reaches the next.
        Saved = Settings;
        // Series 1 is the edition whose name the backup test expects with the Trade suffix, while
        // series 0 gives the plain name in the start test.
        Settings.FbSeries = 1;
        Settings.FbAdrsBookName = QStringLiteral("お客様");
    }
    void TearDown() override { Settings = Saved; }
    TSettings Saved;
};

TEST_F(FbDialogsTest, TheBackupQuestionNamesTheBookAndAnswersYesOrNo)
{
    TBackupFb Dialog(::Settings, nullptr);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Fernbookデータのバックアップ確認"));
    EXPECT_EQ(Dialog.findChild<QLabel*>(QStringLiteral("lblFbName"))->text(), QStringLiteral("Fernbook2013 Trade"));
    EXPECT_EQ(Dialog.findChild<QLabel*>(QStringLiteral("lblAdrsName"))->text(), QStringLiteral("お客様"));
    const QStringList Texts = LabelTexts(Dialog);
    for (const char* Line :
         {"Fernbookのアドレス帳を登録名簿として使用中です", "連携ソフト　：", "アドレス帳　：",
          "アドレス帳のバックアップを行いますか？", "Tolvaneのデータ保存フォルダーの下に 「backup.FbAdrs」フォルダーを",
          "作成し、そこに登録名簿として指定中のアドレス帳フォルダーを保存します",
          "Tolvaneを起動する前に、登録名簿として指定しているアドレス帳の", "バックアップを行います"})
        EXPECT_TRUE(Texts.contains(QString::fromUtf8(Line))) << Line;
    // The zero-delay shot fires only once exec's modal loop is running, so the click ends that
    // loop. Yes returns 1 and No returns 2, and the same dialog can be run again.
    QTimer::singleShot(0, [&Dialog] { Dialog.findChild<QPushButton*>(QStringLiteral("btnYes"))->click(); });
    EXPECT_EQ(Dialog.exec(), 1);
    QTimer::singleShot(0, [&Dialog] { Dialog.findChild<QPushButton*>(QStringLiteral("btnNo"))->click(); });
    EXPECT_EQ(Dialog.exec(), 2);
    EXPECT_EQ(Dialog.findChild<QPushButton*>(QStringLiteral("btnYes"))->text(), QStringLiteral("はい(&Y)"));
    EXPECT_EQ(Dialog.findChild<QPushButton*>(QStringLiteral("btnNo"))->text(), QStringLiteral("いいえ(&N)"));
}

TEST_F(FbDialogsTest, TheStartQuestionWarnsThatAnotherBookMayOpen)
{
    Settings.FbSeries = 0;
    TRunFb Dialog(::Settings, nullptr);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Fernbookの起動確認"));
    EXPECT_EQ(Dialog.lblFbName->text(), QStringLiteral("Fernbook2013"));
    const QStringList Texts = LabelTexts(Dialog);
    for (const char* Line :
         {"以下のFernbookのアドレス帳を登録名簿として使用中です", "Fernbookを起動しますか？",
          "※Fernbookの起動時に開かれるアドレス帳は", "登録名簿として指定しているアドレス帳とは異なる可能性があります"})
        EXPECT_TRUE(Texts.contains(QString::fromUtf8(Line))) << Line;
    QTimer::singleShot(0, [&Dialog] { Dialog.btnNo->click(); });
    EXPECT_EQ(Dialog.exec(), 2);
}

TEST_F(FbDialogsTest, CancellingTheProgressStopsTheBackupAndKeepsThePreviousOne)
{
    QTemporaryDir Fb;
    QTemporaryDir Data;
    const QString Book = Fb.path() + QStringLiteral("/Adrs/Book/");
    QDir().mkpath(Book);
    // Twenty one-byte files give a book whose full copy can be counted afterwards.
    for (int I = 0; I < 20; ++I) {
        QFile File(Book + QStringLiteral("Keyword%1.mtd").arg(I));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("x");
    }
    FbDataPaths[0] = Fb.path() + QLatin1Char('/');
    FbAdrsBooks = {{QStringLiteral("Book"), QStringLiteral("Book"), 0}};
    Settings.FbSeries = 0;
    Settings.FbAdrsBook = 0;
    ASSERT_TRUE(BackupFbAdrsWithProgress(nullptr, Data.path()));
    const QString Copy = Data.path() + QStringLiteral("/backup.FbAdrs/Adrs/Book/");
    EXPECT_EQ(QDir(Copy).entryList(QDir::Files).size(), 20);

    // Removing one source file makes the book differ from the saved copy. Since the copy still
    // holds 20 files after the cancelled run, the earlier backup was kept and not replaced.
    QFile::remove(Book + QStringLiteral("Keyword0.mtd"));
    QTimer Cancel;
    // The zero-interval timer keeps firing while the backup processes events, and cancels any
    // progress dialog that is open at top level.
    QObject::connect(&Cancel, &QTimer::timeout, [] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Progress = qobject_cast<QProgressDialog*>(Window))
                Progress->cancel();
    });
    Cancel.start(0);
    EXPECT_FALSE(BackupFbAdrsWithProgress(nullptr, Data.path()));
    Cancel.stop();
    EXPECT_EQ(QDir(Copy).entryList(QDir::Files).size(), 20);
    // Only "Book" remains under Adrs, hidden entries included, so the cancelled run leaves nothing
    // else beside it.
    EXPECT_EQ(QDir(Data.path() + QStringLiteral("/backup.FbAdrs/Adrs/"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Book")});
    FbDataPaths = {};
    FbAdrsBooks.clear();
}

TEST_F(FbDialogsTest, TheSettingsDialogReachesTheLinkThroughItsHooks)
{
    // The program-wide hooks are saved here and restored at the end, because InstallFbEnvHooks
    // replaces them.
    const TEnvHooks Saved = EnvHooks();
    // Settings and a module slot of its own: the program-wide ones stay as they were.
    TSettings Linking;
    TDMFbarea* Module = nullptr;
    InstallFbEnvHooks(Linking, Module);
    QTemporaryDir Fb;
    // "b" is created before "A", yet the list returns "A" first, so the books come back ordered by
    // name and not by creation.
    for (const char* Name : {"b", "A"}) {
        QDir().mkpath(Fb.filePath(QStringLiteral("Adrs/%1").arg(QLatin1String(Name))));
        QFile Table(Fb.filePath(QStringLiteral("Adrs/%1/Adrs.DB").arg(QLatin1String(Name))));
        ASSERT_TRUE(Table.open(QIODevice::WriteOnly));
    }
    const QList<TEnvAdrsBook> Books = EnvHooks().LoadAddressBookList(Fb.path() + QStringLiteral("/Adrs/"));
    ASSERT_EQ(Books.size(), 2);
    EXPECT_EQ(Books[0].Folder, QStringLiteral("A"));
    EXPECT_EQ(Books[1].Name, QStringLiteral("b"));
    FbDataPaths[1] = Fb.path() + QLatin1Char('/');
    EXPECT_EQ(EnvHooks().FbDataPath(1), Fb.path() + QLatin1Char('/'));
    // A series with no data path, here 7, gives an empty string.
    EXPECT_EQ(EnvHooks().FbDataPath(7), QString());

    Linking.FbSeries = 1;
    // The module is created into the slot handed to InstallFbEnvHooks, and a second call with
    // false keeps the same object.
    EnvHooks().PrepareFbDataModule(false);
    ASSERT_NE(Module, nullptr);
    TDMFbarea* First = Module;
    EnvHooks().PrepareFbDataModule(false);
    EXPECT_EQ(Module, First);
    EXPECT_EQ(Module->Password(), QStringLiteral("gaxnel74"));
    Linking.FbSeries = 0;
    EnvHooks().PrepareFbDataModule(true);
    EXPECT_EQ(Module->Password(), QStringLiteral("zomriv52"));
    // The global module stays null because only the test's own slot is filled.
    EXPECT_EQ(DMFbarea, nullptr);
    // The module made through the slot belongs to the test, so the test deletes it.
    delete Module;
    FbDataPaths = {};
    FbAdrsBooks.clear();
    EnvHooks() = Saved;
}

} // namespace
