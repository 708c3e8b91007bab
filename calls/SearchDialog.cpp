/*
 * Builds the controls that the search-condition dialogs share and runs them once a derived dialog
 * has filled rows 0 and 1 of ConditionGrid and called FinishLayout. FinishLayout adds the name
 * rows, the options, the buttons and the tab chain, and it installs the event filter, so Enter
 * routing and half-width kana commits work only after that call. LoadCommon and StoreCommon copy a
 * record through TCommonConditions, and the option captions are recoloured on every change of the
 * radio pair. Search closes the dialog with 1, and Cancel, Escape or closing the window close it
 * with 2.
 */
#include "calls/SearchDialog.h"

#include "main/common/CommonText.h"
#include "main/common/FormParts.h"
#include "main/controls/NMDEdit.h"
#include "platform/ui/DialogHints.h"
#include "platform/ui/FieldKinds.h"
#include "platform/ui/WindowScript.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The widths the edits keep, in CP932 bytes, as the dialogs have always held them.
constexpr int TelDigits = 13;
constexpr int CorpBytes = 80;
// Both edits of a row share one width counted in CP932 bytes, where a kanji takes two bytes and a
// half-width kana one: the 20 name bytes hold ten kanji or twenty half-width kana.
constexpr int NameBytes = 20;

// Sets the object name and hands back the same pointer, so each control is created, named and
// stored in one statement; the name goes through QLatin1String, so it must be plain ASCII.
template <typename TWidget> TWidget* Named(TWidget* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

} // namespace

TSearchDialog::TSearchDialog(QWidget* Owner, const QString& Name, const QString& Caption) : QDialog(Owner)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    ScriptWindow(this);

    edtTel = Named(new QLineEdit(this), "edtTel");
    edtCorp = Named(new QLineEdit(this), "edtCorp");
    edtCorpKanji = Named(new QLineEdit(this), "edtCorpKanji");
    edtName = Named(new QLineEdit(this), "edtName");
    edtNameKanji = Named(new QLineEdit(this), "edtNameKanji");
    rbAnd = Named(new QRadioButton(QStringLiteral("すべての条件が一致したデータを表示する"), this), "rbAnd");
    rbOr = Named(new QRadioButton(QStringLiteral("いずれかの条件が一致したデータを表示する"), this), "rbOr");
    // The choices are numbered in their order, 0 for And and 1 for Or; the conditions read below
    // use the check state, not this property.
    rbAnd->setProperty("Tag", 0);
    rbOr->setProperty("Tag", 1);
    btnSearch = Named(new QPushButton(QStringLiteral("検索(&S)"), this), "btnSearch");
    btnClear = Named(new QPushButton(QStringLiteral("クリア(&R)"), this), "btnClear");
    btnCancel = Named(new QPushButton(QStringLiteral("キャンセル"), this), "btnCancel");

    // A number is typed in plain digits; the names go through the input method.
    MakeField(edtTel, TFieldKind::Telephone, TelDigits);
    HoldToCp932Bytes(edtCorp, CorpBytes);
    HoldToCp932Bytes(edtCorpKanji, CorpBytes);
    HoldToCp932Bytes(edtName, NameBytes);
    HoldToCp932Bytes(edtNameKanji, NameBytes);

    // The group and its grid start empty: rows 0 and 1 belong to the derived dialog, which reaches
    // them through Conditions and ConditionGrid before FinishLayout fills rows 2 and 3.
    FConditions = new QGroupBox(QStringLiteral("検索条件"), this);
    FGrid = new QGridLayout(FConditions);

    connect(btnSearch, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Switching the choice fires toggled on both buttons, one unchecking and one checking, so the
    // colouring runs twice; each run recolours both captions, so the result is the same.
    connect(rbAnd, &QRadioButton::toggled, this, &TSearchDialog::ShowChosenOption);
    connect(rbOr, &QRadioButton::toggled, this, &TSearchDialog::ShowChosenOption);
}

// QDialog's own reject would end with 0; routing it to 2 makes Escape and the title-bar close
// return the same code as Cancel, so a caller only tests exec() against 1.
void TSearchDialog::reject()
{
    done(2);
}

QLabel* TSearchDialog::BuddyLabel(const QString& Text, QWidget* Buddy) const
{
    // The label is owned by the condition group, so it is deleted with the group, whichever grid
    // cell it ends up in.
    auto* Label = new QLabel(Text, FConditions);
    Label->setBuddy(Buddy);
    return Label;
}

void TSearchDialog::FinishLayout(std::initializer_list<QWidget*> Own)
{
    // The company's and the name's rows, each reading beside its kanji.
    FGrid->addWidget(BuddyLabel(QStringLiteral("会社名カナ"), edtCorp), 2, 0);
    FGrid->addWidget(edtCorp, 2, 1);
    FGrid->addWidget(BuddyLabel(QStringLiteral("漢字"), edtCorpKanji), 2, 2);
    FGrid->addWidget(edtCorpKanji, 2, 3);
    FGrid->addWidget(BuddyLabel(QStringLiteral("名前カナ"), edtName), 3, 0);
    FGrid->addWidget(edtName, 3, 1);
    FGrid->addWidget(BuddyLabel(QStringLiteral("漢字"), edtNameKanji), 3, 2);
    FGrid->addWidget(edtNameKanji, 3, 3);
    // Both edit columns keep at least 160 pixels so the readings and kanji stay readable when the
    // derived rows above are narrow.
    FGrid->setColumnMinimumWidth(1, 160);
    FGrid->setColumnMinimumWidth(3, 160);

    // The group "オプション" with the two choices, and the three buttons at the bottom right, each
    // answering Enter itself.
    auto* Options = new QGroupBox(QStringLiteral("オプション"), this);
    auto* OptionLayout = new QVBoxLayout(Options);
    OptionLayout->addWidget(rbAnd);
    OptionLayout->addWidget(rbOr);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    for (QPushButton* Button : {btnSearch, btnClear, btnCancel}) {
        Buttons->addWidget(Button);
        // A focused button takes Enter as its own click; the buttons are left out of the event
        // filter below, so Enter on 検索 searches and Enter on キャンセル cancels.
        Button->setAutoDefault(true);
    }
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FConditions);
    Layout->addWidget(Options);
    Layout->addLayout(Buttons);
    KeepContentSize(Layout);

    // Tab and Enter go through the dialog's own controls, then the common ones in reading order.
    QList<QWidget*> Order(Own);
    // A dialog that places the telephone number among its own controls keeps it where Own lists
    // it; otherwise the number follows them. With Own = {A, edtTel} the chain is A, edtTel,
    // edtCorp…; with Own = {A} it is the same, with edtTel appended after A.
    if (!Order.contains(edtTel))
        Order << edtTel;
    Order << edtCorp << edtCorpKanji << edtName << edtNameKanji << rbAnd << rbOr;
    // Each widget is chained after the one before it, then the chain goes on from rbOr to 検索, so
    // Tab and focusNextChild follow the same order as Enter.
    for (qsizetype I = 1; I < Order.size(); ++I)
        setTabOrder(Order[I - 1], Order[I]);
    setTabOrder(rbOr, btnSearch);
    // Only the conditions and the options get the filter, so Enter on a button keeps its default
    // click.
    for (QWidget* Widget : Order)
        Widget->installEventFilter(this);
}

// Tab focus normally selects a line edit's whole text; deselecting and moving the caret to the end
// (its length in UTF-16 units) lets the next keystroke add to the text rather than replace it.
// Other widgets only take the focus.
void TSearchDialog::FocusAtEnd(QWidget* Widget)
{
    Widget->setFocus(Qt::TabFocusReason);
    if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
        Edit->deselect();
        Edit->setCursorPosition(static_cast<int>(Edit->text().size()));
    }
}

void TSearchDialog::ShowChosenOption()
{
    // The chosen option has a blue caption, the other the window-text colour.
    const QColor Plain = palette().color(QPalette::WindowText);
    SetCaptionColor(rbAnd, rbAnd->isChecked() ? QColor(0, 0, 255) : Plain);
    SetCaptionColor(rbOr, rbOr->isChecked() ? QColor(0, 0, 255) : Plain);
}

void TSearchDialog::ClearCommon()
{
    for (QLineEdit* Edit : {edtTel, edtCorp, edtCorpKanji, edtName, edtNameKanji})
        Edit->clear();
    // Checking rbAnd unchecks rbOr, but if rbAnd was already checked no toggled signal fires,
    // hence the explicit recolouring after it.
    rbAnd->setChecked(true);
    ShowChosenOption();
}

// A field of only blanks counts as empty, and the option is not looked at, so a dialog with only
// Or chosen is still blank.
bool TSearchDialog::CommonBlank() const
{
    for (const QLineEdit* Edit : {edtTel, edtCorp, edtCorpKanji, edtName, edtNameKanji})
        if (!TrimBlanks(Edit->text()).isEmpty())
            return false;
    return true;
}

void TSearchDialog::SetCommon(const TCommonConditions& Common)
{
    edtTel->setText(Common.Tel);
    edtCorp->setText(Common.CorpKana);
    edtCorpKanji->setText(Common.CorpKanji);
    edtName->setText(Common.NameKana);
    edtNameKanji->setText(Common.NameKanji);
    (Common.OrMode ? rbOr : rbAnd)->setChecked(true);
    ShowChosenOption();
}

TSearchDialog::TCommonConditions TSearchDialog::CommonConditions() const
{
    // The fields follow the struct's order; OrMode is taken as "And not checked", so with neither
    // button checked the record reads Or.
    return {DigitsOnly(edtTel->text()),  TrimBlanks(edtCorp->text()),      TrimBlanks(edtCorpKanji->text()),
            TrimBlanks(edtName->text()), TrimBlanks(edtNameKanji->text()), !rbAnd->isChecked()};
}

// The base dialog has no controls of its own, so Enter from them is left to the common routing
// below.
bool TSearchDialog::EnterFrom(QObject*)
{
    return false;
}

bool TSearchDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    // The readings are searched as the tables store them: in half-width katakana.
    if (Event->type() == QEvent::InputMethod && (Watched == edtCorp || Watched == edtName))
        return CommitAsHalfKana(static_cast<QWidget*>(Watched), static_cast<QInputMethodEvent*>(Event));
    if (Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    const auto* Key = static_cast<const QKeyEvent*>(Event);
    // Enter is never passed on to the control: it moves through the conditions to the options and
    // from them to 検索.
    if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(Watched, Event);
    // The derived dialog sees Enter first and, when it moves the focus itself, the common routing
    // is skipped.
    if (EnterFrom(Watched))
        return true;
    if (Watched == edtNameKanji) {
        (rbOr->isChecked() ? rbOr : rbAnd)->setFocus(Qt::TabFocusReason);
    } else if (Watched == rbAnd || Watched == rbOr) {
        btnSearch->setFocus(Qt::TabFocusReason);
    } else {
        // Any other watched control moves on along the tab chain set in FinishLayout; focusWidget
        // is then the control that just got the focus, and an edit gets its caret put at the end.
        focusNextChild();
        FocusAtEnd(focusWidget());
    }
    // The event is eaten in every case, so neither the control nor the dialog's default-button
    // handling ever sees Enter.
    return true;
}
