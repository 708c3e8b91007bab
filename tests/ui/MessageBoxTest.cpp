/*
 * Tests the message-box helpers in two modes. In the scripted mode, VX_MSGBOX_ANSWERS lists the
 * answers in order and VX_MSGBOX_LOG receives one JSON line per box. In the shown mode, a real
 * QMessageBox opens, and a zero-delay timer inspects it and clicks a caption. TScriptedBoxes sets
 * both variables and calls ResetMessageBoxAnswers after each change. AnswerVisibleBox must be
 * called before the blocking call, so its timer fires inside that box's modal loop.
 */
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Sets the script variables for one test and takes them away again.
class TScriptedBoxes
{
public:
    explicit TScriptedBoxes(const QByteArray& Answers)
    {
        Log = Dir.filePath(QStringLiteral("boxes.jsonl"));
        qputenv("VX_MSGBOX_LOG", QFile::encodeName(Log));
        // A null array leaves the answers unset, so each box takes its default button. A given
        // text, even an empty one, is set.
        if (Answers.isNull())
            qunsetenv("VX_MSGBOX_ANSWERS");
        else
            qputenv("VX_MSGBOX_ANSWERS", Answers);
        ResetMessageBoxAnswers();
    }
    ~TScriptedBoxes()
    {
        qunsetenv("VX_MSGBOX_LOG");
        qunsetenv("VX_MSGBOX_ANSWERS");
        ResetMessageBoxAnswers();
    }
    // A missing log gives an empty list. The trailing newline's empty piece is dropped, so the
    // count equals the number of boxes.
    QList<QByteArray> Lines() const
    {
        QFile File(Log);
        if (!File.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> Result = File.readAll().split('\n');
        if (!Result.isEmpty() && Result.last().isEmpty())
            Result.removeLast();
        return Result;
    }

private:
    // The log lies in this folder and is removed together with it.
    QTemporaryDir Dir;
    QString Log;
};

// Runs Check on the box once it is open and presses the button with the caption Press.
void AnswerVisibleBox(const QString& Press, const std::function<void(QMessageBox*)>& Check)
{
    // Press and Check are copied into the timer. A failed ASSERT returns only from this lambda.
    QTimer::singleShot(0, [=] {
        QMessageBox* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(Box, nullptr);
        Check(Box);
        for (QAbstractButton* Button : Box->buttons()) {
            if (Button->text() == Press) {
                Button->click();
                return;
            }
        }
        // No such caption: the test fails and the box is rejected, so the blocking call still
        // returns.
        ADD_FAILURE() << "no button " << Press.toStdString();
        Box->reject();
    });
}

} // namespace

TEST(MessageBoxTest, ScriptedBoxesAreLoggedExactlyAndAnsweredInOrder)
{
    // The blank before Cancel is ignored: the second box, a Yes/No/Cancel, still returns IDCANCEL.
    TScriptedBoxes Script("Yes, Cancel,Retry");
    const QString AlreadyRunning = QStringLiteral("既に「Tolvane１６」は起動しています  ");
    EXPECT_EQ(MessageBoxPos(nullptr, AlreadyRunning, ProductName, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(MessageBoxPos(nullptr, QStringLiteral("a\r\n\"b\"\\"), ProductName, MB_YESNOCANCEL, 1, 10, 10), IDCANCEL);
    // An answer the box has no button for falls back to its default, and is used up.
    EXPECT_EQ(ShowMessage(QStringLiteral("x"), MB_OK | MB_ICONSTOP), IDOK);
    // Answers used up: the default button.
    EXPECT_EQ(ShowMessageBox(nullptr, QString(), QString(), MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONWARNING),
              IDIGNORE);
    // Only two buttons here, so a third default is out of range; Retry, the first button, is
    // taken.
    EXPECT_EQ(ShowMessageBox(nullptr, QString(), QString(), MB_RETRYCANCEL | MB_DEFBUTTON3), IDRETRY);

    const QList<QByteArray> Lines = Script.Lines();
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_EQ(QString::fromUtf8(Lines[0]),
              QStringLiteral("{\"caption\":\"Tolvane１６\",\"text\":\"既に「Tolvane１６」は起動しています  \","
                             "\"buttons\":[\"Yes\",\"No\"],\"icon\":\"Question\",\"default\":\"No\"}"));
    // The CR, LF, quote and backslash of the text appear JSON-escaped. MB_YESNOCANCEL without a
    // default flag gives Yes as default and no icon.
    EXPECT_EQ(QString::fromUtf8(Lines[1]),
              QStringLiteral("{\"caption\":\"Tolvane１６\",\"text\":\"a\\r\\n\\\"b\\\"\\\\\","
                             "\"buttons\":[\"Yes\",\"No\",\"Cancel\"],\"icon\":\"None\",\"default\":\"Yes\"}"));
    EXPECT_TRUE(Lines[2].contains("\"buttons\":[\"OK\"],\"icon\":\"Stop\",\"default\":\"OK\""));
    EXPECT_TRUE(Lines[3].contains("\"buttons\":[\"Abort\",\"Retry\",\"Ignore\"],\"icon\":\"Warning\""));
}

TEST(MessageBoxTest, UnsetAnswersGiveTheDefaultButton)
{
    TScriptedBoxes Script(QByteArray{});
    const struct
    {
        unsigned Flags;
        int Expected;
    } Cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), Case.Flags), Case.Expected)
            << Case.Flags;
    // Every box is logged, answered or not.
    EXPECT_EQ(Script.Lines().size(), static_cast<qsizetype>(std::size(Cases)));
}

TEST(MessageBoxTest, ShownBoxHasJapaneseButtonsAndIsPlacedAsAsked)
{
    // No script variables remain set, so the boxes below really appear and are answered by the
    // timers.
    qunsetenv("VX_MSGBOX_LOG");
    QWidget Owner;
    Owner.setGeometry(100, 120, 600, 400);
    Owner.show();

    AnswerVisibleBox(QStringLiteral("いいえ(&N)"), [&](QMessageBox* Box) {
        QStringList Captions;
        for (QAbstractButton* Button : Box->buttons())
            Captions.append(Button->text());
        Captions.sort();
        QStringList Expected = {QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"), QStringLiteral("キャンセル")};
        Expected.sort();
        EXPECT_EQ(Captions, Expected);
        EXPECT_EQ(Box->defaultButton()->text(), QStringLiteral("キャンセル"));
        // The CR LF in the given text arrives as a single LF.
        EXPECT_EQ(Box->text(), QStringLiteral("一行目  \n二行目  "));
        EXPECT_EQ(Box->windowTitle(), ProductName);
        EXPECT_EQ(Box->icon(), QMessageBox::Question);
        const QRect Frame = Box->frameGeometry();
        // The owner's rectangle (100, 120, 600, 400) has its centre at (400, 320). The box's frame
        // is centred on it: exactly across, within one pixel down.
        EXPECT_EQ(Frame.center().x(), QRect(100, 120, 600, 400).center().x());
        EXPECT_NEAR(Frame.center().y(), QRect(100, 120, 600, 400).center().y(), 1);
    });
    EXPECT_EQ(MessageBoxPos(&Owner, QStringLiteral("一行目  \r\n二行目  "), ProductName,
                            MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, 0),
              IDNO);

    AnswerVisibleBox(QStringLiteral("OK"), [](QMessageBox* Box) { EXPECT_EQ(Box->pos(), QPoint(30, 40)); });
    EXPECT_EQ(MessageBoxPos(&Owner, QStringLiteral("x"), ProductName, MB_OK, 1, 30, 40), IDOK);

    // The rectangle given at the call counts, not where the owner is when the box appears.
    AnswerVisibleBox(QStringLiteral("OK"), [](QMessageBox* Box) {
        const QSize Size = Box->frameGeometry().size();
        // Integer halves of the difference: a frame 150 wide gives x = 300 + (201 − 150) / 2 =
        // 325.
        EXPECT_EQ(Box->pos(), QPoint(300 + (201 - Size.width()) / 2, 300 + (101 - Size.height()) / 2));
    });
    EXPECT_EQ(ShowMessageBox(&Owner, QStringLiteral("x"), ProductName, MB_OKCANCEL,
                             TMessageBoxPlacement::CenteredOver(QRect(300, 300, 201, 101))),
              IDOK);

    // A short notice is still as wide as its caption needs in a title bar, beside the window's icon
    // and its buttons, where the window system would cut it otherwise.
    const QString Caption = QStringLiteral("Tolvane１６ 一覧表の印刷");
    AnswerVisibleBox(QStringLiteral("OK"), [&Caption](QMessageBox* Box) {
        QFont Title = QApplication::font();
        Title.setBold(true);
        const QFontMetrics Metrics(Title);
        // At least the bold caption's width plus four line heights, which leaves room for the icon
        // and the title-bar buttons.
        EXPECT_GE(Box->width(), Metrics.horizontalAdvance(Caption) + 4 * Metrics.height()) << Box->width();
    });
    EXPECT_EQ(MessageBoxPos(&Owner, QStringLiteral("印刷しました  "), Caption, MB_OK | MB_ICONINFORMATION, 0), IDOK);

    // Escape in a question without Cancel means No; in a plain notice OK.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(MessageBoxPos(&Owner, QStringLiteral("x"), ProductName, MB_YESNO, 2), IDNO);
}
