#pragma once

#include <QDialog>
#include <QString>

class QGridLayout;
class QGroupBox;
class QInputMethodEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the search-condition dialogs of the call history and the directory have alike: the telephone
// number, the company's and the name's readings and kanji, the two options and the three buttons,
// the edits held to the record's byte widths, readings committed in half-width katakana as both
// tables keep them, and Enter walking through the controls. Each dialog adds its own conditions in
// the first two rows of the group "検索条件" and places the telephone number there itself.
class TSearchDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit* edtTel;
    QLineEdit* edtCorp;
    QLineEdit* edtCorpKanji;
    QLineEdit* edtName;
    QLineEdit* edtNameKanji;
    QRadioButton* rbAnd;
    QRadioButton* rbOr;
    QPushButton* btnSearch;
    QPushButton* btnClear;
    QPushButton* btnCancel;

    void reject() override;

protected:
    TSearchDialog(QWidget* Owner, const QString& Name, const QString& Caption);

    // The group of the conditions and its grid, for the dialog's own rows 0 and 1.
    [[nodiscard]] QGroupBox* Conditions() const { return FConditions; }
    [[nodiscard]] QGridLayout* ConditionGrid() const { return FGrid; }
    // A caption for an edit of the conditions; its accelerator goes to the edit.
    [[nodiscard]] QLabel* BuddyLabel(const QString& Text, QWidget* Buddy) const;
    // After the dialog's own rows: the name rows, the options, the buttons; Enter walks through
    // Own (the dialog's controls before the telephone number's) and then the common ones.
    void FinishLayout(std::initializer_list<QWidget*> Own);
    // The focus on Widget as the Tab key gives it, the caret at the end of an edit.
    static void FocusAtEnd(QWidget* Widget);

    // The common conditions: emptied (the first option chosen), shown from a record, all blank.
    void ClearCommon();
    template <typename TCondition> void LoadCommon(const TCondition& Condition);
    [[nodiscard]] bool CommonBlank() const;
    // Into the record: the number in digits, the texts without their outer blanks, the option.
    template <typename TCondition> void StoreCommon(TCondition& Condition) const;

    // Enter on one of the dialog's own controls: true when it moved the focus itself.
    virtual bool EnterFrom(QObject* Watched);

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The conditions both records have, as the edits show them.
    struct TCommonConditions
    {
        QString Tel, CorpKana, CorpKanji, NameKana, NameKanji;
        bool OrMode = false;
    };
    void SetCommon(const TCommonConditions& Common);
    [[nodiscard]] TCommonConditions CommonConditions() const;
    void ShowChosenOption();

    QGroupBox* FConditions;
    QGridLayout* FGrid;
};

template <typename TCondition> void TSearchDialog::LoadCommon(const TCondition& Condition)
{
    SetCommon({Condition.Tel, Condition.CorpKana, Condition.CorpKanji, Condition.NameKana, Condition.NameKanji,
               Condition.OrMode});
}

template <typename TCondition> void TSearchDialog::StoreCommon(TCondition& Condition) const
{
    const TCommonConditions Common = CommonConditions();
    Condition.Tel = Common.Tel;
    Condition.CorpKana = Common.CorpKana;
    Condition.CorpKanji = Common.CorpKanji;
    Condition.NameKana = Common.NameKana;
    Condition.NameKanji = Common.NameKanji;
    Condition.OrMode = Common.OrMode;
}
