// The IP-PBX line end to end: the real program on VxComm3ip.so, an extension of kamailio standing for
// the office's gateway, rung from outside by baresip. Each call is one row of RecvHis.DB with its
// caller and the time it rang, and fills the incoming-call window; a fault of the line is told once.
#include "main/pipeline/CallPipeline.h"
#include "platform/db/TableDays.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/SipPeers.h"
#include "tests/support/XDesktop.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace sippeers;

// Picks which branch of the test body runs. Ring and AnsweredElsewhere dial with baresip, and only
// AnsweredElsewhere expects "Call established". EquipmentRestart stops and restarts the equipment
// after the first registration. Retransmitted sends hand-made SIP instead of dialling.
enum class TFlow
{
    Ring,              // rung for three seconds and given up
    AnsweredElsewhere, // another extension answers at once: this one is cancelled "completed elsewhere"
    WrongPassword,     // the right password is then set in 環境設定's 詳細設定
    EquipmentRestart,  // the equipment goes off while the program runs, and comes back
    Retransmitted,     // the INVITE sent again, forked twice, cancelled and offered once more; a neighbour's refused
};

// One parameter row. Reported is checked against the SchTel column of the single RecvHis row,
// Shown against the incoming-call window's edtTel1 field, and Fault against the boxes the program
// shows.
struct TSipRow
{
    const char* Name;
    int Kind; // 200/211 register by the extension number alone, 220 by name and password
    TFlow Flow;
    // Null only in the Retransmitted row, which never dials with baresip.
    const char* Caller; // baresip's account
    // Digits only, for example "0312345678"; "P" for the withheld caller.
    const char* Reported;
    // The number as the window shows it, for example "03-1234-5678"; empty for the withheld
    // caller.
    const char* Shown;
    const char16_t* Fault = nullptr; // told once; %1 the equipment's port
};

// gtest prints a parameter through this, so a failing row is shown by its name.
void PrintTo(const TSipRow& Row, std::ostream* Out)
{
    *Out << Row.Name;
}

// Writes VxComm3ip.ini under the harness's data home before the program starts. Port is the
// equipment's own port, and Password is either "wrong" or the right "pcpw".
void WriteLineSettings(TProgramHarness& Program, quint16 Port, const char* Password)
{
    const QString Folder = Program.DataHome() + QStringLiteral("Pelmar/VxComm3ip/");
    ASSERT_TRUE(QDir().mkpath(Folder));
    // The folder and the file are both limited to owner read and write, the folder with owner
    // execute as well.
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile Ini(Folder + QStringLiteral("VxComm3ip.ini"));
    ASSERT_TRUE(Ini.open(QIODevice::WriteOnly) && Ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    Ini.write(QStringLiteral("[SIP]\nFrom=201\n[IPPBX]\nHost=127.0.0.1:%1\nTelno=03-1234-0000\nUser=pc\nPassword=%2\n")
                  .arg(Port)
                  .arg(QLatin1String(Password))
                  .toUtf8());
}

// Typed as a person would: Enter moves from the address through the extension, number and name to the
// password; 環境設定 then reopens the line.
void SetPasswordInDialog(TProgramHarness& Program, const TXDesktop& Desktop)
{
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("tbtnEnv"));
    Program.AnswerDialog(QStringLiteral("Environment"), {}, QStringLiteral("btnDetail"));
    const qulonglong Detail = Desktop.WaitForWindow(QString::fromUtf16(u"詳細設定"));
    ASSERT_TRUE(Detail != 0 && Desktop.Activate(Detail));
    // Four Returns move from the address to the password field, and ctrl+a selects the old
    // password so the typed "pcpw" replaces it.
    Desktop.XDoTool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("Return"),
                     QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return"),
                     QStringLiteral("ctrl+a")});
    Desktop.XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("pcpw")});
    Desktop.XDoTool({QStringLiteral("key"), QStringLiteral("alt+s")});
    // The confirmation asked here is met by the Yes answers queued in VX_MSGBOX_ANSWERS.
    Program.AnswerDialog(QStringLiteral("Environment"), {}, QStringLiteral("btnSet"));
}

// The gateway's INVITE to the extension's contact three times over (an answer lost), forked to it by a
// second branch, then cancelled and offered again by a new transaction, as a ring group's next round.
// Before it, another machine of the network offers a call of its own straight to the contact: refused.
void RingRetransmitted(TSipEquipment& Equipment)
{
    const QStringList Contacts = Equipment.Contacts(QStringLiteral("pc"));
    ASSERT_FALSE(Contacts.isEmpty());
    const quint16 To = QRegularExpression(QStringLiteral(":(\\d+)")).match(Contacts[0]).captured(1).toUShort();
    quint16 NeighbourPort = 0;
    const int Neighbour = LoopbackSocket(NeighbourPort, INADDR_LOOPBACK + 1);
    ASSERT_GE(Neighbour, 0);
    SendTo(Neighbour, To,
           QStringLiteral(
               "INVITE %1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.2:%2;branch=z9hG4bK-neighbour\r\n"
               "Max-Forwards: 70\r\nFrom: <sip:0399990000@127.0.0.2>;tag=n\r\nTo: <sip:0312340000@127.0.0.1>\r\n"
               "Call-ID: neighbour@127.0.0.2\r\nCSeq: 1 INVITE\r\nContact: <sip:0399990000@127.0.0.2:%2>\r\n"
               "Content-Length: 0\r\n\r\n")
               .arg(Contacts[0])
               .arg(NeighbourPort)
               .toLatin1());
    // Waits up to 1000 for replies; the last one received must be a 403.
    const QList<QByteArray> Refusal = Received(Neighbour, 1000);
    close(Neighbour);
    ASSERT_FALSE(Refusal.isEmpty()) << "the neighbour's INVITE went unanswered";
    EXPECT_TRUE(Refusal.last().startsWith("SIP/2.0 403")) << Refusal.last().toStdString();
    quint16 Own = 0;
    const int Socket = LoopbackSocket(Own);
    ASSERT_GE(Socket, 0);
    const std::tuple<const char*, const char*, int> Sent[] = {{"INVITE", "first", 1}, {"INVITE", "first", 1},
                                                              {"INVITE", "first", 1}, {"INVITE", "fork", 1},
                                                              {"CANCEL", "first", 1}, {"INVITE", "again", 2}};
    for (const auto& [Method, Branch, CSeq] : Sent) {
        SendTo(Socket, To,
               QStringLiteral("%1 %2 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:%3;branch=z9hG4bK-%4\r\nMax-Forwards: 69\r\n"
                              "From: <sip:0311112222@127.0.0.1>;tag=out\r\nTo: <sip:0312340000@127.0.0.1>\r\nCall-ID: "
                              "again@127.0.0.1\r\nCSeq: %5 %1\r\nContact: <sip:0311112222@127.0.0.1:%3>\r\n"
                              "Content-Length: 0\r\n\r\n")
                   .arg(QLatin1String(Method), Contacts[0])
                   .arg(Own)
                   .arg(QLatin1String(Branch))
                   .arg(CSeq)
                   .toLatin1());
        // Every message, including each repeat, must draw at least one reply within 150.
        EXPECT_FALSE(Received(Socket, 150).isEmpty()) << Method << " " << Branch << " went unanswered";
    }
    close(Socket);
}

class SipLineE2ETest : public testing::TestWithParam<TSipRow>
{
};

TEST_P(SipLineE2ETest, TheCallIsOneRowAndFillsTheIncomingCallWindow)
{
    const TSipRow& Row = GetParam();
    // WrongPassword is the only flow that drives a dialog, so only that row needs an X desktop and
    // starts the program with the wrong password written.
    const bool Dialog = Row.Flow == TFlow::WrongPassword;
    // Each helper's Missing() returns a reason when a tool is absent, and the test is skipped with
    // that reason. Rows without a dialog pass an empty string, so only the SIP phone is checked
    // for them.
    for (const QString& Missing : {TSipPhone::Missing(), Dialog ? TXDesktop::Missing(true) : QString()})
        if (!Missing.isEmpty())
            GTEST_SKIP() << Missing.toStdString();
    TSipEquipment Equipment;
    if (const QString Why = Equipment.Start(); !Why.isEmpty())
        GTEST_SKIP() << Why.toStdString();

    TProgramHarness Program;
    Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("IPPBX"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Adapter"), QString::number(Row.Kind));
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
    WriteLineSettings(Program, Equipment.Port(), Dialog ? "wrong" : "pcpw");
    std::optional<TXDesktop> Desktop;
    if (Dialog) {
        // The desktop exists only for the dialog row, and the program is hosted on it before it
        // starts.
        Desktop.emplace(Program.TempPath(QStringLiteral("desktop-ready")));
        ASSERT_TRUE(Desktop->Ready);
        Desktop->Host(Program);
        // "入力した内容で再設定します よろしいですか？" among the boxes.
        Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("Yes,Yes,Yes,Yes,Yes"));
    }
    ASSERT_TRUE(Program.Start() && Program.WaitForInstance());
    // Kind 220 registers under the name "pc"; the other kinds register under the extension "201"
    // written in the ini.
    const QString Extension = Row.Kind == 220 ? QStringLiteral("pc") : QStringLiteral("201");
    const QString Fault = Row.Fault ? QString::fromUtf16(Row.Fault).arg(Equipment.Port()) : QString();
    // The fault's expected box text is "2\r\n", then the row's fault with the equipment port
    // filled in, then DeviceErrorTail.
    const QString FaultBox = QStringLiteral("2\r\n") + Fault + DeviceErrorTail;
    if (Dialog) {
        ASSERT_TRUE(Program.WaitForBox(FaultBox));
        SetPasswordInDialog(Program, *Desktop);
    } else if (Row.Flow == TFlow::EquipmentRestart) {
        // Registration has to happen first so that stopping the equipment is a fault of a running
        // line. After the restart, WaitForContact must return no more than 11000 of the 20000
        // allowed.
        ASSERT_GE(Equipment.WaitForContact(Extension, TProgramHarness::Patience), 0);
        Equipment.Stop();
        ASSERT_TRUE(Program.WaitForBox(FaultBox));
        ASSERT_EQ(Equipment.Start(), QString());
        EXPECT_LE(Equipment.WaitForContact(Extension, 20000), 11000) << "not registered again within about 10 s";
    }
    ASSERT_GE(Equipment.WaitForContact(Extension, TProgramHarness::Patience), 0) << "the line never registered";
    // phone2 answers automatically, but it is started and registered only in the AnsweredElsewhere
    // flow.
    TSipPhone Elsewhere(
        QStringLiteral("<sip:phone2@127.0.0.1:%1>;auth_pass=phone2pw;answermode=auto").arg(Equipment.Port()));
    if (Row.Flow == TFlow::AnsweredElsewhere) {
        ASSERT_TRUE(Elsewhere.Start() && Equipment.WaitForContact(QStringLiteral("phone2"), 15000) >= 0);
    }

    const qint64 Before = QDateTime::currentMSecsSinceEpoch();
    if (Row.Flow == TFlow::Retransmitted) {
        RingRetransmitted(Equipment);
    } else {
        // Rings for 3 and returns baresip's output.
        const QString Said = TSipPhone(QString::fromUtf8(Row.Caller)).Dial(Equipment.LineUri(), 3);
        EXPECT_EQ(Said.contains(QStringLiteral("Call established")), Row.Flow == TFlow::AnsweredElsewhere)
            << Said.toStdString();
    }
    // If no row arrives, the SchTel values found are printed with the failure.
    ASSERT_TRUE(Program.WaitForRows(1))
        << Program.Rows(QStringLiteral("SELECT SchTel FROM RecvHis")).join(u' ').toStdString();
    const qint64 After = QDateTime::currentMSecsSinceEpoch();
    QThread::msleep(1500); // a copy reported twice would be a second row by now
    const QStringList Rows = Program.Rows(QStringLiteral("SELECT SchTel, RecvDateTime FROM RecvHis"));
    ASSERT_EQ(Rows.size(), 1) << Rows.join(u'\n').toStdString();
    EXPECT_EQ(Rows[0].section(u'|', 0, 0), QString::fromUtf8(Row.Reported));
    // RecvDateTime is stored as days and converted back here. Before - 1000 allows one second of
    // slack between the clocks.
    const QDateTime Rang = DaysToDateTime(Rows[0].section(u'|', 1).toDouble());
    EXPECT_TRUE(Rang.toMSecsSinceEpoch() >= Before - 1000 && Rang.toMSecsSinceEpoch() <= After)
        << Rang.toString(Qt::ISODateWithMs).toStdString();

    QElapsedTimer Clock;
    Clock.start();
    QList<QJsonObject> Fills;
    // Polls every 50 ms, for up to Patience, until the window has logged a fill.
    while ((Fills = Program.WindowFills(QStringLiteral("ReceiveView"))).isEmpty() &&
           Clock.elapsed() < TProgramHarness::Patience)
        QThread::msleep(50);
    ASSERT_FALSE(Fills.isEmpty()) << "the incoming-call window did not show";
    // Only the last fill counts, in case the window was filled more than once.
    const QJsonObject Shown = Fills.last().value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(Shown.value(QStringLiteral("edtTel1")).toString(), QString::fromUtf8(Row.Shown))
        << QJsonDocument(Shown).toJson().toStdString();
    // For example, 09:05:07 must show as "09時 05分 07秒".
    EXPECT_EQ(Shown.value(QStringLiteral("pnlTime")).toString(), Rang.toString(QString::fromUtf16(u"HH時 mm分 ss秒")));

    int Told = 0;
    // Boxes whose text is the fault are counted; any other box fails the test if its icon is Stop.
    for (const QJsonObject& Box : Program.Boxes()) {
        const QString Text = Box.value(QStringLiteral("text")).toString();
        if (Text == FaultBox)
            ++Told;
        else
            EXPECT_NE(Box.value(QStringLiteral("icon")).toString(), QStringLiteral("Stop")) << Text.toStdString();
    }
    // A row with a fault expects its box exactly once; a row without one expects none.
    EXPECT_EQ(Told, Row.Fault ? 1 : 0);
}

// %1 is filled with the equipment's port, the same way as for WrongPassword below.
const char16_t NoAnswer[] = u"ひかり回線対応機器（127.0.0.1:%1）に接続できません  \r\n機器の電源とLANの接続、"
                            u"詳細設定のIPアドレスを確かめてください  \r\n機器が応答すると自動的に登録します  ";
const char16_t WrongPassword[] = u"ひかり回線対応機器（127.0.0.1:%1）が子機登録を受け付けません  \r\n名前「pc」または"
                                 u"パスワードが違います  \r\n環境設定の「詳細設定」で確かめてください  ";
// regint=0 keeps this baresip account from registering, so it only places the call.
const char Caller[] = "\"Caller\" <sip:caller@127.0.0.1>;regint=0";

const TSipRow Rows[] = {
    {"CallerAssertedByTheEquipment", 200, TFlow::Ring, Caller, "0312345678", "03-1234-5678"},
    {"WithheldCaller", 220, TFlow::Ring, "\"Anonymous\" <sip:anonymous@anonymous.invalid>;regint=0", "P", ""},
    {"AnsweredByAnotherExtension", 220, TFlow::AnsweredElsewhere, "<sip:0398765432@127.0.0.1>;regint=0", "0398765432",
     "03-9876-5432"},
    {"WrongPasswordThenTheRightOneInTheDialog", 220, TFlow::WrongPassword, "\"Office\" <sip:office@127.0.0.1>;regint=0",
     "0667891234", "06-6789-1234", WrongPassword},
    {"EquipmentOffAndOnAgain", 211, TFlow::EquipmentRestart, Caller, "0312345678", "03-1234-5678", NoAnswer},
    {"RetransmittedForkedOfferedAgainAndANeighboursCall", 220, TFlow::Retransmitted, nullptr, "0311112222",
     "03-1111-2222"},
};

// Each instance is named after its row's Name.
INSTANTIATE_TEST_SUITE_P(Calls, SipLineE2ETest, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<TSipRow>& Info) { return std::string(Info.param.Name); });

} // namespace
