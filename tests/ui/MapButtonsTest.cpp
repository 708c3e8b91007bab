/*
 * Tests the map buttons of the receive view and the directory entry view, and the map launchers
 * behind them, with Google Test and Qt's test helpers. SetUp swaps in fresh settings and saves the
 * global launcher table, and TearDown restores everything. This lets a test put a lambda into a
 * launcher slot that records the request and writes a picked place back. Command-line launchers
 * are checked by copying the vxmapcmd program to where the registry says each program lives, then
 * reading the JSON line it writes to the file named by VX_MAP_LOG. Message boxes go to
 * TScriptedBoxes, which gives a fixed answer and keeps their texts, so tests compare what was
 * shown and whether it came before the launcher ran.
 */
#include "directory/maps/MapButtons.h"

#include "apps/VxRelvo16/ReceiveViewWiring.h"
#include "calls/RecvView.h"
#include "directory/maps/MapLaunch.h"
#include "directory/record/MeiboVw.h"
#include "main/common/ProgramFiles.h"
#include "main/identify/AppSub.h"
#include "main/settings/Settings.h"
#include "platform/sys/Registry.h"
#include "tests/support/ReceiveViewTables.h"
#include "tests/support/RecvData.h"
#include "tests/support/ScriptedBoxes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// 35°33′20″ N, 139°43′20″ E, and the place a test map program "picks".
constexpr int Lat = 128000000;
constexpr int Lon = 503000000;
// The place the PickWith launchers write back; it differs from Lat/Lon, so a write shows in a
// Meibo row as 130000000|500000000.
constexpr int PickedLat = 130000000;
constexpr int PickedLon = 500000000;

// The keys and value names the launchers for maps 3, 4 and 9 read to find their programs; SetUp
// and TearDown delete the registry file, so no test sees another's entries.
const QString EmapZKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ZENRIN\\EmapZ\\InstallInfo");
const QString ItsMoKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZENRIN\\ZmapNet\\PC");
const QString GrandMapKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\MapNet\\GrandMap");

// What the started program logged: the folder it ran in and each argument as its own list item, so
// quoting and splitting can be compared exactly.
struct TLogged
{
    QString Cwd;
    QStringList Args;
};

// Shared fixture; each test gets a new temporary program folder, test data folder and owner
// widget.
class MapButtonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = TSettings();
        Settings.NotMoveFocus = true;
        SettingsPath = Data.Folder;
        // Kept because PickWith and the tests overwrite slots of the global launcher table.
        SavedLaunchers = MapLaunchers();
        InstallMapButtons(::Settings);
        InstallReceiveViewMap();
        QFile::remove(RegistryFileName());
        Log = Programs.filePath(QStringLiteral("map.jsonl"));
        // The launched program writes its JSON line to this path; both variables are unset in
        // TearDown.
        qputenv("VX_MAP_LOG", QFile::encodeName(Log));
        qputenv("VX_MAP_EXIT", "1");
    }
    void TearDown() override
    {
        qunsetenv("VX_MAP_LOG");
        qunsetenv("VX_MAP_EXIT");
        QFile::remove(RegistryFileName());
        // Restored here because a PickWith lambda captures this and must not outlive the fixture.
        MapLaunchers() = SavedLaunchers;
        ReceiveViewTools = TReceiveViewTools();
        MeiboViewTools = TMeiboViewTools();
        Settings = TSettings();
        SettingsPath.clear();
    }

    // The stand-in placed and registered as each program's installer would.
    void InstallStandIns()
    {
        // Each target is removed first because QFile::copy fails when the destination already
        // exists.
        const QString StandIn = QStringLiteral(VX_BIN_DIR "/vxmapcmd");
        for (const char* Path : {"EmapZ/EmapZ", "ItsMoNavi/bin/its-moNavi", "Grand Map/GrandMap"}) {
            const QString Target = Programs.filePath(QLatin1String(Path));
            QDir().mkpath(QFileInfo(Target).absolutePath());
            QFile::remove(Target);
            ASSERT_TRUE(QFile::copy(StandIn, Target)) << Path;
        }
        // The value for map 3 names the program file, while those for maps 4 and 9 name only
        // folders, so those launchers find the program below the folder themselves.
        ASSERT_TRUE(WriteRegistryString(EmapZKey, QStringLiteral("Directory"), Programs.filePath("EmapZ/EmapZ")));
        ASSERT_TRUE(WriteRegistryString(ItsMoKey, QStringLiteral("InstallPath"), Programs.filePath("ItsMoNavi")));
        ASSERT_TRUE(
            WriteRegistryString(GrandMapKey, QStringLiteral("Install Directory"), Programs.filePath("Grand Map")));
    }
    // Runs the launcher of Map and answers what the started program logged.
    TLogged Launch(int Map, TMapSearchParams Params)
    {
        // Removed first so the wait below sees only this launch's log; a leftover log would end
        // the wait at once.
        QFile::remove(Log);
        RunMapLauncher(Map, {&Owner, nullptr}, Params);
        // Polls for up to 10 seconds because the program runs in its own process and may write
        // after RunMapLauncher returns.
        const bool Logged = QTest::qWaitFor([this] { return QFileInfo(Log).size() > 0; }, 10000);
        EXPECT_TRUE(Logged) << "map " << Map << " was not started";
        QFile File(Log);
        // On a timeout or an unreadable log, an empty TLogged is returned so the caller's
        // comparisons fail instead of reading garbage.
        if (!Logged || !File.open(QIODevice::ReadOnly))
            return {};
        // Only the first line is read; the log was removed before the launch, so it belongs to
        // this launch.
        const QJsonObject Line = QJsonDocument::fromJson(File.readLine()).object();
        QStringList Args;
        for (const QJsonValue& Arg : Line.value(QStringLiteral("args")).toArray())
            Args << Arg.toString();
        return {Line.value(QStringLiteral("cwd")).toString(), Args};
    }
    // Coordinates are cast from int to the unsigned fields unchanged. SearchKind 0 searches by
    // coordinates and 1 by address, as the expected /M and /A arguments show.
    static TMapSearchParams Params(int SearchKind, int Latitude, int Longitude, const QString& Address = {})
    {
        TMapSearchParams P;
        P.SearchKind = SearchKind;
        P.Latitude = static_cast<std::uint32_t>(Latitude);
        P.Longitude = static_cast<std::uint32_t>(Longitude);
        P.Address = Address;
        return P;
    }
    // A map program in Map 2's slot that records each request and picks Picked.
    void PickWith(int Latitude, int Longitude)
    {
        // Replaces map slot 2. The lambda records the request, counts the boxes shown so far and
        // probes the guard, then writes the pick into P, which the caller reads back as the
        // result.
        MapLaunchers()[2] = [this, Latitude, Longitude](const TMapOpener& Opener, TMapSearchParams& P) {
            Requests << P;
            BoxesBeforeMap = Boxes.Texts().size();
            // GuardProbe is set only by the receive-view tests; elsewhere it is empty and
            // GuardWhileShown stays false.
            GuardWhileShown = GuardProbe && GuardProbe();
            EXPECT_NE(Opener.Window, nullptr);
            P.Latitude = static_cast<std::uint32_t>(Latitude);
            P.Longitude = static_cast<std::uint32_t>(Longitude);
        };
    }

    TRecvData Data;
    QTemporaryDir Programs;
    QString Log;
    QWidget Owner;
    std::array<TMapLauncher, MapProgramCount> SavedLaunchers;
    // Every box is answered Yes unless a test builds its own TScriptedBoxes answering No.
    TScriptedBoxes Boxes{"Yes"};
    QList<TMapSearchParams> Requests;
    // Stays -1 until a PickWith launcher runs, so a test can tell the map was never reached.
    qsizetype BoxesBeforeMap = -1;
    bool GuardWhileShown = false;
    std::function<bool()> GuardProbe;
};

TEST_F(MapButtonsTest, CommandLineProgramsGetTheirRequestAsSeparateArguments)
{
    InstallStandIns();
    const QString Address = QStringLiteral("東京都千代田区千代田");
    const QString OurFolder = QDir::currentPath();
    TLogged L = Launch(9, Params(0, Lat, Lon, Address));
    // Map 9 gets degrees with six decimals: 128000000 / 3600000 = 35.555556 and 503000000 /
    // 3600000 = 139.722222, followed by 2500.
    EXPECT_EQ(L.Args, (QStringList{"/M", "35.555556", "139.722222", "2500"}));
    EXPECT_EQ(QDir(L.Cwd), QDir(Programs.filePath("Grand Map"))); // its own folder, and ours stays
    EXPECT_EQ(QDir::currentPath(), OurFolder);
    EXPECT_EQ(Launch(9, Params(1, Lat, Lon, Address)).Args, (QStringList{"/A", Address, "2500"}));

    // Map 4 gets longitude/latitude divided by 1000 with two decimals, longitude first: 503000000
    // becomes 503000.00. A zero place still gives 0.00/0.00.
    EXPECT_EQ(Launch(4, Params(0, Lat, Lon, Address)).Args,
              (QStringList{"1", "tokyo", "second", "503000.00/128000.00", "g", "1", "0"}));
    EXPECT_EQ(Launch(4, Params(0, 0, 0)).Args, (QStringList{"1", "tokyo", "second", "0.00/0.00", "g", "1", "0"}));
    EXPECT_EQ(Launch(4, Params(1, Lat, Lon, Address)).Args, (QStringList{"3", Address, "g", "1", "0"}));

    // Map 3 gets longitude then latitude divided by 100, so 503000000 becomes 5030000; the eighth
    // argument is 0 for a coordinate search.
    EXPECT_EQ(Launch(3, Params(0, Lat, Lon)).Args, (QStringList{"5030000", "1280000", "0", "0", "0", "0", "2", "0"}));
    // With latitude 0 a coordinate search falls back to the address: the eighth argument becomes 1
    // and the address follows as the ninth.
    EXPECT_EQ(Launch(3, Params(0, 0, Lon, Address)).Args,
              (QStringList{"5030000", "0", "0", "0", "0", "0", "2", "1", Address}));

    // Address first without an address, but with both coordinates: by the coordinates.
    EXPECT_EQ(Launch(3, Params(1, Lat, Lon)).Args.value(7), QStringLiteral("0"));
    EXPECT_EQ(Launch(9, Params(1, Lat, Lon)).Args.value(0), QStringLiteral("/M"));

    // Blanks and quotes stay inside their argument; no shell reads them.
    const QString Odd = QStringLiteral("東京都 千代田区\"1\" ; $(false) 'x'");
    EXPECT_EQ(Launch(9, Params(1, 0, 0, Odd)).Args, (QStringList{"/A", Odd, "2500"}));
    EXPECT_EQ(Launch(3, Params(1, 0, 0, Odd)).Args.value(8), Odd);
    // An address that begins with a hyphen reaches the program as an address, not as an option.
    EXPECT_EQ(Launch(9, Params(1, 0, 0, QStringLiteral("--help 1-2"))).Args,
              (QStringList{"/A", QStringLiteral("－－help 1-2"), "2500"}));

    // A decimal comma in the user's locale does not reach the numbers.
    const QLocale Before;
    // The locale is changed only around the two launches and restored before any EXPECT, so a
    // failure cannot leave it set for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TLogged German = Launch(9, Params(0, Lat, Lon));
    const TLogged GermanNavi = Launch(4, Params(0, Lat, Lon));
    QLocale::setDefault(Before);
    EXPECT_EQ(German.Args.value(1), QStringLiteral("35.555556"));
    EXPECT_EQ(GermanNavi.Args.value(3), QStringLiteral("503000.00/128000.00"));
    // None of the command-line launches above showed a box.
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(MapButtonsTest, AProgramThatIsMissingOrCannotStartIsReportedAsNotInstalled)
{
    const TMapSearchParams P = Params(0, Lat, Lon);
    // Every call gets Copy, so the end of the test can check that no failing launcher wrote a
    // place back.
    TMapSearchParams Copy = P;
    // No registry entries exist yet, so maps 9, 4 and 3 each report that they are not installed.
    RunMapLauncher(9, {&Owner, nullptr}, Copy);
    RunMapLauncher(4, {&Owner, nullptr}, Copy);
    RunMapLauncher(3, {&Owner, nullptr}, Copy);
    // A stale installation: the registry names programs that are gone.
    ASSERT_TRUE(WriteRegistryString(GrandMapKey, QStringLiteral("Install Directory"), Programs.filePath("gone")));
    ASSERT_TRUE(WriteRegistryString(EmapZKey, QStringLiteral("Directory"), Programs.filePath("gone/EmapZ")));
    // The registry now names paths where no program was copied, and these must be reported the
    // same way.
    RunMapLauncher(9, {&Owner, nullptr}, Copy);
    RunMapLauncher(3, {&Owner, nullptr}, Copy);
    // Without the map host in the program folder, the programs it stands in for are not found either.
    RunMapLauncher(0, {&Owner, nullptr}, Copy);
    RunMapLauncher(8, {&Owner, nullptr}, Copy);
    RunMapLauncher(10, {&Owner, nullptr}, Copy); // no such program: nothing at all
    // The expected texts keep their two trailing blanks, and the list follows the order of the
    // calls, with nothing for map 10.
    const QString GrandMap = QStringLiteral("グランマップがインストールされていません  ");
    const QString EmapZ = QStringLiteral("電子地図帳Ｚ[zi]Ⅱ～５のいずれもインストールされていません  ");
    EXPECT_EQ(
        Boxes.Texts(),
        (QStringList{GrandMap, QStringLiteral("いつもNAVIがインストールされていません  "), EmapZ, GrandMap, EmapZ,
                     QStringLiteral("AtlasMate4/5のどちらのCD-ROMも見つかりません  "),
                     QStringLiteral("スーパーマップル・デジタル Ver.1～13のいずれもインストールされていません  ")}));
    // Only the first box's caption is compared.
    EXPECT_EQ(Boxes.Boxes().first().value(QStringLiteral("caption")).toString(), QStringLiteral("Tolvane１６"));
    EXPECT_EQ(Copy.Latitude, P.Latitude);
    // No log file means none of these calls started a program.
    EXPECT_FALSE(QFileInfo::exists(Log));
}

class MapButtonsRecvViewTest : public MapButtonsTest
{
protected:
    void Open(const TCallerRecord& Record)
    {
        // Each call builds a new view and replaces any earlier one; GuardProbe reads the guard of
        // whichever view is current.
        View = std::make_unique<TReceiveView>(ProgramWideReceiveTables());
        GuardProbe = [this] { return View->RefillGuard(); };
        View->ShowCall(Record);
        View->show();
        (void)QTest::qWaitForWindowExposed(View.get());
        QTest::mouseClick(View->btnLockUnlock, Qt::LeftButton); // the map button shows while locked
        ASSERT_TRUE(View->bbtnMap->isVisible());
        ASSERT_TRUE(View->bbtnMap->isEnabled());
    }
    // Sets the text directly without key events, so the field holds exactly the given text, blanks
    // included.
    static void Type(QLineEdit* Edit, const QString& Text) { Edit->setText(Text); }

    std::unique_ptr<TReceiveView> View;
};

TEST_F(MapButtonsRecvViewTest, APickedPlaceIsKeptAndRegisteredWithTheCaller)
{
    Settings.Map = 2;
    Settings.MapSearchKind = 1;
    PickWith(PickedLat, PickedLon);
    Data.AddCall(1, QStringLiteral("03-1111-2222"));
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    View->SetCurPosition(Lat, Lon);
    // The request expects only the first three fields, trimmed and joined; the blanks and the
    // fourth field's text must not reach it.
    Type(View->edtTdfkn, QStringLiteral(" 東京都"));
    Type(View->edtAdrs1, QStringLiteral("千代田区 "));
    Type(View->edtAdrs2, QStringLiteral("千代田"));
    Type(View->edtAdrs3, QStringLiteral("１ビル"));
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);

    // Told before the map, for a caller not yet in the directory.
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("緯度経度情報は登録時に保存されます  ")});
    // A count of 1 means the notice was already shown when the launcher ran.
    EXPECT_EQ(BoxesBeforeMap, 1);
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].SearchKind, 1);
    EXPECT_EQ(Requests[0].Latitude, static_cast<std::uint32_t>(Lat));
    EXPECT_EQ(Requests[0].Longitude, static_cast<std::uint32_t>(Lon));
    // The tel reaches the request with its hyphens removed.
    EXPECT_EQ(Requests[0].Tel, QStringLiteral("0311112222"));
    EXPECT_EQ(Requests[0].Address, QStringLiteral("東京都千代田区千代田"));
    EXPECT_TRUE(GuardWhileShown);
    // After the map, the guard follows the lock state that Open's click set.
    EXPECT_EQ(View->RefillGuard(), View->Locked());
    EXPECT_EQ(View->CurLatitude(), PickedLat);
    EXPECT_EQ(View->CurLongitude(), PickedLon);
    EXPECT_TRUE(Data.Rows(MeiboFileName, "SELECT RecNo FROM Meibo").isEmpty()); // nothing written yet

    // The kept pick reaches the table only when the entry is added.
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT Latitude, Longitude FROM Meibo"),
              QStringList{QStringLiteral("130000000|500000000")});

    // Unlocked, the guard goes back with the lock.
    Data.AddEntry(4, QStringLiteral("06-1234-5678"), QString());
    Open(CallRecordFor(1, QStringLiteral("06-1234-5678"), 1, 4));
    // A second click on the lock unlocks the view: the guard still holds while the map runs, but
    // is false afterwards.
    QTest::mouseClick(View->btnLockUnlock, Qt::LeftButton);
    GuardWhileShown = false;
    View->bbtnMap->click();
    EXPECT_TRUE(GuardWhileShown);
    EXPECT_FALSE(View->RefillGuard());
    EXPECT_EQ(Boxes.Texts().last(), QStringLiteral("緯度経度情報は変更時に保存されます  ")); // an existing entry
}

TEST_F(MapButtonsRecvViewTest, TheTelIsTheFirstNumberElseTheSecondAndAPickEqualToTheKeptChangesNothing)
{
    Settings.Map = 2;
    PickWith(0, 0);
    Data.AddCall(1, QStringLiteral("03-1111-2222"));
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    // A first tel of only blanks gives way to the second; when both are empty, the request's Tel
    // is empty too.
    Type(View->edtTel1, QStringLiteral("  "));
    Type(View->edtTel2, QStringLiteral("090-1234-5678"));
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    Type(View->edtTel2, QString());
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    ASSERT_EQ(Requests.size(), 2);
    EXPECT_EQ(Requests[0].Tel, QStringLiteral("09012345678"));
    EXPECT_EQ(Requests[1].Tel, QString());
    // The launcher picked 0/0, the place the view already held, so the latitude stays 0.
    EXPECT_EQ(View->CurLatitude(), 0);
}

TEST_F(MapButtonsRecvViewTest, CommandLineProgramsShowNoBoxAndNeverMoveTheCaller)
{
    InstallStandIns();
    Data.AddCall(1, QStringLiteral("03-1111-2222"));
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    View->SetCurPosition(Lat, Lon);
    // Settings.Map is read at each click, so one view tries all three programs in turn.
    for (int Map : {3, 4, 9}) {
        Settings.Map = Map;
        QFile::remove(Log);
        QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo(Log).size() > 0; }, 10000)) << Map;
        EXPECT_EQ(View->CurLatitude(), Lat);
        EXPECT_EQ(View->CurLongitude(), Lon);
    }
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    EXPECT_TRUE(View->RefillGuard());
}

class MapButtonsMeiboViewTest : public MapButtonsTest
{
protected:
    // Every test in this class starts with map slot 2 chosen and entry 7 at Lat/Lon in the table.
    void SetUp() override
    {
        MapButtonsTest::SetUp();
        Settings.Map = 2;
        Data.AddEntry(7, QStringLiteral("03-1234-5678"), QString(), QStringLiteral("田中"));
        SetPosition(7, Lat, Lon);
    }
    void SetPosition(int RecNo, int Latitude, int Longitude)
    {
        // The table is opened for this scope only. With no index name set, FindKey is given the
        // record number.
        TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
        MeiboTable->SetIndexName(QString());
        ASSERT_TRUE(MeiboTable->FindKey({RecNo}));
        MeiboTable->Edit();
        MeiboTable->FieldByName(QStringLiteral("Latitude")).SetAsInteger(Latitude);
        MeiboTable->FieldByName(QStringLiteral("Longitude")).SetAsInteger(Longitude);
        MeiboTable->Post();
    }
    void OpenEntry()
    {
        TCallerRecord Known;
        // The record is found by its digits without hyphens and handed to a fresh view.
        ASSERT_EQ(SearchOwnDirectory(DMVxRelvo16, false, QStringLiteral("0312345678"), Known), IdentifyFound);
        View = std::make_unique<TMeiboView>(*DMVxRelvo16, ::Settings, SettingsPath);
        View->ShowRecord(&Known);
        View->show();
        (void)QTest::qWaitForWindowExposed(View.get());
        ASSERT_TRUE(View->bbtnMap->isEnabled());
    }
    // Each row comes back as its fields joined by |, for example 128000000|503000000|1000.0.
    QStringList Row() const { return Data.Rows(MeiboFileName, "SELECT Latitude, Longitude, AxsDateTime FROM Meibo"); }

    std::unique_ptr<TMeiboView> View;
};

TEST_F(MapButtonsMeiboViewTest, AnAgreedPickIsWrittenAtOnceAndARefusedOneNotAtAll)
{
    PickWith(PickedLat, PickedLon);
    OpenEntry();
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    // BoxesBeforeMap of 1 shows that the one question was already on screen when the launcher ran.
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("地図で指定した座標の緯度経度を保存してもよろしいですか？  ")});
    EXPECT_EQ(BoxesBeforeMap, 1);
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].Latitude, static_cast<std::uint32_t>(Lat));
    ASSERT_EQ(Row().size(), 1);
    EXPECT_TRUE(Row()[0].startsWith(QStringLiteral("130000000|500000000|")));
    EXPECT_NE(Row()[0].section(QLatin1Char('|'), 2).toDouble(), 1000.0); // the access time moved
    EXPECT_EQ(View->Latitude(), PickedLat);
    EXPECT_EQ(View->ShownRecord().Latitude, PickedLat);
    // The entry now stands as shown: closing asks nothing and writes nothing more.
    EXPECT_TRUE(View->ShownRecord().Longitude == PickedLon);

    // No: the map still shows, and every coordinate stays.
    SetPosition(7, Lat, Lon);
    // From here the boxes are answered No.
    TScriptedBoxes No("No");
    OpenEntry();
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    // Requests grows to 2, so the map still ran after the refusal.
    EXPECT_EQ(Requests.size(), 2);
    EXPECT_EQ(View->Latitude(), Lat);
    EXPECT_TRUE(Row()[0].startsWith(QStringLiteral("128000000|503000000|")));
}

TEST_F(MapButtonsMeiboViewTest, APickEqualToTheOldPlaceWritesNothing)
{
    PickWith(Lat, Lon);
    {
        TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
        MeiboTable->SetIndexName(QString());
        ASSERT_TRUE(MeiboTable->FindKey({7}));
        MeiboTable->Edit();
        // An access time of 1000 lets the row prove that nothing was written, not even the access
        // time.
        MeiboTable->FieldByName(QStringLiteral("AxsDateTime")).SetAsFloat(1000);
        MeiboTable->Post();
    }
    OpenEntry();
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    EXPECT_EQ(Requests.size(), 1);
    EXPECT_EQ(Row(), QStringList{QStringLiteral("128000000|503000000|1000.0")});
}

TEST_F(MapButtonsMeiboViewTest, AWriteBackThatFailsIsToldAndThePlaceStaysInTheWindow)
{
    PickWith(PickedLat, PickedLon);
    OpenEntry();
    // Deleted by someone else meanwhile.
    {
        TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
        MeiboTable->SetIndexName(QString());
        ASSERT_TRUE(MeiboTable->FindKey({7}));
        // The entry is deleted after the view opened, so the write-back finds no record.
        MeiboTable->Delete();
    }
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts().last(), QStringLiteral("該当するデータが見つかりませんでした  "));
    EXPECT_EQ(View->Latitude(), PickedLat);
    EXPECT_EQ(View->Longitude(), PickedLon);

    // A table that refuses the write.
    Data.AddEntry(7, QStringLiteral("03-1234-5678"), QString(), QStringLiteral("田中"));
    OpenEntry();
    // From here the test data makes writes to the table fail.
    Data.BreakWrites(MeiboFileName, "Meibo");
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts().last(), QStringLiteral("変更できませんでした  "));
    EXPECT_EQ(Boxes.Boxes().last().value(QStringLiteral("caption")).toString(), QStringLiteral("Tolvane１６"));
    EXPECT_EQ(View->Latitude(), PickedLat);
    // The shown entry keeps the table's place, so the change button still sees the pick as a change.
    EXPECT_EQ(View->ShownRecord().Latitude, 0);
    EXPECT_FALSE(View->GatherInput().Latitude == View->ShownRecord().Latitude);

    // A table that cannot even be opened: the user hears of the failed write once, not twice.
    QFile Table(Data.Folder + MeiboFileName);
    // 4096 bytes of x overwrite the table file, so it can no longer be opened.
    ASSERT_TRUE(Table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Table.write(QByteArray(4096, 'x'));
    Table.close();
    const qsizetype Before = Boxes.Texts().size();
    // One more than the last pick, so it differs from the place the view shows and a write is
    // tried.
    PickWith(PickedLat + 1, PickedLon);
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts().mid(Before),
              (QStringList{QStringLiteral("地図で指定した座標の緯度経度を保存してもよろしいですか？  "),
                           QStringLiteral("変更できませんでした  ")}));
    EXPECT_EQ(View->Latitude(), PickedLat + 1);
}

TEST_F(MapButtonsMeiboViewTest, ANewEntryIsToldAndOtherProgramsAskNothing)
{
    PickWith(PickedLat, PickedLon);
    View = std::make_unique<TMeiboView>(*DMVxRelvo16, ::Settings, SettingsPath);
    // nullptr shows an empty entry that is not yet in the table.
    View->ShowRecord(nullptr);
    View->show();
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("緯度経度情報は登録時に保存されます  ")});
    EXPECT_EQ(View->Latitude(), PickedLat);
    // Still one row, the entry from SetUp: a new entry is not written by the pick.
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT count(*) FROM Meibo"), QStringList{QStringLiteral("1")});

    // A program that returns no place: no box, and nothing of the entry changes.
    Settings.Map = 7;
    // This launcher changes only the latitude to 1; the view must take nothing from it, so no box
    // follows and the entry keeps Lat.
    MapLaunchers()[7] = [this](const TMapOpener&, TMapSearchParams& P) {
        Requests << P;
        P.Latitude = 1;
    };
    OpenEntry();
    QTest::mouseClick(View->bbtnMap, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts().size(), 1);
    EXPECT_EQ(Requests.size(), 2);
    EXPECT_EQ(View->Latitude(), Lat);
}

} // namespace
