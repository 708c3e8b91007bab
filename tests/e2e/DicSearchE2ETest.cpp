// The dictionary dialog "検索" of the running program on a desktop: numbers typed into its telephone
// tab with real keys list the municipalities of their numbering areas.
#include "tests/support/ProgramHarness.h"
#include "tests/support/XDesktop.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The telephone tab's municipalities as the open dialog logs them, once they hold Wanted, or the last
// seen when they never did within the patience.
QStringList CitiesOnceTheyHold(TProgramHarness& Program, const QString& Wanted)
{
    QStringList Cities;
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < TProgramHarness::Patience) {
        Cities.clear();
        const QJsonArray Lines = Program.WindowStateNow(QStringLiteral("DicSearch"))
                                     .value(QStringLiteral("fields"))
                                     .toObject()
                                     .value(QStringLiteral("lvTelCity"))
                                     .toArray();
        for (const QJsonValue& Line : Lines)
            Cities << Line.toString();
        if (Cities.join(QLatin1Char('\n')).contains(Wanted))
            break;
        QThread::msleep(100);
    }
    return Cities;
}

TEST(DicSearchE2ETest, NumbersTypedIntoTheTelephoneTabListTheirMunicipalities)
{
    if (const QString Missing = TXDesktop::Missing(true, true); !Missing.isEmpty())
        GTEST_SKIP() << Missing.toStdString();
    TProgramHarness Program;
    TXDesktop Desktop(Program.TempPath(QStringLiteral("desktop-ready")));
    ASSERT_TRUE(Desktop.Ready);
    Desktop.Host(Program);
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_EQ(Program.Ring(QStringLiteral("0467233000")), 0);
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("ReceiveView")));
    Program.AnswerDialog(QStringLiteral("ReceiveView"), {}, QStringLiteral("bbtnTel1Search"));
    const qulonglong Dialog = Desktop.WaitForWindow(QStringLiteral("検索"));
    ASSERT_NE(Dialog, 0u);

    const struct
    {
        const char* Digits;
        const char16_t* Municipality;
    } Cases[] = {
        {"0467233000", u"鎌倉市"},
        {"0663841231", u"吹田市"},
        {"0663751111", u"尼崎市"},
        {"0980234001", u"北大東村"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Digits);
        // The caret into the number's edit as a click puts it, then the number over what stood there.
        Program.ScriptLine({{QStringLiteral("window"), QStringLiteral("DicSearch")},
                            {QStringLiteral("focus"), QStringLiteral("edtTelSch")}});
        (void)Program.WindowStateNow(QStringLiteral("DicSearch"));
        Desktop.KeyIn(Dialog, QStringLiteral("ctrl+a"));
        Desktop.XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                         QString::fromLatin1(Case.Digits)});
        Desktop.XDoTool({QStringLiteral("key"), QStringLiteral("Return")});
        const QString Wanted = QString::fromUtf16(Case.Municipality);
        const QStringList Cities = CitiesOnceTheyHold(Program, Wanted);
        EXPECT_TRUE(Cities.join(QLatin1Char('\n')).contains(Wanted)) << Cities.join(QLatin1Char('|')).toStdString();
    }
    Desktop.Screenshot(QStringLiteral("dic-search-telephone"));
}

} // namespace
