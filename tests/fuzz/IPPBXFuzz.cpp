// VxComm3ip.ini and the "VxComm3ip" file that points at its folder, of any bytes. The folder is one
// under Pelmar/ or none; the values the dialog shows, taken as it takes its edits, stay the same
// when taken again, and once they pass its check they are written and read back as they were, the
// name and password of a kind without them kept as the file had them.
//
// Input: the settings, then optionally "\n===VxComm3ip===\n" and the pointer file.

#include "FuzzSupport.h"
#include "main/settings/IPPBXIni.h"
#include "main/settings/Settings.h"
#include "platform/sys/Folders.h"

namespace {

QStringList Fields(const TIPPBXValues& V)
{
    return {V.From, V.Host, V.Telno, V.User, V.Password};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes = FuzzBytes(Data, Size);
    const QList<QByteArray> Files = SplitInput(Bytes, "\n===VxComm3ip===\n", 2);
    FuzzScratchFolder();
    const QString Folder = IPPBXPathFromPointer(Files[1]);
    if (!Folder.isEmpty()) {
        const QString Pelmar = QDir::cleanPath(GetCommonAppDataFolder() + QStringLiteral("Pelmar"));
        VX_FUZZ_CHECK(QDir::cleanPath(Folder).startsWith(Pelmar + QLatin1Char('/')));
        VX_FUZZ_CHECK(!Folder.contains(QLatin1Char('\n')) && !Folder.contains(QLatin1Char('\r')));
    }

    TMemIniFile Ini = FuzzIni(Files[0]);
    const TIPPBXValues Stored = LoadIPPBXSettings(Ini);
    const TIPPBXValues Typed = NormalizeIPPBXValues(Stored);
    VX_FUZZ_CHECK_EQ(Fields(NormalizeIPPBXValues(Typed)), Fields(Typed));
    const bool WithUser = IPPBXKindHasUser(Size % 2 == 0 ? 220 : 200);
    if (CheckIPPBXValues(Typed, WithUser))
        return 0;
    WriteIPPBXSettings(Ini, Typed, WithUser);
    VX_FUZZ_CHECK(Ini.RefusedWrites().isEmpty());
    TIPPBXValues Expected = Typed;
    if (!WithUser) {
        Expected.User = Stored.User;
        Expected.Password = Stored.Password;
    }
    VX_FUZZ_CHECK_EQ(Fields(LoadIPPBXSettings(FuzzIni(Ini.ToBytes()))), Fields(Expected));
    return 0;
}
