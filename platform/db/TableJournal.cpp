#include "platform/db/Table.h"
#include "platform/db/TableInternal.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

// With synchronous=FULL SQLite writes a new journal's header with its magic zeroed and fills it in
// only when it first syncs the journal, before it touches the table. A writer killed before that
// (a long index build whose pages all fit in the cache) leaves a journal that SQLite reads as not
// hot, by its zero first byte: the table is as it was, and the journal, as large as the pages the
// writer changed, stays beside it for good. A live writer's journal looks just the same until its
// first sync, so one goes only while this process holds the table's write lock.

using namespace TableInternal;

namespace {

enum class TJournalHeader
{
    Missing,
    Dead,
    Live
};

TJournalHeader JournalHeader(const QString& Journal)
{
    const QFileInfo Info(Journal);
    if (Info.isSymLink() || !Info.exists())
        return TJournalHeader::Missing;
    QFile In(Journal);
    // One that cannot be read is left for SQLite to judge.
    if (!Info.isFile() || !In.open(QIODevice::ReadOnly))
        return TJournalHeader::Live;
    const QByteArray Magic = In.read(8);
    return Magic.count('\0') == Magic.size() ? TJournalHeader::Dead : TJournalHeader::Live;
}

} // namespace

bool RemoveDeadJournal(const QString& TableFile)
{
    const QString Journal = TableFile + QStringLiteral("-journal");
    if (JournalHeader(Journal) != TJournalHeader::Dead || !QFileInfo(TableFile).isFile())
        return false;
    try {
        TRawDb Db(TableFile, SQLITE_OPEN_READWRITE);
        // Whoever holds the lock is at work on the table: the journal is theirs, and nobody waits here.
        sqlite3_busy_timeout(Db.Db, 0);
        if (sqlite3_exec(Db.Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        // Taking the lock rolled back a journal that had become hot meanwhile; one a writer made
        // hot between that and the lock is still SQLite's to roll back.
        const bool Removed = JournalHeader(Journal) == TJournalHeader::Dead && QFile::remove(Journal);
        sqlite3_exec(Db.Db, "ROLLBACK", nullptr, nullptr, nullptr);
        return Removed;
    } catch (const EDatabaseError&) {
        return false;
    }
}
