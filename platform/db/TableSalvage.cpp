#include "platform/db/Table.h"
#include "platform/db/TableImpl.h"
#include "platform/db/TablePages.h"

#include <QFile>
#include <optional>
#include <sqlite3.h>

// The rebuild of a damaged file. SQLite reaches a row only through the pages above it, so one bad
// root, interior or first page hides every row of the table; the rows are read here from the file's
// pages themselves, each record that fits the caller's definition kept, and the new file is made
// from that definition alone. The damaged file only proves itself a table of ours where it still
// can: a definition that still reads must be the caller's, and its password is the new file's.

using namespace TableInternal;

namespace {

// The rows the damaged file's indexes still count, the most of them; none when none can be read.
std::optional<qint64> RowsCounted(const QString& File, const TTableDef& Def, const QString& Name)
{
    std::optional<qint64> Held;
    try {
        TRawDb Source(File, SQLITE_OPEN_READONLY);
        for (const TIndexDef& Index : Def.Indexes) {
            if (Index.Primary)
                continue;
            const QByteArray Sql = (QStringLiteral("SELECT count(*) FROM ") + Quote(Name) +
                                    QStringLiteral(" INDEXED BY ") + Quote(IndexSqlName(Name, Index)))
                                       .toUtf8();
            sqlite3_stmt* Statement = nullptr;
            if (TableInternal::PrepareV2(Source.Db, Sql.constData(), -1, &Statement, nullptr) == SQLITE_OK &&
                TableInternal::Step(Statement) == SQLITE_ROW)
                Held = std::max(Held.value_or(0), qint64(sqlite3_column_int64(Statement, 0)));
            sqlite3_finalize(Statement);
        }
    } catch (const EDatabaseError&) {
    }
    return Held;
}

// The rows going into the new file, one statement for all; a row whose key is there already is a
// second copy of it, and the first one found stays.
class TRowWriter
{
public:
    TRowWriter(TRawDb& Db, const TTableDef& Def, const QString& Name) : FDb(Db)
    {
        QStringList Columns;
        // Without an integer key the row keeps its number as a plain rowid, and with it its order.
        if (RowNumberField(Def) < 0)
            Columns << QStringLiteral("rowid");
        for (const TFieldDef& Field : Def.Fields)
            Columns << Quote(Field.Name);
        const QByteArray Sql =
            (QStringLiteral("INSERT INTO ") + Quote(Name) + QStringLiteral(" (") + Columns.join(QStringLiteral(", ")) +
             QStringLiteral(") VALUES (") + QStringList(Columns.size(), QStringLiteral("?")).join(u',') + u')')
                .toUtf8();
        FWithRowId = RowNumberField(Def) < 0;
        if (TableInternal::PrepareV2(Db.Db, Sql.constData(), -1, &FStatement, nullptr) != SQLITE_OK)
            Db.Fail(QString::fromUtf8(sqlite3_errmsg(Db.Db)));
    }
    ~TRowWriter() { sqlite3_finalize(FStatement); }
    TRowWriter(const TRowWriter&) = delete;
    TRowWriter& operator=(const TRowWriter&) = delete;

    void Write(qint64 RowId, const QVariantList& Values)
    {
        int Position = 1;
        if (FWithRowId)
            sqlite3_bind_int64(FStatement, Position++, RowId);
        for (const QVariant& Value : Values) {
            if (Value.typeId() == QMetaType::QString) {
                const QByteArray Text = Value.toString().toUtf8();
                sqlite3_bind_text64(FStatement, Position++, Text.constData(), sqlite3_uint64(Text.size()),
                                    SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if (Value.typeId() == QMetaType::Double) {
                sqlite3_bind_double(FStatement, Position++, Value.toDouble());
            } else {
                sqlite3_bind_int64(FStatement, Position++, Value.toLongLong());
            }
        }
        const int Rc = TableInternal::Step(FStatement);
        const int Extended = sqlite3_extended_errcode(FDb.Db);
        sqlite3_reset(FStatement);
        if (Rc == SQLITE_DONE)
            ++Saved;
        else if (Extended == SQLITE_CONSTRAINT_PRIMARYKEY || Extended == SQLITE_CONSTRAINT_ROWID)
            ++Repeated;
        else if ((Rc & 0xff) == SQLITE_CONSTRAINT)
            ++Refused;
        else
            FDb.Fail(QString::fromUtf8(sqlite3_errstr(Rc)));
    }
    [[nodiscard]] qint64 Steps() const { return sqlite3_stmt_status(FStatement, SQLITE_STMTSTATUS_VM_STEP, 0); }

    qint64 Saved = 0;
    qint64 Repeated = 0;
    qint64 Refused = 0;

private:
    TRawDb& FDb;
    sqlite3_stmt* FStatement = nullptr;
    bool FWithRowId = false;
};

QStringList Answers(TRawDb& Db, const QString& Sql)
{
    QStringList Result;
    sqlite3_stmt* Statement = nullptr;
    if (TableInternal::PrepareV2(Db.Db, Sql.toUtf8().constData(), -1, &Statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(Statement);
        Db.Fail(QString::fromUtf8(sqlite3_errmsg(Db.Db)));
    }
    int Rc;
    while ((Rc = TableInternal::Step(Statement)) == SQLITE_ROW)
        Result << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0)));
    sqlite3_finalize(Statement);
    if (Rc != SQLITE_DONE)
        Db.Fail(QString::fromUtf8(sqlite3_errstr(Rc)));
    return Result;
}

} // namespace

TTable::TSalvageCount TTable::TImpl::Salvage(const TTableDef& Def,
                                             const std::function<void(const QString& NewFile)>& BeforeRename,
                                             const QString& Password)
{
    const QString Table = LockForReplacement();
    QString Temporary;
    try {
        // The pages of another program's transaction are no damage: read here, they would be
        // rows it may yet take back, and the file put in place would lose those it commits.
        if (TableFileInUse(Table))
            throw EDatabaseError(QStringLiteral("Table %1 is in use by another process").arg(Table), SQLITE_BUSY);
        bool Known = false;
        QString Protection = Password;
        try {
            Connect(false, Table);
            ReadDefinition();
            Known = true;
            Protection = FPassword;
            CheckOwnTable(Def, Table);
        } catch (const EForeignTableError&) {
            throw;
        } catch (const EDatabaseError& Error) {
            // A definition that reads and whose password this session lacks is another program's
            // table; one that cannot be read at all is the damage being repaired.
            if ((Error.Code() & 0xff) == SQLITE_AUTH)
                throw;
            // A schema that still reads tells a file of ours whose definition is gone from another
            // program's file, whose rows may well have the shape of ours.
            std::optional<TSchemaCheck> Check;
            try {
                if (FDb)
                    Check = CheckSchema(FDb, Def, SqlTableName(), Table);
            } catch (const EDatabaseError&) {
            }
            if (Check && !Check->Foreign.isEmpty())
                throw EForeignTableError(QStringLiteral("Table %1 holds what its definition does not: %2")
                                             .arg(Table, Check->Foreign.join(QStringLiteral(", "))));
            Known = Known || Check.has_value();
        }
        Disconnect();
        const QString Name = SqlTableName();

        QFile In(Table);
        if (!In.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Cannot read %1").arg(Table));
        TTablePages Pages(In.size(), [&In](qint64 Offset, qint64 Length) {
            return In.seek(Offset) ? In.read(Length) : QByteArray();
        });
        Temporary = TemporaryNameBeside(Table);
        WriteTableFile(Temporary, Def, Name, Protection, false);
        TRawDb Out(Temporary, SQLITE_OPEN_READWRITE);
        Out.Exec(QStringLiteral("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536; BEGIN"));
        TRowWriter Writer(Out, Def, Name);
        const TTablePages::TFound Found =
            Pages.ReadRecords(Def, HasAutoInc(Def) ? Name : QString(),
                              [&Writer](qint64 RowId, const QVariantList& Values) { Writer.Write(RowId, Values); });
        if (!Known && Found.Records == 0)
            throw EForeignTableError(QStringLiteral("Table %1 holds no row of its definition").arg(Table));
        // A number an auto-increment field gave stays given, even when its row is gone.
        if (Found.Sequence)
            Out.Exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, %1) WHERE name = %2; "
                                    "INSERT INTO sqlite_sequence (name, seq) SELECT %2, %1 WHERE changes() = 0")
                         .arg(*Found.Sequence)
                         .arg(u'\'' + QString(Name).replace(u'\'', QStringLiteral("''")) + u'\''));
        for (const TIndexDef& Index : Def.Indexes)
            if (!Index.Primary)
                Out.Exec(IndexSql(Def, Name, Index));
        Out.Exec(QStringLiteral("COMMIT"));
        const QStringList Integrity = Answers(Out, QStringLiteral("PRAGMA integrity_check"));
        if (Integrity != QStringList{QStringLiteral("ok")})
            Out.Fail(QStringLiteral("The rebuilt table does not check out: ") + Integrity.join(QStringLiteral("; ")));
        if (Answers(Out, QStringLiteral("SELECT count(*) FROM ") + Quote(Name)).value(0).toLongLong() != Writer.Saved)
            Out.Fail(QStringLiteral("The rebuilt table lacks rows it was given"));

        TSalvageCount Count;
        Count.Saved = Writer.Saved;
        Count.Steps = Found.Pages + Writer.Steps();
        const std::optional<qint64> Held = RowsCounted(Table, Def, Name);
        Count.Lost = Held ? std::max(*Held, Writer.Saved + Writer.Refused) - Writer.Saved : -1;
        // Nothing gained is no reason to give up the old file, which may still be read some other way.
        if (Count.Saved == 0 && Count.Lost != 0)
            throw EDatabaseError(QStringLiteral("No row of %1 could be read").arg(Table));
        Out.Close();
        In.close();
        if (BeforeRename)
            BeforeRename(Temporary);
        PutTableFileInPlace(Temporary, Table);
        Temporary.clear();
        EndRebuild(Temporary);
        return Count;
    } catch (...) {
        EndRebuild(Temporary);
        throw;
    }
}
