/*
 * Exercises the CommonSys helpers against real files, processes and sockets under temporary
 * folders. Folder deletion runs on a tree that holds a folder the owner may not write and links
 * that lead out of it. Drive scanning reads a hand-written mounts file in place of the system's
 * own. The single-instance claim is tried through its lock file, its local activation socket, a
 * second thread, child processes and several XDG_RUNTIME_DIR settings. Program starting is checked
 * by exit code, working folder and PATH lookup.
 */
#include "main/common/CommonSys.h"

#include "tests/support/HermeticRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// ASSERT_TRUE in a void helper returns from this helper only, so a failed open does not stop the
// calling test. The one-byte default keeps the files non-empty.
void WriteFile(const QString& Path, const QByteArray& Bytes = "x")
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// Builds Root/tree with files, a nested folder, a folder the owner may not write, and links that lead
// out of the tree to Root/outside.
void BuildTree(const QString& Root)
{
    QDir Dir(Root);
    ASSERT_TRUE(Dir.mkpath(QStringLiteral("outside/keep")));
    WriteFile(Root + QStringLiteral("/outside/keep/precious.txt"));
    WriteFile(Root + QStringLiteral("/outside/lone.txt"));
    ASSERT_TRUE(Dir.mkpath(QStringLiteral("tree/sub/deeper")));
    ASSERT_TRUE(Dir.mkpath(QStringLiteral("tree/locked")));
    ASSERT_TRUE(Dir.mkpath(QStringLiteral("tree/empty")));
    WriteFile(Root + QStringLiteral("/tree/a.txt"));
    WriteFile(Root + QStringLiteral("/tree/sub/deeper/b.txt"));
    WriteFile(Root + QStringLiteral("/tree/locked/c.txt"));
    // 0500 leaves the owner read and search rights but no write right, yet the first test expects
    // the whole tree gone, so DeleteFolderTree has to cope with a folder it cannot write.
    ASSERT_EQ(chmod(QFile::encodeName(Root + QStringLiteral("/tree/locked")).constData(), 0500), 0);
    // There is one folder link deep in the tree and one file link at its top; following either one
    // would reach the files that ExpectOutsideWhole checks.
    ASSERT_TRUE(QFile::link(Root + QStringLiteral("/outside"), Root + QStringLiteral("/tree/sub/to-outside")));
    ASSERT_TRUE(QFile::link(Root + QStringLiteral("/outside/lone.txt"), Root + QStringLiteral("/tree/to-file")));
}

// This fails as soon as a deletion has followed either link out of the tree.
void ExpectOutsideWhole(const QString& Root)
{
    EXPECT_TRUE(QFileInfo::exists(Root + QStringLiteral("/outside/keep/precious.txt")));
    EXPECT_TRUE(QFileInfo::exists(Root + QStringLiteral("/outside/lone.txt")));
}

// For pid 1234 and tag "single" this gives "VxTest-single-1234", so test processes running at the
// same time claim different names.
QString TestInstanceName(const char* Tag)
{
    return QStringLiteral("VxTest-%1-%2").arg(QLatin1String(Tag)).arg(QCoreApplication::applicationPid());
}

} // namespace

TEST(CommonSysTest, DeleteFolderTreeRemovesLinksWithoutFollowingThem)
{
    QTemporaryDir Root;
    BuildTree(Root.path());
    // The trailing slash has to be accepted like a plain folder path.
    EXPECT_TRUE(DeleteFolderTree(Root.path() + QStringLiteral("/tree/"), false));
    EXPECT_FALSE(QFileInfo::exists(Root.path() + QStringLiteral("/tree")));
    ExpectOutsideWhole(Root.path());

    // The folder itself being a link: the link goes, its target stays.
    ASSERT_TRUE(QFile::link(Root.path() + QStringLiteral("/outside"), Root.path() + QStringLiteral("/alias")));
    // Only the link itself is removed; ExpectOutsideWhole then shows that its target folder was
    // not emptied.
    EXPECT_TRUE(DeleteFolderTree(Root.path() + QStringLiteral("/alias"), false));
    EXPECT_FALSE(QFileInfo(Root.path() + QStringLiteral("/alias")).isSymLink());
    ExpectOutsideWhole(Root.path());

    // A path that does not exist counts as success.
    EXPECT_TRUE(DeleteFolderTree(Root.path() + QStringLiteral("/never-was"), false));
}

TEST(CommonSysTest, DeleteFolderTreeKeepFilesLeavesFilesAndTheirFolders)
{
    QTemporaryDir Root;
    BuildTree(Root.path());
    const QString Tree = Root.path() + QStringLiteral("/tree");
    // With keep-files set, only folders left without files are removed: empty goes, locked stays
    // because c.txt stays, and links are kept as they are.
    EXPECT_TRUE(DeleteFolderTree(Tree, true));
    for (const char* Kept : {"a.txt", "sub/deeper/b.txt", "locked/c.txt"}) {
        EXPECT_TRUE(QFileInfo::exists(Tree + QLatin1Char('/') + QLatin1String(Kept))) << Kept;
    }
    EXPECT_FALSE(QFileInfo::exists(Tree + QStringLiteral("/empty")));
    EXPECT_TRUE(QFileInfo(Tree + QStringLiteral("/sub/to-outside")).isSymLink());
    ExpectOutsideWhole(Root.path());

    // A second call without keep-files removes what the first one left.
    EXPECT_TRUE(DeleteFolderTree(Tree, false));
    EXPECT_FALSE(QFileInfo::exists(Tree));
    ExpectOutsideWhole(Root.path());
}

TEST(CommonSysTest, ScanDrivesListsMountPointsByKind)
{
    QTemporaryDir Dir;
    const QString Mounts = Dir.filePath(QStringLiteral("mounts"));
    // Each line follows the mounts layout of device, mount point, type, options and two numbers;
    // "\040" is the octal escape for a space. The list mixes virtual filesystems, an overlay, a
    // duplicated /home line and an ext4 line whose device is no /dev path.
    WriteFile(Mounts, "sysfs /sys sysfs rw,nosuid 0 0\n"
                      "/dev/sda2 / ext4 rw,relatime 0 0\n"
                      "proc /proc proc rw 0 0\n"
                      "tmpfs /run tmpfs rw 0 0\n"
                      "/dev/sda1 /boot/efi vfat rw 0 0\n"
                      "/dev/sr0 /media/user/My\\040Disc iso9660 ro 0 0\n"
                      "server:/export /mnt/nfs nfs4 rw 0 0\n"
                      "//nas/share /mnt/smb cifs rw 0 0\n"
                      "/dev/sdb1 /home xfs rw 0 0\n"
                      "/dev/sdb1 /home xfs rw 0 0\n"
                      "overlay /var/lib/x overlay rw 0 0\n"
                      "/dev/sr1 /media/dvd udf ro 0 0\n"
                      "ext4-without-device /odd ext4 rw 0 0\n");
    const struct
    {
        unsigned Mask;
        QStringList Expected;
    } Cases[] = {
        {DRIVE_MASK_FIXED, {"/", "/boot/efi/", "/home/"}},
        {DRIVE_MASK_CDROM, {"/media/user/My Disc/", "/media/dvd/"}},
        {DRIVE_MASK_NETWORK, {"/mnt/nfs/", "/mnt/smb/"}},
        {DRIVE_MASK_CDROM | DRIVE_MASK_NETWORK, {"/media/user/My Disc/", "/mnt/nfs/", "/mnt/smb/", "/media/dvd/"}},
        {0, {}},
    };
    for (const auto& Case : Cases) {
        // Each call replaces the globals DriveList and DriveCount; the mask 0 case shows that
        // nothing from an earlier call survives.
        ScanDrives(Case.Mask, Mounts);
        EXPECT_EQ(DriveList, Case.Expected) << Case.Mask;
        EXPECT_EQ(DriveCount, Case.Expected.size()) << Case.Mask;
    }
    // An unreadable mounts file leaves no drives.
    ScanDrives(DRIVE_MASK_FIXED, Dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(DriveCount, 0);
}

TEST(CommonSysTest, IsAlreadyRunningFirstKeepsTheLockSecondIsRefused)
{
    const QString Name = TestInstanceName("single");
    std::unique_ptr<TSingleInstance> First;
    // The first caller is not refused, and the held claim comes back through the out pointer.
    ASSERT_FALSE(IsAlreadyRunning(Name, true, &First));
    ASSERT_TRUE(First && First->IsHeld());
    EXPECT_TRUE(IsProgramRunning(Name));
    // Another process sees the claim as well.
    EXPECT_EQ(QProcess::execute(QStringLiteral("flock"),
                                {QStringLiteral("-n"), TSingleInstance::LockFilePath(Name), QStringLiteral("true")}),
              1);

    int Requests = 0;
    // Activation requests arrive through socket events, so the counter only moves while the loop
    // below processes events.
    QObject::connect(First.get(), &TSingleInstance::ActivationRequested, [&Requests] { ++Requests; });
    std::unique_ptr<TSingleInstance> Second;
    // The refused caller gets no instance and, since it asked to activate, sends one request to
    // First's socket.
    EXPECT_TRUE(IsAlreadyRunning(Name, true, &Second));
    EXPECT_FALSE(Second);
    // Events are pumped for up to 5 seconds until the request has been handled.
    const QDeadlineTimer Deadline(5000);
    while (Requests == 0 && !Deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Requests, 1);

    // Without Activate nobody is disturbed.
    EXPECT_TRUE(IsAlreadyRunning(Name, false));
    // 200 ms of events give a stray request time to show up before the count is checked again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(Requests, 1);

    // A connection that says nothing is closed after a few seconds instead of being held open.
    QLocalSocket Silent;
    Silent.connectToServer(TSingleInstance::ServerPath(Name));
    ASSERT_TRUE(Silent.waitForConnected(2000));
    const QDeadlineTimer Closing(8000);
    while (Silent.state() != QLocalSocket::UnconnectedState && !Closing.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        (void)Silent.waitForDisconnected(50);
    }
    EXPECT_EQ(Silent.state(), QLocalSocket::UnconnectedState);

    // Destroying the instance gives up the lock.
    First.reset();
    EXPECT_FALSE(IsProgramRunning(Name));
    // A caller that does not keep the lock lets it go at once.
    EXPECT_FALSE(IsAlreadyRunning(Name, false));
    EXPECT_FALSE(IsProgramRunning(Name));
}

TEST(CommonSysTest, LookingWhetherAProgramRunsNeverKeepsACopyFromStarting)
{
    const QString Name = TestInstanceName("look");
    std::atomic<bool> Stop{false};
    std::atomic<int> Looks{0};
    std::atomic<int> SeenWhileHeld{0};
    std::atomic<bool> Held{false};
    // Checks IsProgramRunning over and over while the main thread takes and drops the claim; a
    // check that briefly took the lock itself would make one of the Acquire calls fail.
    std::thread Looker([&] {
        while (!Stop) {
            // Held is read before the check, so only checks that began while the claim was held
            // are counted.
            const bool WasHeld = Held;
            if (IsProgramRunning(Name) && WasHeld)
                ++SeenWhileHeld;
            ++Looks;
        }
    });
    int Refused = 0;
    int Starts = 0;
    // The loop stops at the first refusal so that Starts reports where it happened.
    for (; Starts < 1500 && Refused == 0; ++Starts) {
        TSingleInstance Copy(Name);
        if (Copy.Acquire() != TSingleInstance::EAcquire::Acquired) {
            ++Refused;
            continue;
        }
        Held = true;
        const int Before = Looks;
        // The second of these two looks begins after Held was set, so at least one look runs
        // wholly while the claim is held.
        while (Looks < Before + 2) {
        }
        Held = false;
    }
    Stop = true;
    Looker.join();
    EXPECT_EQ(Refused, 0) << "refused at start " << Starts;
    // The looks still see the running copy.
    EXPECT_GT(SeenWhileHeld, 0);
    // Every Copy has gone out of scope by now, so nothing may still hold the name.
    EXPECT_FALSE(IsProgramRunning(Name));
}

TEST(CommonSysTest, StartedProgramsDoNotInheritTheLock)
{
    const QString Name = TestInstanceName("inherit");
    TSingleInstance Lock(Name);
    ASSERT_EQ(Lock.Acquire(), TSingleInstance::EAcquire::Acquired);
    QProcess Child;
    // The child is started while the lock is held. An flock lock belongs to the open file
    // description, so a descriptor the child kept across exec would keep holding the lock after
    // Release.
    Child.start(QStringLiteral("sleep"), {QStringLiteral("10")});
    ASSERT_TRUE(Child.waitForStarted());
    Lock.Release();
    EXPECT_FALSE(IsProgramRunning(Name));
    Child.kill();
    Child.waitForFinished();
}

TEST(CommonSysTest, RunProgramAnswersExitCodesAndStartsInTheProgramsFolder)
{
    QTemporaryDir Dir;
    const QString Script = Dir.filePath(QStringLiteral("where.sh"));
    // The script writes its resolved working folder to here.txt, relative to wherever it runs, and
    // exits with its first argument.
    WriteFile(Script, "#!/bin/sh\npwd -P > here.txt\nexit \"$1\"\n");
    ASSERT_TRUE(QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString Plain = Dir.filePath(QStringLiteral("plain.txt"));
    WriteFile(Plain);

    // The exit code passes straight through, and here.txt shows the run took place in the script's
    // own folder.
    EXPECT_EQ(RunProgram(Script, {QStringLiteral("7")}, QStringLiteral(" @ "), false), 7);
    QFile Here(Dir.filePath(QStringLiteral("here.txt")));
    ASSERT_TRUE(Here.open(QIODevice::ReadOnly));
    // canonicalFilePath resolves links the same way pwd -P does, so a temp folder reached through
    // a link still compares equal.
    EXPECT_EQ(QString::fromLocal8Bit(Here.readAll()).trimmed(), QFileInfo(Dir.path()).canonicalFilePath());

    // Arguments are passed as they are: no shell splits or expands them.
    EXPECT_EQ(RunProgram(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("test \"$0\" = 'a b;$x'"), QStringLiteral("a b;$x")},
                         QString(), false),
              0);
    // A folder that does not exist as the third argument does not stop the run.
    EXPECT_EQ(RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")},
                         Dir.filePath(QStringLiteral("no-such-folder")), false),
              3);
    EXPECT_EQ(RunProgram(Dir.filePath(QStringLiteral("missing")), {}, QString(), false), RUN_PROGRAM_NOT_FOUND);
    EXPECT_EQ(RunProgram(QStringLiteral("no-such-program-anywhere"), {}, QString(), true), RUN_PROGRAM_NOT_FOUND);
    // WriteFile sets no execute bit, so this file exists but cannot be run.
    EXPECT_EQ(RunProgram(Plain, {}, QString(), false), RUN_PROGRAM_CANNOT_START);

    // Found on PATH, which holds only stand-ins: the desktop's opener must not be the machine's.
    const QString Found = Dir.filePath(QStringLiteral("found-on-path"));
    WriteFile(Found, "#!/bin/sh\nexit 0\n");
    const QString Opener = Dir.filePath(QStringLiteral("xdg-open"));
    // This opener exits 2 when its argument does not exist.
    WriteFile(Opener, "#!/bin/sh\n[ -e \"$1\" ] || exit 2\n");
    for (const QString& StandIn : {Found, Opener}) {
        ASSERT_TRUE(QFile::setPermissions(StandIn, QFile::ReadOwner | QFile::ExeOwner));
    }
    const TPathGuard Path(Dir.path());
    // With true as the last argument the bare name is looked up on PATH, which now holds Dir.
    EXPECT_EQ(RunProgram(QStringLiteral("found-on-path"), {}, QString(), true), 0);

    // 0 comes from the opener, which found the script; the script's own exit code 5 never appears,
    // because the script is only handed to xdg-open.
    EXPECT_EQ(ShellOpenAndWait(Script, {QStringLiteral("5")}, QStringLiteral("@"), false), 0);
    EXPECT_EQ(ShellOpenAndWait(Dir.filePath(QStringLiteral("missing.exe")), {}, QString(), false) != 0, true);
}

namespace {

// Runs the test with XDG_RUNTIME_DIR as given (unset for a null value) and the data folder in Home.
class TLockFolderEnvironment
{
public:
    // HadRuntime is kept apart from the saved value because qgetenv returns an empty array both
    // for an unset and for an empty variable.
    TLockFolderEnvironment(const QString& Home, const QByteArray& Runtime)
        : SavedRuntime(qgetenv("XDG_RUNTIME_DIR")), HadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")),
          SavedData(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(Home));
        if (Runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", Runtime);
    }
    ~TLockFolderEnvironment()
    {
        qputenv("XDG_DATA_HOME", SavedData);
        if (HadRuntime)
            qputenv("XDG_RUNTIME_DIR", SavedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QByteArray SavedRuntime;
    bool HadRuntime;
    QByteArray SavedData;
};

// lstat reports a link's own mode rather than its target's. The mask keeps the permission, set-id
// and sticky bits, and a missing path gives 0.
mode_t ModeOf(const QString& Path)
{
    struct stat Info
    {
    };
    return lstat(QFile::encodeName(Path).constData(), &Info) == 0 ? Info.st_mode & 07777 : 0;
}

} // namespace

// Another local user must not be able to keep the program from starting, nor hold its claim: the
// lock lives only where nobody else can make or replace a file.
TEST(CommonSysTest, TheClaimLivesOnlyInAFolderNobodyElseCanWrite)
{
    QTemporaryDir Root;
    const QString Home = Root.filePath(QStringLiteral("home"));
    const QString OwnFolder = Home + QStringLiteral("/Pelmar/locks");
    const QString Name = TestInstanceName("private");

    // The name an earlier build used in /tmp, made and locked first by somebody else.
    const QString Squatted = QDir::tempPath() + QStringLiteral("/%1-%2.lock").arg(Name).arg(getuid());
    WriteFile(Squatted, QByteArray());
    QProcess Squatter;
    Squatter.start(QStringLiteral("flock"),
                   {QStringLiteral("-x"), Squatted, QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(Squatter.waitForStarted());

    const QString OpenRuntime = Root.filePath(QStringLiteral("open-runtime"));
    ASSERT_TRUE(QDir().mkpath(OpenRuntime));
    // 01777 lets everybody write the folder, with the sticky bit set.
    ASSERT_EQ(chmod(QFile::encodeName(OpenRuntime).constData(), 01777), 0);
    const QString ForeignRuntime = Root.filePath(QStringLiteral("foreign-runtime"));
    ASSERT_TRUE(QDir().mkpath(ForeignRuntime));
    ASSERT_EQ(chmod(QFile::encodeName(ForeignRuntime).constData(), 0700), 0);
    // Giving the folder to another uid needs privilege; without it this case runs with the
    // variable unset.
    const bool CanGiveAway = chown(QFile::encodeName(ForeignRuntime).constData(), 65534, 65534) == 0;
    const QString PrivateRuntime = Root.filePath(QStringLiteral("own-runtime"));
    ASSERT_TRUE(QDir().mkpath(PrivateRuntime));
    ASSERT_EQ(chmod(QFile::encodeName(PrivateRuntime).constData(), 0700), 0);

    struct TCase
    {
        const char* What;
        QByteArray Runtime;
    } Cases[] = {
        {"no runtime folder", QByteArray()},
        {"a runtime folder everybody may write", QFile::encodeName(OpenRuntime)},
        {"a relative runtime folder", QByteArrayLiteral("run/user")},
        {"a runtime folder of another user", CanGiveAway ? QFile::encodeName(ForeignRuntime) : QByteArray()},
        // One lock for sessions with and without a runtime folder of their own.
        {"a runtime folder of the user's own", QFile::encodeName(PrivateRuntime)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const TLockFolderEnvironment Environment(Home, Case.Runtime);
        // Whatever the runtime folder, the lock file sits in the folder under the data home.
        EXPECT_EQ(QFileInfo(TSingleInstance::LockFilePath(Name)).absolutePath(), OwnFolder);
        TSingleInstance Copy(Name);
        ASSERT_EQ(Copy.Acquire(), TSingleInstance::EAcquire::Acquired);
        // Acquire leaves the folder at 0700 and the lock file at 0600 in every case.
        EXPECT_EQ(ModeOf(OwnFolder), 0700u);
        EXPECT_EQ(ModeOf(TSingleInstance::LockFilePath(Name)), 0600u);
    }

    {
        // A folder of ours made open by an earlier build is closed before it is used.
        const TLockFolderEnvironment Environment(Home, QByteArray());
        // The folder is opened to 0755 first; Acquire has to bring it back to 0700 before use.
        ASSERT_EQ(chmod(QFile::encodeName(OwnFolder).constData(), 0755), 0);
        TSingleInstance Copy(Name);
        EXPECT_EQ(Copy.Acquire(), TSingleInstance::EAcquire::Acquired);
        EXPECT_EQ(ModeOf(OwnFolder), 0700u);
    }
    {
        // A link in place of our folder could lead the claim anywhere: the start fails instead.
        const QString Elsewhere = Root.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(Elsewhere));
        ASSERT_EQ(chmod(QFile::encodeName(Elsewhere).constData(), 0700), 0);
        ASSERT_TRUE(QDir(OwnFolder).removeRecursively());
        // The folder is replaced by a link to a private folder; Acquire must fail and create
        // nothing at the target.
        ASSERT_TRUE(QFile::link(Elsewhere, OwnFolder));
        const TLockFolderEnvironment Environment(Home, QByteArray());
        TSingleInstance Copy(Name);
        EXPECT_EQ(Copy.Acquire(), TSingleInstance::EAcquire::Failed);
        EXPECT_TRUE(QDir(Elsewhere).isEmpty());
    }
    {
        // QFile::remove on the link deletes the link, not Elsewhere.
        ASSERT_TRUE(QFile::remove(OwnFolder));
        // The user's own private runtime folder takes the activation's socket as it is.
        const QString Runtime = Root.filePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkpath(Runtime));
        ASSERT_EQ(chmod(QFile::encodeName(Runtime).constData(), 0700), 0);
        const TLockFolderEnvironment Environment(Home, QFile::encodeName(Runtime));
        // Only the socket moves to a private runtime folder; the lock stays in the data-home
        // folder.
        EXPECT_EQ(QFileInfo(TSingleInstance::ServerPath(Name)).absolutePath(), Runtime);
        TSingleInstance Copy(Name);
        EXPECT_EQ(Copy.Acquire(), TSingleInstance::EAcquire::Acquired);
    }
    // The squatting flock child is stopped and its lock file removed.
    Squatter.kill();
    Squatter.waitForFinished();
    QFile::remove(Squatted);
}
