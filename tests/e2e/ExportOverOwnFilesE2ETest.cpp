// The export's save prompt answered with a table of the data folder, a link to one, the copy kept
// before an import or a name the programs make later: the export is refused and nothing is written.
#include "tests/support/ProgramHarness.h"
#include "tests/support/TransferWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

TEST(ExportOverOwnFilesE2ETest, ALiveTableOrALinkToItIsNoTarget)
{
    TProgramHarness Program;
    const QString Meibo = Program.DataFolder() + QStringLiteral("Meibo.DB");
    const QString Link = Program.TempPath(QStringLiteral("rireki.csv"));
    const QString Backup = Program.DataFolder() + QStringLiteral("backupMB.imp/Meibo.DB");
    const QString Unfinished = Program.DataFolder() + QStringLiteral("Import.unfinished");
    const QString PickList = Program.DataFolder() + QStringLiteral("SelItem1.mtd");
    const QStringList Targets = {Meibo, Link, Backup, Unfinished, PickList};
    // Under "すべてのファイル", which adds no extension.
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Targets.join(QStringLiteral("|3,")) + "|3");
    // The notice that no CD drive is there; for each try "export all?" and the refusal.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,OK,Yes,OK,Yes,OK,Yes,OK,Yes,OK"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345678")), 0);
    ASSERT_TRUE(Program.WaitForRows(1));
    ASSERT_TRUE(QFile::link(Program.DataFolder() + QStringLiteral("RecvHis.DB"), Link));
    ASSERT_TRUE(QDir().mkpath(Program.DataFolder() + QStringLiteral("backupMB.imp")));
    ASSERT_TRUE(QFile::copy(Meibo, Backup));
    const QByteArray BackupBytes = Bytes(Backup);
    const QStringList Entries = Program.Rows(QStringLiteral("SELECT COUNT(*) FROM Meibo"), QStringLiteral("Meibo.DB"));
    ASSERT_EQ(Entries.size(), 1);

    OpenHistoryExportList(Program);
    if (HasFatalFailure())
        return;
    const QString Refused =
        QStringLiteral("\r\nは Tolvane１６ が使用しているファイルのため  \r\n出力先に指定できません  ");
    for (const QString& Target : Targets) {
        Program.AnswerDialog(QStringLiteral("RecvHisFileExportList"), {}, QStringLiteral("btnExport"));
        ASSERT_TRUE(Program.WaitForBox(Target + Refused)) << qPrintable(Target);
    }

    EXPECT_EQ(Program.Rows(QStringLiteral("SELECT COUNT(*) FROM Meibo"), QStringLiteral("Meibo.DB")), Entries);
    EXPECT_EQ(Program.Rows(QStringLiteral("SELECT COUNT(*) FROM RecvHis")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    EXPECT_EQ(Bytes(Backup), BackupBytes);
    EXPECT_FALSE(QFileInfo::exists(Unfinished));
    EXPECT_FALSE(QFileInfo::exists(PickList));
    // A call after the refusals still finds its tables.
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345679")), 0);
    EXPECT_TRUE(Program.WaitForRows(2));
    for (const QJsonObject& Box : Program.Boxes()) {
        EXPECT_FALSE(Box.value(QStringLiteral("text")).toString().contains(QStringLiteral("オープンできませんでした")));
    }
}

} // namespace
