/*
 * Makes a safety copy of the data folder's table files before a command changes them in place, and
 * checks that no other program holds a table the command is about to touch. SaveTablesBeforeChange
 * refuses only while the main program runs. Otherwise it measures every listed file at once,
 * creates an owner-only destination folder and copies each table's list on its own. TablesFree
 * stops at the first held file and tells the user through InUseText.
 */
#include "utility/tables/TableSafety.h"

#include "main/common/ProductInfo.h"
#include "main/common/ProgramFiles.h"
#include "platform/db/Table.h"
#include "platform/msg/CoreMessage.h"
#include "platform/sys/Folders.h"
#include "utility/start/UtilFolders.h"
#include "utility/start/UtilityRunning.h"

#include <QDir>

namespace Utility {

const QStringList& RecvHisFileList = RecvHisTableFiles;
const QStringList& MeiboFileList = MeiboTableFiles;
// Unlike the two lists above, which are references to the ProgramFiles lists, these three are
// lists of their own built here; RankFileList holds a single name.
const QStringList RankFileList{RankFileName};
const QStringList SelItemFileList = SelItemFileNames;
const QStringList TemplateFileList{RecvHisTemplateFile, MeiboTemplateFile};

// Holds MeasureBackup unless something assigns another measure to it.
TMeasure MeasureTableFiles = MeasureBackup;

bool SaveTablesBeforeChange(const QString& FolderName)
{
    // The only refusal: the caller must not go on changing tables the main program may be using.
    if (IsMainProgramRunning())
        return false;
    const QString Dest = DataPath + FolderName;
    // Every file is measured in one pass, so a shortage of room means no table is copied at all.
    const QStringList All = RecvHisFileList + MeiboFileList + RankFileList + SelItemFileList + TemplateFileList;
    const TBackupMeasure Measure = MeasureTableFiles(Dest, All, DataPath);
    // A needed size of zero means there is nothing to copy; the command still goes ahead.
    if (Measure.NeededSize == 0) {
        (void)CoreMessageBox(QStringLiteral("バックアップするファイルがありませんでした  "), ProductName,
                             MB_OK | MB_ICONINFORMATION);
        return true;
    }
    // Too little room is reported, but the command proceeds without a copy, so true is returned
    // here as well.
    if (!Measure.Fits()) {
        (void)CoreMessageBox(QStringLiteral("バックアップを取るための空き容量が足りません  "), ProductName,
                             MB_OK | MB_ICONINFORMATION);
        return true;
    }
    // A folder that cannot be created is also reported without stopping the command.
    if (!CreateOwnerOnlyFolder(Dest)) {
        (void)CoreMessageBox(QStringLiteral("バックアップ先のフォルダーが作成できませんでした  "), ProductName,
                             MB_OK | MB_ICONERROR);
        return true;
    }
    // Each table goes whole or not at all, so the copy of an earlier run is never half replaced.
    for (const QStringList* List :
         {&RecvHisFileList, &MeiboFileList, &RankFileList, &SelItemFileList, &TemplateFileList})
        (void)CopyTableFiles(DataPath, Dest, *List);
    return true;
}

QString InUseText(const QString& FileName, const QString& Command)
{
    // %1 is the file name and %2 the command's name as the caller passes it.
    return QStringLiteral("「%1」は他のプログラムが使用しているため、%2できませんでした  \r\n"
                          "そのプログラムを終了してから、もう一度実行してください  ")
        .arg(FileName, Command);
}

bool TablesFree(const QString& Folder, const QStringList& FileNames, const QString& Command)
{
    for (const QString& Name : FileNames) {
        // Only the first held file is reported; later names are not checked once one is found.
        if (TableFileInUse(Folder + Name)) {
            (void)CoreMessageBox(InUseText(Name, Command), ProductName, MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

} // namespace Utility
