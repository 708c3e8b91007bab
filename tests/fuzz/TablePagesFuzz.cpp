// The page reader of the table salvage on any bytes: it asks only for bytes inside the file, a page
// at most at a time, and every record it hands over has one value a field, each of the field's
// type, the integer key being the row's number. The seeds are small table files with long rows
// spilling into overflow pages, freed pages, a first page gone and a cut.

#include "FuzzSupport.h"
#include "platform/db/TablePages.h"

#include <cmath>
#include <limits>

namespace {

TTableDef SeedDef()
{
    return {{{QStringLiteral("Id"), TFieldType::Integer, 0},
             {QStringLiteral("Name"), TFieldType::String, 20},
             {QStringLiteral("When"), TFieldType::DateTime, 0},
             {QStringLiteral("Flag"), TFieldType::Boolean, 0},
             {QStringLiteral("Note"), TFieldType::Memo, 0}},
            {{QString(), QStringLiteral("Id"), true, true, false}}};
}

bool Is32(const QVariant& Value)
{
    return Value.typeId() == QMetaType::LongLong && Value.toLongLong() >= std::numeric_limits<qint32>::min() &&
           Value.toLongLong() <= std::numeric_limits<qint32>::max();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray File(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    TTablePages Pages(File.size(), [&File](qint64 Offset, qint64 Length) {
        VX_FUZZ_CHECK(Offset >= 0 && Length > 0 && Offset + Length <= File.size());
        VX_FUZZ_CHECK(Length <= 65536);
        return File.mid(Offset, Length);
    });
    qint64 Taken = 0;
    const TTablePages::TFound Found =
        Pages.ReadRecords(SeedDef(), QStringLiteral("Fuzz"), [&Taken](qint64 RowId, const QVariantList& Values) {
            ++Taken;
            VX_FUZZ_CHECK(Values.size() == 5);
            VX_FUZZ_CHECK(Is32(Values[0]) && Values[0].toLongLong() == RowId);
            VX_FUZZ_CHECK(Values[1].typeId() == QMetaType::QString && Values[4].typeId() == QMetaType::QString);
            VX_FUZZ_CHECK(Values[2].typeId() == QMetaType::Double && std::isfinite(Values[2].toDouble()));
            VX_FUZZ_CHECK(Is32(Values[3]));
        });
    VX_FUZZ_CHECK(Found.Records == Taken);
    VX_FUZZ_CHECK((Found.Records > 0) == (Found.PageSize > 0));
    return 0;
}
