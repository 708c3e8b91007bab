/*
 * Tests drive the backup and restore wizards and the utility main form against a scratch
 * TUtilityWorld. They set paths in the edit boxes, call the click handlers in code, and then check
 * the current page, the rows of the result list, the copied files and the settings file. A
 * TScriptedBoxes is built with a list of replies such as "Yes,Yes" before a dialog runs, and its
 * Texts() lets a test check which boxes appeared. Several tests change program-wide state: the
 * clock override, WizardFileCopier and DataPath. Each of these must be put back, or later tests
 * see the change.
 */
#include "main/common/ProgramFiles.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/SqlRows.h"
#include "tests/support/UtilityWorld.h"
#include "transfer/common/TelRules.h"
#include "utility/forms/BackupData.h"
#include "utility/forms/RestoreData.h"
#include "utility/forms/UtilMainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Utility;

namespace {

// Joins the first three columns of each top-level row with bars, in list order, so a whole result
// list compares as one QStringList. An empty list gives an empty QStringList.
QStringList ResultRows(const QTreeWidget* List)
{
    QStringList Rows;
    for (int I = 0; I < List->topLevelItemCount(); ++I) {
        const QTreeWidgetItem* Item = List->topLevelItem(I);
        // A row of "ランクファイル", "○" and an empty note becomes "ランクファイル|○|"; the trailing bar stays.
        Rows << Item->text(0) + u'|' + Item->text(1) + u'|' + Item->text(2);
    }
    return Rows;
}

// Fatal assertions inside a void helper return only from the helper, so a failed open skips the
// write but the calling test carries on.
void WriteFile(const QString& File, const QByteArray& Bytes)
{
    // Tests write into folders such as backup/ before anything has created them.
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Bytes);
}

// A backup folder holding a copy of the data folder's Meibo.DB and a rank list.
QString MakeBackup(const TUtilityWorld& World, const QList<int>& RecNos)
{
    const QString Backup = World.Path(QStringLiteral("backup/"));
    QDir().mkpath(Backup);
    World.MakeTable(TDataTable::Meibo, RecNos);
    EXPECT_TRUE(QFile::rename(World.Data() + MeiboFileName, Backup + MeiboFileName));
    WriteFile(Backup + QStringLiteral("Rank.mtd"), "rank of the backup");
    return Backup;
}

} // namespace

TEST(UtilityWizardTest, DefaultBackupFolderIsNamedAfterTheClockAndSizesShowInKB)
{
    // With the clock pinned, the folder name is the date's digits, a space, the time's digits and
    // a slash, put after the given data folder. The dialog's default destination follows the same
    // rule under the world's data folder.
    SetTelRulesNow([] { return QDateTime(QDate(2012, 12, 8), QTime(9, 35, 0)); });
    EXPECT_EQ(DefaultBackupFolder(QStringLiteral("/x/Data/")), QStringLiteral("/x/Data/20121208 093500/"));
    {
        TUtilityWorld World;
        TBackupData Dialog(SettingsPath, nullptr);
        EXPECT_EQ(Dialog.edtDest->text(), World.Data() + QStringLiteral("20121208 093500/"));
    }
    // Clears the override so the tests that follow see the real clock.
    SetTelRulesNow({});
    // 1234567 / 1024 = 1205.6, shown as 1,206, and 1025 bytes show as 2. So a partial KB counts as
    // a whole one, while exactly 1024 stays 1 and zero stays 0. Each result ends in a space.
    EXPECT_EQ(FormatKB(1234567), QStringLiteral("1,206 "));
    EXPECT_EQ(FormatKB(1024), QStringLiteral("1 "));
    EXPECT_EQ(FormatKB(1025), QStringLiteral("2 "));
    EXPECT_EQ(FormatKB(0), QStringLiteral("0 "));
}

TEST(UtilityWizardTest, TheDataFolderIsRefusedAsBackupDestinationHoweverItIsSpelt)
{
    TUtilityWorld World;
    // A symbolic link is a third spelling that leads to the same folder.
    QFile::link(QDir(World.Data()).absolutePath(), World.Path(QStringLiteral("link")));
    const QString Data = World.Data();
    // Replaces the last five characters of the data path with DATA/, so only the letter case
    // differs from the real path.
    const QString OtherCase = Data.left(Data.size() - 5) + QStringLiteral("DATA/");
    for (const QString& Typed : {OtherCase, World.Path(QStringLiteral("link")), Data + QStringLiteral("./")}) {
        // A fresh TScriptedBoxes for each spelling keeps Texts() to that attempt's boxes, so the
        // check means exactly one refusal box.
        TScriptedBoxes Boxes;
        TBackupData Dialog(SettingsPath, nullptr);
        Dialog.show();
        Dialog.edtDest->setText(Typed);
        Dialog.btnNext->click();
        EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("現在使用しているデータ保存フォルダーを指定しています  ")})
            << Typed.toStdString();
        EXPECT_EQ(Dialog.pgctlBackup->currentIndex(), 0);
    }
}

TEST(UtilityWizardTest, BackupCopiesEveryGroupIntoANewFolder)
{
    TUtilityWorld World;
    World.MakeTable(TDataTable::Meibo, {0, 1});
    World.MakeTable(TDataTable::RecvHis, {5});
    WriteFile(World.Data() + QStringLiteral("Rank.mtd"), "rank");
    WriteFile(World.Data() + QStringLiteral("LPAMeibo.tpl"), "template");
    TScriptedBoxes Boxes("Yes,Yes");
    TBackupData Dialog(SettingsPath, nullptr);
    Dialog.show();
    const QString Dest = World.Path(QStringLiteral("saved/here"));
    Dialog.edtDest->setText(Dest);
    // The handler is called directly; page 1 must then be the size confirmation.
    Dialog.btnNextClick();
    ASSERT_EQ(Dialog.pgctlBackup->currentIndex(), 1);
    // The needed size carries the same trailing space that FormatKB gives.
    EXPECT_TRUE(Dialog.pnlNeedSize->text().endsWith(u' '));
    Dialog.btnBackupClick();
    EXPECT_EQ(Dialog.pgctlBackup->currentIndex(), 2);
    // The list is compared whole, so both the order of the groups and each ○ mark are fixed.
    EXPECT_EQ(ResultRows(Dialog.lvResult),
              (QStringList{QStringLiteral("着信対応履歴ファイル|○|"), QStringLiteral("登録名簿ファイル|○|"),
                           QStringLiteral("ランクファイル|○|"), QStringLiteral("選択項目ファイル|○|"),
                           QStringLiteral("一覧表カスタムテンプレートファイル（名簿）|○|")}));
    // Dest has no trailing slash, so the separator is added here.
    EXPECT_EQ(SqlRows(Dest + QStringLiteral("/Meibo.DB"), "SELECT RecNo FROM Meibo ORDER BY RecNo"),
              (QStringList{"0", "1"}));
    // Once the backup is done, only Close is offered.
    EXPECT_TRUE(Dialog.btnClose->isVisible());
    EXPECT_FALSE(Dialog.btnCancel->isVisible());
}

TEST(UtilityWizardTest, RestoreOverTheDataFolderTakesOnlyWhatTheBackupHoldsAndKeepsTheSettings)
{
    TUtilityWorld World;
    // The backup folder holds Rank.mtd alone.
    const QString Backup = World.Path(QStringLiteral("backup/"));
    WriteFile(Backup + QStringLiteral("Rank.mtd"), "rank of the backup");
    World.MakeTable(TDataTable::Meibo, {0, 1});
    // Byte snapshots taken before the restore show that the table and the settings file are left
    // untouched.
    const QByteArray Meibo = TUtilityWorld::Bytes(World.Data() + MeiboFileName);
    const QByteArray Ini = TUtilityWorld::Bytes(SettingsFileName());
    TScriptedBoxes Boxes("Yes");
    TRestoreData Dialog(nullptr);
    Dialog.show();
    Dialog.edtSrc->setText(Backup);
    Dialog.btnRestoreClick();
    // Only groups present in the backup get a row.
    EXPECT_EQ(ResultRows(Dialog.lvResult), QStringList{QStringLiteral("ランクファイル|○|")});
    EXPECT_EQ(TUtilityWorld::Bytes(World.Data() + QStringLiteral("Rank.mtd")), QByteArray("rank of the backup"));
    EXPECT_EQ(TUtilityWorld::Bytes(World.Data() + MeiboFileName), Meibo);
    // The source is being restored over the current data folder, so there is no new data path to
    // switch to.
    EXPECT_FALSE(Dialog.chkChangeDataPath->isEnabled());
    Dialog.btncloseClick();
    // Closing must neither change the data path nor rewrite the settings file.
    EXPECT_FALSE(Dialog.DataPathChanged());
    EXPECT_EQ(TUtilityWorld::Bytes(SettingsFileName()), Ini);
}

TEST(UtilityWizardTest, RestoreRefusesTheRootAndTheDataFolderAsItsSource)
{
    TUtilityWorld World;
    // The root, the root spelt with ./, and the data folder with a trailing ./. Each must raise
    // exactly one box and leave the wizard on its first page.
    for (const QString& Source : {QStringLiteral("/"), QStringLiteral("/./"), World.Data() + QStringLiteral("./")}) {
        TScriptedBoxes Boxes;
        TRestoreData Dialog(nullptr);
        Dialog.show();
        Dialog.edtSrc->setText(Source);
        Dialog.btnRestoreClick();
        EXPECT_EQ(Boxes.Texts().size(), 1);
        EXPECT_EQ(Dialog.pgctlRestore->currentIndex(), 0);
    }
}

TEST(UtilityWizardTest, ACopyThatFailsLeavesTheTableAsItWas)
{
    TUtilityWorld World;
    const QString Backup = MakeBackup(World, {7, 8, 9});
    World.MakeTable(TDataTable::Meibo, {0, 1});
    const QByteArray Live = TUtilityWorld::Bytes(World.Data() + MeiboFileName);
    // The copier fails for Meibo.DB alone and hands every other file to CopyOneTableFile, so the
    // other groups still restore.
    WizardFileCopier = [](const QString& Source, const QString& Dest) {
        return !Source.endsWith(MeiboFileName) && CopyOneTableFile(Source, Dest);
    };
    TScriptedBoxes Boxes("Yes");
    TRestoreData Dialog(nullptr);
    Dialog.show();
    Dialog.edtSrc->setText(Backup);
    Dialog.btnRestoreClick();
    // Put back straight after the click, before any assertion, so later tests copy normally.
    WizardFileCopier = CopyOneTableFile;
    // The failed group is marked × with a note, and the groups after it still run.
    EXPECT_EQ(ResultRows(Dialog.lvResult),
              (QStringList{QStringLiteral("登録名簿ファイル|×|コピー失敗"), QStringLiteral("ランクファイル|○|")}));
    // The failed copy leaves the live table byte for byte as it was.
    EXPECT_EQ(TUtilityWorld::Bytes(World.Data() + MeiboFileName), Live);
}

TEST(UtilityWizardTest, RestoreIntoANewFolderMakesItTheDataFolderWithTheShippedRankList)
{
    TUtilityWorld World;
    const QString Backup = MakeBackup(World, {3, 4});
    // Without a rank list in the backup, the restore has to take the one under the program folder.
    QFile::remove(Backup + QStringLiteral("Rank.mtd"));
    WriteFile(ProgramPath + QStringLiteral("Common/History/Rank.mtd"), "shipped rank list");
    const QString NewFolder = World.Path(QStringLiteral("restored/"));
    TScriptedBoxes Boxes("Yes,Yes");
    TMainForm Form(SettingsPath);
    Form.show();
    bool Seen = false;
    // Clicking bbtnRestore opens the restore dialog modally and does not return until that dialog
    // closes. This zero timer runs inside that dialog's event loop and drives it. Seen shows that
    // it found the dialog, and the ASSERT after the click fails if it did not.
    QTimer::singleShot(0, [&] {
        auto* Dialog = qobject_cast<TRestoreData*>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Seen = true;
        Dialog->edtSrc->setText(Backup);
        // Chooses a destination other than the data folder, so the data path can be switched.
        Dialog->rbSelectDataPath->click();
        Dialog->edtDest->setText(NewFolder);
        Dialog->btnRestoreClick();
        EXPECT_TRUE(Dialog->chkChangeDataPath->isChecked());
        Dialog->btncloseClick();
    });
    Form.bbtnRestore->click();
    ASSERT_TRUE(Seen);
    // Both the DataPath global and COMMON/DataPath in the settings file must now name the new
    // folder.
    EXPECT_EQ(DataPath, NewFolder);
    EXPECT_EQ(TMemIniFile(SettingsFileName()).ReadString(QStringLiteral("COMMON"), QStringLiteral("DataPath"), {}),
              NewFolder);
    EXPECT_EQ(SqlRows(NewFolder + MeiboFileName, "SELECT RecNo FROM Meibo ORDER BY RecNo"), (QStringList{"3", "4"}));
    EXPECT_EQ(TUtilityWorld::Bytes(NewFolder + QStringLiteral("Rank.mtd")), QByteArray("shipped rank list"));
}

// Each page of both wizards shows its texts whole, and the wizards keep one size, inside a screen
// 1,280 px wide with their buttons, also for a data folder whose path is far wider than the screen.
TEST(UtilityWizardTest, EveryPageShowsItsTextsWholeAndKeepsOneSize)
{
    TUtilityWorld World;
    World.MakeTable(TDataTable::Meibo, {0, 1});
    // The templates' rows are the longest of the result lists.
    WriteFile(World.Data() + QStringLiteral("LPRHis.tpl"), "history template");
    WriteFile(World.Data() + QStringLiteral("LPAMeibo.tpl"), "directory template");
    {
        TScriptedBoxes Boxes;
        TMainForm Form(SettingsPath);
        Form.show();
        // Each of the four pages is laid out by processEvents before its labels are measured and
        // its screenshot is saved.
        for (int Page = 0; Page < 4; ++Page) {
            Form.pgctlUtility->setCurrentIndex(Page);
            QApplication::processEvents();
            ExpectLabelsWhole(Form, QStringLiteral("page %1").arg(Page));
            SaveScreenshot(Form, QStringLiteral("UtilMainForm-%1").arg(Page));
        }
        // An idle bar reads as a bar, not as an empty edit box.
        for (const QProgressBar* Bar : Form.findChildren<QProgressBar*>()) {
            EXPECT_EQ(Bar->text(), QStringLiteral("0%")) << Bar->objectName().toStdString();
            // Compared with an edit box's Base colour, since an idle bar shows the same 0% text.
            EXPECT_NE(Bar->palette().color(QPalette::Base), Form.edtDestDataPath->palette().color(QPalette::Base))
                << Bar->objectName().toStdString();
        }
    }
    QString Long = World.Path(QStringLiteral("d"));
    // Pads with x so the folder path, with its final slash, is 235 characters long; the ASSERT
    // checks that total.
    Long += QString(234 - Long.size(), u'x') + u'/';
    ASSERT_EQ(Long.size(), 235);
    QDir().mkpath(Long);
    WriteFile(Long + QStringLiteral("Rank.mtd"), "rank");
    // The first call records the wizard's size in First, which starts out invalid; each later call
    // must match it. Every call also checks the frame width against 1280 px and that each visible
    // push button lies wholly inside the dialog.
    const auto ExpectOneSizeOnScreen = [](QDialog& Wizard, QSize& First, const QString& Where) {
        if (!First.isValid())
            First = Wizard.size();
        EXPECT_EQ(Wizard.size(), First) << Where.toStdString();
        EXPECT_LE(Wizard.frameGeometry().width(), 1280) << Where.toStdString();
        for (const QPushButton* Button : Wizard.findChildren<QPushButton*>())
            if (Button->isVisibleTo(&Wizard)) {
                EXPECT_TRUE(Wizard.rect().contains(QRect(Button->mapTo(&Wizard, QPoint()), Button->size())))
                    << Where.toStdString() << ": " << Button->objectName().toStdString();
            }
    };
    // Labels and screenshots are checked only for the ordinary data folder; the long one checks
    // size and placement.
    for (const QString& Data : {World.Data(), Long}) {
        const bool Whole = Data == World.Data();
        DataPath = Data;
        TScriptedBoxes Boxes("Yes,Yes,Yes,Yes");
        TBackupData Backup(SettingsPath, nullptr);
        Backup.show();
        // With the long data folder, the default destination inside it is kept, and Saved records
        // whichever path is used.
        if (Whole)
            Backup.edtDest->setText(World.Path(QStringLiteral("saved")));
        const QString Saved = Backup.edtDest->text();
        QSize Size;
        for (int Step = 0; Step < 3; ++Step) {
            QApplication::processEvents();
            const QString Where = QStringLiteral("backup %1 from %2").arg(Step).arg(Data);
            ExpectOneSizeOnScreen(Backup, Size, Where);
            if (Whole) {
                ExpectLabelsWhole(Backup, Where);
                SaveScreenshot(Backup, QStringLiteral("BackupData-%1").arg(Step));
            }
            // The third call is made on the result page, and the wizard must stay there.
            Step == 0 ? Backup.btnNextClick() : Backup.btnBackupClick();
        }
        EXPECT_EQ(Backup.pgctlBackup->currentIndex(), 2);
        // A path too long for the panel is there whole for the pointer.
        EXPECT_EQ(Backup.pnlConfirmationDest->toolTip(), Backup.pnlConfirmationDest->text());
        TRestoreData Restore(nullptr);
        Restore.show();
        Restore.edtSrc->setText(Saved);
        Restore.rbSelectDataPath->click();
        // For the long case, the restore destination also sits inside the long folder.
        Restore.edtDest->setText(Whole ? World.Path(QStringLiteral("restored")) : Data + QStringLiteral("restored"));
        // Cleared so the restore wizard is measured against its own first size.
        Size = {};
        for (int Step = 0; Step < 2; ++Step) {
            QApplication::processEvents();
            const QString Where = QStringLiteral("restore %1 from %2").arg(Step).arg(Data);
            ExpectOneSizeOnScreen(Restore, Size, Where);
            if (Whole) {
                ExpectLabelsWhole(Restore, Where);
                SaveScreenshot(Restore, QStringLiteral("RestoreData-%1").arg(Step));
            }
            Restore.btnRestoreClick();
        }
        EXPECT_EQ(Restore.pgctlRestore->currentIndex(), 1);
    }
}

// Shown as a modal dialog is, the destination's whole path is in view with the caret after it and
// nothing selected: a key typed first adds to the path instead of replacing it.
TEST(UtilityWizardTest, TheBackupAndRestorePathsOpenWithTheCaretAtTheirEnd)
{
    TUtilityWorld World;
    const auto CaretAtEnd = [](QLineEdit* Edit) {
        QApplication::processEvents();
        EXPECT_TRUE(Edit->hasFocus()) << Edit->objectName().toStdString();
        EXPECT_FALSE(Edit->hasSelectedText()) << Edit->selectedText().toStdString();
        EXPECT_EQ(Edit->cursorPosition(), Edit->text().size());
    };
    {
        TBackupData Dialog(SettingsPath, nullptr);
        // exec() blocks in the dialog's own loop; the timer runs there, checks the caret once the
        // dialog is shown, and reject() ends exec().
        QTimer::singleShot(0, &Dialog, [&] {
            CaretAtEnd(Dialog.edtDest);
            Dialog.reject();
        });
        Dialog.exec();
    }
    {
        TRestoreData Dialog(nullptr);
        QTimer::singleShot(0, &Dialog, [&] {
            CaretAtEnd(Dialog.edtSrc);
            Dialog.reject();
        });
        Dialog.exec();
    }
}

// The confirmation page reads as one line each: needed size "KB" "／", free space "KB".
TEST(UtilityWizardTest, TheBackupConfirmationSetsTheNeededSizeApartFromTheFreeSpace)
{
    TUtilityWorld World;
    World.MakeTable(TDataTable::Meibo, {0, 1});
    TBackupData Dialog(SettingsPath, nullptr);
    Dialog.show();
    Dialog.edtDest->setText(World.Path(QStringLiteral("saved")));
    Dialog.btnNextClick();
    ASSERT_EQ(Dialog.pgctlBackup->currentIndex(), 1);
    QApplication::processEvents();
    const QLabel* Slash = nullptr;
    // Looks for the slash label on the confirmation page only; if several match, the last one
    // wins.
    for (const QLabel* Label : Dialog.pgctlBackup->currentWidget()->findChildren<QLabel*>())
        if (Label->text() == QStringLiteral("／"))
            Slash = Label;
    ASSERT_NE(Slash, nullptr);
    EXPECT_TRUE(Slash->isVisible());
    // On the needed size's line, after it, and before the free space's line.
    const QRect Need = Dialog.pnlNeedSize->geometry();
    // The slash's vertical centre lies within half the needed-size line's height, so it sits on
    // that line. It is to the right of the size, and above the free-space line.
    EXPECT_GT(Slash->geometry().left(), Need.right());
    EXPECT_LT(std::abs(Slash->geometry().center().y() - Need.center().y()), Need.height() / 2);
    EXPECT_LT(Slash->geometry().bottom(), Dialog.pnlFreeSize->geometry().top());
}

// The templates' rows have the longest names of both lists; neither list cuts them short.
TEST(UtilityWizardTest, TheTemplatesRowsAreReadableInBothResultLists)
{
    TUtilityWorld World;
    World.MakeTable(TDataTable::Meibo, {0, 1});
    WriteFile(World.Data() + QStringLiteral("LPRHis.tpl"), "history template");
    WriteFile(World.Data() + QStringLiteral("LPAMeibo.tpl"), "directory template");
    const auto ExpectWhole = [](const QTreeWidget* List, const QString& Which) {
        SCOPED_TRACE(Which.toStdString());
        int Templates = 0;
        for (int I = 0; I < List->topLevelItemCount(); ++I) {
            const QString Name = List->topLevelItem(I)->text(0);
            if (!Name.startsWith(QStringLiteral("一覧表カスタムテンプレートファイル")))
                continue;
            ++Templates;
            const int Needed = List->fontMetrics().horizontalAdvance(Name);
            // A name wider than the column as first laid out is what this is about.
            EXPECT_GT(Needed, 240 - 2 * List->style()->pixelMetric(QStyle::PM_HeaderMargin)) << Needed;
            EXPECT_GE(List->header()->sectionSize(0), Needed) << Name.toStdString();
            // The view draws a cell's text inside a margin on either side.
            const QRect Cell = List->visualRect(List->model()->index(I, 0));
            // One pixel past the focus-frame margin on each side is taken as the room a cell keeps
            // around its text.
            const int Margin = List->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, List) + 1;
            EXPECT_GE(Cell.width() - 2 * Margin, Needed) << Name.toStdString();
        }
        // Exactly two rows must be templates: the two .tpl files written above.
        EXPECT_EQ(Templates, 2);
    };
    // Three replies cover the boxes of the backup and the restore below.
    TScriptedBoxes Boxes("Yes,Yes,Yes");
    const QString Saved = World.Path(QStringLiteral("saved/"));
    {
        // The backup wizard is closed before the restore opens, by leaving this scope.
        TBackupData Backup(SettingsPath, nullptr);
        Backup.show();
        Backup.edtDest->setText(Saved);
        Backup.btnNextClick();
        Backup.btnBackupClick();
        ASSERT_EQ(Backup.pgctlBackup->currentIndex(), 2);
        QApplication::processEvents();
        ExpectWhole(Backup.lvResult, QStringLiteral("backup"));
    }
    TRestoreData Restore(nullptr);
    Restore.show();
    Restore.edtSrc->setText(Saved);
    Restore.btnRestoreClick();
    ASSERT_EQ(Restore.pgctlRestore->currentIndex(), 1);
    QApplication::processEvents();
    ExpectWhole(Restore.lvResult, QStringLiteral("restore"));
}
