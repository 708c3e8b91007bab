// A directory row and display conditions of any texts: the query conditions of the display
// conditions, which the directory list counts and walks with, select the row exactly when the row
// test passes it, which the export and print lists apply to each row they read.

#include "FuzzSupport.h"
#include "directory/search/MeiboSchCond.h"
#include "platform/db/Table.h"
#include "platform/db/TableQuery.h"

namespace {

const char* const Columns[] = {"SchTel1", "SchTel2",  "Tdfkn",     "Adrs1",    "Adrs2",
                               "Adrs3",   "CorpKana", "CorpKanji", "NameKana", "NameKanji"};

// The fields the conditions read, of any length, and the one row the table holds. Indexed, each
// field is indexed as the directory's is (the names without ASCII case), so that the searches seek
// on the indexes' ranges as the directory's do.
TTable& Directory(bool Indexed)
{
    static TTable Tables[2];
    TTable& Table = Tables[Indexed ? 1 : 0];
    if (!Table.Active()) {
        TTableDef Def{{{QStringLiteral("RecNo"), TFieldType::Integer, 0}},
                      {{QString(), QStringLiteral("RecNo"), true, true, false}}};
        for (const char* Column : Columns) {
            Def.Fields.append({QLatin1String(Column), TFieldType::Memo, 0});
            const bool Name = QByteArray(Column).endsWith("Kana") || QByteArray(Column).endsWith("Kanji");
            if (Indexed && (Name || QByteArray(Column).startsWith("SchTel")))
                Def.Indexes.append({QLatin1String(Column), QLatin1String(Column), false, false, Name});
        }
        Table.SetDatabaseName(FuzzScratchFolder());
        Table.SetTableName(Indexed ? QStringLiteral("MeiboIndexed.DB") : QStringLiteral("Meibo.DB"));
        Table.CreateTable(Def);
        Table.Open();
        Table.Append();
        Table.Post();
    }
    return Table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TFuzzInput Input(Data, Size);
    const std::uint8_t Flags = Input.Byte();
    const QList<QByteArray> Pieces = SplitInput(Input.Rest(), QByteArrayLiteral("\x01"), 16);
    // The texts as the table holds them: UTF-8, so what the row test sees is what SQLite compares.
    QStringList Texts;
    for (const QByteArray& Piece : Pieces)
        Texts << QString::fromUtf8(Piece);

    TTable& Table = Directory(Flags & 4);
    Table.First();
    Table.Edit();
    for (int I = 0; I < 10; ++I)
        Table.FieldByName(QLatin1String(Columns[I])).SetAsString(Texts[I]);
    Table.Post();
    // The row as read back from the table.
    TMeiboRowKeys Row;
    QString TMeiboRowKeys::*const Fields[] = {
        &TMeiboRowKeys::SchTel1,  &TMeiboRowKeys::SchTel2,  &TMeiboRowKeys::Tdfkn,    &TMeiboRowKeys::Adrs1,
        &TMeiboRowKeys::Adrs2,    &TMeiboRowKeys::Adrs3,    &TMeiboRowKeys::CorpKana, &TMeiboRowKeys::CorpKanji,
        &TMeiboRowKeys::NameKana, &TMeiboRowKeys::NameKanji};
    for (int I = 0; I < 10; ++I)
        Row.*Fields[I] = Table.FieldByName(QLatin1String(Columns[I])).AsString();

    TMeiboSearchCondition Condition;
    Condition.HasConditions = Flags & 1;
    Condition.OrMode = Flags & 2;
    Condition.Tel = Texts[10];
    Condition.Adrs = Texts[11];
    Condition.CorpKana = Texts[12];
    Condition.CorpKanji = Texts[13];
    Condition.NameKana = Texts[14];
    Condition.NameKanji = Texts[15];
    if (Flags & 8)
        Condition.CutToWidths();

    const bool ByQuery = CountRows(Table, MeiboQueryConditions(Condition)) == 1;
    const bool ByTest = MeiboRowMatches(Condition, Row);
    if (ByQuery != ByTest) {
        std::fprintf(stderr, "query %d, row test %d\n", ByQuery, ByTest);
        for (int I = 0; I < 16; ++I)
            std::fprintf(stderr, "  %d: %s\n", I, qPrintable(FuzzShow(Texts[I])));
    }
    VX_FUZZ_CHECK(ByQuery == ByTest);
    return 0;
}
