/*
 * Runs the program's binary against a private folder tree under Dir, which holds settings, tables,
 * the runtime folder and the XDG folders. The environment sends its message-box and window-state
 * logs to JSON-lines files there. Tests read those logs back through ReadJsonLines, steer the
 * program by appending lines to the dialog-answers file with ScriptLine, and ring its simulated
 * line through a Unix socket. Every wait polls through WaitFor for up to Patience. Env and the
 * choice of binary take effect only at Start, so UseDesktop, SetProgram, CopyProgramFolder,
 * UseTestBuild and then WithoutPermissionOverride must come before it.
 */
#include "tests/support/ProgramHarness.h"

#include "main/start/ProgramStart.h"
#include "peers/vxcomm/ControlSocket.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The constructor copies this file from the test data, and SetSetting and Setting rewrite and read
// it.
const QString SettingsFile = QStringLiteral("VxRelvo16.ini");

// Polls every 20 ms until Patience milliseconds pass, then checks once more, so a condition that
// turns true right at the deadline still counts.
bool WaitFor(const std::function<bool()>& Condition)
{
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < TProgramHarness::Patience) {
        if (Condition())
            return true;
        QThread::msleep(20);
    }
    return Condition();
}

// A connection to the Unix-domain socket at Path; -1 when nothing listens there.
int ConnectTo(const QString& Path)
{
    const QByteArray Name = QFile::encodeName(Path);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // sun_path must hold the name and its terminating zero, which the memcpy below copies as well;
    // a longer path gives -1.
    if (static_cast<std::size_t>(Name.size()) >= sizeof(Address.sun_path))
        return -1;
    std::memcpy(Address.sun_path, Name.constData(), static_cast<std::size_t>(Name.size()) + 1);
    const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // When socket() fails, its -1 is returned as it is. A failed connect closes the socket so no
    // descriptor leaks.
    if (Socket >= 0 && ::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0) {
        close(Socket);
        return -1;
    }
    return Socket;
}

// The simulated adapter's control socket in the settings folder Folder (ending in '/').
QString LineSocket(const QString& Folder)
{
    return Folder + QString::fromStdString(vxcomm::ControlSocketName(false));
}

// Someone accepts on the socket: the file alone may be left over from a killed copy.
bool SocketAnswers(const QString& Path)
{
    // The probe connection is closed at once; only whether it was accepted matters.
    const int Probe = ConnectTo(Path);
    if (Probe >= 0)
        close(Probe);
    return Probe >= 0;
}

} // namespace

// A missing file gives an empty list. Blank lines are skipped, but a line that is not a JSON
// object still adds an empty object, so counts include it.
QList<QJsonObject> ReadJsonLines(const QString& FileName)
{
    QList<QJsonObject> Objects;
    QFile File(FileName);
    if (File.open(QIODevice::ReadOnly))
        for (const QByteArray& Line : File.readAll().split('\n'))
            if (!Line.trimmed().isEmpty())
                Objects << QJsonDocument::fromJson(Line).object();
    return Objects;
}

// Saves both variables and whether each was set, so the destructor can restore or unset them.
// Meanwhile, calls made in this process look in the same folders the program was given.
TProgramRuntimeFolder::TProgramRuntimeFolder(const TProgramHarness& Program)
    : Saved(qgetenv("XDG_RUNTIME_DIR")), HadOne(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")),
      SavedDataHome(qgetenv("XDG_DATA_HOME")), HadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Program.RuntimeFolder()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Program.DataHome()));
}

TProgramRuntimeFolder::~TProgramRuntimeFolder()
{
    if (HadOne)
        qputenv("XDG_RUNTIME_DIR", Saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    if (HadDataHome)
        qputenv("XDG_DATA_HOME", SavedDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

// Builds the folder tree and the settings before Env is captured. Env is later used by Start,
// RunAnotherCopy and RunTool.
TProgramHarness::TProgramHarness()
{
    const QString RuntimeDir = TempPath(QStringLiteral("run"));
    QDir().mkpath(SettingsFolder());
    QDir().mkpath(DataFolder());
    QDir().mkpath(RuntimeDir);
    // An XDG runtime folder is expected to be owner-only (0700).
    QFile::setPermissions(RuntimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::copy(QStringLiteral(VX_TEST_DATA_DIR "/VxRelvo16.ini"), SettingsFolder() + SettingsFile);
    // The copy is made owner read-write so SetSetting can rewrite it.
    QFile::setPermissions(SettingsFolder() + SettingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SetSetting(QStringLiteral("COMMON"), QStringLiteral("DataPath"), DataFolder());

    Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir);
    // Offscreen needs no display; UseDesktop switches Env to xcb.
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("VX_MSGBOX_LOG"), BoxLogFile());
    Env.insert(QStringLiteral("VX_WINDOW_LOG"), WindowLogFile());
    // The same file ScriptLine appends to, read back from Env there.
    Env.insert(QStringLiteral("VX_DIALOG_ANSWERS"), TempPath(QStringLiteral("dialogs.jsonl")));
    QDir().mkpath(SystemConfigFolder());
    Env.insert(QStringLiteral("XDG_CONFIG_DIRS"), SystemConfigFolder());
    Program.setProgram(QStringLiteral(VX_BIN_DIR "/VxRelvo16"));
    InstanceName = MAIN_INSTANCE_NAME;
}

// Replaces the binary, its arguments and the instance name that WaitForInstance looks for.
void TProgramHarness::SetProgram(const QString& Name, const QString& Instance, const QStringList& Arguments)
{
    Program.setProgram(QStringLiteral(VX_BIN_DIR "/") + Name);
    Program.setArguments(Arguments);
    InstanceName = Instance;
}

// Kills the program first, so the window log is final when each field is handed to
// SingleByteFieldOpen, if that is set.
TProgramHarness::~TProgramHarness()
{
    Kill();
    if (SingleByteFieldOpen)
        for (const QString& Field : SingleByteFieldsOpenToInput())
            SingleByteFieldOpen(Field);
}

// Each field appears once, as "Window.Field". For example, a logged state
// {"window":"Main","openToInput":["edtTel"]} gives "Main.edtTel", since edtTel matches the pattern
// even when "kinds" lacks it.
QStringList TProgramHarness::SingleByteFieldsOpenToInput() const
{
    // Beside the kinds a window made its fields, the names a forgotten one would still carry.
    static const QRegularExpression SingleByteName(QStringLiteral(
        "^(edt|cbx|medt)(Tel|FbTel|Pos)|Jump$|DeleteDay|ListMaxCount|AutoBU|Offset[XY]$|Interval$|Copies$|"
        "^edtSize$|^edt(Begin|End)$|^dtp|^ud"));
    QStringList Fields;
    QFile Log(WindowLogFile());
    if (!Log.open(QIODevice::ReadOnly))
        return Fields;
    for (const QByteArray& Line : Log.readAll().split('\n')) {
        // A line that does not parse gives an empty object and adds nothing.
        const QJsonObject State = QJsonDocument::fromJson(Line).object();
        const QJsonObject Kinds = State.value(QStringLiteral("kinds")).toObject();
        for (const QJsonValue& Open : State.value(QStringLiteral("openToInput")).toArray()) {
            const QString Field = State.value(QStringLiteral("window")).toString() + u'.' + Open.toString();
            if ((Kinds.contains(Open.toString()) || SingleByteName.match(Open.toString()).hasMatch()) &&
                !Fields.contains(Field))
                Fields << Field;
        }
    }
    return Fields;
}

QString TProgramHarness::DataHome() const
{
    return TempPath(QStringLiteral("data/"));
}

QString TProgramHarness::SettingsFolder() const
{
    // The settings folder lies inside DataHome, which the program gets as XDG_DATA_HOME.
    return DataHome() + QStringLiteral("Pelmar/VxRelvo16/");
}

QString TProgramHarness::DataFolder() const
{
    return TempPath(QStringLiteral("tables/"));
}

QString TProgramHarness::SystemConfigFolder() const
{
    return TempPath(QStringLiteral("etc-xdg/"));
}

QString TProgramHarness::TempPath(const QString& Name) const
{
    return Dir.filePath(Name);
}

QString TProgramHarness::BoxLogFile() const
{
    return TempPath(QStringLiteral("boxes.jsonl"));
}

QString TProgramHarness::WindowLogFile() const
{
    return TempPath(QStringLiteral("windows.jsonl"));
}

void TProgramHarness::SetSetting(const QString& Section, const QString& Key, const QString& Value)
{
    // Each call loads, changes and saves the whole file.
    TMemIniFile Ini(SettingsFolder() + SettingsFile);
    Ini.WriteString(Section, Key, Value);
    (void)Ini.UpdateFile();
}

QString TProgramHarness::Setting(const QString& Section, const QString& Key) const
{
    return TMemIniFile(SettingsFolder() + SettingsFile).ReadString(Section, Key, QString());
}

void TProgramHarness::WithoutPermissionOverride()
{
    // Only root holds these capabilities, so for other users the program already meets ordinary
    // permission checks.
    if (geteuid() != 0)
        return;
    const QString Caps = QStringLiteral("-dac_override,-dac_read_search");
    // Runs the current program() under setpriv without the DAC override capabilities, so it must
    // follow any call that chooses the binary.
    Program.setArguments(
        {QStringLiteral("--bounding-set"), Caps, QStringLiteral("--inh-caps"), Caps, Program.program()});
    Program.setProgram(QStringLiteral("setpriv"));
}

bool TProgramHarness::Start()
{
    // Env is applied here, so changes to it after Start reach only later runs.
    Program.setProcessEnvironment(Env);
    Program.start();
    return Program.waitForStarted(Patience);
}

bool TProgramHarness::WaitForInstance()
{
    // The lock lives in the runtime folder the program was given, which this process must look at.
    const TProgramRuntimeFolder Runtime(*this);
    // True once the program runs and another process holds the single-instance lock under
    // InstanceName.
    return WaitFor(
        [this] { return Program.state() == QProcess::Running && TSingleInstance::IsHeldElsewhere(InstanceName); });
}

bool TProgramHarness::WaitForLine()
{
    const QString Socket = LineSocket(SettingsFolder());
    // Waits for a listener that accepts, not just the socket file.
    return WaitFor([&] { return Program.state() == QProcess::Running && SocketAnswers(Socket); });
}

QByteArray TProgramHarness::RingOnLine(const QString& Number)
{
    const int Socket = ConnectTo(LineSocket(SettingsFolder()));
    if (Socket < 0)
        return {};
    // For Number "0312345678" the request is "CALL 0312345678\n".
    const QByteArray Request = "CALL " + Number.toLatin1() + '\n';
    std::string Reply;
    // The line answers once the program has taken the call, and then closes.
    if (send(Socket, Request.constData(), static_cast<std::size_t>(Request.size()), MSG_NOSIGNAL) == Request.size()) {
        // The timeout counts whole seconds: a Patience of 2500 ms would give 2 s. The reply stays
        // empty when there is no socket or the send fails.
        const timeval Timeout{Patience / 1000, 0};
        setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof(Timeout));
        Reply = vxcomm::ReadReply(Socket);
    }
    close(Socket);
    return QByteArray::fromStdString(vxcomm::Trimmed(Reply));
}

bool TProgramHarness::Terminate()
{
    // A program that already stopped counts as terminated.
    if (Program.state() == QProcess::NotRunning)
        return true;
    Program.terminate();
    return Program.waitForFinished(Patience);
}

void TProgramHarness::Kill()
{
    if (Program.state() == QProcess::NotRunning)
        return;
    Program.kill();
    Program.waitForFinished(Patience);
}

int TProgramHarness::ExitCode() const
{
    // A crash gives -1, so it never equals a real exit code.
    return Program.exitStatus() == QProcess::NormalExit ? Program.exitCode() : -1;
}

// Runs the same binary with the same Env and arguments but its own box log, so this copy's message
// boxes stay apart from the first copy's. A copy still running after Patience is killed and gives
// -1.
int TProgramHarness::RunAnotherCopy(const QString& BoxLog)
{
    QProcessEnvironment Other = Env;
    Other.insert(QStringLiteral("VX_MSGBOX_LOG"), BoxLog);
    QProcess Copy;
    Copy.setProcessEnvironment(Other);
    Copy.start(Program.program(), Program.arguments());
    if (!Copy.waitForFinished(Patience)) {
        Copy.kill();
        Copy.waitForFinished();
        return -1;
    }
    return Copy.exitStatus() == QProcess::NormalExit ? Copy.exitCode() : -1;
}

// A timeout or a crash gives -1. Output is filled only when the tool finished in time.
int TProgramHarness::RunTool(const QString& Tool, const QStringList& Arguments, QByteArray* Output)
{
    QProcess Process;
    Process.setProcessEnvironment(Env);
    Process.start(Tool, Arguments);
    if (!Process.waitForFinished(Patience)) {
        Process.kill();
        Process.waitForFinished();
        return -1;
    }
    if (Output)
        *Output = Process.readAllStandardOutput();
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
}

int TProgramHarness::VxCall(const QStringList& Arguments, QByteArray* Output)
{
    return RunTool(QStringLiteral(VX_BIN_DIR "/vxcall"), Arguments, Output);
}

QStringList TProgramHarness::Rows(const QString& Statement, const QString& TableFile)
{
    QByteArray Output;
    // The failure text stands as the only row, so a comparison with expected rows fails instead of
    // matching an empty result. A count of 3 prints "3\n" and gives {"3"}.
    if (RunTool(QStringLiteral("sqlite3"), {DataFolder() + TableFile, Statement}, &Output) != 0)
        return {QStringLiteral("sqlite3 failed")};
    return QString::fromUtf8(Output).split(u'\n', Qt::SkipEmptyParts);
}

bool TProgramHarness::WaitForRows(int Count)
{
    const QStringList Expected{QString::number(Count)};
    // sqlite3 runs only once the table file exists.
    return WaitFor([&] {
        return QFileInfo::exists(DataFolder() + QStringLiteral("RecvHis.DB")) &&
               Rows(QStringLiteral("SELECT count(*) FROM RecvHis")) == Expected;
    });
}

QList<QJsonObject> TProgramHarness::Boxes() const
{
    return ReadJsonLines(BoxLogFile());
}

QList<QJsonObject> TProgramHarness::WindowFills(const QString& Window) const
{
    QList<QJsonObject> Fills = ReadJsonLines(WindowLogFile());
    // An empty Window keeps every window's states.
    if (!Window.isEmpty())
        Fills.removeIf(
            [&](const QJsonObject& Fill) { return Fill.value(QStringLiteral("window")).toString() != Window; });
    return Fills;
}

bool TProgramHarness::WaitForWindow(const QString& Name)
{
    return WaitFor([&] {
        // Stops counting as success once the program has exited, though WaitFor keeps polling
        // until Patience ends.
        if (Program.state() != QProcess::Running)
            return false;
        return !WindowFills(Name).isEmpty();
    });
}

void TProgramHarness::AnswerDialog(const QString& Window, const QJsonObject& Fields, const QString& Click)
{
    ScriptLine(
        {{QStringLiteral("window"), Window}, {QStringLiteral("fields"), Fields}, {QStringLiteral("click"), Click}});
}

QJsonObject TProgramHarness::WindowStateNow(const QString& Name)
{
    // The count is taken before asking, so only a state logged after this request is returned. The
    // result is an empty object when none arrives within Patience.
    const qsizetype Before = WindowFills(Name).size();
    ScriptLine({{QStringLiteral("window"), Name}, {QStringLiteral("log"), true}});
    (void)WaitFor([&] { return WindowFills(Name).size() > Before; });
    const QList<QJsonObject> Fills = WindowFills(Name);
    return Fills.size() > Before ? Fills.last() : QJsonObject();
}

bool TProgramHarness::WaitUntilFree(const QString& Name)
{
    // Each round asks for a fresh state and may itself wait up to Patience, so the whole wait can
    // last longer than Patience.
    return WaitFor([&] {
        const QJsonObject State = WindowStateNow(Name);
        return !State.isEmpty() && !State.value(QStringLiteral("blocked")).toBool();
    });
}

void TProgramHarness::ScriptLine(const QJsonObject& Line)
{
    // Each call appends one compact JSON object as one line; if the file cannot be opened, nothing
    // is written.
    QFile File(Env.value(QStringLiteral("VX_DIALOG_ANSWERS")));
    if (File.open(QIODevice::WriteOnly | QIODevice::Append))
        File.write(QJsonDocument(Line).toJson(QJsonDocument::Compact) + '\n');
}

void TProgramHarness::UseDesktop()
{
    // Takes effect only for a Start that follows.
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
}

bool TProgramHarness::WaitForBox(const QString& Text)
{
    // The box text must match exactly.
    return WaitFor([&] {
        for (const QJsonObject& Box : Boxes())
            if (Box.value(QStringLiteral("text")).toString() == Text)
                return true;
        return false;
    });
}

QString TProgramHarness::CopyProgramFolder(const QStringList& LeaveOut)
{
    const QString Folder = TempPath(QStringLiteral("program/"));
    QDir().mkpath(Folder);
    const QDir Installed(QStringLiteral(VX_BIN_DIR));
    // Only plain files are copied, and names in LeaveOut are skipped. QFile::copy leaves an
    // existing target as it is.
    for (const QFileInfo& File : Installed.entryInfoList(QDir::Files))
        if (!LeaveOut.contains(File.fileName()))
            QFile::copy(File.absoluteFilePath(), Folder + File.fileName());
    Program.setProgram(Folder + QStringLiteral("VxRelvo16"));
    return Folder;
}

QString TProgramHarness::UseTestBuild()
{
#ifdef VX_TEST_BUILD_DIR
    // Links, not copies, of a program folder of some hundred megabytes: an update replaces a file by
    // renaming another into its place, which leaves the build's file as it was.
    const QString Folder = TempPath(QStringLiteral("program/"));
    QDir().mkpath(Folder);
    // A hard link fails across file systems, and then a copy is made instead.
    const auto Place = [](const QString& Source, const QString& Target) {
        if (::link(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()) != 0)
            QFile::copy(Source, Target);
    };
    const QDir Installed(QStringLiteral(VX_BIN_DIR));
    for (const QFileInfo& Entry : Installed.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Folders become symbolic links. The installed VxRelvo16 is skipped so the test build's
        // binary takes its name below.
        if (Entry.isDir())
            QFile::link(Entry.absoluteFilePath(), Folder + Entry.fileName());
        else if (Entry.fileName() != QLatin1String("VxRelvo16"))
            Place(Entry.absoluteFilePath(), Folder + Entry.fileName());
    }
    Place(QStringLiteral(VX_TEST_BUILD_DIR "/VxRelvo16"), Folder + QStringLiteral("VxRelvo16"));
    Program.setProgram(Folder + QStringLiteral("VxRelvo16"));
    return Folder;
#else
    // Without a test build the program stays as it was and the folder is empty.
    return {};
#endif
}
