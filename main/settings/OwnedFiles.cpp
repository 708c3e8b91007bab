#include "main/settings/OwnedFiles.h"

#include "main/common/ProductInfo.h"
#include "main/common/ProgramFiles.h"
#include "main/identify/FbEditions.h"
#include "main/settings/Settings.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SingleInstance.h"
#include "platform/sys/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <fts.h>
#include <optional>
#include <sys/stat.h>

namespace {

QString FolderOf(const QString& File)
{
    return File.isEmpty() ? QString() : QFileInfo(File).absolutePath();
}

// The folders everything below which the programs made: every sub-folder of the data folder (the
// copies kept before an import or a utility command, the start-up backups, address books kept
// there), the settings folder whole, the single-instance claims wherever the session keeps them,
// and the address-book product's books. Found on disk, so a folder a later version adds is covered.
QStringList OwnedTrees(const QString& DataFolder, const QString& SettingsFolder)
{
    QStringList Trees;
    const bool SettingsApart =
        !SettingsFolder.isEmpty() && (DataFolder.isEmpty() || !IsSameFile(SettingsFolder, DataFolder));
    for (const QString& Folder : {DataFolder, SettingsFolder}) {
        if (Folder.isEmpty())
            continue;
        const QFileInfoList Subs =
            QDir(Folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& Sub : Subs)
            Trees << Sub.absoluteFilePath();
    }
    if (SettingsApart)
        Trees << SettingsFolder;
    Trees << FolderOf(TSingleInstance::LockFilePath(MAIN_INSTANCE_NAME))
          << FolderOf(TSingleInstance::ServerPath(MAIN_INSTANCE_NAME));
    for (int Series = 0; Series < FbSeriesCount; ++Series) {
        QString Books = FbDataPaths[Series];
        if (Books.isEmpty()) {
            const QString FbSettings = FindFbSettingsFolder(FbProgramNames[Series]);
            if (!FbSettings.isEmpty())
                Books = ReadFbDataPath(Series, FbSettings);
        }
        if (!Books.isEmpty())
            Trees << Books + QStringLiteral("Adrs");
    }
    Trees.removeAll(QString());
    return Trees;
}

// Whether a file of Tree is another name of Target: a hard link. Only the tree's own file system is
// walked, never a mount inside it, and no link is followed.
bool TreeHoldsInode(const QString& Tree, const struct stat& Target)
{
    QByteArray Root = QFile::encodeName(Tree);
    // A hard link never crosses file systems: a tree on another one is not walked at all.
    struct stat RootInfo
    {
    };
    if (::stat(Root.constData(), &RootInfo) != 0 || RootInfo.st_dev != Target.st_dev)
        return false;
    char* Roots[] = {Root.data(), nullptr};
    FTS* Walk = ::fts_open(Roots, FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, nullptr);
    if (Walk == nullptr)
        return false;
    bool Found = false;
    while (FTSENT* Entry = ::fts_read(Walk)) {
        if (Entry->fts_info == FTS_F && Entry->fts_statp->st_dev == Target.st_dev &&
            Entry->fts_statp->st_ino == Target.st_ino) {
            Found = true;
            break;
        }
    }
    ::fts_close(Walk);
    return Found;
}

bool IsInOwnedTree(const QString& Path, const QString& DataFolder, const QString& SettingsFolder)
{
    const QString Final = FollowUserLinks(Path);
    if (Final.isEmpty())
        return false;
    const QStringList Trees = OwnedTrees(DataFolder, SettingsFolder);
    QList<TFileId> Roots;
    for (const QString& Tree : Trees)
        if (const std::optional<TFileId> Id = FileIdOf(Tree))
            Roots << *Id;
    // The data folder's own files go by their names (OwnedFiles): an earlier export there is the
    // user's. Its sub-folders are ours, even where the settings folder holds the data folder.
    const std::optional<TFileId> DataId = FileIdOf(DataFolder);
    if (DataId)
        Roots.removeAll(*DataId);
    const std::optional<TFileId> Target = FileIdOf(Final);
    if (Target && (Roots.contains(*Target) || Target == DataId))
        return true;
    // The nearest folder above the target that is there. A sub-folder of the data folder not made
    // yet is one the programs may make next.
    QString Parent = QFileInfo(Final).absolutePath();
    bool Missing = false;
    while (!QFileInfo(Parent).isDir() && QFileInfo(Parent).absolutePath() != Parent) {
        Parent = QFileInfo(Parent).absolutePath();
        Missing = true;
    }
    if (Missing && DataId && FileIdOf(Parent) == DataId)
        return true;
    // Then each folder above it as it really is, links and other spellings aside, up to the data
    // folder or the root.
    for (QString Level = QFileInfo(Parent).canonicalFilePath(); !Level.isEmpty();) {
        const std::optional<TFileId> Id = FileIdOf(Level);
        if (Id && Roots.contains(*Id))
            return true;
        if (Id && Id == DataId)
            break;
        const QString Up = QFileInfo(Level).absolutePath();
        if (Up == Level)
            break;
        Level = Up;
    }
    // A hard link elsewhere to a file of the trees is that file.
    struct stat Info
    {
    };
    if (::stat(QFile::encodeName(Final).constData(), &Info) != 0 || !S_ISREG(Info.st_mode) || Info.st_nlink < 2)
        return false;
    for (const QString& Tree : Trees)
        if (TreeHoldsInode(Tree, Info))
            return true;
    return false;
}

} // namespace

QList<TFolderFiles> OwnedFiles(const QString& DataFolder, const QString& SettingsFolder)
{
    QList<TFolderFiles> Files;
    if (!DataFolder.isEmpty()) {
        Files.append({DataFolder, OwnedDataFilePatterns});
        // The copies kept before an import or a utility command are the only ones there are; named
        // here too, so that a target there is refused before the folder is made.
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
    return IsFileOfFolders(Path, OwnedFiles(DataFolder, SettingsFolder)) ||
           IsInOwnedTree(Path, DataFolder, SettingsFolder);
}

QString OwnedFileRefusal(const QString& Path)
{
    return QDir::toNativeSeparators(Path) + QStringLiteral("\r\nは ") + ProductName +
           QStringLiteral(" が使用しているファイルのため  \r\n出力先に指定できません  ");
}
