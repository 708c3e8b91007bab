#include "transfer/common/LeftFiles.h"

#include "main/common/ProgramFiles.h"
#include "platform/db/Table.h"
#include "platform/sys/ProgramStarts.h"
#include "platform/sys/SafeWrite.h"
#include "transfer/common/TableCopy.h"

#include <QDir>
#include <QFileInfo>

void RemoveLeftTableFiles(const QString& DataFolder)
{
    RemoveLeftTableFiles(DataFolder,
                         EarliestProgramStart({QStringLiteral("VxRelvo16"), QStringLiteral("VxUtil16")}, DataFolder)
                             .value_or(QDateTime::currentDateTime()));
}

void RemoveLeftTableFiles(const QString& DataFolder, const QDateTime& Before)
{
    const QString Data = QDir::cleanPath(QFileInfo(DataFolder).absoluteFilePath());
    if (Data.isEmpty() || !QFileInfo(Data).isDir())
        return;
    // The data folder itself is a restore's destination; its safety and import folders are the
    // destinations of the copies made before a change, and hold the repair's copy of a table.
    QStringList Destinations{Data};
    const QStringList Backups = QDir(Data).entryList({QStringLiteral("backup*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& Name : Backups)
        Destinations << Data + u'/' + Name;
    for (const QString& Dest : std::as_const(Destinations)) {
        (void)RemoveLeftTemporaries(Dest, Before);
        (void)RemoveLeftStaging(Dest, Before);
    }
    // A backup goes into a folder of the data folder named after its time: a killed one's staging
    // is inside it.
    const QFileInfoList Folders = QDir(Data).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& Folder : Folders)
        if (!Folder.isSymLink() && !Folder.fileName().startsWith(QStringLiteral("backup")))
            (void)RemoveLeftStaging(Folder.absoluteFilePath(), Before);
    // A journal is judged by its header and the table's lock, not by its age: a writer killed a
    // moment ago leaves one as dead as one of last year.
    for (const QString& Name : {RecvHisFileName, MeiboFileName})
        (void)RemoveDeadJournal(Data + u'/' + Name);
    // The pick lists a conversion writes: a save cut short leaves its temporary file beside the list.
    for (const QString& Name : QStringList{RankFileName} + SelItemFileNames)
        RemoveSafeWriteTemporaries(Data + u'/' + Name, Before);
}
