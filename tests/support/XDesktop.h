#pragma once

#include "tests/support/ProgramHarness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QThread>
#include <functional>

// A display of the test's own with a real window manager, which frames the program's windows as the
// desktop does: Xvfb finds a free display itself, and openbox says when it is ready. Input goes in
// through xdotool as a person's would: the pointer, the keys, and the window manager's own close.
class TXDesktop
{
public:
    // Screen is Xvfb's screen, width x height x depth. TitlePoints, when given, is the size of the title
    // bars' font: a desktop whose frames are higher than most.
    explicit TXDesktop(const QString& ReadyFile, const QString& Screen = QStringLiteral("1280x1024x24"),
                       int TitlePoints = 0)
    {
        Server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      Screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!Server.waitForStarted() || !Server.waitForReadyRead(TProgramHarness::Patience))
            return;
        Display = QStringLiteral(":") + QString::fromLatin1(Server.readLine().trimmed());
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("DISPLAY"), Display);
        Manager.setProcessEnvironment(Env);
        QStringList Arguments{QStringLiteral("--startup"), QStringLiteral("touch ") + ReadyFile};
        if (TitlePoints > 0) {
            const QString Config = ReadyFile + QStringLiteral("-rc.xml");
            QFile File(Config);
            if (!File.open(QIODevice::WriteOnly))
                return;
            File.write(QStringLiteral("<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><theme>"
                                      "<font place=\"ActiveWindow\"><name>sans</name><size>%1</size></font>"
                                      "<font place=\"InactiveWindow\"><name>sans</name><size>%1</size></font>"
                                      "</theme></openbox_config>\n")
                           .arg(TitlePoints)
                           .toUtf8());
            File.close();
            Arguments << QStringLiteral("--config-file") << Config;
        }
        Manager.start(QStringLiteral("openbox"), Arguments);
        QElapsedTimer Clock;
        Clock.start();
        while (!QFile::exists(ReadyFile) && Clock.elapsed() < TProgramHarness::Patience)
            QThread::msleep(50);
        Ready = QFile::exists(ReadyFile);
    }
    ~TXDesktop()
    {
        for (QProcess* Process : {&Manager, &Server}) {
            Process->terminate();
            if (!Process->waitForFinished(3000)) {
                Process->kill();
                Process->waitForFinished();
            }
        }
    }
    TXDesktop(const TXDesktop&) = delete;
    TXDesktop& operator=(const TXDesktop&) = delete;

    // Why the desktop cannot be had on this machine; empty when it can.
    [[nodiscard]] static QString Missing(bool WithInput = false, bool WithWindowInfo = false)
    {
        for (const char* Tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
            if ((WithInput || QLatin1String(Tool) != QLatin1String("xdotool")) &&
                (WithWindowInfo ||
                 (QLatin1String(Tool) != QLatin1String("xwininfo") && QLatin1String(Tool) != QLatin1String("xprop"))) &&
                QStandardPaths::findExecutable(QLatin1String(Tool)).isEmpty())
                return QStringLiteral("%1 is installed by scripts/bootstrap").arg(QLatin1String(Tool));
        return {};
    }

    // Puts the program on this display, as a user's desktop session would run it.
    void Host(TProgramHarness& Program) const
    {
        Program.Environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Program.Environment().insert(QStringLiteral("DISPLAY"), Display);
        // On a real display the X keyboard library hands strndup a text without its terminator, which
        // is sound (strndup stops at its length) but which the sanitizers' strict string checks report.
        if (QString Options = Program.Environment().value(QStringLiteral("ASAN_OPTIONS")); !Options.isEmpty())
            Program.Environment().insert(
                QStringLiteral("ASAN_OPTIONS"),
                Options.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0")));
    }

    // xdotool with Arguments on this display; its output, trimmed. Ok tells whether it succeeded.
    QString XDoTool(const QStringList& Arguments, bool* Ok = nullptr) const
    {
        QProcess Tool;
        Tool.setProcessEnvironment(Env);
        Tool.start(QStringLiteral("xdotool"), Arguments);
        const bool Done = Tool.waitForFinished(TProgramHarness::Patience);
        if (Ok)
            *Ok = Done && Tool.exitStatus() == QProcess::NormalExit && Tool.exitCode() == 0;
        return QString::fromUtf8(Tool.readAllStandardOutput()).trimmed();
    }

    // Starts xdotool with Arguments in Tool without waiting for it: for a clock that runs while the key goes in.
    void StartXDoTool(QProcess& Tool, const QStringList& Arguments) const
    {
        Tool.setProcessEnvironment(Env);
        Tool.start(QStringLiteral("xdotool"), Arguments);
    }

    // The mapped windows whose titles contain Title (compared here: xdotool's patterns are regular
    // expressions, which a title need not be).
    [[nodiscard]] QList<qulonglong> Windows(const QString& Title) const
    {
        bool Ok = false;
        const QString Ids = XDoTool(
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")},
            &Ok);
        QList<qulonglong> Found;
        if (!Ok)
            return Found;
        for (const QString& Id : Ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (XDoTool({QStringLiteral("getwindowname"), Id}).contains(Title))
                Found << Id.toULongLong();
        return Found;
    }
    // The first window whose title contains Title, once it is mapped; 0 when none came in time.
    [[nodiscard]] qulonglong WaitForWindow(const QString& Title) const
    {
        QElapsedTimer Clock;
        Clock.start();
        do {
            if (const QList<qulonglong> Found = Windows(Title); !Found.isEmpty())
                return Found.first();
            QThread::msleep(100);
        } while (Clock.elapsed() < TProgramHarness::Patience);
        return 0;
    }
    // Whether a window of that title is still mapped.
    [[nodiscard]] bool Shows(const QString& Title) const { return !Windows(Title).isEmpty(); }

    // A click (or a double click) of the left button at a point of the screen.
    void ClickAt(QPoint Point, int Count = 1) const
    {
        PointTo([&] { return Point; }, {QString::number(Point.x()), QString::number(Point.y())});
        Click(Count);
    }
    // A click at a point of a window, counted from its top-left corner inside the frame.
    void ClickIn(qulonglong Window, QPoint Point, int Count = 1) const
    {
        PointTo([&] { return ClientArea(Window).topLeft() + Point; },
                {QStringLiteral("--window"), QString::number(Window), QString::number(Point.x()),
                 QString::number(Point.y())});
        Click(Count);
    }
    // Where the pointer stands on the screen.
    [[nodiscard]] QPoint Pointer() const
    {
        QPoint At(-1, -1);
        for (const QString& Line :
             XDoTool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}).split(u'\n'))
            if (Line.startsWith(u"X="))
                At.setX(Line.mid(2).toInt());
            else if (Line.startsWith(u"Y="))
                At.setY(Line.mid(2).toInt());
        return At;
    }
    // Keys typed into a window once the window manager has made it the active one.
    // An activation the window manager has not carried out yet is asked for again, rather than
    // waited for without end ("--sync" hangs when a busy machine loses the first request).
    void KeyIn(qulonglong Window, const QString& Keys) const
    {
        if (Activate(Window))
            XDoTool({QStringLiteral("key"), Keys});
    }
    // Makes Window the active one, as a click on it would; false when the window manager did not in time.
    bool Activate(qulonglong Window) const
    {
        QElapsedTimer Clock;
        Clock.start();
        while (Clock.elapsed() < TProgramHarness::Patience) {
            XDoTool({QStringLiteral("windowactivate"), QString::number(Window)});
            for (int Poll = 0; Poll < 20; ++Poll) {
                if (ActiveWindow() == Window)
                    return true;
                QThread::msleep(100);
            }
        }
        return false;
    }
    // Keys to whichever window has the keyboard now, as a person types without clicking first.
    void Type(const QString& Keys) const
    {
        XDoTool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120"), Keys});
    }
    [[nodiscard]] qulonglong ActiveWindow() const { return XDoTool({QStringLiteral("getactivewindow")}).toULongLong(); }
    // Waits until Window is the active one (the window manager hands the focus over in its own time).
    [[nodiscard]] bool BecomesActive(qulonglong Window) const
    {
        QElapsedTimer Clock;
        Clock.start();
        while (Clock.elapsed() < TProgramHarness::Patience) {
            if (ActiveWindow() == Window)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // A window's own area on the screen (inside the frame), as the window manager placed it; xwininfo
    // counts from the root window (xdotool's geometry adds the frame's offset once more).
    [[nodiscard]] QRect ClientArea(qulonglong Window) const
    {
        QProcess Info;
        Info.setProcessEnvironment(Env);
        Info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(Window)});
        Info.waitForFinished(TProgramHarness::Patience);
        QHash<QString, int> Values;
        for (const QString& Line : QString::fromUtf8(Info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const int Colon = Line.indexOf(QLatin1Char(':'));
            if (Colon > 0)
                Values.insert(Line.left(Colon).trimmed(), Line.mid(Colon + 1).trimmed().toInt());
        }
        return {Values.value(QStringLiteral("Absolute upper-left X")),
                Values.value(QStringLiteral("Absolute upper-left Y")), Values.value(QStringLiteral("Width")),
                Values.value(QStringLiteral("Height"))};
    }

    // The values of the window's property Name as xprop shows them after its "=" ("0x1, 0x24, 0x0"; the
    // atoms' names for a list of atoms), empty while the window has none.
    [[nodiscard]] QString Property(qulonglong Window, const QString& Name) const
    {
        QProcess Tool;
        Tool.setProcessEnvironment(Env);
        Tool.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(Window), Name});
        Tool.waitForFinished(TProgramHarness::Patience);
        const QString Answer = QString::fromUtf8(Tool.readAllStandardOutput());
        const qsizetype Equals = Answer.indexOf(QLatin1Char('='));
        return Equals < 0 ? QString() : Answer.mid(Equals + 1).trimmed();
    }

    // The window with the window manager's frame around it, as the person sees it: its own area widened by
    // the frame's extents that the window manager announces (none while it announces none).
    [[nodiscard]] QRect FrameArea(qulonglong Window) const
    {
        // "left, right, top, bottom"
        const QStringList Extents = Property(Window, QStringLiteral("_NET_FRAME_EXTENTS")).split(QLatin1Char(','));
        const QRect Area = ClientArea(Window);
        if (Extents.size() != 4)
            return Area;
        return Area.adjusted(-Extents[0].trimmed().toInt(), -Extents[2].trimmed().toInt(), Extents[1].trimmed().toInt(),
                             Extents[3].trimmed().toInt());
    }

    // With VX_SCREENSHOT_DIR set, the whole screen as a person sees it, saved there as Name.png.
    void Screenshot(const QString& Name) const
    {
        const QString Folder = qEnvironmentVariable("VX_SCREENSHOT_DIR");
        if (Folder.isEmpty())
            return;
        QProcess Import;
        Import.setProcessEnvironment(Env);
        Import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                Folder + QLatin1Char('/') + Name + QStringLiteral(".png")});
        Import.waitForFinished(TProgramHarness::Patience);
    }

    // Once the desktop is ready, starts Program on it and waits until the window of that object name shows.
    [[nodiscard]] bool Start(TProgramHarness& Program, const QString& Window) const
    {
        if (!Ready)
            return false;
        Host(Program);
        return Program.Start() && Program.WaitForWindow(Window);
    }

private:
    // A click goes wherever the pointer stands, and a busy desktop can leave a move of it undone: the
    // pointer is moved (xdotool's arguments after "mousemove") until it stands where Target() says.
    void PointTo(const std::function<QPoint()>& Target, const QStringList& Move) const
    {
        QElapsedTimer Clock;
        Clock.start();
        do {
            XDoTool(QStringList{QStringLiteral("mousemove")} + Move);
            if (Pointer() == Target())
                return;
            QThread::msleep(100);
        } while (Clock.elapsed() < TProgramHarness::Patience);
    }
    void Click(int Count) const
    {
        XDoTool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(Count), QStringLiteral("--delay"),
                 QStringLiteral("80"), QStringLiteral("1")});
    }

public:
    QProcess Server;
    QProcess Manager;
    QProcessEnvironment Env;
    QString Display;
    bool Ready = false;
};
