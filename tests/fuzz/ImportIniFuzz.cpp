// The import window's settings on any VxRelvo16.ini: the destination is one of the two tables, the
// file remembered is one that exists (here "%FILE%" stands for one), and what is saved reads back as
// the same settings.

#include "FuzzSupport.h"
#include "transfer/import/ImportSettings.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString Folder = FuzzScratchFolder();
    const QString Existing = Folder + QStringLiteral("import.csv");
    if (!QFileInfo::exists(Existing))
        WriteFuzzFile(Existing, "a,b\n");
    QByteArray Bytes = FuzzBytes(Data, Size);
    TMemIniFile Ini = FuzzIni(Bytes.replace("%FILE%", QFile::encodeName(Existing)));
    const TFileImportSettings Read = ReadFileImportSettings(Ini);
    VX_FUZZ_CHECK(Read.ImportDest == TImportDest::RecvHis || Read.ImportDest == TImportDest::Meibo);
    VX_FUZZ_CHECK(Read.File.isEmpty() || QFileInfo(Read.File).isFile());
    WriteFileImportSettings(Ini, Read);
    VX_FUZZ_CHECK(ReadFileImportSettings(FuzzIni(Ini.ToBytes())) == Read);
    return 0;
}
