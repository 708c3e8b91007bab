/*
 * Tests the settings-apply helpers and the TEnvApply run that stores environment settings and
 * reopens the line. Pure helpers are called directly with table-driven cases: port index choice,
 * number parsing, the generation warning, serial port listing, drive type from a mounts file, WAV
 * parsing and IP-PBX value checks. EnvApplyRunTest prepares a temporary settings folder and resets
 * the global Settings and EnvHooks. It then runs Check followed by Apply, recording each message
 * box as "text #icon". The hooks replace waiting, the mount table, the device library folder and
 * the backup action, and the global device-library pointers are reset after each run.
 */
#include "main/settings/EnvApply.h"

#include "main/device/VxComm.h"
#include "main/settings/IPPBXIni.h"
#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/sound/WavePlayer.h"
#include "platform/sys/SerialPorts.h"
#include "platform/sys/Volume.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Creates or truncates Name with Bytes. Empty Bytes makes the placeholder device files, and the
// QFile closes when it goes out of scope.
void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// With four items, USB is index 2 and TAPI index 3. Port type 1 selects USB and type 2 selects
// TAPI. Type 0 keeps a current COM port (index 1 stays 1), otherwise takes the opened one if it is
// a COM port, otherwise index 0. An unknown type such as 7 leaves the current index.
TEST(EnvApplyTest, PortFollowsTheAdapterPortType)
{
    // Items: COM1, COM5, USB, TAPI制御 (4 items).
    const struct
    {
        int PortType, Current, Opened, Expected;
    } Cases[] = {
        {1, 0, 0, 2}, {2, 1, 0, 3}, {0, 2, 1, 1}, {0, 3, 2, 0}, {0, 2, 3, 0}, {0, 1, 0, 1}, {7, 2, 0, 2},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(PortIndexForAdapter(Case.PortType, Case.Current, Case.Opened, 4), Case.Expected)
            << Case.PortType << " " << Case.Current << " " << Case.Opened;
}

// The accepted range is 1 to 14: spaces are trimmed, while trailing letters, full-width digits,
// empty text and values outside the range (0, 20, -3) give no value.
TEST(EnvApplyTest, NumberTextsAndGenerationWarning)
{
    const struct
    {
        const char* Text;
        std::optional<int> Expected;
    } Numbers[] = {{"7", 7}, {" 14 ", 14}, {"12a", {}}, {"20", {}}, {"0", {}}, {"", {}}, {"-3", {}}, {"１２", {}}};
    for (const auto& Case : Numbers) {
        EXPECT_EQ(AcceptNumberText(QString::fromUtf8(Case.Text), 1, 14), Case.Expected) << Case.Text;
    }

    using EState = TGenerationWarning::EState;
    // Shown whenever the accepted number is below the stored count; the generation named is always
    // typed + 1 (3 → 4, 8 → 9, 1 → 2). An equal or higher number, empty text or 0 gives Hidden,
    // and text such as "10" or "2x" gives Unchanged.
    const struct
    {
        const char* Text;
        int Stored;
        EState State;
        const char* Generation;
    } Warnings[] = {
        {"3", 5, EState::Shown, "4 世代目以降のバックアップデータ"},
        {"8", 9, EState::Shown, "9 世代目のバックアップデータ"},
        {"1", 2, EState::Shown, "2 世代目以降のバックアップデータ"},
        {"5", 5, EState::Hidden, ""},
        {"7", 5, EState::Hidden, ""},
        {"1", 1, EState::Hidden, ""},
        {"", 5, EState::Hidden, ""},
        {"0", 5, EState::Hidden, ""},
        {"10", 5, EState::Unchanged, ""},
        {"2x", 5, EState::Unchanged, ""},
    };
    for (const auto& Case : Warnings) {
        const TGenerationWarning Warning = GenerationWarning(QString::fromUtf8(Case.Text), Case.Stored);
        EXPECT_EQ(Warning.State, Case.State) << Case.Text << " " << Case.Stored;
        EXPECT_EQ(Warning.Generation, QString::fromUtf8(Case.Generation)) << Case.Text;
    }
    EXPECT_EQ(MapSearchKinds(0).value(1), QStringLiteral("電話番号を優先"));
    EXPECT_EQ(MapSearchKinds(9).value(1), QStringLiteral("住所を優先"));
    // A trailing slash is dropped for editing, but the root "/" stays as it is.
    EXPECT_EQ(DataPathForEdit(QStringLiteral("/home/a/Data/")), QStringLiteral("/home/a/Data"));
    EXPECT_EQ(DataPathForEdit(QStringLiteral("/")), QStringLiteral("/"));
}

// ttyS1, ttyUSB2 and ttyACM0 become COM2, COM7 and COM8. ComPortDevice gives ttyS0 for COM1 and
// ttyACM1 for COM9, and nothing for COM10. ttyS9 and ttyUSB3 get no COM number.
TEST(EnvApplyTest, SerialPortsAndTheirComNames)
{
    QTemporaryDir Dev;
    const QString Folder = Dev.path() + QLatin1Char('/');
    for (const char* Name : {"ttyS1", "ttyUSB2", "ttyACM0", "ttyS9", "ttyUSB3"})
        WriteFile(Folder + QLatin1String(Name), {});
    EXPECT_EQ(ExistingComPorts(Folder), QList<int>({2, 7, 8}));
    EXPECT_EQ(ComPortDevice(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(ComPortDevice(9), QStringLiteral("/dev/ttyACM1"));
    EXPECT_TRUE(ComPortDevice(10).isEmpty());
    // Flattens the port items as "Port=Display", adding " absent" when the device is not present,
    // so a whole list compares as one string.
    const auto Shown = [&](const QString& Stored) {
        QStringList Texts;
        for (const TPortItem& Item : PortItems(Folder, Stored))
            Texts.append(Item.Port + QLatin1Char('=') + Item.Display + (Item.Present ? "" : " absent"));
        return Texts.join(QLatin1Char(','));
    };
    const QString Present =
        QStringLiteral("COM2=COM2 (ttyS1),COM7=COM7 (ttyUSB2),COM8=COM8 (ttyACM0),USB=USB,TAPI制御=TAPI制御");
    // Empty text, a port that is present, USB, COM10 and lowercase com5 all leave the list
    // unchanged; only a missing COM1–COM9 name is inserted.
    for (const char* Stored : {"", "COM2", "USB", "COM10", "com5"}) {
        EXPECT_EQ(Shown(QLatin1String(Stored)), Present) << Stored;
    }
    // The stored port whose device is gone keeps its place in the list.
    EXPECT_EQ(Shown(QStringLiteral("COM5")), QStringLiteral("COM2=COM2 (ttyS1),COM5=COM5 (なし) absent,COM7=COM7 "
                                                            "(ttyUSB2),COM8=COM8 (ttyACM0),USB=USB,TAPI制御=TAPI制御"));
    // The inserted COM9 lands at position 3, after COM8, so missing ports are placed in number
    // order.
    EXPECT_EQ(Shown(QStringLiteral("COM9")).section(QLatin1Char(','), 3, 3), QStringLiteral("COM9=COM9 (なし) absent"));
    EXPECT_EQ(PortItemIndex(PortItems(Folder), QStringLiteral("COM3")), -1);
    // A plain file opens; a path that is not there does not.
    EXPECT_TRUE(ProbeSerialPort(Folder + QStringLiteral("ttyS1")));
    EXPECT_FALSE(ProbeSerialPort(Folder + QStringLiteral("ttyS0")));
}

// The longest mount point containing the path decides the type: /mnt/share/local (xfs) beats the
// nfs4 share, and /mnt/shared does not fall under /mnt/share. An escaped \040 in the mount table
// matches a space in the path, a relative path gives NoRootDir, and proc gives Unknown.
TEST(EnvApplyTest, DriveTypeOfAPathFromTheMountTable)
{
    QTemporaryDir Dir;
    const QString Mounts = Dir.filePath(QStringLiteral("mounts"));
    WriteFile(Mounts, "/dev/vda / ext4 rw 0 0\n"
                      "tmpfs /tmp tmpfs rw 0 0\n"
                      "srv:/x /mnt/share nfs4 rw 0 0\n"
                      "/dev/sr0 /media/cd\\040rom iso9660 ro 0 0\n"
                      "proc /proc proc rw 0 0\n"
                      "/dev/vdb /mnt/share/local xfs rw 0 0\n");
    const struct
    {
        const char* Path;
        TDriveType Type;
    } Cases[] = {
        {"/home/user/Data", TDriveType::Fixed},    {"/tmp/x", TDriveType::RamDisk},
        {"/mnt/share/a", TDriveType::Remote},      {"/mnt/shared", TDriveType::Fixed},
        {"/mnt/share/local/d", TDriveType::Fixed}, {"/media/cd rom/x", TDriveType::CDRom},
        {"/proc/1", TDriveType::Unknown},          {"relative/x", TDriveType::NoRootDir},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(GetDriveType(QString::fromUtf8(Case.Path), Mounts), Case.Type) << Case.Path;
    }
    EXPECT_TRUE(GetVolumeLabel(QStringLiteral("/media/nothing"), Mounts).isEmpty());
}

// Builds a RIFF/WAVE file with mono 8000 Hz format fields (byte rate 8000·Bits/8, block align
// Bits/8) and 400 data bytes of 0x10. The 3-byte LIST chunk is followed by a pad byte so the next
// chunk starts on an even offset, and FormatFirst chooses whether fmt comes before or after data.
QByteArray Wave(quint16 Tag, quint16 Bits, bool FormatFirst = true)
{
    QByteArray Format(16, '\0');
    qToLittleEndian<quint16>(Tag, Format.data());
    qToLittleEndian<quint16>(1, Format.data() + 2);
    qToLittleEndian<quint32>(8000, Format.data() + 4);
    qToLittleEndian<quint32>(8000 * Bits / 8, Format.data() + 8);
    qToLittleEndian<quint16>(Bits / 8, Format.data() + 12);
    qToLittleEndian<quint16>(Bits, Format.data() + 14);
    const auto Chunk = [](const QByteArray& Id, const QByteArray& Body) {
        QByteArray Size(4, '\0');
        qToLittleEndian<quint32>(quint32(Body.size()), Size.data());
        return Id + Size + Body;
    };
    const QByteArray Data = Chunk("data", QByteArray(400, '\x10'));
    const QByteArray Fmt = Chunk("fmt ", Format);
    const QByteArray Body = "WAVE" + Chunk("LIST", "odd") + '\0' + (FormatFirst ? Fmt + Data : Data + Fmt);
    QByteArray Size(4, '\0');
    qToLittleEndian<quint32>(quint32(Body.size()), Size.data());
    return "RIFF" + Size + Body;
}

// PCM (tag 1) at 16 bits and float (tag 3) at 32 bits are accepted. Tag 2 at 4 bits, data placed
// before fmt, and a header with no chunks are rejected. DataOffset points just past the 8-byte
// "data" chunk header.
TEST(EnvApplyTest, WavesThePlayerTakes)
{
    TWaveFormat Format;
    ASSERT_TRUE(ParseWave(Wave(1, 16), Format));
    EXPECT_EQ(Format.Channels, 1);
    EXPECT_EQ(Format.SampleRate, 8000);
    EXPECT_EQ(Format.BitsPerSample, 16);
    EXPECT_EQ(Format.DataSize, 400);
    EXPECT_EQ(Wave(1, 16).mid(Format.DataOffset - 8, 4), QByteArray("data"));
    EXPECT_TRUE(ParseWave(Wave(3, 32), Format));
    EXPECT_FALSE(ParseWave(Wave(2, 4), Format)); // ADPCM
    EXPECT_FALSE(ParseWave(Wave(1, 16, false), Format));
    EXPECT_FALSE(ParseWave(QByteArray("RIFF\0\0\0\0WAVE", 12), Format));
    EXPECT_FALSE(PlayWaveAsync("not a wave"));

    // The ring the settings offer by default, beside the program: about two seconds of 16-bit sound.
    QFile Ring(QStringLiteral(VX_BIN_DIR "/Ringin.wav"));
    ASSERT_TRUE(Ring.open(QIODevice::ReadOnly));
    const QByteArray Shipped = Ring.readAll();
    ASSERT_TRUE(ParseWave(Shipped, Format));
    EXPECT_EQ(Format.BitsPerSample, 16);
    // The duration is data bytes divided by (rate × channels × 2), because each 16-bit sample
    // takes two bytes; the result must be within 1.5 to 2.5 s.
    EXPECT_NEAR(double(Format.DataSize) / (Format.SampleRate * Format.Channels * 2), 2.0, 0.5);
    qint16 Loudest = 0;
    // Reads every little-endian 16-bit sample and keeps the highest positive value.
    for (qsizetype At = Format.DataOffset; At + 1 < Format.DataOffset + Format.DataSize; At += 2)
        Loudest = std::max(Loudest, qFromLittleEndian<qint16>(Shipped.constData() + At));
    EXPECT_GT(Loudest, 8000) << "a ring that is heard";

    // With or without a sound card: it starts, and stopping returns at once.
    EXPECT_TRUE(PlayWaveAsync(Wave(1, 16)));
    StopWave();
}

// Full-width digits, dots and letters become ASCII in From, Host and Password after trimming; User
// is only trimmed and keeps its full-width letters. The normalised values then pass the check with
// a user required.
TEST(EnvApplyTest, IPPBXValuesAreNormalisedAndChecked)
{
    const TIPPBXValues Typed{QStringLiteral(" ２０１ "), QStringLiteral("１９２．１６８．０．１"),
                             QStringLiteral("0501234"), QStringLiteral(" ＰＣ "), QStringLiteral("ｐａｓｓ")};
    const TIPPBXValues Values = NormalizeIPPBXValues(Typed);
    EXPECT_EQ(Values.From, QStringLiteral("201"));
    EXPECT_EQ(Values.Host, QStringLiteral("192.168.0.1"));
    EXPECT_EQ(Values.User, QStringLiteral("ＰＣ"));
    EXPECT_EQ(Values.Password, QStringLiteral("pass"));
    EXPECT_FALSE(CheckIPPBXValues(Values, true));

    const struct
    {
        std::function<void(TIPPBXValues&)> Change;
        bool WithUser;
        std::optional<TIPPBXField> Field;
    } Cases[] = {
        {[](TIPPBXValues& V) { V.Host.clear(); }, true, TIPPBXField::Host},
        {[](TIPPBXValues& V) { V.Host = QStringLiteral("router.local"); }, true, TIPPBXField::Host},
        {[](TIPPBXValues& V) { V.Host = QStringLiteral("192.168.0.1:5070"); }, true, {}},
        {[](TIPPBXValues& V) { V.Host = QStringLiteral("192.168.0.1:65536"); }, true, TIPPBXField::Host},
        {[](TIPPBXValues& V) { V.Host = QStringLiteral("192.168.0.1:"); }, true, TIPPBXField::Host},
        {[](TIPPBXValues& V) { V.From.clear(); }, true, TIPPBXField::From},
        {[](TIPPBXValues& V) { V.Telno.clear(); }, true, TIPPBXField::Telno},
        {[](TIPPBXValues& V) { V.User.clear(); }, true, TIPPBXField::User},
        {[](TIPPBXValues& V) { V.Password.clear(); }, true, TIPPBXField::Password},
        {[](TIPPBXValues& V) { V.User.clear(), V.Password.clear(); }, false, {}},
    };
    for (const auto& Case : Cases) {
        TIPPBXValues Changed = Values;
        Case.Change(Changed);
        const auto Problem = CheckIPPBXValues(Changed, Case.WithUser);
        // Only the field the check complains about is compared. A host port up to 65535 is
        // accepted, while a host name, port 65536 or an empty port is rejected. User and password
        // may be empty only when no user is required.
        EXPECT_EQ(Problem ? std::optional(Problem->Field) : std::nullopt, Case.Field);
    }
    // Kinds 200 and 211 take no user; 220 does.
    EXPECT_FALSE(IPPBXKindHasUser(200));
    EXPECT_FALSE(IPPBXKindHasUser(211));
    EXPECT_TRUE(IPPBXKindHasUser(220));
    EXPECT_FALSE(SaveIPPBXSettings(QString(), Values, true));
}

// The apply without the dialog: a settings folder of its own and a device library that refuses the line.
class EnvApplyRunTest : public ::testing::Test
{
protected:
    // The global settings, flags and hooks are reset for each test, so no case sees another's
    // changes. Wait does nothing, so the apply never sleeps, and the mount table holds only an
    // ext4 root. Index 1 of the three ports is USB, matching adapter port type 1. Opened repeats
    // the data path and select items, so those count as unchanged.
    void SetUp() override
    {
        SettingsPath = Dir.path() + QStringLiteral("/set/");
        QDir().mkpath(SettingsPath);
        QDir().mkpath(Dir.path() + QStringLiteral("/data"));
        Settings = TSettings{};
        SettingsIncomplete = false;
        IPPBXDetailChanged = false;
        EnvHooks() = TEnvHooks{};
        EnvHooks().Wait = [](int) {};
        EnvHooks().LineOwner = &Window;
        EnvHooks().MountsFile = Dir.filePath(QStringLiteral("mounts"));
        WriteFile(EnvHooks().MountsFile, "/dev/vda / ext4 rw 0 0\n");

        Input.Ports = {{QStringLiteral("COM1"), QStringLiteral("COM1")}, {PortUsb, PortUsb}, {PortTapi, PortTapi}};
        Input.DataPath = Dir.path() + QStringLiteral("/data");
        Input.SelectItems = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        Input.AdapterPortType = 1;
        Input.PortIndex = 1;
        Input.AdapterCode = 2;
        Opened.DataPath = Input.DataPath;
        Opened.SelectItems = Input.SelectItems;
    }
    // Clears the global device-library pointers so the next test starts with no library loaded.
    void TearDown() override
    {
        VxCommDLL = nullptr;
        SerialCommDLL.reset();
        IPCommDLL.reset();
    }

    // The message hook records each text followed by its icon bits in hex (#40 information, #30
    // warning, #10 stop) and answers Yes to yes/no boxes and OK otherwise. A problem found by
    // Check is recorded, and Apply is not run. Flags is copied before Apply runs.
    QStringList Run()
    {
        QStringList Shown;
        TEnvApply Apply(::Settings, Input, Opened);
        Apply.Message = [&](int, const QString& Text, unsigned Flags) {
            Shown.append(Text + QStringLiteral(" #%1").arg(Flags & MB_ICONMASK, 0, 16));
            return (Flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        };
        if (const auto Problem = Apply.Check()) {
            Shown.append(QStringLiteral("problem ") + Problem->Text);
            return Shown;
        }
        Flags = Apply.Flags;
        Apply.Apply();
        return Shown;
    }

    QTemporaryDir Dir;
    // A window procedure that returns 0 for every message, used as the owner of the line.
    TWindowHandle Window{[](void*, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }, nullptr};
    TEnvInput Input;
    TEnvOpened Opened;
    TEnvFlags Flags;
};

// Saving into a settings file that does not exist fails and creates no file, and loading then
// gives the defaults (tab 0, tips on). A stored tab of 7 or -1 reads back as 0, while 6 is kept.
TEST_F(EnvApplyRunTest, EnvironmentSectionOnlyInAnExistingFile)
{
    EXPECT_FALSE(SaveEnvironmentSection({3, false}));
    EXPECT_FALSE(QFile::exists(SettingsFileName()));
    EXPECT_EQ(LoadEnvironmentSection().InitTab, 0);
    EXPECT_TRUE(LoadEnvironmentSection().TipView);
    for (const int Stored : {7, -1, 6}) {
        TMemIniFile Ini(SettingsFileName());
        Ini.WriteInteger(QStringLiteral("ENVIRONMENT"), QStringLiteral("InitTab"), Stored);
        ASSERT_TRUE(Ini.UpdateFile());
        EXPECT_EQ(LoadEnvironmentSection().InitTab, Stored == 6 ? 6 : 0) << Stored;
    }
    EXPECT_TRUE(SaveEnvironmentSection({3, false}));
    EXPECT_EQ(LoadEnvironmentSection().InitTab, 3);
    EXPECT_FALSE(LoadEnvironmentSection().TipView);
}

// Each fixture folder refuses the line in its own way. The run shows the restart notice, then that
// library's message, then the restart failure. The USB port is still written to the COMMON
// section, and the line is left not open.
TEST_F(EnvApplyRunTest, FailedReopenStillKeepsTheNewSettings)
{
    // Each way the line can refuse to open: its own message, then the restart failure.
    const struct
    {
        const char* Library;
        QString Shown;
    } Cases[] = {
        {"openbusy", EnvText::PortBusy + QStringLiteral(" #30")},
        {"openusb", EnvText::UsbDriverMissing(QStringLiteral("Fixture B")) + QStringLiteral(" #30")},
        {"openfault", EnvText::PortBusy + QStringLiteral(" #10")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Library);
        EnvHooks().DeviceLibraryFolder = QStringLiteral(VX_FIXTURE_DIR "/") + QLatin1String(Case.Library) + '/';
        Input.AdapterIndex = 1; // another adapter than at the opening
        Input.AdapterCode = 8;  // "Fixture B"
        EXPECT_EQ(Run(), QStringList({EnvText::RestartNotice + QStringLiteral(" #40"), Case.Shown,
                                      EnvText::RestartFailed + QStringLiteral(" #10")}));
        EXPECT_EQ(TMemIniFile(SettingsFileName()).ReadString(QStringLiteral("COMMON"), QStringLiteral("Port"), {}),
                  PortUsb);
        ASSERT_NE(VxCommDLL, nullptr);
        EXPECT_NE(VxCommDLL->OpenResult(), VxCommLineOpen);
        // The device pointers are reset after each case, so the next case loads its own fixture
        // library.
        VxCommDLL = nullptr;
        SerialCommDLL.reset();
        IPCommDLL.reset();
    }
}

// Each case starts from stored settings that equal the input, so "nothing changed" offers no
// backup; each other case changes one value so a backup must be offered.
TEST_F(EnvApplyRunTest, BackupOfferAndChangeFlags)
{
    EnvHooks().DeviceLibraryFolder = QStringLiteral(VX_BIN_DIR "/");
    Input.UseFbAdrs = true;
    Input.FbAvailable = true;
    Input.FbAdrsBooks = {{QStringLiteral("会社"), QStringLiteral("Book1")},
                         {QStringLiteral("個人"), QStringLiteral("Book2")}};
    const struct
    {
        const char* Name;
        std::function<void()> Change;
        bool Offer;
    } Cases[] = {
        {"nothing changed", [] {}, false},
        {"link was off", [] { Settings.UseFbAdrs = false; }, true},
        {"other edition", [this] { Input.FbSeries = 1; }, true},
        {"other book", [this] { Input.FbAdrsBook = 1; }, true},
        {"book renamed", [] { Settings.FbAdrsBookName = QStringLiteral("Old"); }, true},
        {"no books", [this] { Input.FbAdrsBooks.clear(); }, true},
        {"backup turned on", [this] { Settings.FbBackup = false, Input.FbBackup = true; }, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Settings.UseFbAdrs = true;
        Settings.FbSeries = 0;
        Settings.FbAdrsBook = 0;
        Settings.FbAdrsBookName = QStringLiteral("Book1");
        Settings.FbBackup = true;
        Input.FbSeries = 0;
        Input.FbAdrsBook = 0;
        Input.FbBackup = true;
        Input.FbAdrsBooks = {{QStringLiteral("会社"), QStringLiteral("Book1")},
                             {QStringLiteral("個人"), QStringLiteral("Book2")}};
        Case.Change();
        bool BackedUp = false;
        // The backup hook records that it was called and returns false, so each offer is followed
        // by the backup-failed warning as the second box.
        EnvHooks().BackupFbAdrsBook = [&] { return BackedUp = true, false; };
        const QStringList Shown = Run();
        EXPECT_EQ(Flags.BackupOffer, Case.Offer);
        EXPECT_EQ(BackedUp, Case.Offer);
        EXPECT_EQ(Shown.size(), Case.Offer ? 2 : 0);
        if (Case.Offer) {
            EXPECT_EQ(Shown.value(1), EnvText::FbBackupFailed + QStringLiteral(" #40"));
        }
    }
    // The stored book name ends as Book1, the name of the input's first book.
    EXPECT_EQ(Settings.FbAdrsBookName, QStringLiteral("Book1"));
}

} // namespace
