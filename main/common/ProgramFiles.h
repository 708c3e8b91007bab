#pragma once

#include <QString>
#include <QStringList>

// Every name the two programs make in the data folder and the settings folder, in one place, so
// that what decides which files are the programs' own (main/settings/OwnedFiles) and the parts that
// make them never disagree. A folder's name keeps its trailing "/".

// The data folder: tables, pick lists, the call spool.
inline const QString RecvHisFileName = QStringLiteral("RecvHis.DB");
inline const QString MeiboFileName = QStringLiteral("Meibo.DB");
// An address book's table, in a book folder of its own.
inline const QString AdrsFileName = QStringLiteral("Adrs.DB");
inline const QString RankFileName = QStringLiteral("Rank.mtd");
inline const QStringList SelItemFileNames = {QStringLiteral("SelItem1.mtd"), QStringLiteral("SelItem2.mtd"),
                                             QStringLiteral("SelItem3.mtd")};
inline const QString CallSpoolFileName = QStringLiteral("RecvQueue.spool");
inline const QString CallSpoolFolderListName = QStringLiteral("RecvQueue.folders");

// The data folder: the import's refused lines, its mark of a run cut short, its backups.
inline const QString ImportErrorFileName = QStringLiteral("InError.txt");
inline const QString ImportUnfinishedFileName = QStringLiteral("Import.unfinished");
inline const QString ImportRecvHisBackupFolder = QStringLiteral("backupRH.imp/");
inline const QString ImportMeiboBackupFolder = QStringLiteral("backupMB.imp/");

// The data folder: the list print's templates; the utility's safety folders, one per command.
inline const QString RecvHisTemplateFile = QStringLiteral("LPRHis.tpl");
inline const QString MeiboTemplateFile = QStringLiteral("LPAMeibo.tpl");
inline const QString OptimizeBackupFolder = QStringLiteral("backup.opt/");
inline const QString RepairBackupFolder = QStringLiteral("backup.rep/");

// The settings folder.
inline const QString SettingsIniName = QStringLiteral("VxRelvo16.ini");
inline const QString PrinterFileName = QStringLiteral("LstPrint.pi");
inline const QString CustomColorsFile = QStringLiteral("CstmClr.ini");
inline const QString ExportPasswordFileName = QStringLiteral("FExport.pwd");

// The data folder's files that are the programs' own, as OwnedFiles matches them.
inline const QStringList OwnedDataFilePatterns = {
    QStringLiteral("*.DB"), QStringLiteral("*.mtd"),  QStringLiteral("*.spool"), QStringLiteral("*.folders"),
    ImportErrorFileName,    ImportUnfinishedFileName, RecvHisTemplateFile,       MeiboTemplateFile};
