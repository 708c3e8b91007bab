// The list windows as a user gets them: the real VxRelvo16 on a directory and a call history of
// 100,000 office-shaped rows each, every value its own, on a desktop of its own (Xvfb with openbox),
// driven by the keys (and, for the buttons that have none, the clicks) a person gives with xdotool.
// Each action is timed from the key to the painted result: the screen under the window is read until
// it changed and then stayed as it is for 300 ms (tests/support/ScreenWatch.h).
//   build/bench/ProgramListBench [ROUNDS]
// (three rounds by default, some four minutes; no display needed) prints a markdown table: each
// action's least and median milliseconds over the rounds beside the goal of 100 ms, and what the list
// showed after it. The first row is the floor under every figure: xdotool's own start for a key that
// changes nothing. With VX_SCREENSHOT_DIR set, the screen after each action is kept there.
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScreenWatch.h"
#include "tests/support/XDesktop.h"
#include "tests/unit/HisTableFixture.h"
#include "tests/unit/MeiboTableFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr int Rows = 100000;
constexpr int PageLines = 200; // the settings' lines a page (ListMaxCount)
constexpr int Goal = 100;

// The caller of many calls: one call in fifty of the history, 2,000 in all.
const QString FrequentCaller = QStringLiteral("06-6123-4567");

// An office's directory: the entry numbered "0" (every call of the history begins with it), the
// frequent caller, then entries whose numbers, addresses, companies, readings and names are
// each their own.
TMeiboFixtureRow DirectoryRow(int I)
{
    TMeiboFixtureRow Row;
    if (I < 2) {
        Row.Tel1 = I == 0 ? QStringLiteral("0") : FrequentCaller;
        Row.CorpKanji = QStringLiteral("株式会社　多数着信");
        Row.NameKanji = QStringLiteral("着信　多%1").arg(I);
        return Row;
    }
    const qint64 N = I - 2;
    const QString Digits = QStringLiteral("%1").arg(10000000 + N * 997 % 90000000, 8, 10, QLatin1Char('0'));
    Row.Tel1 = QStringLiteral("03-%1-%2").arg(Digits.left(4), Digits.mid(4));
    Row.Tel2 = QStringLiteral("090-%1-%2").arg(1000 + N % 9000).arg(1000 + N / 9000, 4, 10, QLatin1Char('0'));
    Row.Tdfkn = QStringLiteral("東京都");
    Row.Adrs1 = QStringLiteral("千代田区");
    Row.Adrs2 = QStringLiteral("丸の内%1丁目").arg(1 + N % 9);
    Row.Adrs3 = QStringLiteral("%1番%2号　商事ビル%3").arg(1 + N / 9 % 30).arg(1 + N % 20).arg(N);
    Row.JisCode = QStringLiteral("13101");
    Row.CorpKana = QStringLiteral("ｼｮｳｼﾞ%1").arg(N);
    Row.CorpKanji = QStringLiteral("株式会社　商事%1").arg(N);
    Row.NameKana = QStringLiteral("ﾔﾏﾀﾞ %1").arg(N);
    Row.NameKanji = QStringLiteral("山田　%1").arg(N);
    return Row;
}

// An office's call history: one call a minute up to now, one in fifty from the frequent caller, the
// others each from a number, company and person of its own.
THisFixtureRow HistoryRow(int I, double Now)
{
    THisFixtureRow Row;
    Row.When = Now - (Rows - I) / 1440.0;
    const QString Digits = QStringLiteral("%1").arg(20000000 + qint64(I) * 991 % 70000000, 8, 10, QLatin1Char('0'));
    Row.Tel = I % 50 == 7 ? FrequentCaller : QStringLiteral("06-%1-%2").arg(Digits.left(4), Digits.mid(4));
    Row.CorpKana = QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ﾎﾞｳｴｷ%1").arg(I);
    Row.CorpKanji = QStringLiteral("株式会社　貿易%1").arg(I);
    Row.NameKana = QStringLiteral("ｻﾄｳ %1").arg(I);
    Row.NameKanji = QStringLiteral("佐藤　%1").arg(I);
    Row.Division = QString::number(I % 2);
    return Row;
}

// Writes both tables into Folder as the program writes them: the directory with room for the
// Registrations of the run under its limit of 100,000 entries.
void WriteTables(const QString& Folder, int Registrations)
{
    {
        TMeiboFixtureData Directory(Folder);
        AppendMeiboRows(Directory.Table(), Rows - Registrations, DirectoryRow);
    }
    const QDateTime Now = QDateTime::currentDateTime();
    const double Today = QDate(1899, 12, 30).daysTo(Now.date()) + Now.time().msecsSinceStartOfDay() / 86400000.0;
    THisFixtureData History(Folder);
    History.Module.OpenRecvHis();
    AppendHistoryRows(History.Table(), Rows, [Today](int I) { return HistoryRow(I, Today); });
}

// The figures of every action, in the order the actions first came.
class TFigures
{
public:
    // Shows is what the list showed after the action (its count and page), so that a figure of an
    // action that did less than it says stands out.
    void Add(const QString& Action, qint64 Ms, const QString& Shows = {})
    {
        if (!Taken.contains(Action))
            Order << Action;
        Taken[Action] << Ms;
        Shown[Action] = Shows;
    }
    void Print() const
    {
        std::printf("| action | least ms | median ms | goal ms | the list shows |\n|---|---:|---:|---:|---|\n");
        for (const QString& Action : Order) {
            QList<qint64> Ms = Taken.value(Action);
            Ms.removeAll(-1);
            std::sort(Ms.begin(), Ms.end());
            if (Ms.isEmpty()) {
                std::printf("| %s | no change | no change | %d | %s |\n", qPrintable(Action), Goal,
                            qPrintable(Shown.value(Action)));
                continue;
            }
            std::printf("| %s | %lld | %lld | %d | %s |\n", qPrintable(Action), static_cast<long long>(Ms.first()),
                        static_cast<long long>(Ms.at(Ms.size() / 2)), Goal, qPrintable(Shown.value(Action)));
        }
    }

private:
    QStringList Order;
    QMap<QString, QList<qint64>> Taken;
    QMap<QString, QString> Shown;
};

// A search as the dialog's fields hold it: the edits by name, the others left empty.
struct TSearchKind
{
    const char* Name;
    QJsonObject Fields;
    bool Or = false; // any condition, rather than every one
};

class TListBench
{
public:
    TListBench(TProgramHarness& Program, const TXDesktop& Desktop, const TScreenWatch& Screen, qulonglong Menu)
        : Program(Program), Desktop(Desktop), Screen(Screen), Menu(Menu)
    {
    }

    void Round(int Number)
    {
        Floor();
        Directory(Number);
        History();
    }
    const TFigures& Figures() const { return Taken; }

private:
    // Times xdotool with Arguments (a key or a click): the clock runs while it starts and sends the input.
    // List names the list window whose count and page the action changes, if it is one.
    void Time(const QString& Action, const QRect& Area, const QStringList& Arguments, const QString& List = {})
    {
        QProcess Tool;
        const qint64 Ms = Screen.TimeToSettled(Area, [&] { Desktop.StartXDoTool(Tool, Arguments); });
        Tool.waitForFinished(TProgramHarness::Patience);
        Taken.Add(Action, Ms, List.isEmpty() ? QString() : Status(List).join(QStringLiteral(", ")));
        std::fprintf(stderr, "%s: %lld ms\n", qPrintable(Action), static_cast<long long>(Ms));
        // With VX_SCREENSHOT_DIR set, what each action painted, to see that it did what it says.
        Desktop.Screenshot(QStringLiteral("list-bench-%1").arg(++Shots, 2, 10, QLatin1Char('0')));
    }
    // Waits until nothing changes on the screen any more (a window closing, a list coming back).
    void Settle() const
    {
        (void)Screen.TimeToSettled(
            Screen.Screen(), [] {}, 300, 3000);
    }
    void Floor()
    {
        QElapsedTimer Clock;
        Clock.start();
        Desktop.XDoTool({QStringLiteral("key"), QStringLiteral("shift")});
        Taken.Add(QStringLiteral("(floor: xdotool's key that paints nothing)"), Clock.elapsed());
    }
    [[nodiscard]] QPoint Centre(const QString& Window, const QString& Control)
    {
        const QJsonArray Place =
            Program.WindowStateNow(Window).value(QStringLiteral("places")).toObject().value(Control).toArray();
        return {Place.at(0).toInt() + Place.at(2).toInt() / 2, Place.at(1).toInt() + Place.at(3).toInt() / 2};
    }
    void Click(const QString& Action, const QRect& Area, const QString& Window, const QString& Control)
    {
        const QPoint At = Centre(Window, Control);
        Desktop.XDoTool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y())});
        QThread::msleep(100);
        Time(Action, Area, {QStringLiteral("click"), QStringLiteral("1")}, Window);
    }
    // "ジャンプ(&J)", the last page typed into the dialog, and "決定(&S)".
    void LastPage(const QString& Action, const QRect& Area, const QString& List)
    {
        const QString Rows = Status(List).value(0);
        const int Count = Rows.mid(Rows.indexOf(u'：') + 1).trimmed().toInt();
        Desktop.Type(QStringLiteral("alt+j"));
        const qulonglong Jump = Desktop.WaitForWindow(QStringLiteral("ページジャンプ"));
        if (!Jump || !Desktop.BecomesActive(Jump))
            return;
        Desktop.Type(QStringLiteral("ctrl+a"));
        Desktop.XDoTool({QStringLiteral("type"), QString::number((Count + PageLines - 1) / PageLines)});
        Time(Action, Area, {QStringLiteral("key"), QStringLiteral("alt+s")}, List);
    }
    // "検索条件(&S)" opens the dialog, its fields are filled (text through the window script: a person
    // types it through the input method), and "検索(&S)" searches.
    void Search(const QString& Action, const QRect& Area, const QString& List, const QString& Dialog,
                const TSearchKind& Kind)
    {
        const qsizetype Before = Program.WindowFills(Dialog).size();
        Desktop.Type(QStringLiteral("alt+s"));
        Program.ScriptLine({{QStringLiteral("window"), Dialog},
                            {QStringLiteral("fields"), Kind.Fields},
                            {QStringLiteral("click"), Kind.Or ? QStringLiteral("rbOr") : QStringLiteral("rbAnd")},
                            {QStringLiteral("log"), true}});
        QElapsedTimer Clock;
        Clock.start();
        while (Program.WindowFills(Dialog).size() < Before + 2 && Clock.elapsed() < TProgramHarness::Patience)
            QThread::msleep(20);
        Settle();
        Time(Action, Area, {QStringLiteral("key"), QStringLiteral("alt+s")}, List);
    }
    // The list's status panels: "件数 ： n" and "ページ ： p".
    [[nodiscard]] QStringList Status(const QString& List)
    {
        const QJsonObject Fields = Program.WindowStateNow(List).value(QStringLiteral("fields")).toObject();
        return {Fields.value(QStringLiteral("StatusPanel1")).toString(),
                Fields.value(QStringLiteral("StatusPanel2")).toString()};
    }

    // Times Key, given the menu window, until the list titled Title has settled on the screen; the
    // list's area, empty when it did not open or take the keyboard.
    [[nodiscard]] QRect OpenList(const QString& Action, const QString& Key, const QString& Title)
    {
        Settle();
        Time(Action, Screen.Screen(), {QStringLiteral("key"), Key});
        const qulonglong List = Desktop.WaitForWindow(Title);
        if (!List || !Desktop.BecomesActive(List)) {
            std::fprintf(stderr, "%s did not open with the keyboard\n", qPrintable(Title));
            return {};
        }
        return Desktop.ClientArea(List);
    }

    void Directory(int Number)
    {
        const QRect Whole = Screen.Screen();
        Desktop.KeyIn(Menu, QStringLiteral("alt+f"));
        const QRect Area = OpenList(QStringLiteral("directory list: open (Alt+F, M)"), QStringLiteral("m"),
                                    QStringLiteral("登録名簿一覧"));
        if (Area.isEmpty())
            return;

        // The first line is the entry "0", which every call of the history begins with.
        Desktop.Type(QStringLiteral("Return"));
        Time(QStringLiteral("directory: record window of \"0\" (100,000 calls)"), Whole,
             {QStringLiteral("key"), QStringLiteral("space")});
        Desktop.Type(QStringLiteral("Escape"));
        Settle();

        const char* const Orders[][2] = {{"bbtnSortTel1", "電話番号１順"}, {"bbtnSortTel2", "電話番号２順"},
                                         {"bbtnSortAdrs", "住所順"},       {"bbtnSortCorp", "会社名順"},
                                         {"bbtnSortName", "名前順"},       {"bbtnSortAdd", "登録順"}};
        for (const auto& Order : Orders)
            Click(QStringLiteral("directory: order \"%1\" (click)").arg(QString::fromUtf8(Order[1])), Area,
                  QStringLiteral("MeiboList"), QString::fromLatin1(Order[0]));
        Time(QStringLiteral("directory: next page (Alt+N)"), Area, {QStringLiteral("key"), QStringLiteral("alt+n")},
             QStringLiteral("MeiboList"));
        LastPage(QStringLiteral("directory: last page (Alt+J, page, Alt+S)"), Area, QStringLiteral("MeiboList"));

        const auto Fields = [](std::initializer_list<std::pair<const char*, QString>> Set) {
            QJsonObject Object;
            for (const char* Edit : {"edtTel", "edtAdrs", "edtCorp", "edtCorpKanji", "edtName", "edtNameKanji"})
                Object.insert(QLatin1String(Edit), QString());
            for (const auto& [Edit, Text] : Set)
                Object.insert(QLatin1String(Edit), Text);
            return Object;
        };
        const TSearchKind Kinds[] = {
            {"number begins", Fields({{"edtTel", QStringLiteral("0354")}})},
            {"number of one entry", Fields({{"edtTel", DigitsOnly(DirectoryRow(54321).Tel1)}})},
            {"address contains", Fields({{"edtAdrs", QStringLiteral("ビル5432")}})},
            {"company reading begins", Fields({{"edtCorp", QStringLiteral("ｼｮｳｼﾞ5432")}})},
            {"company begins", Fields({{"edtCorpKanji", QStringLiteral("株式会社　商事5432")}})},
            {"name reading begins", Fields({{"edtName", QStringLiteral("ﾔﾏﾀﾞ 5432")}})},
            {"name begins", Fields({{"edtNameKanji", QStringLiteral("山田　5432")}})},
            {"company reading or name (OR)",
             Fields({{"edtCorp", QStringLiteral("ｼｮｳｼﾞ1234")}, {"edtNameKanji", QStringLiteral("山田　5432")}}), true},
            {"no entry found", Fields({{"edtTel", QStringLiteral("0999")}})},
            {"the frequent caller's number", Fields({{"edtTel", DigitsOnly(FrequentCaller)}})},
        };
        for (const TSearchKind& Kind : Kinds)
            Search(QStringLiteral("directory: search, %1").arg(QLatin1String(Kind.Name)), Area,
                   QStringLiteral("MeiboList"), QStringLiteral("MeiboSearch"), Kind);

        // The search found the frequent caller alone and gave the list the keyboard.
        Desktop.Type(QStringLiteral("Return"));
        Time(QStringLiteral("directory: record window of a caller of 2,000 calls"), Whole,
             {QStringLiteral("key"), QStringLiteral("space")});
        Desktop.Type(QStringLiteral("Escape"));
        Settle();

        // "新規登録(&A)", the number and name filled in, and "登録(&A)": the record window closes (the
        // question whether to go on is answered no) and the list shows the entry.
        const qsizetype Before = Program.WindowFills(QStringLiteral("MeiboView")).size();
        Desktop.Type(QStringLiteral("alt+a"));
        Program.ScriptLine({{QStringLiteral("window"), QStringLiteral("MeiboView")},
                            {QStringLiteral("fields"),
                             QJsonObject{{QStringLiteral("edtTel1"), QStringLiteral("03-9999-%1").arg(1000 + Number)},
                                         {QStringLiteral("nmedtNameKanji"), QStringLiteral("新規　%1").arg(Number)}}},
                            {QStringLiteral("log"), true}});
        QElapsedTimer Clock;
        Clock.start();
        while (Program.WindowFills(QStringLiteral("MeiboView")).size() < Before + 2 &&
               Clock.elapsed() < TProgramHarness::Patience)
            QThread::msleep(20);
        Settle();
        Time(QStringLiteral("directory: register a caller (Alt+A in the record window)"), Whole,
             {QStringLiteral("key"), QStringLiteral("alt+a")});

        Desktop.Type(QStringLiteral("Escape"));
        Settle();
    }

    void History()
    {
        if (!Desktop.Activate(Menu))
            return;
        const QRect Area = OpenList(QStringLiteral("history list: open (Ctrl+R)"), QStringLiteral("ctrl+r"),
                                    QStringLiteral("着信対応履歴一覧"));
        if (Area.isEmpty())
            return;
        Click(QStringLiteral("history: all days off (click \"全曜日\")"), Area, QStringLiteral("HistoryList"),
              QStringLiteral("sbtnAllWeek"));
        Click(QStringLiteral("history: all days on (click \"全曜日\")"), Area, QStringLiteral("HistoryList"),
              QStringLiteral("sbtnAllWeek"));
        Time(QStringLiteral("history: next page (Alt+N)"), Area, {QStringLiteral("key"), QStringLiteral("alt+n")},
             QStringLiteral("HistoryList"));
        LastPage(QStringLiteral("history: last page (Alt+J, page, Alt+S)"), Area, QStringLiteral("HistoryList"));

        const auto Fields = [](std::initializer_list<std::pair<const char*, QString>> Set, bool Today = false) {
            QJsonObject Object;
            for (const char* Edit : {"edtTel", "edtCorp", "edtCorpKanji", "edtName", "edtNameKanji"})
                Object.insert(QLatin1String(Edit), QString());
            Object.insert(QStringLiteral("chkDate"), Today);
            for (const auto& [Edit, Text] : Set)
                Object.insert(QLatin1String(Edit), Text);
            return Object;
        };
        const TSearchKind Kinds[] = {
            {"today's calls", Fields({}, true)},
            {"number begins", Fields({{"edtTel", QStringLiteral("0654")}})},
            {"the frequent caller's number", Fields({{"edtTel", DigitsOnly(FrequentCaller)}})},
            {"company reading begins", Fields({{"edtCorp", QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ﾎﾞｳｴｷ5432")}})},
            {"company begins", Fields({{"edtCorpKanji", QStringLiteral("株式会社　貿易5432")}})},
            {"name reading begins", Fields({{"edtName", QStringLiteral("ｻﾄｳ 5432")}})},
            {"name begins", Fields({{"edtNameKanji", QStringLiteral("佐藤　5432")}})},
            {"no call found", Fields({{"edtTel", QStringLiteral("0999")}})},
            {"none (every call again)", Fields({})},
        };
        for (const TSearchKind& Kind : Kinds)
            Search(QStringLiteral("history: search, %1").arg(QLatin1String(Kind.Name)), Area,
                   QStringLiteral("HistoryList"), QStringLiteral("HistorySearch"), Kind);
        Desktop.Type(QStringLiteral("Escape"));
        Settle();
    }

    TProgramHarness& Program;
    const TXDesktop& Desktop;
    const TScreenWatch& Screen;
    const qulonglong Menu;
    TFigures Taken;
    int Shots = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const int Rounds = argc > 1 ? std::clamp(atoi(argv[1]), 1, 100) : 3;
    if (const QString Missing = TXDesktop::Missing(true, true); !Missing.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(Missing));
        return 0;
    }
    TProgramHarness Program;
    TXDesktop Desktop(Program.TempPath(QStringLiteral("desktop-ready")));
    if (!Desktop.Ready) {
        std::printf("skipped: Xvfb or openbox did not start\n");
        return 0;
    }
    TScreenWatch Screen(Desktop.Display);
    if (!Screen.Ready()) {
        std::printf("skipped: the desktop's screen cannot be read\n");
        return 0;
    }
    QElapsedTimer Clock;
    Clock.start();
    WriteTables(Program.DataFolder(), Rounds);
    std::fprintf(stderr, "tables of %d rows written in %lld ms\n", Rows, static_cast<long long>(Clock.elapsed()));

    Desktop.Host(Program);
    Program.SetSetting(QStringLiteral("SCREEN VIEW"), QStringLiteral("MenuVisible"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("MEIBO VIEW"), QStringLiteral("RecvList"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("HISTORY LIST"), QStringLiteral("AllWeek"), QStringLiteral("1"));
    // The start's notice that no CD drive is there, then at every registration whether another
    // follows: no.
    Program.Environment().insert(
        QStringLiteral("VX_MSGBOX_ANSWERS"),
        (QStringList{QStringLiteral("OK")} + QStringList(Rounds, QStringLiteral("No"))).join(u','));
    if (!Program.StartAndWaitForLine()) {
        std::printf("failed: the program did not start\n");
        return 1;
    }
    const qulonglong Menu = Desktop.WaitForWindow(QStringLiteral("Tolvane１６ メニュー"));
    if (!Menu) {
        std::printf("failed: the menu window did not show\n");
        return 1;
    }
    TListBench Bench(Program, Desktop, Screen, Menu);
    for (int Round = 0; Round < Rounds; ++Round)
        Bench.Round(Round);
    std::printf("%d calls, %d directory entries and the %d registered, %d rounds\n\n", Rows, Rows - Rounds, Rounds,
                Rounds);
    Bench.Figures().Print();
    for (const QJsonObject& Box : Program.Boxes())
        std::fprintf(stderr, "box: %s\n", qPrintable(Box.value(QStringLiteral("text")).toString()));
    (void)Program.Terminate();
    return 0;
}
