// What the running-program check reads of /proc: the uptime line and a process's stat line. Of any
// bytes, an uptime is a time since boot that turns into milliseconds, and a start a count of ticks
// that does; a stat line put together from the input, whose command may hold any bytes, spaces and
// parentheses among them, gives back exactly the start written into it.

#include "FuzzSupport.h"
#include "platform/sys/ProgramStarts.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Raw = FuzzBytes(Data, Size);
    if (const std::optional<double> Seconds = UptimeSeconds(Raw))
        VX_FUZZ_CHECK(std::isfinite(*Seconds) && *Seconds >= 0 && *Seconds * 1000 < 9.2e18);
    if (const std::optional<qint64> Ticks = StatStartTicks(Raw))
        VX_FUZZ_CHECK(*Ticks >= 0 && *Ticks <= std::numeric_limits<qint64>::max() / 1000);

    TFuzzInput In(Data, Size);
    const quint32 Hundredths = In.Number<quint32>();
    const QByteArray Uptime = QByteArray::number(Hundredths / 100) + '.' +
                              QByteArray::number(Hundredths % 100).rightJustified(2, '0') + " 4711.08\n";
    const std::optional<double> Seconds = UptimeSeconds(Uptime);
    VX_FUZZ_CHECK(Seconds.has_value() && std::llround(*Seconds * 100) == Hundredths);

    // The kernel writes the command as the program named itself, cut to 15 bytes, but keeps no byte out.
    const QByteArray Command = In.Bytes(In.Byte() % 64).replace('\0', ' ');
    const quint64 Start = In.Number<quint64>() >> 12;
    QByteArray Stat = QByteArray::number(In.Number<quint16>()) + " (" + Command + ") " + "RSDZT"[In.Byte() % 5];
    for (int Field = 4; Field <= 52; ++Field)
        Stat += ' ' + (Field == 22 ? QByteArray::number(Start) : QByteArray::number(In.Number<quint16>()));
    const std::optional<qint64> Ticks = StatStartTicks(Stat + '\n');
    VX_FUZZ_CHECK(Ticks.has_value() && quint64(*Ticks) == Start);
    return 0;
}
