// The environment variables the programs read, of any text: the data folder of $XDG_DATA_HOME is
// absolute and the same folder for the program and for the adapter library that puts its control
// socket there; the machine-wide registry files of $XDG_CONFIG_DIRS are absolute; the running copy's
// lock lies in $XDG_RUNTIME_DIR only when that is a private folder, else in a folder of our own.
//
// Input: XDG_DATA_HOME, XDG_CONFIG_DIRS and XDG_RUNTIME_DIR separated by 0x1E ("%OWN%" in the last
// stands for a private folder).

#include "FuzzSupport.h"
#include "peers/vxcomm/ControlSocket.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SingleInstance.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString Scratch = FuzzScratchFolder();
    const QByteArray Home = QFile::encodeName(Scratch + QStringLiteral("home"));
    QList<QByteArray> Values = SplitInput(FuzzBytes(Data, Size), "\x1e", 3);
    for (QByteArray& Value : Values)
        Value.truncate(Value.indexOf('\0') < 0 ? Value.size() : Value.indexOf('\0'));
    qputenv("HOME", Home);

    qputenv("XDG_DATA_HOME", Values[0]);
    const QString Program = GetCommonAppDataFolder() + QStringLiteral("Pelmar/VxRelvo16/");
    VX_FUZZ_CHECK(Program.startsWith(QLatin1Char('/')));
    QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(Utf8.decode(Values[0]));
    if (!Utf8.hasError())
        VX_FUZZ_CHECK_EQ(QFile::encodeName(Program), QByteArray::fromStdString(vxcomm::SettingsFolder()));

    qputenv("XDG_CONFIG_DIRS", Values[1]);
    const QStringList Registries = SystemRegistryFileNames();
    VX_FUZZ_CHECK(Registries.size() >= 1 && Registries.size() <= 2);
    for (const QString& File : Registries)
        VX_FUZZ_CHECK(File.startsWith(QLatin1Char('/')) && File.endsWith(QStringLiteral("/Pelmar/registry.ini")));

    // The lock's folder is made where the data folder is: that stays in the scratch folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(Scratch));
    const QString Own = Scratch + QStringLiteral("own");
    QDir().mkpath(Own);
    QFile::setPermissions(Own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray Runtime = QByteArray(Values[2]).replace("%OWN%", QFile::encodeName(Own));
    qputenv("XDG_RUNTIME_DIR", Runtime);
    // The claim is always in the user's own folder; the activation's socket in the runtime folder
    // where that is the user's alone.
    const QString Lock = TSingleInstance::LockFilePath(QStringLiteral("Pelmar.VxFuzz"));
    VX_FUZZ_CHECK(Lock.endsWith(QStringLiteral("/Pelmar.VxFuzz.lock")));
    VX_FUZZ_CHECK_EQ(QDir::cleanPath(QFileInfo(Lock).path()),
                     QDir::cleanPath(Scratch + QStringLiteral("Pelmar/locks")));
    const QString Server = TSingleInstance::ServerPath(QStringLiteral("Pelmar.VxFuzz"));
    VX_FUZZ_CHECK(Server.endsWith(QStringLiteral("/Pelmar.VxFuzz.sock")));
    const QString Folder = QDir::cleanPath(QFileInfo(Server).path());
    const QString Named = QDir::cleanPath(QFile::decodeName(Runtime));
    const QFileInfo Info(Named);
    constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    const bool Private =
        Named.startsWith(QLatin1Char('/')) && Info.isDir() && !Info.isSymLink() && (Info.permissions() & Others) == 0;
    VX_FUZZ_CHECK_EQ(Folder, Private ? Named : QDir::cleanPath(Scratch + QStringLiteral("Pelmar/locks")));
    return 0;
}
