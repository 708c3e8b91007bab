#pragma once

#include "platform/text/Cp932Characters.h"
#include "transfer/export/ExportItems.h"

#include <QByteArray>
#include <vector>

class TRowBatch;

// The CP932 bytes of a record's line, made from a batch's row as the table handed it over: an item
// that is a field's trimmed text goes from its UTF-8 straight to the line's bytes; the others are
// made as text, as the text line makes them, and their characters added from the same cache.
class TExportLineEncoder
{
public:
    // Shape is that of the source's rows (RecvHis or Meibo, by Source).
    TExportLineEncoder(int Source, const TFieldShape& Shape, const TExportLayout& Layout,
                       const TExportSettings& Settings);
    // Appends Row's line to Out; Entry is the history row's caller record, null for none. False, with
    // nothing appended, when a value holds a character CP932 lacks or the converter must see whole:
    // such a line is made as text, where its substitutes are counted.
    [[nodiscard]] bool Append(const TRowBatch& Batch, int Row, const TFieldValues* Entry, QByteArray& Out);

private:
    struct TItem
    {
        int Index = 0;  // the export item
        int Field = -1; // the source's field whose trimmed text is the item, or -1
        bool NewColumn = false;
    };
    [[nodiscard]] bool AppendItem(const TItem& Item, const TRowBatch& Batch, int Row, const TFieldValues* Entry,
                                  QByteArray& Out);
    void Quote(QByteArray& Out, qsizetype ColumnStart);

    int FSource;
    const TExportSettings& FSettings;
    std::vector<TItem> FItems;
    TCp932Characters FCharacters;
    QByteArray FColumn; // a quoted column's bytes while its quotes are doubled
};
