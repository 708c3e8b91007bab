/*
 * Copies table rows into a batch and reads them back as field values. Add lays out each row's
 * cells in table field order. Text fields append their UTF-8 to one shared string and keep its
 * offset and size; date-times keep a double, and other fields an integer. TBatchRecord finds a
 * field by name through the shape and converts the stored cell to the form asked for.
 */
#include "transfer/export/ExportRowBatch.h"

#include "platform/db/Table.h"
#include "platform/db/TableQuery.h"

namespace {

bool IsTextType(TFieldType Type)
{
    return Type == TFieldType::String || Type == TFieldType::Memo;
}

QString FromUtf8(std::string_view Bytes)
{
    return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

} // namespace

// The field count is read once here; Add reads that many fields from each row.
TRowBatch::TRowBatch(TTable& Table) : FShape(TFieldShape::Of(Table)), FFields(Table.FieldCount()) {}

void TRowBatch::Clear()
{
    FBytes.clear();
    FCells.clear();
}

void TRowBatch::Add(const TRowView& Row)
{
    for (int Field = 0; Field < FFields; ++Field) {
        TCell Cell;
        if (IsTextType(FShape.Types.at(Field))) {
            const std::string_view Text = Row.Text(Field);
            // An offset, not a view, is kept, because a later append may move FBytes.
            Cell.Offset = FBytes.size();
            Cell.Size = Text.size();
            FBytes.append(Text);
        } else if (FShape.Types.at(Field) == TFieldType::DateTime) {
            Cell.Number = Row.Number(Field);
        } else {
            Cell.Integer = Row.Integer(Field);
        }
        FCells.push_back(Cell);
    }
}

QString TBatchRecord::Text(const QString& Field) const
{
    const int I = FBatch.Shape().IndexOf(Field);
    // An unknown field reads as empty text.
    if (I < 0)
        return {};
    const TFieldType Type = FBatch.Shape().Types.at(I);
    if (IsTextType(Type))
        return FromUtf8(FBatch.Bytes(FRow, I));
    // A number is formatted from the cell kind its type was stored as: a double for a date-time,
    // else an integer.
    return StoredValueText(Type, Type == TFieldType::DateTime ? QVariant(FBatch.Number(FRow, I))
                                                              : QVariant(FBatch.Integer(FRow, I)));
}

double TBatchRecord::DateTime(const QString& Field) const
{
    const int I = FBatch.Shape().IndexOf(Field);
    if (I < 0)
        return 0;
    const TFieldType Type = FBatch.Shape().Types.at(I);
    if (IsTextType(Type))
        return FromUtf8(FBatch.Bytes(FRow, I)).toDouble();
    return Type == TFieldType::DateTime ? FBatch.Number(FRow, I) : static_cast<double>(FBatch.Integer(FRow, I));
}
