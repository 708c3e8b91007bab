/*
 * Tests the text export window over a fresh data folder that also serves as the settings folder.
 * The tests cover first-start defaults, how stored choices and layouts in FILE EXPORT are shown,
 * the limit of 100 layout items, when the list button saves settings, and dropping an item onto
 * the layout. sgSrc lists the items and sgDest the layout; the tests press the buttons and read
 * the grids through Column. The ShowList hook stands in for the list and is cleared after each
 * test.
 */
#include "transfer/export/FExport.h"

#include "main/settings/Settings.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "tests/support/RecvData.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"

#include <QCheckBox>
#include <QDragMoveEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = TSettings();
        SettingsPath = Data.Folder;
    }
    void TearDown() override
    {
        Settings = TSettings();
        SettingsPath.clear();
        FileExportHooks() = {};
    }
    // Replaces the settings file with the given bytes.
    void WriteIni(const QByteArray& Bytes)
    {
        QFile File(SettingsFileName());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Bytes);
    }
    // Empty when the file is absent.
    QByteArray ReadIni()
    {
        QFile File(SettingsFileName());
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
    // Texts of one column, with an empty string for a cell that has no item.
    static QStringList Column(QTableWidget* Grid, int Col)
    {
        QStringList Texts;
        for (int Row = 0; Row < Grid->rowCount(); ++Row)
            Texts << (Grid->item(Row, Col) ? Grid->item(Row, Col)->text() : QString());
        return Texts;
    }
    // One history row with RecNo 0, so that the list button finds data.
    void AddCall()
    {
        TTableUse Use(*DMVxRelvo16, TDataTable::RecvHis);
        RecvHisTable->Append();
        RecvHisTable->FieldByName("RecNo").SetAsInteger(0);
        RecvHisTable->FieldByName("RecvDateTime").SetAsFloat(45000.5);
        RecvHisTable->Post();
    }
    // Each test gets its own data folder, which also serves as SettingsPath.
    TRecvData Data;
};

// With no settings file, the window opens on history, selection and encrypted output, with the
// header and both hyphen options on. The layout holds only its empty row, so btnList is off; the
// item grid has 28 rows, with DefaultSelectItem1 at row 9, and no box appears.
TEST_F(FExportTest, FirstStartShowsTheDefaults)
{
    TScriptedBoxes Boxes;
    TFileExport Window(*DMVxRelvo16, ::Settings);
    Window.show();
    EXPECT_EQ(Window.windowTitle(), QStringLiteral("テキストファイル出力"));
    EXPECT_TRUE(Window.rbRecvHis->isChecked());
    EXPECT_TRUE(Window.rbSelect->isChecked());
    EXPECT_TRUE(Window.rbEncrypt->isChecked());
    EXPECT_TRUE(Window.rbEncrypt->isEnabled());
    EXPECT_TRUE(Window.chkOutHeader->isChecked() && Window.chkEditTelHyphen->isChecked() &&
                Window.chkEditPosHyphen->isChecked());
    EXPECT_FALSE(Window.chkBindDblQuote->isChecked() || Window.chkEditDate->isChecked() ||
                 Window.chkEditTime->isChecked());
    EXPECT_FALSE(Window.btnList->isEnabled());
    EXPECT_EQ(Window.sgDest->rowCount(), 1);
    EXPECT_EQ(Window.sgSrc->rowCount(), 28);
    EXPECT_EQ(Window.sgSrc->item(9, 0)->text(), DefaultSelectItem1);
    EXPECT_EQ(Window.rbRecvHis->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(FExportTest, StoredChoicesAndLayoutsAreShown)
{
    // Range -1 and Type 2 show as rbSelect and rbEncrypt, the first-start choices.
    // AddMeiboLayout1=0,8 spans two rows numbered once, then 9 is number 2, followed by an empty
    // row. For history, RecvHisLayout3 after the absent RecvHisLayout2 is not shown.
    WriteIni("[FILE EXPORT]\nSource=1\nRange=-1\nType=2\nAddMeiboLayout1=0,8\nAddMeiboLayout2=9\n"
             "RecvHisLayout1=2\nRecvHisLayout3=4\n");
    TScriptedBoxes Boxes;
    Settings.UseFbAdrs = true;
    TFileExport Window(*DMVxRelvo16, ::Settings);
    Window.show();
    EXPECT_TRUE(Window.rbAddMeibo->isChecked());
    EXPECT_TRUE(Window.rbSelect->isChecked());
    EXPECT_TRUE(Window.rbEncrypt->isChecked());
    EXPECT_FALSE(Window.chkEditDate->isEnabled());
    EXPECT_EQ(Column(Window.sgDest, 0), QStringList({"  1", "", "  2", ""}));
    EXPECT_EQ(Column(Window.sgDest, 1), QStringList({"電話番号１", "会社名カナ", "会社名漢字", ""}));
    // With UseFbAdrs on and the name list stored as the source, exactly one notice box appears.
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_TRUE(Boxes.Texts()[0].startsWith(QStringLiteral("ここでのテキストファイル出力はTolvaneの登録名簿")));
    Window.rbRecvHis->click();
    // The date edit option is off for the name list and on for history.
    EXPECT_TRUE(Window.chkEditDate->isEnabled());
    EXPECT_EQ(Column(Window.sgDest, 1), QStringList({"電話番号", ""}));
    SaveScreenshot(Window, QStringLiteral("FExport"));
    EXPECT_EQ(Window.minimumSize(), Window.maximumSize()) << "a dialog keeps one size";
}

// After four presses of bbtnAllSet there are still 28 entries, one per item, so with the empty row
// 28 current, 72 presses of bbtnSet reach 100. A further bbtnSet and bbtnAdd are each refused with
// the same box. After bbtnAllClear, btnList, bbtnUp and bbtnDown are all off.
TEST_F(FExportTest, EditingRefusesTheHundredAndFirstEntry)
{
    TScriptedBoxes Boxes;
    TFileExport Window(*DMVxRelvo16, ::Settings);
    Window.show();
    for (int I = 0; I < 4; ++I)
        Window.bbtnAllSet->click();
    Window.sgDest->setCurrentCell(28, 1);
    for (int I = 0; I < 72; ++I)
        Window.bbtnSet->click();
    EXPECT_EQ(Window.State().History.size(), 100);
    Window.bbtnSet->click();
    Window.bbtnAdd->click();
    EXPECT_EQ(Window.State().History.size(), 100);
    EXPECT_EQ(Boxes.Texts(), QStringList(2, QStringLiteral("セットできる最大項目数は100項目です  ")));
    Window.bbtnAllClear->click();
    EXPECT_FALSE(Window.btnList->isEnabled());
    EXPECT_FALSE(Window.bbtnUp->isEnabled() || Window.bbtnDown->isEnabled());
}

// Cancel after changes leaves the settings file byte for byte. The first list press, on an empty
// history, gives the no-data box and no hook call. After a call is added, bbtnAdd with the empty
// row 1 current joins item 5 to entry 1. The next list press saves RecvHisLayout1 as 0,5, drops
// the unshown RecvHisLayout3 and keeps the leading comment line.
TEST_F(FExportTest, ListSavesAndCancelLeavesTheFileAlone)
{
    WriteIni("; kept\n[FILE EXPORT]\nRecvHisLayout1=0\nRecvHisLayout3=2\n");
    const QByteArray Before = ReadIni();
    {
        TScriptedBoxes Boxes;
        TFileExport Window(*DMVxRelvo16, ::Settings);
        Window.show();
        Window.chkBindDblQuote->click();
        Window.bbtnAllSet->click();
        Window.btnCancel->click();
    }
    EXPECT_EQ(ReadIni(), Before);

    TScriptedBoxes Boxes;
    int Shown = 0;
    FileExportHooks().ShowList = [&](QWidget*, int Source, const TExportLayout& Layout, const QStringList& Names) {
        ++Shown;
        EXPECT_EQ(Source, 0);
        // Two layout items, 0 and 5; the first is named 着信日付.
        EXPECT_EQ(Layout.size(), 2);
        EXPECT_EQ(Names.value(0), QStringLiteral("着信日付"));
    };
    TFileExport Window(*DMVxRelvo16, ::Settings);
    Window.show();
    Window.btnList->click(); // an empty history
    AddCall();
    Window.sgDest->setCurrentCell(1, 1);
    Window.sgSrc->setCurrentCell(5, 0);
    Window.bbtnAdd->click();
    Window.btnList->click();
    EXPECT_EQ(Boxes.Texts(), QStringList(QStringLiteral("着信対応履歴ファイルにはデータが登録されていません  ")));
    EXPECT_EQ(Shown, 1);
    const TMemIniFile Ini(SettingsFileName());
    EXPECT_EQ(Ini.ReadString("FILE EXPORT", "RecvHisLayout1", {}), QStringLiteral("0,5"));
    EXPECT_FALSE(Ini.ValueExists("FILE EXPORT", "RecvHisLayout3"));
    EXPECT_TRUE(ReadIni().startsWith("; kept\n"));
}

} // namespace

// An item dragged from the item grid goes in before the row it is dropped on, as "セット" would put it
// there, and the item grid keeps its selection; a drag from elsewhere is refused.
TEST_F(FExportTest, AnItemDroppedOnTheLayoutIsSetBeforeThatRow)
{
    TScriptedBoxes Boxes;
    TFileExport Window(*DMVxRelvo16, ::Settings);
    Window.show();
    QTableWidget* Dest = Window.sgDest;
    Window.sgSrc->setCurrentCell(0, 0);
    // Items 0 and 1 become the first two layout rows.
    Window.bbtnSet->click();
    Window.sgSrc->setCurrentCell(1, 0);
    Window.bbtnSet->click();
    const QStringList Before = Column(Dest, 1);
    ASSERT_EQ(Before.mid(0, 2), QStringList({Window.sgSrc->item(0, 0)->text(), Window.sgSrc->item(1, 0)->text()}));

    // Item 5 is selected in sgSrc so the test can check that the drop leaves that selection.
    Window.sgSrc->setCurrentCell(5, 0);
    QMimeData Foreign;
    Foreign.setData(QStringLiteral("text/plain"), "x");
    const QRect First = Dest->visualRect(Dest->model()->index(0, 1));
    // eventFilter is public on QObject, so the window's filter is called directly with the grid's
    // viewport, where a real drag arrives. Plain text over row 0 is refused.
    QDragMoveEvent Refused(First.center(), Qt::CopyAction, &Foreign, Qt::LeftButton, Qt::NoModifier);
    (void)static_cast<QObject*>(&Window)->eventFilter(Dest->viewport(), &Refused);
    EXPECT_FALSE(Refused.isAccepted());

    QMimeData Item;
    // The export item's MIME type carries the item number 5 as text.
    Item.setData(QStringLiteral("application/x-tolvane-export-item"), "5");
    const QRect Second = Dest->visualRect(Dest->model()->index(1, 1));
    QDragMoveEvent Over(Second.center(), Qt::CopyAction, &Item, Qt::LeftButton, Qt::NoModifier);
    (void)static_cast<QObject*>(&Window)->eventFilter(Dest->viewport(), &Over);
    EXPECT_TRUE(Over.isAccepted());
    // Dragging over row 1 makes it current, marking where the item will go in.
    EXPECT_EQ(Dest->currentRow(), 1);
    QDropEvent Drop(QPointF(Second.center()), Qt::CopyAction, &Item, Qt::LeftButton, Qt::NoModifier);
    (void)static_cast<QObject*>(&Window)->eventFilter(Dest->viewport(), &Drop);
    const QStringList After = Column(Dest, 1);
    // Item 5 lands between the two items set earlier, and both grids keep their current rows.
    EXPECT_EQ(After.mid(0, 3), QStringList({Before[0], Window.sgSrc->item(5, 0)->text(), Before[1]}));
    EXPECT_EQ(Dest->currentRow(), 1);
    EXPECT_EQ(Window.sgSrc->currentRow(), 5);
}
