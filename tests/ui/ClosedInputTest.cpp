/*
 * Checks which fields refuse the input method and which accept it. Telephone numbers, postal
 * codes, mail addresses, ranks and date conditions must refuse it, while name, address and memo
 * fields accept it. The windows covered are the receive view, the directory record, the two search
 * dialogs, the list print dialog and the password dialog. ExpectClosed finds each named child and
 * asks it through TakesInputMethod. The last test sends the query event itself, to show what
 * CloseInputMethod changes in the answer and what it leaves alone.
 */
#include "platform/ui/ClosedInput.h"

#include "calls/HisSch.h"
#include "calls/RecvView.h"
#include "directory/record/MeiboVw.h"
#include "directory/search/MeiboSch.h"
#include "main/settings/Settings.h"
#include "main/start/InputPW.h"
#include "tests/support/ProgramListData.h"
#include "transfer/print/ListPrtDlg.h"
#include "tests/support/ReceiveViewTables.h"
#include "tests/support/RecvData.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The input method decides by the answer the focused control gives to its query, so the fields
// are asked exactly that way; a field's own attribute is what Qt's line edit ignores.
void ExpectClosed(QWidget* Window, std::initializer_list<const char*> Closed, std::initializer_list<const char*> Open)
{
    // An ASSERT failure returns from this helper only, so a missing name ends the check of that
    // window while the test goes on.
    for (const char* Name : Closed) {
        auto* Field = Window->findChild<QWidget*>(QLatin1String(Name));
        ASSERT_NE(Field, nullptr) << Name;
        EXPECT_FALSE(TakesInputMethod(Field)) << Name;
        // An editable combo box hands focus to its inner line edit, so that edit must refuse the
        // input method too, not only the combo itself.
        if (auto* Combo = qobject_cast<QComboBox*>(Field); Combo && Combo->lineEdit()) {
            EXPECT_FALSE(TakesInputMethod(Combo->lineEdit())) << Name;
        }
    }
    for (const char* Name : Open) {
        auto* Field = Window->findChild<QWidget*>(QLatin1String(Name));
        ASSERT_NE(Field, nullptr) << Name;
        EXPECT_TRUE(TakesInputMethod(Field)) << Name;
    }
}

// Each test starts from default settings with NotMoveFocus set and SettingsPath on the received
// data's folder; TearDown puts the defaults back so no later test inherits them.
class ClosedInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = TSettings();
        Settings.NotMoveFocus = true;
        SettingsPath = Data.Folder;
    }
    void TearDown() override
    {
        Settings = TSettings();
        SettingsPath.clear();
    }
    TRecvData Data;
};

// The open names are checked beside the closed ones, so a switch that closed the whole window
// would fail the test.
TEST_F(ClosedInputTest, NumbersPostalCodesAndMailRefuseTheInputMethodInBothWindows)
{
    TReceiveView Recv(ProgramWideReceiveTables());
    ExpectClosed(&Recv, {"edtTel1", "edtTel2", "edtFbTel", "edtPos", "edtEMail", "cbxRank"},
                 {"edtCorpKanji", "edtCorpKana", "nmedtNameKanji", "nmedtNameKana", "edtAdrs1", "edtMemo1"});
    TMeiboView Record{*DMVxRelvo16, ::Settings, SettingsPath};
    ExpectClosed(&Record, {"edtTel1", "edtTel2", "edtPos", "edtEMail"},
                 {"edtCorpKanji", "nmedtNameKanji", "nmedtNameKana", "edtTdfkn", "edtMemo3"});
}

TEST_F(ClosedInputTest, TheNumberConditionsOfBothSearchDialogsRefuseIt)
{
    // Date pickers are closed by their kind, wherever they are made, once the program's look is set up.
    CloseInputMethodOfNumberFields();
    THistorySearch History;
    // The date pickers are asked only after polishing, since their closing comes with the
    // program's look.
    History.ensurePolished();
    ExpectClosed(&History, {"edtTel", "dtpBeginDate", "dtpEndDate"}, {"edtCorpKanji", "edtNameKanji", "edtName"});
    TListPrint Print(ProgramListData());
    Print.ensurePolished();
    ExpectClosed(&Print, {"dtpViewDate"}, {});
    // The directory search is asked without polishing, so its telephone field must be closed
    // without the program's look.
    TMeiboSearch Directory;
    ExpectClosed(&Directory, {"edtTel"}, {"edtAdrs", "edtCorpKanji", "edtNameKanji"});
}

TEST_F(ClosedInputTest, APasswordStaysClosedWhenItsEchoModeOrWritabilityChanges)
{
    TInputPassword Dialog(nullptr, QString());
    auto* Password = Dialog.findChild<QLineEdit*>(QStringLiteral("medtPassword"));
    ASSERT_NE(Password, nullptr);
    EXPECT_FALSE(TakesInputMethod(Password));
    // Both reset the line edit's own input-method attribute.
    Password->setEchoMode(QLineEdit::Normal);
    Password->setReadOnly(true);
    Password->setReadOnly(false);
    // After the echo mode and read-only changes the query still refuses while the attribute reads
    // true, which shows the refusal comes from the query answer.
    EXPECT_FALSE(TakesInputMethod(Password));
    EXPECT_TRUE(Password->testAttribute(Qt::WA_InputMethodEnabled)) << "Qt turned the attribute back on";
}

TEST(ClosedInput, KeepsTheFieldsOwnAnswersButAsksForLatinLetters)
{
    QLineEdit Field;
    Field.setText(QStringLiteral("03-1234"));
    Field.setCursorPosition(2);
    CloseInputMethod(&Field);
    CloseInputMethod(&Field); // twice is once
    // One query asks for four properties at once, as an input method does.
    QInputMethodQueryEvent Query(Qt::ImEnabled | Qt::ImHints | Qt::ImCursorPosition | Qt::ImSurroundingText);
    QCoreApplication::sendEvent(&Field, &Query);
    EXPECT_FALSE(Query.value(Qt::ImEnabled).toBool());
    // Cursor and surrounding text come back as the line edit gave them: closing touches the
    // enabled answer and the hints, not the rest.
    EXPECT_EQ(Query.value(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_EQ(Query.value(Qt::ImSurroundingText).toString(), QStringLiteral("03-1234"));
    const auto Hints = Qt::InputMethodHints(Query.value(Qt::ImHints).toInt());
    EXPECT_TRUE(Hints.testFlag(Qt::ImhLatinOnly));
    EXPECT_TRUE(Hints.testFlag(Qt::ImhNoPredictiveText));
}

} // namespace
