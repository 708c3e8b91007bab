/*
 * Answers whether the destination directory already holds a search number, so the copy can skip
 * entries it knows. When the destination starts empty, the numbers are gathered into hash sets
 * through Add as rows are posted; otherwise each number is looked up in the table by its SchTel1
 * and SchTel2 indexes, and Add does nothing. When Shared() holds, both fields feed and search the
 * first set only.
 */
#include "utility/convert/KnownNumbers.h"

#include "main/common/CommonText.h"
#include "platform/db/Table.h"
#include "platform/text/Cp932.h"

namespace Utility {

namespace {

const QString RecNo = QStringLiteral("RecNo");
const std::array<QString, 2> NumberFields = {QStringLiteral("SchTel1"), QStringLiteral("SchTel2")};

} // namespace

// The mode is fixed once, from the record count at construction. Field pointers and sizes are
// cached for Add and KnowsNumber.
TKnownNumbers::TKnownNumbers(TTable& Dest) : FDest(Dest), FInMemory(Dest.RecordCount() == 0)
{
    for (size_t I = 0; I < FFields.size(); ++I) {
        FFields[I].Field = &Dest.FieldByName(NumberFields[I]);
        FFields[I].Size = FFields[I].Field->Size();
    }
}

size_t TKnownNumbers::THash::operator()(const QString& Text) const noexcept
{
    return std::hash<std::u16string_view>()(
        std::u16string_view(reinterpret_cast<const char16_t*>(Text.constData()), static_cast<size_t>(Text.size())));
}

bool TKnownNumbers::Knows(const QString& First, const QString& Second)
{
    QString A = TrimBlanks(First);
    QString B = TrimBlanks(Second);
    // For example, Knows("", "0312") moves the second number to A and does a single look-up.
    if (A.isEmpty()) {
        A = B;
        B.clear();
    }
    return (!A.isEmpty() && KnowsNumber(A)) || (!B.isEmpty() && KnowsNumber(B));
}

bool TKnownNumbers::KnowsNumber(const QString& Number)
{
    if (FInMemory) {
        for (size_t I = 0; I < (Shared() ? 1 : FFields.size()); ++I) {
            const TNumbers& Field = FFields[I];
            // A number whose length doubled passes the field's size is cut by Cp932Left to
            // Field.Size before the search. For example, 10 characters against a size of 20 are
            // used as they stand.
            if (Field.Numbers.contains(Number.size() * 2 <= Field.Size ? Number : Cp932Left(Number, Field.Size)))
                return true;
        }
        return false;
    }
    for (const QString& Index : NumberFields)
        if (FDest.LookupKey(Index, {Number}, RecNo).isValid())
            return true;
    return false;
}

void TKnownNumbers::Add(TTable& Row)
{
    if (!FInMemory)
        return;
    for (size_t I = 0; I < FFields.size(); ++I) {
        // The destination's fields were found as the run began.
        TField& Field = &Row == &FDest ? *FFields[I].Field : Row.FieldByName(NumberFields[I]);
        if (QString Number = Field.AsString(); !Number.isEmpty())
            FFields[Shared() ? 0 : I].Numbers.insert(std::move(Number));
    }
}

} // namespace Utility
