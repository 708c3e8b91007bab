#include "main/settings/OwnedFiles.h"

#include "main/common/ProductInfo.h"
#include "main/common/ProgramFiles.h"
#include "main/settings/Settings.h"
#include "platform/sys/Folders.h"

#include <QDir>

QList<TFolderFiles> OwnedFiles(const QString& DataFolder, const QString& SettingsFolder)
{
    QList<TFolderFiles> Files;
    if (!DataFolder.isEmpty()) {
        Files.append({DataFolder, OwnedDataFilePatterns});
        // The copies kept before an import or a utility command are the only ones there are.
        for (const QString& Backup :
             {ImportRecvHisBackupFolder, ImportMeiboBackupFolder, OptimizeBackupFolder, RepairBackupFolder})
            Files.append({DataFolder + Backup, {QStringLiteral("*")}});
    }
    // Every file of the settings folder is the program's, unless the user made it the data folder
    // too, where earlier exports lie beside the tables.
    if (!SettingsFolder.isEmpty())
        Files.append({SettingsFolder,
                      DataFolder.isEmpty() || !IsSameFile(SettingsFolder, DataFolder)
                          ? QStringList{QStringLiteral("*")}
                          : QStringList{QStringLiteral("*.ini"), QStringLiteral("*.pwd"), QStringLiteral("*.tpl")}});
    return Files;
}

bool IsOwnedFile(const QString& Path, const QString& DataFolder, const QString& SettingsFolder)
{
    return IsFileOfFolders(Path, OwnedFiles(DataFolder, SettingsFolder));
}

QString OwnedFileRefusal(const QString& Path)
{
    return QDir::toNativeSeparators(Path) + QStringLiteral("\r\nは ") + ProductName +
           QStringLiteral(" が使用しているファイルのため  \r\n出力先に指定できません  ");
}
