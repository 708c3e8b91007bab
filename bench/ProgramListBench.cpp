// The list windows as a user gets them: the real VxRelvo16 on a directory and a call history of
// 100,000 office-shaped rows each, every value its own, on a desktop of its own (Xvfb with openbox),
// driven by the keys (and, for the buttons that have none, the clicks) a person gives with xdotool.
// Each action is timed from the key to the painted result: the screen under the window is read until
// it changed and then stayed as it is for 300 ms (tests/support/ScreenWatch.h).
//   build/bench/ProgramListBench [ROUNDS]
// (three rounds by default, some four minutes; no display needed) prints a markdown table: each
// action's least and median milliseconds over the rounds beside the goal of 100 ms, and what the list
// showed after it. The first row is xdotool's own run, from its start to its end, for a key that
// paints nothing: each figure holds xdotool's start and key up to the moment the program has the key,
// but not its exit, so a figure may come out below it; it is shown as it is, never subtracted. With
// VX_SCREENSHOT_DIR set, the screen after each action is kept there.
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
// Where the record window's call panel has its scroll thumb at the top: the bar's middle from the
// panel's right edge, and a point inside the thumb from the panel's top.
constexpr int PanelBarMiddle = 9;
constexpr int PanelThumbFromTop = 30;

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
        History(Number);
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
        Taken.Add(QStringLiteral("(xdotool's own run: a key that paints nothing; not subtracted)"), Clock.elapsed());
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
    // The same click untimed, the screen settled after it.
    void ClickAside(const QString& Window, const QString& Control)
    {
        const QPoint At = Centre(Window, Control);
        Desktop.XDoTool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y()),
                         QStringLiteral("click"), QStringLiteral("1")});
        Settle();
    }
    [[nodiscard]] int ShownRows(const QString& List)
    {
        const QString Count = Status(List).value(0);
        return Count.mid(Count.indexOf(u'：') + 1).trimmed().toInt();
    }
    // "ジャンプ(&J)", the page typed into the dialog (0: the last), and "決定(&S)".
    void JumpTo(const QString& Action, const QRect& Area, const QString& List, int Page = 0)
    {
        if (Page == 0)
            Page = (ShownRows(List) + PageLines - 1) / PageLines;
        Desktop.Type(QStringLiteral("alt+j"));
        const qulonglong Jump = Desktop.WaitForWindow(QStringLiteral("ページジャンプ"));
        if (!Jump || !Desktop.BecomesActive(Jump))
            return;
        Desktop.Type(QStringLiteral("ctrl+a"));
        Desktop.XDoTool({QStringLiteral("type"), QString::number(Page)});
        Time(Action, Area, {QStringLiteral("key"), QStringLiteral("alt+s")}, List);
    }
    // "検索条件(&S)" opens the dialog and its fields are filled (text through the window script: a
    // person types it through the input method); "検索(&S)" is left to the caller.
    void FillSearch(const QString& Dialog, const TSearchKind& Kind)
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
    }
    void Search(const QString& Action, const QRect& Area, const QString& List, const QString& Dialog,
                const TSearchKind& Kind)
    {
        FillSearch(Dialog, Kind);
        Time(Action, Area, {QStringLiteral("key"), QStringLiteral("alt+s")}, List);
    }
    // A search untimed, then a jump to the middle page of what it shows.
    void JumpUnder(const QString& Action, const QRect& Area, const QString& List, const QString& Dialog,
                   const TSearchKind& Kind)
    {
        FillSearch(Dialog, Kind);
        Desktop.Type(QStringLiteral("alt+s"));
        Settle();
        const int Pages = (ShownRows(List) + PageLines - 1) / PageLines;
        JumpTo(Action, Area, List, std::max(1, Pages / 2));
    }
    // A search untimed, then "削除(&D)", "表示条件に該当するすべてのデータ" and "削除(&D)" timed: the
    // question and the count that follow are answered from the script (yes, OK).
    void DeleteSearched(const QString& Action, const QRect& Area, const QString& List, const QString& Dialog,
                        const TSearchKind& Kind)
    {
        FillSearch(Dialog, Kind);
        Desktop.Type(QStringLiteral("alt+s"));
        Settle();
        const int Shown = ShownRows(List);
        Desktop.Type(QStringLiteral("alt+d"));
        const qulonglong Target = Desktop.WaitForWindow(QStringLiteral("削除"));
        if (!Target || !Desktop.BecomesActive(Target)) {
            std::fprintf(stderr, "%s: the dialog of what to delete did not come\n", qPrintable(Action));
            return;
        }
        // Where a line is selected the dialog offers it first: the option below is every shown row.
        Desktop.Type(QStringLiteral("Down"));
        Settle();
        std::fprintf(stderr, "%s: %d rows shown\n", qPrintable(Action), Shown);
        Time(Action, Area, {QStringLiteral("key"), QStringLiteral("alt+d")}, List);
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
        DragPanelThumb();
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
        JumpTo(QStringLiteral("directory: last page (Alt+J, page, Alt+S)"), Area, QStringLiteral("MeiboList"));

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
        Settle();

        // A page in the middle of what a search shows, in the name-reading order.
        ClickAside(QStringLiteral("MeiboList"), QStringLiteral("bbtnSortName"));
        const TSearchKind Filtered[] = {
            {"number begins \"0\" (every entry)", Fields({{"edtTel", QStringLiteral("0")}})},
            {"number or company reading (OR)",
             Fields({{"edtTel", QStringLiteral("0354")}, {"edtCorp", QStringLiteral("ｼｮｳｼﾞ1")}}), true},
            {"address contains \"丸の内1丁目\"", Fields({{"edtAdrs", QStringLiteral("丸の内1丁目")}})},
        };
        for (const TSearchKind& Kind : Filtered)
            JumpUnder(QStringLiteral("directory: middle page under a search, %1").arg(QString::fromUtf8(Kind.Name)),
                      Area, QStringLiteral("MeiboList"), QStringLiteral("MeiboSearch"), Kind);

        // Each round its own 1,111 entries: the company readings that begin "ｼｮｳｼﾞ11", "ｼｮｳｼﾞ22", ...
        const QString Digit = QString::number(Number % 9 + 1);
        DeleteSearched(QStringLiteral("directory: delete what a search shows"), Area, QStringLiteral("MeiboList"),
                       QStringLiteral("MeiboSearch"),
                       {"company reading", Fields({{"edtCorp", QStringLiteral("ｼｮｳｼﾞ") + Digit + Digit}})});

        Desktop.Type(QStringLiteral("Escape"));
        Settle();
    }

    // In the record window of "0": the call panel's scroll thumb pressed, dragged to the middle of the
    // track (timed) and let go. The panel's scroll bar is the right edge of lvHisList.
    void DragPanelThumb()
    {
        const QJsonArray Place = Program.WindowStateNow(QStringLiteral("MeiboView"))
                                     .value(QStringLiteral("places"))
                                     .toObject()
                                     .value(QStringLiteral("lvHisList"))
                                     .toArray();
        if (Place.size() < 4)
            return;
        const QRect Panel(Place.at(0).toInt(), Place.at(1).toInt(), Place.at(2).toInt(), Place.at(3).toInt());
        const int X = Panel.right() - PanelBarMiddle;
        Desktop.XDoTool({QStringLiteral("mousemove"), QString::number(X),
                         QString::number(Panel.top() + PanelThumbFromTop), QStringLiteral("mousedown"),
                         QStringLiteral("1")});
        QThread::msleep(100);
        Time(QStringLiteral("directory: the call panel's thumb dragged to the middle (100,000 calls)"), Panel,
             {QStringLiteral("mousemove"), QString::number(X), QString::number(Panel.center().y())});
        Desktop.XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
        Settle();
    }

    void History(int Number)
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
        JumpTo(QStringLiteral("history: last page (Alt+J, page, Alt+S)"), Area, QStringLiteral("HistoryList"));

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

        // Every call shown again: the round's own line (none of them from a registered number) opened
        // in the incoming-call window with "照会(&I)", a name filled in and "名簿登録(&A)" timed until the
        // window has closed.
        Desktop.Type(QStringLiteral("Home"));
        for (int Line = 0; Line < Number; ++Line)
            Desktop.Type(QStringLiteral("Down"));
        const qsizetype Before = Program.WindowFills(QStringLiteral("ReceiveView")).size();
        Desktop.Type(QStringLiteral("alt+i"));
        if (const qulonglong View = Desktop.WaitForWindow(QStringLiteral("着信照会"));
            View && Desktop.BecomesActive(View)) {
            Program.ScriptLine({{QStringLiteral("window"), QStringLiteral("ReceiveView")},
                                {QStringLiteral("fields"), QJsonObject{{QStringLiteral("nmedtNameKanji"),
                                                                        QStringLiteral("着信登録　%1").arg(Number)}}},
                                {QStringLiteral("log"), true}});
            QElapsedTimer Clock;
            Clock.start();
            while (Program.WindowFills(QStringLiteral("ReceiveView")).size() < Before + 2 &&
                   Clock.elapsed() < TProgramHarness::Patience)
                QThread::msleep(20);
            Settle();
            Time(QStringLiteral("history: register the caller from the incoming-call window (Alt+A)"), Screen.Screen(),
                 {QStringLiteral("key"), QStringLiteral("alt+a")});
            Settle();
        }

        const TSearchKind Filtered[] = {
            {"number begins \"0\" (every call)", Fields({{"edtTel", QStringLiteral("0")}})},
            {"number or name reading (OR)",
             Fields({{"edtTel", QStringLiteral("0654")}, {"edtName", QStringLiteral("ｻﾄｳ 1")}}), true},
            {"name reading begins", Fields({{"edtName", QStringLiteral("ｻﾄｳ 1")}})},
        };
        for (const TSearchKind& Kind : Filtered)
            JumpUnder(QStringLiteral("history: middle page under a search, %1").arg(QString::fromUtf8(Kind.Name)), Area,
                      QStringLiteral("HistoryList"), QStringLiteral("HistorySearch"), Kind);

        // Each round its own calls: the numbers that begin "06-33", "06-44", ... (some 2,000 calls).
        const QString Digit = QString::number(Number % 6 + 3);
        DeleteSearched(QStringLiteral("history: delete what a search shows"), Area, QStringLiteral("HistoryList"),
                       QStringLiteral("HistorySearch"),
                       {"number begins", Fields({{"edtTel", QStringLiteral("06") + Digit + Digit}})});
        // The history list keeps its search when it opens again: the next round starts from none.
        FillSearch(QStringLiteral("HistorySearch"), {"none", Fields({})});
        Desktop.Type(QStringLiteral("alt+s"));
        Settle();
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
    // Each round registers two callers: one from the record window, one from the incoming-call window;
    // the entries are numbered from 1 up to 99,999 at most, deleted ones included.
    WriteTables(Program.DataFolder(), 2 * Rounds + 1);
    std::fprintf(stderr, "tables of %d rows written in %lld ms\n", Rows, static_cast<long long>(Clock.elapsed()));

    Desktop.Host(Program);
    Program.SetSetting(QStringLiteral("SCREEN VIEW"), QStringLiteral("MenuVisible"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("MEIBO VIEW"), QStringLiteral("RecvList"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("HISTORY LIST"), QStringLiteral("AllWeek"), QStringLiteral("1"));
    // "削除(&D)" asks whether the selected lines or every line the list shows go.
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("DeleteType"), QStringLiteral("1"));
    // The start's notice that no CD drive is there; in each round, at the registration in the record
    // window whether another follows (no), at each deletion the question (yes) and the count (OK).
    QStringList Answers{QStringLiteral("OK")};
    for (int Round = 0; Round < Rounds; ++Round)
        Answers << QStringLiteral("No") << QStringLiteral("Yes") << QStringLiteral("OK") << QStringLiteral("Yes")
                << QStringLiteral("OK");
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), Answers.join(u','));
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
    std::printf("%d calls and %d directory entries at the start (each round registers 2 callers and deletes some "
                "1,100 entries and 2,000 calls), %d rounds\n\n",
                Rows, Rows - 2 * Rounds - 1, Rounds);
    Bench.Figures().Print();
    for (const QJsonObject& Box : Program.Boxes())
        std::fprintf(stderr, "box: %s\n", qPrintable(Box.value(QStringLiteral("text")).toString()));
    (void)Program.Terminate();
    return 0;
}
