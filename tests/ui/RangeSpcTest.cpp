/*
 * Tests the range dialog, which holds a start and an end line within a total. The tests check
 * three things: setting a range keeps the end at or after the start, a typed value is checked when
 * focus leaves its edit, and keys, spin buttons and Enter behave as expected. RangeOf reads the
 * range back through GetRange, and Show waits until the dialog is active before any focus moves.
 */
#include "transfer/common/RangeSpc.h"

#include "calls/PgJump.h"
#include "tests/support/Screenshots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// GetRange fills two out-parameters. Pairing them lets one EXPECT_EQ compare both ends.
std::pair<int, int> RangeOf(const TRangeSpc& Dialog)
{
    int Start = 0;
    int End = 0;
    Dialog.GetRange(Start, End);
    return {Start, End};
}

// The tests move focus between the edits to trigger checks, so the window must be active first.
void Show(TRangeSpc& Dialog)
{
    Dialog.show();
    Dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
}

} // namespace

TEST(RangeSpcTest, SettingKeepsTheEndAtOrAfterTheStart)
{
    TRangeSpc Dialog;
    // The end 3 lies before the start 5, so the expected end is raised to 5; 10 is the total
    // shown.
    Dialog.SetRange(5, 3, 10);
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("範囲指定"));
    EXPECT_EQ(Dialog.pnlTotal->text(), QStringLiteral("10"));
    EXPECT_EQ(Dialog.edtBegin->text(), QStringLiteral("5"));
    EXPECT_EQ(Dialog.edtEnd->text(), QStringLiteral("5"));
    EXPECT_EQ(RangeOf(Dialog), std::make_pair(5, 5));
    Dialog.show();
    SaveScreenshot(Dialog, QStringLiteral("RangeSpc"));
    EXPECT_EQ(Dialog.minimumSize(), Dialog.maximumSize()) << "a dialog keeps one size";
}

TEST(RangeSpcTest, TypedValuesAreCheckedOnLeaving)
{
    TRangeSpc Dialog;
    Dialog.SetRange(3, 4, 10);
    Show(Dialog);
    // Refused texts: 0 is below 1, 11 is above the total of 10, then a letter, empty text, and a
    // full-width digit. Each one reverts to 3.
    for (const char* Typed : {"0", "11", "1a", "", "１"}) {
        Dialog.edtBegin->setFocus();
        Dialog.edtBegin->setText(QString::fromUtf8(Typed));
        Dialog.edtEnd->setFocus();
        EXPECT_EQ(Dialog.edtBegin->text(), QStringLiteral("3")) << Typed;
        EXPECT_EQ(RangeOf(Dialog), std::make_pair(3, 4)) << Typed;
    }
    // A start of 8 past the end of 4 pushes the end up to 8. Later, an end of 2 pulls the start
    // down to 2.
    Dialog.edtBegin->setFocus();
    Dialog.edtBegin->setText(QStringLiteral("8"));
    Dialog.edtEnd->setFocus();
    EXPECT_EQ(RangeOf(Dialog), std::make_pair(8, 8));
    EXPECT_EQ(Dialog.edtEnd->text(), QStringLiteral("8"));
    Dialog.edtEnd->setText(QStringLiteral("2"));
    Dialog.edtBegin->setFocus();
    EXPECT_EQ(RangeOf(Dialog), std::make_pair(2, 2));
    EXPECT_EQ(Dialog.edtBegin->text(), QStringLiteral("2"));
}

TEST(RangeSpcTest, KeysButtonsAndEnter)
{
    TRangeSpc Dialog;
    // Page Up from 95 jumps to the total of 100, and the end follows. Down then steps the start
    // back to 99.
    Dialog.SetRange(95, 95, 100);
    Show(Dialog);
    Dialog.edtBegin->setFocus();
    QTest::keyClick(Dialog.edtBegin, Qt::Key_PageUp);
    EXPECT_EQ(RangeOf(Dialog), std::make_pair(100, 100));
    QTest::keyClick(Dialog.edtBegin, Qt::Key_Down);
    EXPECT_EQ(Dialog.edtBegin->text(), QStringLiteral("99"));
    // A stepped value stands when a refused text is typed afterwards.
    Dialog.edtBegin->setText(QStringLiteral("x"));
    QTest::keyClick(Dialog.edtBegin, Qt::Key_Return);
    EXPECT_EQ(Dialog.edtBegin->text(), QStringLiteral("99"));
    EXPECT_TRUE(Dialog.edtEnd->hasFocus());
    // The end is 100 here, so the down button gives 99.
    QTest::mouseClick(Dialog.udEnd->btnDown, Qt::LeftButton);
    EXPECT_EQ(RangeOf(Dialog), std::make_pair(99, 99));
    // A changed value keeps the focus; an unchanged one moves on to the button.
    Dialog.edtEnd->setText(QStringLiteral("100"));
    QTest::keyClick(Dialog.edtEnd, Qt::Key_Return);
    EXPECT_TRUE(Dialog.edtEnd->hasFocus());
    QTest::keyClick(Dialog.edtEnd, Qt::Key_Return);
    EXPECT_TRUE(Dialog.btnDecision->hasFocus());
    QTest::mouseClick(Dialog.btnDecision, Qt::LeftButton);
    EXPECT_EQ(Dialog.result(), 1);
    EXPECT_EQ(RangeOf(Dialog), std::make_pair(99, 100));

    TRangeSpc One;
    // With a total of 1, paging leaves 1, and a typed 2 exceeds the total, so it reverts.
    One.SetRange(1, 1, 1);
    Show(One);
    One.edtEnd->setFocus();
    QTest::keyClick(One.edtEnd, Qt::Key_PageUp);
    QTest::keyClick(One.edtEnd, Qt::Key_PageDown);
    One.edtEnd->setText(QStringLiteral("2"));
    One.edtBegin->setFocus();
    EXPECT_EQ(RangeOf(One), std::make_pair(1, 1));
    EXPECT_EQ(One.edtEnd->text(), QStringLiteral("1"));
    QTest::keyClick(&One, Qt::Key_Escape);
    EXPECT_EQ(One.result(), 2);
}
