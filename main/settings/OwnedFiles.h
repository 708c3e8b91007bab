#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TFolderFiles;

// The files that are the program's own: of the data folder its tables, pick lists, call spool and
// the import's files (what else a user keeps there, an earlier export, is the user's), and
// everything in the settings folder. Either folder empty: none there.
[[nodiscard]] QList<TFolderFiles> OwnedFiles(const QString& DataFolder, const QString& SettingsFolder);

// Whether a write at Path, a place the user chose, would go over one of those files or over anything
// in a folder the programs made: a sub-folder of the data folder (backups, the utility's copies,
// address books), the settings folder and everything under it, the single-instance folders, the
// address-book product's books. Links are followed and folders compared as they really are; a hard
// link anywhere to such a file is that file. Every writer of a file the user named asks this first.
[[nodiscard]] bool IsOwnedFile(const QString& Path, const QString& DataFolder, const QString& SettingsFolder);

// What the user is told when the place chosen is such a file.
[[nodiscard]] QString OwnedFileRefusal(const QString& Path);
