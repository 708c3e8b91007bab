// The adapter history import against the real stand-in adapter: vxcall stores the adapter's log,
// the dialog reads it through the device library and appends the chosen calls to RecvHis.DB.

#include "calls/adapter/GetHis.h"

#include "directory/Dashrule.h"
#include "main/common/ProgramFiles.h"
#include "main/device/VxComm.h"
#include "main/settings/Settings.h"
#include "platform/msg/WindowMessage.h"
#include "tests/support/RecvData.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/VxCallRun.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The bin folder holds the device library, the hyphen library and its Dic folder.
const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");
const QString ReadQuestion = QStringLiteral("接続機器から着信履歴を読み込みます  \r\nよろしいですか？  \r\n\r\n"
                                            "※機器構成によっては時間がかかることがあります  \r\n"
                                            "また読み込み中は着信を確認できません  ");

// SetUp loads the hyphen library and a device wrapper with its kinds, and points the global
// VxCommDLL at it. TearDown undoes this in reverse, dialog first.
class GetHisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = TSettings();
        ASSERT_EQ(LoadHyphenLibrary(BinFolder, BinFolder + QStringLiteral("Dic/")), 0);
        Wrapper = TVxCommDLL::Create(Target.Handle(), 0, BinFolder);
        ASSERT_NE(Wrapper, nullptr);
        ASSERT_TRUE(Wrapper->LoadKinds());
        VxCommDLL = Wrapper.get();
    }
    void TearDown() override
    {
        // The dialog goes before the wrapper it reads through is closed, and the global is cleared
        // before the wrapper is freed.
        Dialog.reset();
        if (Wrapper)
            Wrapper->Close();
        VxCommDLL = nullptr;
        Wrapper.reset();
        FreeHyphenLibrary();
        Settings = TSettings();
    }
    // The line of adapter Kind opened, holding the calls of Lines ("number,date,time" each).
    void OpenLine(int Kind, const QByteArray& Lines)
    {
        // Both the setting and the wrapper take Kind. NoHistoryOrNoToTheQuestionLeavesTheListEmpty
        // later changes only the setting.
        Settings.Adapter = Kind;
        Wrapper->SetKind(Kind);
        Wrapper->Open();
        ASSERT_EQ(Wrapper->OpenResult(), 0);
        const QString File = Folder.filePath(QStringLiteral("history.txt"));
        QFile Out(File);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(Lines);
        Out.close();
        // Stores the log through vxcall. On failure its error output goes into the message.
        const TVxCallRun Run = RunVxCall({QStringLiteral("history"), File});
        ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    }
    // Shows the dialog as the main window does and lets its first activation read the log.
    void Show()
    {
        Dialog = std::make_unique<TGetReceiveHistory>(DMVxRelvo16, ::Settings);
        // Counts reload requests, so tests can tell whether a save asked the history list to
        // refresh.
        Dialog->ReloadHistoryList = [this] { ++Reloads; };
        Dialog->show();
        (void)QTest::qWaitForWindowExposed(Dialog.get());
        QTest::qWait(50);
    }
    QStringList Lines() const
    {
        QStringList Result;
        for (int Row = 0; Row < Dialog->lbxRecvHis->count(); ++Row)
            Result << Dialog->lbxRecvHis->item(Row)->text();
        return Result;
    }
    void SaveAll()
    {
        Dialog->lbxRecvHis->selectAll();
        Dialog->btnSave->click();
    }

    TMessageTarget Target{[](std::uint32_t, TWParam, TLParam) { return TLResult(0); }};
    std::unique_ptr<TVxCommDLL> Wrapper;
    QTemporaryDir Folder;
    TRecvData Data;
    std::unique_ptr<TGetReceiveHistory> Dialog;
    int Reloads = 0;
};

// A normal call, a "P" line, a seven-digit date and month 13: the last two reach the list with
// their date text as written.
const QByteArray FourCalls = "0312345678,20240105,090807\n"
                             "P,20240105,091000\n"
                             "0466123456,2024013,120000\n"
                             "0312345678,20241301,120000\n";

} // namespace

TEST_F(GetHisTest, TheLogIsListedAndSavedAsNewCallsEachTimeItIsSaved)
{
    OpenLine(3, FourCalls);
    const TScriptedBoxes Boxes("Yes,Yes,OK,Yes,OK");
    Show();
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("着信履歴取り込み"));
    EXPECT_EQ(Lines(), (QStringList{"2024/01/05\t09:08:07\t03-1234-5678\t", "2024/01/05\t09:10:00\t匿名着信\t",
                                    "2024013\t12:00:00\t0466-12-3456\t", "2024/13/01\t12:00:00\t03-1234-5678\t"}));
    // Enter in the list goes on to saving.
    Dialog->lbxRecvHis->setFocus();
    QTest::keyClick(Dialog->lbxRecvHis, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Dialog->btnSave);
    Dialog->lbxRecvHis->item(1)->setSelected(true);
    ExpectLabelsWhole(*Dialog, QStringLiteral("import"));
    SaveScreenshot(*Dialog, QStringLiteral("GetReceiveHistory"));
    SaveAll();
    // The "P" line is stored as P in both number fields. All four rows get division 0.
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT RecNo, SchTel, Tel, Division FROM RecvHis"),
              (QStringList{"0|0312345678|03-1234-5678|0", "1|P|P|0", "2|0466123456|0466-12-3456|0",
                           "3|0312345678|03-1234-5678|0"}));
    // The date part of the two broken dates is 0: only the time of day is left.
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT RecNo FROM RecvHis WHERE RecvDateTime < 1"), (QStringList{"2", "3"}));
    EXPECT_EQ(Reloads, 1);
    EXPECT_TRUE(Dialog->isVisible());
    // A second save appends the same four again, so the highest RecNo is 7 and there are 8 rows.
    SaveAll();
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT max(RecNo), count(*) FROM RecvHis"), QStringList{"7|8"});
    EXPECT_EQ(Boxes.Texts(),
              (QStringList{ReadQuestion, "4件のデータを着信対応履歴ファイルに保存します  \r\nよろしいですか？  ",
                           "4件保存しました  ", "4件のデータを着信対応履歴ファイルに保存します  \r\nよろしいですか？  ",
                           "4件保存しました  "}));
}

TEST_F(GetHisTest, AFullCounterStopsTheSaveWithItsOwnMessage)
{
    // A stored call with RecNo 99999 leaves the counter full before the import.
    Data.AddCall(99999, QStringLiteral("03-1111-2222"));
    OpenLine(3, FourCalls);
    const TScriptedBoxes Boxes("Yes,Yes,OK");
    Show();
    SaveAll();
    // After the read and save questions, the only box is the counter message. The single earlier
    // row stays and no reload is asked for.
    EXPECT_EQ(Boxes.Texts().mid(2),
              QStringList{QStringLiteral("データ管理カウンタが一杯になり登録できませんでした  \r\n"
                                         "最適化処理を行うことにより登録できるようになります  ")});
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT count(*) FROM RecvHis"), QStringList{"1"});
    EXPECT_EQ(Reloads, 0);
}

TEST_F(GetHisTest, NoHistoryOrNoToTheQuestionLeavesTheListEmpty)
{
    // The simulated line holds calls, but the adapter chosen keeps no history of its own.
    OpenLine(3, FourCalls);
    // The line still holds the log, but the setting now names adapter 1, so the list stays empty
    // after the read question.
    Settings.Adapter = 1;
    {
        const TScriptedBoxes Boxes("Yes");
        Show();
        EXPECT_EQ(Lines(), QStringList());
        EXPECT_EQ(Boxes.Texts(), QStringList{ReadQuestion});
        // Saving with nothing listed goes to "キャンセル".
        Dialog->btnSave->click();
        EXPECT_EQ(QApplication::focusWidget(), Dialog->btnCancel);
    }
    // An adapter kind the library does not know cannot be read.
    Settings.Adapter = 99;
    {
        const TScriptedBoxes Boxes("Yes");
        Show();
        EXPECT_EQ(Boxes.Texts().value(1), QStringLiteral("着信履歴が読み込めませんでした  "));
        EXPECT_EQ(Lines(), QStringList());
    }
    // The line is closed before OpenLine opens it again.
    Wrapper->Close();
    OpenLine(3, FourCalls);
    // No to the read question leaves the list empty, with focus on Cancel.
    const TScriptedBoxes Boxes("No");
    Show();
    EXPECT_EQ(Lines(), QStringList());
    EXPECT_EQ(QApplication::focusWidget(), Dialog->btnCancel);
}
