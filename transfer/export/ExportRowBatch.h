#pragma once

#include "transfer/export/ExportItems.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TRowView;
class TTable;

// TrimBlanks on UTF-8: every code unit up to the space is one byte of its own there.
[[nodiscard]] inline std::string_view TrimmedBytes(std::string_view Text)
{
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= 0x20)
        Text.remove_prefix(1);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= 0x20)
        Text.remove_suffix(1);
    return Text;
}

// The rows of one read of an export's walk, every field in the table's order, copied as the table
// hands them over into one run of bytes: a row makes no value of its own per field, and the room
// is kept from batch to batch.
class TRowBatch
{
public:
    explicit TRowBatch(TTable& Table);
    void Clear();
    void Add(const TRowView& Row);
    [[nodiscard]] int Size() const { return FFields > 0 ? static_cast<int>(FCells.size()) / FFields : 0; }
    // A text field's UTF-8 bytes; empty for a number.
    [[nodiscard]] std::string_view Bytes(int Row, int Field) const
    {
        const TCell& Cell = At(Row, Field);
        return std::string_view(FBytes).substr(Cell.Offset, Cell.Size);
    }
    // A number field as the table keeps it: days for a date-time, else an integer.
    [[nodiscard]] double Number(int Row, int Field) const { return At(Row, Field).Number; }
    [[nodiscard]] qint64 Integer(int Row, int Field) const { return At(Row, Field).Integer; }
    [[nodiscard]] const TFieldShape& Shape() const { return FShape; }

private:
    struct TCell
    {
        std::size_t Offset = 0;
        std::size_t Size = 0;
        double Number = 0;
        qint64 Integer = 0;
    };
    [[nodiscard]] const TCell& At(int Row, int Field) const
    {
        return FCells[static_cast<std::size_t>(Row) * static_cast<std::size_t>(FFields) +
                      static_cast<std::size_t>(Field)];
    }
    TFieldShape FShape;
    int FFields = 0;
    std::string FBytes;
    std::vector<TCell> FCells;
};

// A row of a batch read as a table's fields read: for the items made as text.
class TBatchRecord final : public TFieldValues
{
public:
    TBatchRecord(const TRowBatch& Batch, int Row) : FBatch(Batch), FRow(Row) {}
    [[nodiscard]] QString Text(const QString& Field) const override;
    [[nodiscard]] double DateTime(const QString& Field) const override;

private:
    const TRowBatch& FBatch;
    int FRow;
};
