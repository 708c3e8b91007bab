// The device libraries' own settings files (VxComm3.ini, VxComm3ip.ini) of any bytes, as the line reads
// them when it opens: every value is one line's, never carrying a line break into the next key; names
// are found whatever their case; and of two equal keys the first stands, so that nothing appended to a
// file the program wrote changes what it set.

#include "FuzzSupport.h"
#include "peers/vxcomm/LibrarySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes = FuzzBytes(Data, Size);
    const QList<QByteArray> Names = SplitInput(Bytes, "\n", 3);
    const std::string Section = vxcomm::Trimmed(Names[0].toStdString());
    const std::string Key = vxcomm::Trimmed(Names[1].toStdString());

    vxcomm::TLibrarySettings Settings;
    Settings.Parse(Bytes.toStdString());
    const std::string Value = Settings.Read(Section, Key);
    VX_FUZZ_CHECK(Value.find('\n') == std::string::npos && Value.find('\r') == std::string::npos);
    VX_FUZZ_CHECK(Settings.Read(vxcomm::LowerAscii(Section), vxcomm::LowerAscii(Key)) == Value);

    vxcomm::TLibrarySettings Written;
    Written.Parse("[Modem]\nDevice=/dev/ttyUSB0\n" + Bytes.toStdString());
    VX_FUZZ_CHECK(Written.Read("MODEM", "device") == "/dev/ttyUSB0");
    return 0;
}
