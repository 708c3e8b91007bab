/*
 * Keeps an integer position inside Min..Max for two auto-repeating arrow buttons. Every change the
 * user makes, by a button or by a key through StepUpDown, goes from Step to RequestChange:
 * OnStepping first takes in what was typed, then OnChanging can refuse the new value. SetPosition
 * and SetRange only clamp, and they ask no one.
 */
#include "main/controls/NumberUpDown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TNumberUpDown::TNumberUpDown(int Min, int Max, QWidget* Parent) : QWidget(Parent), FMin(Min), FMax(Max), FPosition(Min)
{
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    // Up is added first, so the up arrow sits above the down arrow; NoFocus keeps the focus in the
    // edit beside the buttons.
    for (const bool Up : {true, false}) {
        auto* Button = new QToolButton(this);
        Button->setArrowType(Up ? Qt::UpArrow : Qt::DownArrow);
        Button->setFixedSize(17, 12);
        Button->setFocusPolicy(Qt::NoFocus);
        Button->setAutoRepeat(true);
        connect(Button, &QToolButton::clicked, this, [this, Up] { Step(Up ? 1 : -1, false); });
        Layout->addWidget(Button);
    }
}

void TNumberUpDown::SetRange(int Min, int Max)
{
    FMin = Min;
    FMax = Max;
    FPosition = std::clamp(FPosition, FMin, FMax);
}

void TNumberUpDown::SetPosition(int Value)
{
    FPosition = std::clamp(Value, FMin, FMax);
}

bool TNumberUpDown::RequestChange(int NewValue)
{
    if (NewValue < FMin || NewValue > FMax)
        return false;
    if (OnChanging && !OnChanging(NewValue))
        return false;
    FPosition = NewValue;
    return true;
}

void TNumberUpDown::Step(int Delta, bool StopsAtEdge)
{
    if (OnStepping)
        OnStepping();
    // A button steps with StopsAtEdge false: from 5 with Max 5, a click asks for 6 and
    // RequestChange refuses it, while Page Up would clamp to 5.
    const int Target = FPosition + Delta;
    (void)RequestChange(StopsAtEdge ? std::clamp(Target, FMin, FMax) : Target);
}

bool StepUpDown(TNumberUpDown* UpDown, int Key, int PageStep)
{
    switch (Key) {
    case Qt::Key_PageUp:
        UpDown->Step(PageStep, true);
        return true;
    case Qt::Key_PageDown:
        UpDown->Step(-PageStep, true);
        return true;
    case Qt::Key_Up:
        UpDown->Step(1, false);
        return true;
    case Qt::Key_Down:
        UpDown->Step(-1, false);
        return true;
    default:
        return false;
    }
}
