// The pages "着信対応履歴", "画面・表示" and "自動バックアップ". Each holds a number edit with its
// up-down; the three edits share their rules.

#include "main/settings/Env.h"
#include "main/settings/EnvControls.h"
#include "main/settings/Settings.h"
#include "platform/ui/FieldKinds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EnvControls;

// ---------------------------------------------------------------------------------------------------
// Pages

void TEnvironment::CreateRecvHisPage()
{
    // Only widgets, layouts and wiring are made here: no check or number gets a value. Each layout
    // is parented to the page or a group box, so Qt deletes it with them.
    QWidget* Page = tabstRecvHis;
    auto* Layout = new QVBoxLayout(Page);

    gbxSearch = New<QGroupBox>(Page, "gbxSearch", QStringLiteral("照会方法"));
    auto* Search = new QVBoxLayout(gbxSearch);
    chkEarlierSearch = NewCheck(gbxSearch, "chkEarlierSearch", QStringLiteral("登録した名簿情報を先に検索する"));
    chkNewDataView = NewCheck(gbxSearch, "chkNewDataView", QStringLiteral("新しい着信情報を優先して表示する"));
    chkAutoAdd =
        NewCheck(gbxSearch, "chkAutoAdd", QStringLiteral("表示中の照会情報を自動登録してから新しい情報を表示する"));
    chkSameTelUpdate = NewCheck(gbxSearch, "chkSameTelUpdate", QStringLiteral("同じ電話番号のデータは更新する"));
    chkBeforeSelectItems =
        NewCheck(gbxSearch, "chkBeforeSelectItems", QStringLiteral("前回の着信時の選択項目内容を参照する"));
    chkBeforeRecvDateTime = NewCheck(gbxSearch, "chkBeforeRecvDateTime", QStringLiteral("前回の着信日時を参照する"));
    Search->addWidget(chkEarlierSearch);
    Search->addWidget(chkNewDataView);
    auto* AutoAddRow = new QHBoxLayout;
    // The 20-pixel indent puts chkAutoAdd under chkNewDataView, which enables it in
    // chkNewDataViewClick.
    AutoAddRow->addSpacing(20);
    AutoAddRow->addWidget(chkAutoAdd);
    Search->addLayout(AutoAddRow);
    auto* SameTelRow = new QHBoxLayout;
    // The 40-pixel indent marks chkSameTelUpdate as a second level: it is enabled only while both
    // chkNewDataView and chkAutoAdd are checked.
    SameTelRow->addSpacing(40);
    SameTelRow->addWidget(chkSameTelUpdate);
    Search->addLayout(SameTelRow);
    Search->addWidget(chkBeforeSelectItems);
    Search->addWidget(chkBeforeRecvDateTime);
    Layout->addWidget(gbxSearch);

    gbxAutoDel = New<QGroupBox>(Page, "gbxAutoDel", QStringLiteral("自動削除"));
    auto* AutoDel = new QVBoxLayout(gbxAutoDel);
    chkAutoDel = NewCheck(gbxAutoDel, "chkAutoDel", QStringLiteral("一定の期間が経過したデータを自動的に削除する"));
    lblAutoDelNote =
        RedLabel(gbxAutoDel, "lblAutoDelNote", QStringLiteral("※アプリケーションを起動した時のみ処理します"));
    lblAutoDel1 = NewLabel(gbxAutoDel, "lblAutoDel1", QString());
    // The text typed here is not trusted as a value: NumberEditExit checks it against
    // udDeleteDay's Min and Max when the edit is left.
    edtDeleteDay = NewEdit(gbxAutoDel, "edtDeleteDay", 32767);
    MakeField(edtDeleteDay, TFieldKind::Digits);
    edtDeleteDay->setFixedWidth(44);
    edtDeleteDay->setAlignment(Qt::AlignRight);
    udDeleteDay = New<TNumberUpDown>(gbxAutoDel, "udDeleteDay", 1, 14);
    lblAutoDel2 = NewLabel(gbxAutoDel, "lblAutoDel2", QStringLiteral("日以上前のデータを削除"));
    chkAutoDelConfirm = NewCheck(gbxAutoDel, "chkAutoDelConfirm", QStringLiteral("削除確認のダイアログを表示する"));
    AutoDel->addWidget(chkAutoDel);
    auto* DayRow = new QHBoxLayout;
    DayRow->setSpacing(2);
    DayRow->addSpacing(20);
    DayRow->addWidget(lblAutoDel1);
    DayRow->addWidget(edtDeleteDay);
    DayRow->addWidget(udDeleteDay);
    DayRow->addSpacing(4);
    DayRow->addWidget(lblAutoDel2);
    DayRow->addStretch();
    AutoDel->addLayout(DayRow);
    auto* ConfirmRow = new QHBoxLayout;
    ConfirmRow->addSpacing(20);
    ConfirmRow->addWidget(chkAutoDelConfirm);
    AutoDel->addLayout(ConfirmRow);
    AutoDel->addWidget(lblAutoDelNote);
    Layout->addWidget(gbxAutoDel);
    Layout->addStretch();

    // QCheckBox::clicked fires on user clicks but not on setChecked. Code that sets these checks
    // has to call the handlers itself to bring the dependent widgets in line.
    connect(chkNewDataView, &QCheckBox::clicked, this, &TEnvironment::chkNewDataViewClick);
    connect(chkAutoAdd, &QCheckBox::clicked, this, &TEnvironment::chkAutoAddClick);
    connect(chkAutoDel, &QCheckBox::clicked, this, &TEnvironment::chkAutoDelClick);
    // Enter records the value to fall back on, Exit checks the text, KeyDown steps the up-down and
    // KeyPress handles the Enter key.
    Route(edtDeleteDay, {.Enter = [this] { edtDeleteDayEnter(); },
                         .Exit = [this] { edtDeleteDayExit(); },
                         .KeyDown = [this](QKeyEvent* Key) { return edtNumKeyDown(edtDeleteDay, Key); },
                         .KeyPress = [this](QKeyEvent* Key) { return edtDeleteDayKeyPress(Key); }});
    // Each up-down step copies its value into the edit and into LastDeleteDay. A step can never be
    // refused, because UpDownChanging returns true.
    udDeleteDay->OnChanging = [this](int NewValue) { return udDeleteDayChangingEx(NewValue); };
    // Before a step, the text typed so far goes through the same rule as leaving the edit. An
    // acceptable number goes into the up-down; anything else resets the edit to LastDeleteDay.
    udDeleteDay->OnStepping = [this] { NumberEditExit(edtDeleteDay, udDeleteDay, LastDeleteDay); };
}

void TEnvironment::CreateDisplayViewPage()
{
    QWidget* Page = tabstDisplayView;
    auto* Layout = new QVBoxLayout(Page);

    gbxListMax = New<QGroupBox>(Page, "gbxListMax", QStringLiteral("一覧の表示件数"));
    auto* ListRow = new QHBoxLayout(gbxListMax);
    ListRow->setSpacing(2);
    lblListMax1 = NewLabel(gbxListMax, "lblListMax1", QStringLiteral("1ページに"));
    edtListMaxCount = NewEdit(gbxListMax, "edtListMaxCount", 4);
    MakeField(edtListMaxCount, TFieldKind::Digits);
    // edtNumKeyDown reads this Tag to choose udListMaxCount. edtDeleteDay has no Tag, so it gets
    // udDeleteDay.
    edtListMaxCount->setProperty("Tag", 1);
    edtListMaxCount->setFixedWidth(56);
    edtListMaxCount->setAlignment(Qt::AlignRight);
    udListMaxCount = New<TNumberUpDown>(gbxListMax, "udListMaxCount", 1, 1000);
    lblListMax2 = NewLabel(gbxListMax, "lblListMax2", QStringLiteral("件のデータを表示する"));
    ListRow->addWidget(lblListMax1);
    ListRow->addSpacing(4);
    ListRow->addWidget(edtListMaxCount);
    ListRow->addWidget(udListMaxCount);
    ListRow->addSpacing(4);
    ListRow->addWidget(lblListMax2);
    ListRow->addStretch();
    Layout->addWidget(gbxListMax);

    gbxSelectItem = New<QGroupBox>(Page, "gbxSelectItem", QStringLiteral("選択項目名称"));
    auto* ItemRow = new QHBoxLayout(gbxSelectItem);
    edtSelectItem1 = NewEdit(gbxSelectItem, "edtSelectItem1", 10);
    edtSelectItem2 = NewEdit(gbxSelectItem, "edtSelectItem2", 10);
    edtSelectItem3 = NewEdit(gbxSelectItem, "edtSelectItem3", 10);
    const char* const Names[3] = {"lblSelectItem1", "lblSelectItem2", "lblSelectItem3"};
    const QString Captions[3] = {QStringLiteral("１"), QStringLiteral("２"), QStringLiteral("３")};
    QLineEdit* const Edits[3] = {edtSelectItem1, edtSelectItem2, edtSelectItem3};
    // Each label is made inside the loop and is not kept in a member. Stretch 1 gives the three
    // edits equal shares of the width.
    for (int I = 0; I < 3; ++I) {
        ItemRow->addWidget(NewLabel(gbxSelectItem, Names[I], Captions[I]));
        ItemRow->addWidget(Edits[I], 1);
        // Spacing goes only between pairs, so no gap follows the last edit.
        if (I < 2)
            ItemRow->addSpacing(8);
    }
    Layout->addWidget(gbxSelectItem);

    gbxViewTop = New<QGroupBox>(Page, "gbxViewTop", QStringLiteral("画面を前面に表示"));
    chkViewTop = NewCheck(gbxViewTop, "chkViewTop", QStringLiteral("メニューや各画面を常に前面に表示する"));
    (new QVBoxLayout(gbxViewTop))->addWidget(chkViewTop);
    Layout->addWidget(gbxViewTop);

    gbxMenu = New<QGroupBox>(Page, "gbxMenu", QStringLiteral("メニューの表示"));
    auto* Menu = new QVBoxLayout(gbxMenu);
    chkMenuVisible = NewCheck(gbxMenu, "chkMenuVisible", QStringLiteral("メニューをデスクトップに表示する"));
    chkMenuMsgView =
        NewCheck(gbxMenu, "chkMenuMsgView", QStringLiteral("メニューからの終了時に確認ダイアログを表示する"));
    Menu->addWidget(chkMenuVisible);
    auto* MsgRow = new QHBoxLayout;
    MsgRow->addSpacing(20);
    MsgRow->addWidget(chkMenuMsgView);
    Menu->addLayout(MsgRow);
    Layout->addWidget(gbxMenu);
    Layout->addStretch();

    connect(chkMenuVisible, &QCheckBox::clicked, this, &TEnvironment::chkMenuVisibleClick);
    // The wiring matches edtDeleteDay's, with edtSelectItem1 as the next focus after Enter.
    Route(edtListMaxCount, {.Enter = [this] { edtListMaxCountEnter(); },
                            .Exit = [this] { edtListMaxCountExit(); },
                            .KeyDown = [this](QKeyEvent* Key) { return edtNumKeyDown(edtListMaxCount, Key); },
                            .KeyPress = [this](QKeyEvent* Key) { return edtListMaxCountKeyPress(Key); }});
    udListMaxCount->OnChanging = [this](int NewValue) { return udListMaxCountChangingEx(NewValue); };
    udListMaxCount->OnStepping = [this] { NumberEditExit(edtListMaxCount, udListMaxCount, LastListMaxCount); };
}

void TEnvironment::CreateBUPage()
{
    QWidget* Page = tabstBU;
    auto* Layout = new QVBoxLayout(Page);

    gbxAutoBackUp = New<QGroupBox>(Page, "gbxAutoBackUp", QStringLiteral("自動バックアップ"));
    auto* Group = new QVBoxLayout(gbxAutoBackUp);
    chkAutoBU = NewCheck(gbxAutoBackUp, "chkAutoBU",
                         QStringLiteral("アプリケーションの起動時に自動でデータのバックアップをおこなう"));
    lblAutoBU1 = NewLabel(gbxAutoBackUp, "lblAutoBU1", QStringLiteral("過去"));
    edtAutoBU = NewEdit(gbxAutoBackUp, "edtAutoBU", 4);
    MakeField(edtAutoBU, TFieldKind::Digits);
    edtAutoBU->setProperty("Tag", 1);
    edtAutoBU->setFixedWidth(44);
    edtAutoBU->setAlignment(Qt::AlignRight);
    udAutoBUCount = New<TNumberUpDown>(gbxAutoBackUp, "udAutoBUCount", 1, 9);
    lblAutoBU2 = NewLabel(gbxAutoBackUp, "lblAutoBU2", QStringLiteral("世代分のデータをバックアップ"));
    Group->addWidget(chkAutoBU);
    auto* CountRow = new QHBoxLayout;
    CountRow->setSpacing(2);
    CountRow->addSpacing(20);
    CountRow->addWidget(lblAutoBU1);
    CountRow->addSpacing(4);
    CountRow->addWidget(edtAutoBU);
    CountRow->addWidget(udAutoBUCount);
    CountRow->addSpacing(4);
    CountRow->addWidget(lblAutoBU2);
    CountRow->addStretch();
    Group->addLayout(CountRow);

    // These four labels warn when the typed count is below the saved one. ShowGenerationWarning
    // alone sets whether they show, and chkAutoBUClick only enables or disables them.
    lblAtention1 = NewLabel(gbxAutoBackUp, "lblAtention1",
                            QStringLiteral("※現在設定中の世代数よりも少ない世代数が指定されています。"));
    lblAtention2 = NewLabel(gbxAutoBackUp, "lblAtention2", QStringLiteral("このまま設定をおこなうと"));
    lblGeneration = RedLabel(gbxAutoBackUp, "lblGeneration", QString());
    lblAtention3 = NewLabel(gbxAutoBackUp, "lblAtention3",
                            QStringLiteral("が既に作成されている場合、それらのデータは以後更新されなくなります。"));
    // This sentence is the longest one, so it wraps rather than widen the group box.
    lblAtention3->setWordWrap(true);
    auto* Warning = new QGridLayout;
    Warning->setContentsMargins(20, 6, 0, 0);
    // Each label spans two columns, so the block lines up at the 20-pixel left margin and the
    // lines stack.
    Warning->addWidget(lblAtention1, 0, 0, 1, 2);
    Warning->addWidget(lblAtention2, 1, 0, 1, 2);
    Warning->addWidget(lblGeneration, 2, 0, 1, 2);
    Warning->addWidget(lblAtention3, 3, 0, 1, 2);
    Group->addLayout(Warning);
    Layout->addWidget(gbxAutoBackUp);
    Layout->addStretch();

    connect(chkAutoBU, &QCheckBox::clicked, this, &TEnvironment::chkAutoBUClick);
    // textChanged also fires on setText. Text put in by UpDownChanging or NumberEditExit therefore
    // re-checks the warning as well as typing does.
    connect(edtAutoBU, &QLineEdit::textChanged, this, &TEnvironment::edtAutoBUChange);
    Route(edtAutoBU, {.Enter = [this] { edtAutoBUEnter(); },
                      .Exit = [this] { edtAutoBUExit(); },
                      .KeyDown = [this](QKeyEvent* Key) { return edtAutoBUKeyDown(Key); },
                      .KeyPress = [this](QKeyEvent* Key) { return edtAutoBUKeyPress(Key); }});
    // Beyond the shared rule, a step here also refreshes the generation warning.
    udAutoBUCount->OnChanging = [this](int NewValue) { return udAutoBUCountChangingEx(NewValue); };
    udAutoBUCount->OnStepping = [this] { NumberEditExit(edtAutoBU, udAutoBUCount, LastAutoBUCount); };
}

void TEnvironment::chkNewDataViewClick()
{
    chkAutoAdd->setEnabled(chkNewDataView->isChecked());
    // chkSameTelUpdate needs both checks on. Turning chkNewDataView off also disables it, even
    // while chkAutoAdd stays checked.
    chkSameTelUpdate->setEnabled(chkNewDataView->isChecked() && chkAutoAdd->isChecked());
}

void TEnvironment::chkAutoAddClick()
{
    // A user's click reaches chkAutoAdd only while it is enabled, which means chkNewDataView is
    // checked, so chkAutoAdd's own state is enough here.
    chkSameTelUpdate->setEnabled(chkAutoAdd->isChecked());
}

void TEnvironment::chkAutoDelClick()
{
    SetEnabled({lblAutoDel1, edtDeleteDay, udDeleteDay, lblAutoDel2, chkAutoDelConfirm}, chkAutoDel->isChecked());
}

void TEnvironment::chkMenuVisibleClick()
{
    chkMenuMsgView->setEnabled(chkMenuVisible->isChecked());
}

void TEnvironment::chkAutoBUClick()
{
    const bool On = chkAutoBU->isChecked();
    SetEnabled({edtAutoBU, udAutoBUCount, lblAutoBU1, lblAutoBU2}, On);
    // Hidden warning labels are left alone. ShowGenerationWarning sets their enabled state from
    // chkAutoBU each time it shows them.
    if (!lblAtention1->isHidden())
        SetEnabled({lblAtention1, lblAtention2, lblGeneration, lblAtention3}, On);
}

void TEnvironment::edtAutoBUChange()
{
    // The comparison is with FSettings.AutoBUCount, the saved count, not with LastAutoBUCount.
    ShowGenerationWarning(GenerationWarning(edtAutoBU->text(), FSettings.AutoBUCount));
}

void TEnvironment::ShowGenerationWarning(const TGenerationWarning& Warning)
{
    // Unchanged leaves the labels exactly as they are. Any other state sets the generation text
    // and then shows the labels, or hides them when the state is not Shown.
    if (Warning.State == TGenerationWarning::EState::Unchanged)
        return;
    const bool Shown = Warning.State == TGenerationWarning::EState::Shown;
    lblGeneration->setText(Warning.Generation);
    for (QLabel* Label : {lblAtention1, lblAtention2, lblGeneration, lblAtention3}) {
        Label->setVisible(Shown);
        Label->setEnabled(chkAutoBU->isChecked());
    }
}

// ---------------------------------------------------------------------------------------------------
// Number edits

void TEnvironment::edtDeleteDayEnter()
{
    // The position on entry is the fallback NumberEditExit restores if the edit is left holding
    // unacceptable text.
    LastDeleteDay = qint16(udDeleteDay->Position());
}

void TEnvironment::edtDeleteDayExit()
{
    NumberEditExit(edtDeleteDay, udDeleteDay, LastDeleteDay);
}

bool TEnvironment::edtDeleteDayKeyPress(QKeyEvent* Key)
{
    // Enter moves the focus to chkAutoDelConfirm, the next control of the group.
    return NumberEditKeyPress(Key, edtDeleteDay, udDeleteDay, LastDeleteDay, chkAutoDelConfirm);
}

bool TEnvironment::udDeleteDayChangingEx(int NewValue)
{
    return UpDownChanging(edtDeleteDay, LastDeleteDay, NewValue);
}

void TEnvironment::edtListMaxCountEnter()
{
    LastListMaxCount = qint16(udListMaxCount->Position());
}

void TEnvironment::edtListMaxCountExit()
{
    NumberEditExit(edtListMaxCount, udListMaxCount, LastListMaxCount);
}

bool TEnvironment::edtListMaxCountKeyPress(QKeyEvent* Key)
{
    return NumberEditKeyPress(Key, edtListMaxCount, udListMaxCount, LastListMaxCount, edtSelectItem1);
}

bool TEnvironment::udListMaxCountChangingEx(int NewValue)
{
    return UpDownChanging(edtListMaxCount, LastListMaxCount, NewValue);
}

// Both long-range edits: the edit's Tag picks its up-down, the page keys step by ten.
bool TEnvironment::edtNumKeyDown(QLineEdit* Sender, QKeyEvent* Key)
{
    // edtListMaxCount has Tag 1, so it gets udListMaxCount. edtDeleteDay has no Tag property, so
    // toInt gives 0 and it gets udDeleteDay.
    return StepUpDown(Sender->property("Tag").toInt() == 1 ? udListMaxCount : udDeleteDay, Key->key(), 10);
}

void TEnvironment::edtAutoBUEnter()
{
    LastAutoBUCount = qint16(udAutoBUCount->Position());
}

void TEnvironment::edtAutoBUExit()
{
    NumberEditExit(edtAutoBU, udAutoBUCount, LastAutoBUCount);
}

bool TEnvironment::edtAutoBUKeyPress(QKeyEvent* Key)
{
    // The last number edit of the dialog hands Enter's focus to btnSet.
    return NumberEditKeyPress(Key, edtAutoBU, udAutoBUCount, LastAutoBUCount, btnSet);
}

// Nine generations at most: the page keys step by one.
bool TEnvironment::edtAutoBUKeyDown(QKeyEvent* Key)
{
    return StepUpDown(udAutoBUCount, Key->key(), 1);
}

bool TEnvironment::udAutoBUCountChangingEx(int NewValue)
{
    // The step is always accepted: the result of UpDownChanging is not used and true is returned.
    UpDownChanging(edtAutoBU, LastAutoBUCount, NewValue);
    // The warning is checked against the new value itself, the same text UpDownChanging has just
    // put in the edit.
    ShowGenerationWarning(GenerationWarning(QString::number(NewValue), FSettings.AutoBUCount));
    return true;
}

void TEnvironment::NumberEditExit(QLineEdit* Edit, TNumberUpDown* UpDown, qint16& Last)
{
    // Bounds come from the up-down's own Min and Max, so one function serves all three edits. On
    // acceptance, the up-down and Last both take the number.
    const std::optional<int> Value = AcceptNumberText(Edit->text(), UpDown->Min(), UpDown->Max());
    if (Value) {
        UpDown->SetPosition(*Value);
        // Last is 16-bit; the values here come from the up-down's range.
        Last = qint16(*Value);
    } else {
        // The up-down keeps the last accepted value, so what is stored is what the edit shows.
        UpDown->SetPosition(Last);
        Edit->setText(QString::number(Last));
    }
}

// Enter takes the number; the focus moves on to Next only when it stood as it was.
bool TEnvironment::NumberEditKeyPress(QKeyEvent* Key, QLineEdit* Edit, TNumberUpDown* UpDown, qint16& Last,
                                      QWidget* Next)
{
    if (!IsEnterKey(Key))
        return false;
    // Example: the position is 5 and 8 is typed. Enter commits 8, the position changes and the
    // focus stays so the result can be seen. A second Enter finds 8 equal to 8 and moves the focus
    // to Next.
    const int Before = UpDown->Position();
    NumberEditExit(Edit, UpDown, Last);
    if (UpDown->Position() == Before)
        FocusEnd(Next);
    // Enter is always consumed, moved on or not. Every other key passes through.
    return true;
}

bool TEnvironment::UpDownChanging(QLineEdit* Edit, qint16& Last, int NewValue)
{
    // Keeping Last in step means a later exit with bad text falls back to the stepped value, not
    // the one from entry.
    Last = qint16(NewValue);
    Edit->setText(QString::number(NewValue));
    // Selecting the text lets the next digits typed replace the stepped value instead of adding to
    // it.
    Edit->selectAll();
    return true;
}
