// A table file whose definition rows (_meta) are damaged, of any rows: opening it under an index the
// input names either refuses with the table's own error or gives a table whose every row reads, as
// many as the file holds; neither way is anything in the file changed.
//
// Input: an index name, then one definition row a line, its columns separated by "|": Kind, Position,
// Name, Type, Size, Fields, IsPrimary, IsUnique, CaseInsensitive, Value.

#include "FuzzSupport.h"
#include "platform/db/Table.h"

#include <sqlite3.h>

namespace {

const QString& Folder()
{
    static const QString Path = FreshFolder(QStringLiteral("meta"));
    return Path;
}

// A table of three rows, made once; each input starts from its bytes.
const QByteArray& Seed()
{
    static const QByteArray Bytes = [] {
        TSession Session;
        TTable Table(Session);
        Table.SetDatabaseName(Folder());
        Table.SetTableName(QStringLiteral("Seed.DB"));
        Table.CreateTable({{{QStringLiteral("Id"), TFieldType::AutoInc, 0},
                            {QStringLiteral("Name"), TFieldType::String, 20},
                            {QStringLiteral("When"), TFieldType::DateTime, 0}},
                           {{QString(), QStringLiteral("Id"), true, true, false},
                            {QStringLiteral("Name"), QStringLiteral("Name"), false, false, true}}});
        Table.Open();
        for (const QString& Name : {QStringLiteral("甲"), QStringLiteral("b"), QStringLiteral("C")}) {
            Table.Append();
            Table.FieldByName(QStringLiteral("Name")).SetAsString(Name);
            Table.Post();
        }
        Table.Close();
        return ReadFuzzFile(Folder() + QStringLiteral("Seed.DB"));
    }();
    return Bytes;
}

// The definition rows bound as values, never run as statements.
bool WriteMeta(const QString& File, const QList<QByteArray>& Rows)
{
    sqlite3* Db = nullptr;
    bool Ok = sqlite3_open(QFile::encodeName(File).constData(), &Db) == SQLITE_OK &&
              sqlite3_exec(Db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; BEGIN; DELETE FROM _meta", nullptr,
                           nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* Insert = nullptr;
    Ok = Ok && sqlite3_prepare_v2(Db, "INSERT INTO _meta VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", -1, &Insert,
                                  nullptr) == SQLITE_OK;
    for (const QByteArray& Row : Rows) {
        if (!Ok || Row.isEmpty())
            continue;
        const QList<QByteArray> Columns = SplitInput(Row, "|", 10);
        for (int I = 0; I < 10; ++I) {
            if (I == 1 || I == 4 || (I >= 6 && I <= 8))
                sqlite3_bind_int(Insert, I + 1, Columns[I].toInt());
            else
                sqlite3_bind_text(Insert, I + 1, Columns[I].constData(), int(Columns[I].size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(Insert);
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    Ok = Ok && sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(Db);
    return Ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QList<QByteArray> Lines = FuzzBytes(Data, Size).split('\n');
    const QString File = Folder() + QStringLiteral("Fuzz.DB");
    WriteFuzzFile(File, Seed());
    if (!WriteMeta(File, Lines.mid(1)))
        return 0;
    const QByteArray Before = ReadFuzzFile(File);
    {
        TSession Session;
        Session.SetBusyTimeout(0);
        TTable Table(Session);
        Table.SetDatabaseName(Folder());
        Table.SetTableName(QStringLiteral("Fuzz.DB"));
        Table.SetIndexName(QString::fromUtf8(Lines.value(0)));
        try {
            Table.Open();
            const int Count = Table.RecordCount();
            VX_FUZZ_CHECK(Count == 3);
            int Walked = 0;
            for (Table.First(); !Table.Eof(); Table.Next(), ++Walked)
                for (int I = 0; I < Table.FieldCount(); ++I)
                    (void)Table.Fields(I).AsString();
            VX_FUZZ_CHECK_EQ(Walked, Count);
        } catch (const EDatabaseError&) {
            // The table's own refusal, which the program words for the user.
        }
    }
    VX_FUZZ_CHECK(ReadFuzzFile(File) == Before);
    return 0;
}
