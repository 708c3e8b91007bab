#pragma once

#include "main/common/ProgramFiles.h"
#include "transfer/common/TableCopy.h"

#include <QString>
#include <QStringList>
#include <functional>

// The files of the data folder that the utility's safety copies, backups and restores carry, and
// the safety copy a command makes before it changes the tables in place.
namespace Utility {

// The two tables' lists begin with their data and primary-index files.
extern const QStringList& RecvHisFileList;
extern const QStringList& MeiboFileList;
extern const QStringList RankFileList;
extern const QStringList SelItemFileList;
extern const QStringList TemplateFileList;

// How a copy is measured; tests put a full disk in its place.
using TMeasure =
    std::function<TBackupMeasure(const QString& DestFolder, const QStringList& Names, const QString& SourceFolder)>;
extern TMeasure MeasureTableFiles;

// Copies the data folder's files into DataPath + FolderName, telling the user when there is nothing
// to copy, too little room or no folder; the command goes on without the copy then. False only
// when the main program has started meanwhile: the command must stop.
[[nodiscard]] bool SaveTablesBeforeChange(const QString& FolderName);

// What the user is told of a table file that another program is at work on: Command (as the
// message names it: "修復", "最適化") is not run on it.
[[nodiscard]] QString InUseText(const QString& FileName, const QString& Command);
// Whether the tables FileNames of Folder are free for Command: a table that another program holds
// (a lock, the journal of a writer still at work) is told to the user, and the command does not
// start, for a copy, rebuild or restore of it would take that program's unfinished work for the
// table, or throw away what it commits next.
[[nodiscard]] bool TablesFree(const QString& Folder, const QStringList& FileNames, const QString& Command);

} // namespace Utility
