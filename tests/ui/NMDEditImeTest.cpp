// The name edits against what the input-method frameworks really send: results that come back
// after a composition was given up, results Qt commits before it moves the focus, conversions
// committed in pieces and the marks of a converted pre-edit.
#include "main/controls/NMDEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCharFormat>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;
using TAttributes = QList<QInputMethodEvent::Attribute>;

// A pre-edit as the frameworks mark one under conversion: the segment in the highlight colours.
TAttributes Converted(const QString& Text)
{
    QTextCharFormat Format;
    Format.setBackground(Qt::darkBlue);
    Format.setForeground(Qt::white);
    return {{QInputMethodEvent::TextFormat, 0, static_cast<int>(Text.size()), Format}};
}

struct TNames
{
    TNames()
    {
        Kanji.SetInputType(TInputKind::itKanji);
        Kana.SetInputType(TInputKind::itKana);
        Kanji.SetAssociate(&Kana);
        Kana.SetAssociate(&Kanji);
        SetByteLimit(&Kana, 25);
        Kanji.OnConvertNeed = [this](QObject*, TNameDicKind, bool Show, const QString& Value) {
            Needs << (Show ? QStringLiteral("show:") : QStringLiteral("hide:")) + Value;
        };
        Window.show();
        Window.activateWindow();
        (void)QTest::qWaitForWindowActive(&Window);
        Kanji.setFocus();
    }
    // Sends an event without letting the event loop turn, as Qt does inside one focus change.
    void Send(QWidget* Edit, const QString& PreEdit, const QString& Commit, const TAttributes& Marks = {})
    {
        QInputMethodEvent Event(PreEdit, Marks);
        Event.setCommitString(Commit);
        QApplication::sendEvent(Edit, &Event);
    }
    void PreEdit(const QString& Text, const TAttributes& Marks = {})
    {
        Send(&Kanji, Text, QString(), Marks);
        QApplication::processEvents();
    }
    void Commit(const QString& Text, const TAttributes& Marks = {})
    {
        Send(&Kanji, QString(), Text, Marks);
        QApplication::processEvents();
    }

    void Expect(const QString& KanjiText, const QString& KanaText, const char* Case) const
    {
        EXPECT_EQ(Kanji.text(), KanjiText) << Case;
        EXPECT_EQ(Kana.text(), KanaText) << Case;
    }

    QStringList Needs;
    QWidget Window;
    TNMDEdit Kanji{&Window};
    TNMDEdit Kana{&Window};
};

TEST(NMDEditImeTest, ANameChosenDuringACompositionReplacesItEvenWhenTheInputMethodCommitsIt)
{
    for (const bool Late : {false, true}) {
        TNames Names;
        Names.PreEdit(QStringLiteral("さとう"));
        Names.Kanji.InsertName(QStringLiteral("左藤"), QStringLiteral("ｻﾄｳ"), false);
        // The result of the composition given up, as fcitx5 sends it at once and IBus a moment later.
        if (Late)
            QTest::qWait(100);
        Names.Commit(QStringLiteral("さとう"));
        EXPECT_EQ(Names.Kanji.text(), QStringLiteral("左藤　")) << Late;
        EXPECT_EQ(Names.Kana.text(), QStringLiteral("ｻﾄｳ ")) << Late;
        EXPECT_FALSE(Names.Kanji.Composing());
        // Typed on, the same text is a name again.
        Names.PreEdit(QStringLiteral("さとう"));
        Names.Commit(QStringLiteral("さとう"));
        EXPECT_EQ(Names.Kanji.text(), QStringLiteral("左藤　さとう"));
        EXPECT_EQ(Names.Kana.text(), QStringLiteral("ｻﾄｳ ｻﾄｳ"));
    }
}

TEST(NMDEditImeTest, LeavingInMidCompositionGivesTheNameUp)
{
    TNames Names;
    Names.Kanji.setText(QStringLiteral("山"));
    Names.Kana.setText(QStringLiteral("ﾔﾏ"));
    // A click into another field: the composition goes before Qt moves the focus and commits it,
    // and the result the framework answers the reset with is dropped.
    Names.PreEdit(QStringLiteral("やまだ"));
    QTest::mouseClick(&Names.Kana, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(Names.Kanji.Composing());
    Names.Send(&Names.Kanji, QString(), QStringLiteral("やまだ"));
    EXPECT_EQ(Names.Kanji.text(), QStringLiteral("山"));
    EXPECT_EQ(Names.Kana.text(), QStringLiteral("ﾔﾏ"));
    EXPECT_EQ(Names.Needs.last(), QStringLiteral("hide:"));

    // Another application taking the activation: Qt commits the composition and then takes the focus
    // in one go; the result is given up again.
    Names.Kanji.setFocus();
    Names.PreEdit(QStringLiteral("だ"));
    Names.Send(&Names.Kanji, QString(), QStringLiteral("だ"));
    QFocusEvent Away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&Names.Kanji, &Away);
    QApplication::processEvents();
    EXPECT_EQ(Names.Kanji.text(), QStringLiteral("山"));
    EXPECT_EQ(Names.Kana.text(), QStringLiteral("ﾔﾏ"));

    // A name confirmed before the user leaves stays, however fast the click follows.
    Names.Kanji.setFocus();
    Names.PreEdit(QStringLiteral("だ"));
    Names.Send(&Names.Kanji, QString(), QStringLiteral("田"));
    QTest::mouseClick(&Names.Kana, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Names.Kanji.text(), QStringLiteral("山田"));
    EXPECT_EQ(Names.Kana.text(), QStringLiteral("ﾔﾏﾀﾞ"));
}

TEST(NMDEditImeTest, AConversionCommittedInPiecesGivesEachPieceItsOwnKana)
{
    struct TCase
    {
        const char* Name;
        QStringList RestPreEdits; // what the rest shows after the first piece was committed
        QString RestResult;
        QString Kanji;
        QString Kana;
    };
    const TCase Cases[] = {
        {"rest taken back to kana",
         {QStringLiteral("花子"), QStringLiteral("はなこ")},
         QStringLiteral("はなこ"),
         QStringLiteral("佐藤はなこ"),
         QStringLiteral("ｻﾄｳﾊﾅｺ")},
        {"rest confirmed as converted",
         {QStringLiteral("花子")},
         QStringLiteral("花子"),
         QStringLiteral("佐藤花子"),
         QStringLiteral("ｻﾄｳﾊﾅｺ")},
        {"rest typed anew",
         {QStringLiteral("花子"), QStringLiteral("はなこ"), QStringLiteral("は")},
         QStringLiteral("葉"),
         QStringLiteral("佐藤葉"),
         QStringLiteral("ｻﾄｳﾊ")},
    };
    for (const TCase& Case : Cases) {
        TNames Names;
        Names.PreEdit(QStringLiteral("さとうはなこ"));
        Names.PreEdit(QStringLiteral("佐藤花子"), Converted(QStringLiteral("佐藤")));
        Names.Commit(QStringLiteral("佐藤")); // the first segment only
        for (const QString& Shown : Case.RestPreEdits)
            Names.PreEdit(Shown, Shown == QStringLiteral("花子") ? Converted(Shown) : TAttributes{});
        Names.Commit(Case.RestResult);
        Names.Expect(Case.Kanji, Case.Kana, Case.Name);
    }
}

TEST(NMDEditImeTest, APredictedNameTakesTheReadingTheInputMethodOrTheNameDictionaryGives)
{
    struct TCase
    {
        const char* Name;
        QString Ruby;       // the reading the input method reports with the result
        QString Dictionary; // what the name dictionary answers for 高橋 after ﾀｶﾊ
        QString Kana;
    };
    const TCase Cases[] = {
        {"reported", u"たかはし"_s, QString(), u"ﾀｶﾊｼ"_s},
        {"the dictionary's one reading", QString(), u"ﾀｶﾊｼ"_s, u"ﾀｶﾊｼ"_s},
        {"none or several: as typed", QString(), QString(), u"ﾀｶﾊ"_s},
        {"not what was typed", QString(), u"ｺｳｷｮｳ"_s, u"ﾀｶﾊ"_s},
    };
    for (const TCase& Case : Cases) {
        SetNameReadingLookup([&Case](const QString& Name, const QString& Typed) {
            return Name == u"高橋"_s && Typed == u"ﾀｶﾊ"_s ? Case.Dictionary : QString();
        });
        TNames Names;
        Names.PreEdit(u"たかは"_s);
        Names.PreEdit(u"高橋"_s, Converted(u"高橋"_s));
        TAttributes Marks;
        if (!Case.Ruby.isEmpty())
            Marks = {{QInputMethodEvent::Ruby, 0, 2, Case.Ruby}};
        Names.Commit(u"高橋"_s, Marks);
        EXPECT_EQ(Names.Kana.text(), Case.Kana) << Case.Name;
    }
    SetNameReadingLookup(nullptr);
}

// Mozc re-converts the selection by showing it again as a conversion, and the edit drops the
// selected text as that pre-edit begins; some input methods delete the text themselves first.
TEST(NMDEditImeTest, ReConvertingCommittedTextKeepsItsReading)
{
    struct TCase
    {
        const char* Name;
        int From, Length;     // the selection re-converted
        bool DeletedFirst;    // the input method deletes the text before it shows the pre-edit
        QStringList PreEdits; // what the re-conversion shows, the first one converted
        QString Result;
        QString Kanji, Kana;
    };
    const TCase Cases[] = {
        {"the whole name",
         0,
         5,
         false,
         {u"砂糖　花子"_s, u"佐藤　花子"_s},
         u"佐藤　花子"_s,
         u"佐藤　花子"_s,
         u"ｻﾄｳ ﾊﾅｺ"_s},
        {"deleted, then shown", 0, 5, true, {u"佐藤　花子"_s}, u"佐藤　花子"_s, u"佐藤　花子"_s, u"ｻﾄｳ ﾊﾅｺ"_s},
        {"a part", 0, 2, false, {u"砂糖"_s, u"佐藤"_s}, u"佐藤"_s, u"佐藤　花子"_s, u"ｻﾄｳ ﾊﾅｺ"_s},
        {"given up", 0, 5, false, {u"砂糖　花子"_s}, QString(), QString(), QString()},
        {"the given name spelled out anew",
         3,
         2,
         false,
         {u"花子"_s, u"はるこ"_s, u"春子"_s},
         u"春子"_s,
         u"砂糖　春子"_s,
         u"ｻﾄｳ ﾊﾙｺ"_s},
        {"plain kana taken", 3, 2, false, {u"花子"_s}, u"はるこ"_s, u"砂糖　はるこ"_s, u"ｻﾄｳ ﾊﾙｺ"_s},
        {"the whole spelled out anew",
         0,
         5,
         false,
         {u"砂糖　花子"_s, u"かとうはなこ"_s},
         u"加藤花子"_s,
         u"加藤花子"_s,
         u"ｶﾄｳﾊﾅｺ"_s},
    };
    for (const TCase& Case : Cases) {
        TNames Names;
        Names.Kanji.setText(u"砂糖　花子"_s);
        Names.Kana.setText(u"ｻﾄｳ ﾊﾅｺ"_s);
        Names.Kanji.setSelection(Case.From, Case.Length);
        if (Case.DeletedFirst) {
            Names.Kanji.setCursorPosition(Case.From + Case.Length);
            QInputMethodEvent Deletion;
            Deletion.setCommitString(QString(), -Case.Length, Case.Length);
            QApplication::sendEvent(&Names.Kanji, &Deletion);
        }
        for (const QString& Shown : Case.PreEdits)
            Names.PreEdit(Shown, Shown.front().unicode() >= 0x4E00 ? Converted(Shown) : TAttributes{}); // kanji
        Names.Commit(Case.Result);
        Names.Expect(Case.Kanji, Case.Kana, Case.Name);
    }
}

// A result that does not fit the kanji edit's width keeps what fits where its reading is known, the
// reading in step with it, and the user is told what was left out. A run of kanji wider than the whole
// field keeps what fits of it with its whole reading, and the note says so.
TEST(NMDEditImeTest, AResultCutAtTheWidthKeepsTheReadingOfWhatStayed)
{
    struct TCase
    {
        const char* Name;
        QString Before, BeforeKana; // in the edits already
        QString Typed, Result;
        QString Kanji, Kana, Dropped;
    };
    const TCase Cases[] = {
        {"a kanji run is not split", u"渡辺　さゆり"_s, u"ﾜﾀﾅﾍﾞ ｻﾕﾘ"_s, u"たろう"_s, u"太郎"_s, u"渡辺　さゆり"_s,
         u"ﾜﾀﾅﾍﾞ ｻﾕﾘ"_s, u"太郎"_s},
        {"kana are cut one by one", u"渡辺　さゆり"_s, u"ﾜﾀﾅﾍﾞ ｻﾕﾘ"_s, u"たろう"_s, u"たろう"_s, u"渡辺　さゆりた"_s,
         u"ﾜﾀﾅﾍﾞ ｻﾕﾘﾀ"_s, u"ろう"_s},
        {"kana before kanji in one result", u"渡辺　"_s, u"ﾜﾀﾅﾍﾞ "_s, u"さゆりたろう"_s, u"さゆり太郎"_s,
         u"渡辺　さゆり"_s, u"ﾜﾀﾅﾍﾞ ｻﾕﾘ"_s, u"太郎"_s},
        {"a run wider than the field", QString(), QString(), u"じゅげむじゅげむごこうのすりきれ"_s,
         u"寿限無寿限無五劫擦切"_s, u"寿限無寿限無五"_s, u"ｼﾞｭｹﾞﾑｼﾞｭｹﾞﾑｺﾞｺｳﾉｽﾘｷﾚ"_s, u"劫擦切"_s},
        {"twelve kanji, their reading cut at the kana field", QString(), QString(),
         u"おだのぶながとよとみひでよしとくがわいえやす"_s, u"織田信長豊臣秀吉徳川家康"_s, u"織田信長豊臣秀"_s,
         u"ｵﾀﾞﾉﾌﾞﾅｶﾞﾄﾖﾄﾐﾋﾃﾞﾖｼﾄｸｶﾞﾜｲｴ"_s, u"吉徳川家康"_s},
    };
    for (const TCase& Case : Cases) {
        TNames Names;
        SetByteLimit(&Names.Kanji, 15);
        Names.Kanji.setText(Case.Before);
        Names.Kana.setText(Case.BeforeKana);
        Names.Kanji.setCursorPosition(static_cast<int>(Case.Before.size()));
        Names.PreEdit(Case.Typed);
        Names.PreEdit(Case.Result, Converted(Case.Result));
        Names.Commit(Case.Result);
        Names.Expect(Case.Kanji, Case.Kana, Case.Name);
        EXPECT_TRUE(QToolTip::text().contains(u"「"_s + Case.Dropped + u"」は入力されませんでした"_s))
            << Case.Name << ": " << QToolTip::text().toStdString();
        EXPECT_EQ(QToolTip::text().contains(u"フリガナ"_s), Case.Kanji.size() > Case.Before.size() + 3) << Case.Name;
        QToolTip::hideText();
    }
}

TEST(NMDEditImeTest, TheOwnerClosesItsListOnceTheCompositionIsConverted)
{
    TNames Names;
    Names.PreEdit(QStringLiteral("さとう"));
    ASSERT_EQ(Names.Needs.last(), QStringLiteral("show:ｻﾄｳ"));
    Names.PreEdit(QStringLiteral("サトウ"), Converted(QStringLiteral("サトウ"))); // F7
    EXPECT_EQ(Names.Needs.last(), QStringLiteral("hide:ｻﾄｳ"));
    Names.PreEdit(QStringLiteral("さとう"), Converted(QStringLiteral("さとう"))); // F6: hiragana, converted
    EXPECT_EQ(Names.Needs.last(), QStringLiteral("hide:ｻﾄｳ"));
}

TEST(NMDEditImeTest, TheKanaEditTakesTheKanaOfAConversionNeverItsKanji)
{
    TNames Names;
    Names.Kana.setFocus();
    Names.Send(&Names.Kana, QStringLiteral("さとう"), QString());
    Names.Send(&Names.Kana, QStringLiteral("佐藤"), QString(), Converted(QStringLiteral("佐藤")));
    Names.Send(&Names.Kana, QString(), QStringLiteral("佐藤"));
    EXPECT_EQ(Names.Kana.text(), QStringLiteral("ｻﾄｳ"));
    // A conversion with no kana before it is refused.
    Names.Send(&Names.Kana, QString(), QStringLiteral("花"));
    EXPECT_EQ(Names.Kana.text(), QStringLiteral("ｻﾄｳ"));
    // Full-width katakana, letters and digits arrive half-width.
    Names.Send(&Names.Kana, QString(), QStringLiteral("ハナコ１"));
    EXPECT_EQ(Names.Kana.text(), QStringLiteral("ｻﾄｳﾊﾅｺ1"));
}

} // namespace

// An input method that spells ヴ as ゔ in its pre-edit and commits katakana: the reading keeps the
// sound, as it keeps every other voiced kana.
TEST(NMDEditImeTest, AReadingWithVuKeepsItsVoicedMark)
{
    TNames Names;
    Names.PreEdit(QStringLiteral("ゔぃくとりあ"));
    Names.Commit(QStringLiteral("ヴィクトリア"));
    EXPECT_EQ(Names.Kanji.text(), QStringLiteral("ヴィクトリア"));
    EXPECT_EQ(Names.Kana.text(), QStringLiteral("ｳﾞｨｸﾄﾘｱ"));
    EXPECT_EQ(ReadingToHalfKana(QStringLiteral("ゔぁいおりん")), QStringLiteral("ｳﾞｧｲｵﾘﾝ"));
}
