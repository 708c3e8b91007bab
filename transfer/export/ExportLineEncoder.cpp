/*
 * Turns one row of a batch into the CP932 bytes of its export line. The constructor resolves each
 * layout entry once into an item: its export index, whether it opens a new column, and the source
 * field whose trimmed UTF-8 is the whole item, if there is one. Append walks those items, copying
 * such fields straight through the character cache and making the rest as text. When BindDblQuote
 * is set, each column is quoted as it closes. A false answer leaves Out as it was, so the caller
 * can make the line again as text.
 */
#include "transfer/export/ExportLineEncoder.h"

#include "transfer/export/ExportRowBatch.h"

TExportLineEncoder::TExportLineEncoder(int Source, const TFieldShape& Shape, const TExportLayout& Layout,
                                       const TExportSettings& Settings)
    : FSource(Source), FSettings(Settings)
{
    for (qsizetype I = 0; I < Layout.size(); ++I) {
        TItem Item;
        Item.Index = Layout[I].ItemIndex;
        // The first entry never opens a column, even with ColumnNo > 0, so the line never starts
        // with a comma.
        Item.NewColumn = I > 0 && Layout[I].ColumnNo > 0;
        if (const char* Field = TrimmedItemField(Source, Item.Index))
            Item.Field = Shape.Index.value(QString::fromLatin1(Field), -1);
        FItems.push_back(Item);
    }
}

bool TExportLineEncoder::Append(const TRowBatch& Batch, int Row, const TFieldValues* Entry, QByteArray& Out)
{
    // Start lets a failing item take the whole line back out of Out.
    const qsizetype Start = Out.size();
    qsizetype ColumnStart = Start;
    for (const TItem& Item : FItems) {
        if (Item.NewColumn) {
            Quote(Out, ColumnStart);
            Out += ',';
            ColumnStart = Out.size();
        }
        if (!AppendItem(Item, Batch, Row, Entry, Out)) {
            Out.truncate(Start);
            return false;
        }
    }
    // The last column is closed here; a layout without items appends nothing.
    if (!FItems.empty())
        Quote(Out, ColumnStart);
    return true;
}

bool TExportLineEncoder::AppendItem(const TItem& Item, const TRowBatch& Batch, int Row, const TFieldValues* Entry,
                                    QByteArray& Out)
{
    if (Item.Field >= 0)
        return FCharacters.AppendUtf8(TrimmedBytes(Batch.Bytes(Row, Item.Field)), Out);
    // The caller's items of a call no entry answers are empty.
    if (FSource == ExportSourceHistory && ReadsCallerEntry(Item.Index) && !Entry)
        return true;
    const TBatchRecord Record(Batch, Row);
    const QString Text = FSource == ExportSourceMeibo ? FormatDirectoryItem(Item.Index, Record, FSettings)
                                                      : FormatHistoryItem(Item.Index, Record, Entry, FSettings);
    bool Substituted = false;
    // A substituted character also fails the line, so that it is made again as text, where its
    // substitutes are counted.
    return FCharacters.Append(Text, Out, Substituted) && !Substituted;
}

void TExportLineEncoder::Quote(QByteArray& Out, qsizetype ColumnStart)
{
    if (!FSettings.BindDblQuote)
        return;
    // No byte of a CP932 character's second half is the quote's: its bytes are the text's quotes.
    FColumn.resize(0); // keeps its room
    // The column is copied out because Out is rewritten from ColumnStart; the bytes a"b come back
    // as "a""b".
    FColumn.append(Out.constData() + ColumnStart, Out.size() - ColumnStart);
    Out.truncate(ColumnStart);
    Out += '"';
    for (const char Byte : FColumn) {
        if (Byte == '"')
            Out += '"';
        Out += Byte;
    }
    Out += '"';
}
