#pragma once

// Real SIP peers for the IP-PBX line's tests, all from Debian and all on 127.0.0.1: kamailio as the
// office's fibre-line gateway, baresip as a caller outside and as another extension of the office.
// Each says why it cannot run (for GTEST_SKIP) rather than failing the test.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sippeers {

// Started as every tool the tests drive (tests/CMakeLists.txt lists the peers among them).
inline bool StartTool(QProcess& Process, const QString& Program, const QStringList& Arguments)
{
    Process.start(Program, Arguments);
    return Process.waitForStarted(5000);
}

// A UDP socket on the loopback, its port in Port; -1 when there is none. Host is another address of
// the loopback where a test stands for a second machine of the office's network.
inline int LoopbackSocket(quint16& Port, in_addr_t Host = INADDR_LOOPBACK)
{
    const int Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{AF_INET, 0, {htonl(Host)}, {}};
    socklen_t Length = sizeof(Address);
    if (Socket >= 0 && bind(Socket, reinterpret_cast<sockaddr*>(&Address), Length) == 0 &&
        getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0) {
        Port = ntohs(Address.sin_port);
        return Socket;
    }
    if (Socket >= 0)
        close(Socket);
    return -1;
}

inline void SendTo(int Socket, quint16 Port, const QByteArray& Datagram)
{
    const sockaddr_in To{AF_INET, htons(Port), {htonl(INADDR_LOOPBACK)}, {}};
    (void)sendto(Socket, Datagram.constData(), std::size_t(Datagram.size()), 0, reinterpret_cast<const sockaddr*>(&To),
                 sizeof(To));
}

// The datagrams that come within Ms.
inline QList<QByteArray> Received(int Socket, int Ms)
{
    QList<QByteArray> Out;
    QElapsedTimer Clock;
    Clock.start();
    for (pollfd Wait{Socket, POLLIN, 0}; poll(&Wait, 1, int(std::max<qint64>(Ms - Clock.elapsed(), 0))) > 0;) {
        char Buffer[8192];
        if (const ssize_t Got = recv(Socket, Buffer, sizeof(Buffer), 0); Got > 0)
            Out.append(QByteArray(Buffer, Got));
    }
    return Out;
}

// The gateway: a registrar with digest authentication ("pc" and "phone2", plain passwords in a db_text
// table of its own; "201" registers by its number alone, as on a router) that answers OPTIONS and
// rings every contact of every extension at once for a call to the office's number 0312340000,
// asserting the caller's number where it knows it ("caller", "office"). Stop and Start restart it on
// the same port, its registrations forgotten. It runs as nobody, from a folder nobody can read.
class TSipEquipment
{
public:
    TSipEquipment()
    {
        const int Probe = LoopbackSocket(FPort);
        if (Probe >= 0)
            close(Probe);
    }
    ~TSipEquipment() { Stop(); }

    [[nodiscard]] quint16 Port() const { return FPort; }
    [[nodiscard]] QString LineUri() const { return QStringLiteral("sip:0312340000@127.0.0.1:%1").arg(FPort); }

    // Empty once it answers OPTIONS, else why it does not.
    [[nodiscard]] QString Start()
    {
        const QString Program =
            QStandardPaths::findExecutable(QStringLiteral("kamailio"), {QStringLiteral("/usr/sbin")});
        if (Program.isEmpty())
            return QStringLiteral("kamailio is not installed (scripts/bootstrap installs it)");
        if (!WriteFiles())
            return QStringLiteral("the equipment's files could not be written in ") + FDir.path();
        QStringList Arguments{QStringLiteral("-f"), Path("kamailio.cfg"), QStringLiteral("-Y"),  Path("run"),
                              QStringLiteral("-P"), Path("run/pid"),      QStringLiteral("-DD"), QStringLiteral("-E")};
        if (geteuid() == 0)
            Arguments << QStringLiteral("-u") << QStringLiteral("nobody") << QStringLiteral("-g")
                      << QStringLiteral("nogroup");
        FProcess.setStandardOutputFile(Path("log"), QIODevice::Append);
        FProcess.setStandardErrorFile(Path("log"), QIODevice::Append);
        quint16 Own = 0;
        const int Socket = LoopbackSocket(Own);
        bool Answered = false;
        if (StartTool(FProcess, Program, Arguments))
            for (int Try = 1; !Answered && Try < 50 && FProcess.state() == QProcess::Running; ++Try) {
                SendTo(
                    Socket, FPort,
                    QStringLiteral("OPTIONS sip:127.0.0.1:%1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:%2;branch=z9hG4bK-%3"
                                   "\r\nFrom: <sip:probe@127.0.0.1>;tag=p\r\nTo: <sip:127.0.0.1:%1>\r\nCall-ID: "
                                   "probe-%2\r\nCSeq: %3 OPTIONS\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n")
                        .arg(FPort)
                        .arg(Own)
                        .arg(Try)
                        .toLatin1());
                Answered = !Received(Socket, 100).isEmpty();
            }
        close(Socket);
        if (Answered)
            return {};
        Stop();
        QFile Log(Path("log"));
        return QStringLiteral("kamailio does not answer: ") +
               (Log.open(QIODevice::ReadOnly) ? QString::fromUtf8(Log.readAll().right(1500)) : QString());
    }

    // Its main process ends its children.
    void Stop()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
        FProcess.waitForFinished(5000);
    }

    // What it logged: a line "vx-invite <caller> <seconds>.<microseconds>" as each call's INVITE comes in.
    [[nodiscard]] QByteArray Log() const
    {
        QFile File(Path("log"));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    // The contacts an extension registered ("sip:pc@127.0.0.1:40001;transport=udp").
    [[nodiscard]] QStringList Contacts(const QString& Name)
    {
        QProcess Tool;
        // "s:": kamcmd would send an extension number as an integer.
        if (!StartTool(Tool, QStandardPaths::findExecutable(QStringLiteral("kamcmd"), {QStringLiteral("/usr/sbin")}),
                       {QStringLiteral("-s"), QStringLiteral("unix:") + Path("run/ctl"), QStringLiteral("ul.lookup"),
                        QStringLiteral("location"), QStringLiteral("s:") + Name}) ||
            !Tool.waitForFinished(5000))
            return {};
        QStringList Out;
        static const QRegularExpression Address(QStringLiteral("Address: (\\S+)"));
        for (auto Match = Address.globalMatch(QString::fromUtf8(Tool.readAllStandardOutput())); Match.hasNext();)
            Out << Match.next().captured(1);
        return Out;
    }

    // How many milliseconds it took the extension to register; -1 when it did not within Ms.
    [[nodiscard]] qint64 WaitForContact(const QString& Name, int Ms)
    {
        QElapsedTimer Clock;
        for (Clock.start(); Clock.elapsed() < Ms; QThread::msleep(100))
            if (!Contacts(Name).isEmpty())
                return Clock.elapsed();
        return -1;
    }

private:
    QString Path(const char* Name) const { return FDir.filePath(QLatin1String(Name)); }

    bool WriteFiles()
    {
        static const char* const Config = R"(#!KAMAILIO
debug=2
log_stderror=yes
children=2
auto_aliases=no
listen=udp:127.0.0.1:%1
mpath="/usr/lib/x86_64-linux-gnu/kamailio/modules/"
loadmodule "kex.so"
loadmodule "corex.so"
loadmodule "tm.so"
loadmodule "sl.so"
loadmodule "pv.so"
loadmodule "maxfwd.so"
loadmodule "textops.so"
loadmodule "siputils.so"
loadmodule "db_text.so"
loadmodule "usrloc.so"
loadmodule "registrar.so"
loadmodule "auth.so"
loadmodule "auth_db.so"
loadmodule "ctl.so"
loadmodule "xlog.so"
modparam("ctl", "binrpc", "unix:%2/run/ctl")
modparam("auth_db", "db_url", "text://%2/db")
modparam("auth_db", "calculate_ha1", 1)
modparam("auth_db", "password_column", "password")
modparam("auth_db", "use_domain", 0)
modparam("usrloc", "db_mode", 0)
request_route {
    if (!mf_process_maxfwd_header("10")) { sl_send_reply("483", "Too Many Hops"); exit; }
    if (is_method("OPTIONS") && uri == myself && $rU == $null) { sl_send_reply("200", "OK"); exit; }
    if (is_method("REGISTER")) {
        if ($tU == "201") { save("location"); exit; }
        if (!auth_check("$fd", "subscriber", "1")) { auth_challenge("$fd", "0"); exit; }
        consume_credentials();
        save("location");
        exit;
    }
    if (is_method("CANCEL") || is_method("ACK")) {
        if (t_check_trans()) t_relay();
        exit;
    }
    if (is_method("INVITE") && $rU == "0312340000") {
        if (!t_check_trans()) xlog("L_ERR", "vx-invite $fU $TV(Sn)\n");
        remove_hf("P-Asserted-Identity");
        if ($fU == "caller") append_hf("P-Asserted-Identity: <tel:+81-3-1234-5678>\r\n");
        if ($fU == "office") append_hf("P-Asserted-Identity: <sip:+81-6-6789-1234@127.0.0.1;user=phone>\r\n");
        $ru = "sip:pc@127.0.0.1";
        append_branch("sip:201@127.0.0.1");
        append_branch("sip:phone2@127.0.0.1");
        if (!lookup_branches("location")) { sl_send_reply("480", "Temporarily Unavailable"); exit; }
        t_relay();
        exit;
    }
    if (!lookup("location")) { sl_send_reply("404", "Not Found"); exit; }
    t_relay();
}
)";
        const auto Write = [](const QString& Name, const QString& Text) {
            QFile File(Name);
            return File.open(QIODevice::WriteOnly) && File.write(Text.toUtf8()) > 0 &&
                   File.setPermissions(QFile::Permissions(0x6444));
        };
        // kamailio reads its tables and keeps its runtime files as nobody.
        return FDir.isValid() && QDir(FDir.path()).mkpath(QStringLiteral("db")) &&
               QDir(FDir.path()).mkpath(QStringLiteral("run")) &&
               QFile::setPermissions(FDir.path(), QFile::Permissions(0x7755)) &&
               QFile::setPermissions(Path("db"), QFile::Permissions(0x7755)) &&
               (geteuid() != 0 || chown(QFile::encodeName(Path("run")).constData(), 65534, 65534) == 0) &&
               Write(Path("kamailio.cfg"), QString::fromLatin1(Config).arg(FPort).arg(FDir.path())) &&
               Write(Path("db/version"), QStringLiteral("id(int,auto) table_name(string) table_version(int)\n"
                                                        "0:version:1\n0:subscriber:7\n0:location:9\n")) &&
               Write(Path("db/subscriber"), QStringLiteral("id(int,auto) username(string) domain(string) "
                                                           "password(string) ha1(string,null) ha1b(string,null)\n"
                                                           "1:pc:127.0.0.1:pcpw::\n2:phone2:127.0.0.1:phone2pw::\n"));
    }

    quint16 FPort = 0;
    QTemporaryDir FDir;
    QProcess FProcess;
};

// baresip with one account (a line of its accounts file), its audio bridged to nothing.
class TSipPhone
{
public:
    explicit TSipPhone(const QString& Account)
    {
        QFile Config(FDir.filePath(QStringLiteral("config")));
        QFile Accounts(FDir.filePath(QStringLiteral("accounts")));
        FReady = Config.open(QIODevice::WriteOnly) &&
                 Config.write("module_path /usr/lib/baresip/modules\nnet_interface 127.0.0.1\nsip_listen 127.0.0.1:0\n"
                              "audio_player aubridge,nil\naudio_source aubridge,nil\naudio_alert aubridge,nil\n"
                              "module g711.so\nmodule aubridge.so\nmodule_app account.so\nmodule_app menu.so\n") > 0 &&
                 Accounts.open(QIODevice::WriteOnly) && Accounts.write(Account.toUtf8() + '\n') > 0;
    }
    ~TSipPhone() { Stop(FProcess); }

    [[nodiscard]] static QString Missing()
    {
        return QStandardPaths::findExecutable(QStringLiteral("baresip")).isEmpty() ||
                       !QFile::exists(QStringLiteral("/usr/lib/baresip/modules/aubridge.so"))
                   ? QStringLiteral("baresip is not installed (scripts/bootstrap installs it)")
                   : QString();
    }

    // Runs until the phone goes: another extension, that answers with ";answermode=auto".
    [[nodiscard]] bool Start()
    {
        return FReady && StartTool(FProcess, QStringLiteral("baresip"), {QStringLiteral("-f"), FDir.path()});
    }

    // Starts ringing Uri for Seconds, after which it hangs up; false when baresip did not start.
    [[nodiscard]] bool StartDial(QProcess& Once, const QString& Uri, int Seconds)
    {
        Once.setStandardInputFile(QProcess::nullDevice());
        Once.setProcessChannelMode(QProcess::MergedChannels);
        return FReady && StartTool(Once, QStringLiteral("baresip"),
                                   {QStringLiteral("-f"), FDir.path(), QStringLiteral("-e"),
                                    QStringLiteral("/dial ") + Uri, QStringLiteral("-t"), QString::number(Seconds)});
    }

    // Rings Uri for Seconds and hangs up; what baresip said.
    [[nodiscard]] QString Dial(const QString& Uri, int Seconds)
    {
        QProcess Once;
        if (!StartDial(Once, Uri, Seconds))
            return {};
        // Having hung up, it would wait out its transaction's last timer (half a minute).
        Once.waitForFinished((Seconds + 3) * 1000);
        Stop(Once);
        return QString::fromUtf8(Once.readAll());
    }

    // A second signal ends baresip at once.
    static void Stop(QProcess& Process)
    {
        for (int Signal = 0; Signal < 2 && Process.state() != QProcess::NotRunning; ++Signal) {
            Process.terminate();
            Process.waitForFinished(500);
        }
        if (!Process.waitForFinished(3000))
            Process.kill();
        Process.waitForFinished(3000);
    }

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    bool FReady = false;
};

} // namespace sippeers
