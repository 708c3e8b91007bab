/*
 * Works out every figure the version dialog shows, without the dialog: both device libraries'
 * versions and adapter-kind counts, the system name from an os-release file and uname, and the
 * memory figures from a meminfo file. The collector fills one TVersionInfoParams for the dialog to
 * take. The text helpers turn those numbers and a TMemoryStatus into display strings, so reading
 * and formatting can be tested apart. A missing or malformed file gives a fallback text or an
 * invalid status, not an error.
 */
#include "main/help/VerInfoData.h"

#include "main/device/VxComm.h"
#include "main/settings/Settings.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <sys/utsname.h>

TVersionInfoParams CollectVersionInfoParams(const TSettings& Chosen, const QString& LibraryFolder)
{
    TVersionInfoParams Params;
    Params.AdapterExtend = Chosen.AdapterExtend;
    // IPPBX chooses which slot describes the library already loaded in VxCommDLL and which one is
    // loaded only for this call; with IPPBX set, the IP entry is the one in use.
    TDeviceLibraryInfo& InUse = Chosen.IPPBX ? Params.IP : Params.Serial;
    TDeviceLibraryInfo& Other = Chosen.IPPBX ? Params.Serial : Params.IP;
    if (VxCommDLL) {
        InUse.Loaded = true;
        // The loaded library's version comes from the settings text, not from the library itself;
        // a text that is not a decimal number gives 0.
        InUse.Version = Chosen.DLL.trimmed().toUInt();
        InUse.KindCount = static_cast<int>(VxCommDLL->Kinds().size());
    }
    if (const std::unique_ptr<TVxCommDLL> Library =
            TVxCommDLL::Create(VxCommDLL ? VxCommDLL->Owner() : nullptr, Chosen.IPPBX ? 0 : 1, LibraryFolder)) {
        Other.Loaded = true;
        Other.Version = static_cast<quint32>(Library->GetVersion());
        // If the kind list fails to load, the library still counts as loaded with its version but
        // reports zero kinds.
        Other.KindCount = Library->LoadKinds() ? static_cast<int>(Library->Kinds().size()) : 0;
    }
    return Params;
}

QString DeviceVersionText(quint32 Version)
{
    // Each byte is printed in decimal, so 0x0A0B0C0D shows as 10.11.12.13.
    return QStringLiteral(":  %1.%2.%3.%4")
        .arg(Version >> 24)
        .arg((Version >> 16) & 0xFF)
        .arg((Version >> 8) & 0xFF)
        .arg(Version & 0xFF);
}

QString AdapterCountText(int Count, bool AdapterExtend)
{
    return QStringLiteral(":  %1").arg(Count) + (AdapterExtend ? QStringLiteral(" (Extend Mode)") : QString());
}

QString SystemNameText(const QString& OsReleaseFile)
{
    QString PrettyName;
    QString Name;
    QFile File(OsReleaseFile);
    if (File.open(QIODevice::ReadOnly)) {
        // Lines with no '=', or with '=' first, are skipped. When a key appears more than once,
        // the last PRETTY_NAME or NAME line wins.
        for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype Equal = Line.indexOf(QLatin1Char('='));
            if (Equal <= 0)
                continue;
            QString Value = Line.mid(Equal + 1).trimmed();
            // Only matching outer quotes are stripped: "Debian 12" loses both double quotes, while
            // a value that opens with " and closes with ' is kept as it is.
            if (Value.size() >= 2 && (Value.startsWith(QLatin1Char('"')) || Value.startsWith(QLatin1Char('\''))) &&
                Value.endsWith(Value[0]))
                Value = Value.mid(1, Value.size() - 2);
            const QString Key = Line.left(Equal).trimmed();
            if (Key == QLatin1String("PRETTY_NAME"))
                PrettyName = Value;
            else if (Key == QLatin1String("NAME"))
                Name = Value;
        }
    }
    utsname Uname{};
    const bool HaveUname = uname(&Uname) == 0;
    // The fallback order is PRETTY_NAME, then NAME, then the kernel's sysname, then the fixed word
    // Linux when uname fails as well.
    if (PrettyName.isEmpty())
        PrettyName = !Name.isEmpty() ? Name
                     : HaveUname     ? QString::fromLocal8Bit(Uname.sysname)
                                     : QStringLiteral("Linux");
    if (!HaveUname)
        return PrettyName;
    return PrettyName + QStringLiteral("  [") + QString::fromLocal8Bit(Uname.release) + QLatin1Char(']');
}

TMemoryStatus ReadMemoryStatus(const QString& MemInfoFile)
{
    TMemoryStatus Status;
    QFile File(MemInfoFile);
    if (!File.open(QIODevice::ReadOnly))
        return Status;
    qint64 Free = -1;
    qint64 Available = -1;
    for (const QByteArray& Line : File.readAll().split('\n')) {
        // Runs of blanks collapse to one space, so "MemTotal:   8000000 kB" splits into the key,
        // 8000000 and kB. A line whose second word is not a number is ignored.
        const QList<QByteArray> Parts = Line.simplified().split(' ');
        if (Parts.size() < 2)
            continue;
        bool Ok = false;
        const qint64 Value = Parts[1].toLongLong(&Ok);
        if (!Ok)
            continue;
        if (Parts[0] == "MemTotal:")
            Status.TotalKB = Value;
        else if (Parts[0] == "MemAvailable:")
            Available = Value;
        else if (Parts[0] == "MemFree:")
            Free = Value;
    }
    // MemAvailable is preferred, and MemFree is used only when no MemAvailable line parsed. Valid
    // needs a positive total; the available figure may be zero.
    Status.AvailableKB = Available >= 0 ? Available : Free;
    Status.Valid = Status.TotalKB > 0 && Status.AvailableKB >= 0;
    return Status;
}

QString MemoryAvailableText(const TMemoryStatus& Status)
{
    const QLocale C = QLocale::c();
    QLocale Grouped(C);
    // The C locale omits group separators by default; resetting the options turns them back on, so
    // 1234 prints as 1,234 whatever the user's locale.
    Grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return QStringLiteral("利用可能なメモリ:  %1 / %2 (KB)")
        .arg(Grouped.toString(Status.AvailableKB), Grouped.toString(Status.TotalKB));
}

QString MemoryPercentText(const TMemoryStatus& Status)
{
    // A zero total gives 0.0 instead of dividing by zero. With 1234 of 5678 KB available, the
    // percentage is 21.7.
    const double Percent = Status.TotalKB > 0 ? 100.0 * Status.AvailableKB / Status.TotalKB : 0.0;
    return QLatin1Char('[') + QString::number(Percent, 'f', 1) + QStringLiteral(" %]");
}
