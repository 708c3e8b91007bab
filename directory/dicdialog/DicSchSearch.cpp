// The dictionary dialog's searches, its city and town lists and the decide step.

#include "directory/dic/AdrsDicClass.h"
#include "directory/dic/KykbnDicClass.h"
#include "directory/dic/PosDicClass.h"
#include "directory/dicdialog/DicSch.h"
#include "directory/dicdialog/DicTowns.h"
#include "main/common/CommonText.h"
#include "main/common/FormParts.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "platform/db/TableErrorText.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Nothing to show: the opener frees the dialog unseen.
constexpr int NothingToShow = 9;

// The search tabs' prompts. ChooseTown is indexed by a tab's Index, so its three entries must stay
// in the order of those indexes.
const QString InvalidCharacters = QStringLiteral("数字とハイフン以外は無効です。");
const QString HyphensOnly = QStringLiteral("ハイフンのみは無効です。");
const QString NoSubscriber =
    QStringLiteral("該当するデータは見つかりませんでした。 局番検索結果から住所を選択してください。");
const QString NoAddress = QStringLiteral("該当する住所は見つかりませんでした。");
const QString ChooseTown[3] = {QStringLiteral("局番検索結果から住所を選択してください。"),
                               QStringLiteral("郵便番号検索結果から住所を選択してください。"),
                               QStringLiteral("住所検索結果から住所を選択してください。")};

// The libraries' data lies in the "Dic" folder beside them.
QString DicFolder(const TDicProgram& Program)
{
    return Program.ProgramFolder() + QStringLiteral("Dic/");
}

// Shows the wait cursor while the object lives and restores it when the scope ends, also when an
// exception leaves it, so each override is paired with exactly one restore.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Kinds 0, 1, 4 and 5 use the telephone tab, 2 the postal tab and 3 the address tab; any other
// kind answers 0 without touching the dialog.
int TDicSearch::StartSearch(int Kind, const QString& Text)
{
    TTab* Tab = nullptr;
    switch (Kind) {
    case 0:
    case 1:
    case 4:
    case 5:
        Tab = &FTel;
        break;
    case 2:
        Tab = &FPos;
        break;
    case 3:
        Tab = &FAdrs;
        break;
    default:
        return 0;
    }
    QString Value = Text;
    // Number tabs keep only digits and hyphens, and a value without any digit, such as "--", is
    // cleared so that nothing is searched.
    if (Tab != &FAdrs) {
        Value = DigitsOnly(Text, KeepDigits | KeepHyphen);
        if (DigitsOnly(Value).isEmpty())
            Value.clear();
    }
    pgctlDicType->setCurrentWidget(Tab->Sheet);
    pgctlDicTypeChange();
    Tab->Edit->setText(Value);
    // An empty value only selects the tab and fills the edit; no search runs.
    if (Value.isEmpty())
        return 0;
    int Result = 0;
    // A failure the search leaves over must not reach the opener: it would free the dialog as if the
    // user had stopped. The search tab then shows nothing.
    if (!Guarded([&] { Result = RunSearch(*Tab); }))
        Result = NothingToShow;
    // btnDecisionClick sets FDecided when it accepted the dialog, and that answers 1 whichever tab
    // searched.
    if (FDecided)
        return 1;
    // Only the telephone tab passes its result on; postal and address searches answer 0 even when
    // they found nothing.
    return Tab == &FTel ? Result : 0;
}

int TDicSearch::RunSearch(TTab& Tab)
{
    if (&Tab == &FTel)
        return TelSearch();
    return &Tab == &FPos ? PosSearch() : AdrsSearch();
}

// The telephone number's checks, shared with the postal code: the prompt says what is wrong.
bool TDicSearch::CheckNumber(TTab& Tab, const QString& Prompt)
{
    // Checks in order: empty text gets the tab's plain prompt, any character other than a digit or
    // hyphen gets the invalid-character warning, and hyphens alone get the hyphen warning.
    // Warnings show in red, and on any failure the edit takes the focus and the answer is false.
    const QString Trimmed = Tab.Edit->text().trimmed();
    if (Trimmed.isEmpty())
        SetPrompt(Tab, Prompt, false);
    else if (Trimmed != DigitsOnly(Trimmed, KeepDigits | KeepHyphen))
        SetPrompt(Tab, InvalidCharacters, true);
    else if (DigitsOnly(Trimmed).isEmpty())
        SetPrompt(Tab, HyphensOnly, true);
    else
        return true;
    Tab.Edit->setFocus();
    return false;
}

// A found caller is taken at once and answers 0. An unknown caller falls back to the area-code
// search, which lists cities. Any other answer keeps NothingToShow and empties the lists.
int TDicSearch::TelSearch()
{
    if (!CheckNumber(FTel, QStringLiteral("検索する電話番号を入力してください。")))
        return NothingToShow;
    const QString Text = edtTelSch->text().trimmed();
    TWaitCursor Wait;
    const TDicCallerAnswer Answer = FProgram.IdentifyCaller(FEarlierSearch, Text, FCallerRecord);
    int Result = Answer == TDicCallerAnswer::Found ? 0 : NothingToShow;
    if (Answer == TDicCallerAnswer::Found) {
        FResultKind = DicResultCaller;
        btnDecisionClick();
        return 0;
    }
    // Whatever kept the caller unknown (no number dictionary, a wrong set-up path), the area code
    // still tells where the number belongs.
    if (Answer == TDicCallerAnswer::Unknown) {
        try {
            // The wrapper is made on first use and kept, because ListTowns and btnDecisionClick
            // read FKykbn later.
            if (!FKykbn)
                FKykbn = std::make_unique<TKykbnSearch>(FProgram.ProgramFolder(), DicFolder(FProgram));
            QString Hyphenated;
            // The search takes the digits alone. On success, Hyphenated receives the number with
            // its hyphens, and that text replaces the edit's.
            Result = FKykbn->Search(DigitsOnly(Text), &Hyphenated);
            if (Result == 0) {
                edtTelSch->setText(Hyphenated.trimmed());
                // ListedCity is reset so that selecting a city afterwards counts as a new city in
                // CitySelected.
                FTel.ListedCity = -1;
                FillCityList(FTel, CityCaptions(*FKykbn));
                // Said after the towns are listed: the user must learn that no subscriber was found.
                SetPrompt(FTel, NoSubscriber, false);
                // The focus moves only when the dialog is visible; a search started before the
                // dialog shows leaves the focus alone.
                if (isVisible())
                    lvTelCity->setFocus();
            } else if (Result == 4) {
                SetPrompt(FTel, QStringLiteral("入力した局番に誤りがあります。"), true);
            } else {
                SetPrompt(FTel, QStringLiteral("該当する局番は見つかりませんでした。"), true);
            }
        } catch (const Exception& E) {
            ShowError(UserErrorText(E));
            Result = NothingToShow;
        }
    }
    // Any nonzero result, including a caught error, empties both lists so no stale towns can be
    // decided.
    if (Result != 0) {
        ClearLists(FTel);
        return NothingToShow;
    }
    return 0;
}

int TDicSearch::PosSearch()
{
    if (!CheckNumber(FPos, QStringLiteral("検索する郵便番号を入力してください。")))
        return NothingToShow;
    return AddressSearch(
        FPos,
        [this] {
            if (!FPosDic)
                FPosDic = std::make_unique<TPosSearch>(FProgram.ProgramFolder(), DicFolder(FProgram));
            QString Normalised;
            // The edit takes the normalised code only when the search succeeded; on failure the
            // user's text stays.
            const int Rc = FPosDic->Search(DigitsOnly(edtPosSch->text().trimmed()), &Normalised);
            if (Rc == 0)
                edtPosSch->setText(Normalised);
            return Rc;
        },
        [this] { return CityCaptions(*FPosDic); }, QStringLiteral("入力した郵便番号に誤りがあります。"));
}

int TDicSearch::AdrsSearch()
{
    // The address is only checked for being empty. Text is captured by reference, which holds
    // because the lambda runs inside the AddressSearch call below.
    const QString Text = edtAdrsSch->text().trimmed();
    if (Text.isEmpty()) {
        SetPrompt(FAdrs, QStringLiteral("検索する住所を入力してください。"), false);
        edtAdrsSch->setFocus();
        return NothingToShow;
    }
    return AddressSearch(
        FAdrs,
        [this, &Text] {
            if (!FAdrsDic)
                FAdrsDic = std::make_unique<TAdrsSearch>(FProgram.ProgramFolder(), DicFolder(FProgram));
            return FAdrsDic->Search(Text);
        },
        [this] { return CityCaptions(*FAdrsDic); }, QStringLiteral("入力した住所に誤りがあります。"));
}

// The search of the postal or address tab; Search creates the wrapper on first use and answers its
// rc. A postal code or address given before the dialog shows is taken at once when it names exactly
// one town; one typed by the user is left for the user to decide.
int TDicSearch::AddressSearch(TTab& Tab, const std::function<int()>& Search,
                              const std::function<QStringList()>& Captions, const QString& BadInput)
{
    int Rc = 0;
    {
        // The block ends the wait cursor before the lists are cleared, focused or the dialog is
        // accepted.
        TWaitCursor Wait;
        try {
            Rc = Search();
            if (Rc == 0) {
                // The prompt is set before the cities are filled; FillCityList leaves the prompt
                // as it is.
                SetPrompt(Tab, ChooseTown[Tab.Index], false);
                Tab.ListedCity = -1;
                FillCityList(Tab, Captions());
            } else {
                // Rc 4 gets the tab's own bad-input warning; any other nonzero rc says that no
                // address was found.
                SetPrompt(Tab, Rc == 4 ? BadInput : NoAddress, true);
            }
        } catch (const Exception& E) {
            ShowError(UserErrorText(E));
            Rc = NothingToShow;
        }
    }
    if (Rc != 0)
        ClearLists(Tab);
    else if (isVisible())
        Tab.City->setFocus();
    else if (Tab.City->topLevelItemCount() == 1 && Tab.Town->topLevelItemCount() == 1)
        btnDecisionClick();
    return Rc;
}

// Both lists are emptied, the captions are added in their order and the first city is selected. An
// empty caption list leaves both lists empty.
void TDicSearch::FillCityList(TTab& Tab, const QStringList& Captions)
{
    ClearLists(Tab);
    for (const QString& Caption : Captions)
        Tab.City->addTopLevelItem(new QTreeWidgetItem(QStringList{Caption}));
    if (Tab.City->topLevelItemCount() > 0) {
        Tab.City->setCurrentItem(Tab.City->topLevelItem(0));
        Tab.City->topLevelItem(0)->setSelected(true);
    }
}

// Answers the top-level index of the first selected city, or -1 when none is selected.
int TDicSearch::SelectedCity(const TTab& Tab) const
{
    const QList<QTreeWidgetItem*> Selected = Tab.City->selectedItems();
    return Selected.isEmpty() ? -1 : Tab.City->indexOfTopLevelItem(Selected.front());
}

// Towns are listed only when the selection moved to a city other than the one already listed, so
// selecting the same city again does not reload them.
void TDicSearch::CitySelected(TTab& Tab)
{
    const int Index = SelectedCity(Tab);
    if (Index >= 0 && Index != Tab.ListedCity)
        ListTowns(Tab);
}

// A tab without the offices option, where ViewOhguchi is null, never shows offices.
bool TDicSearch::ShowsOffices(const TTab& Tab) const
{
    return Tab.ViewOhguchi && Tab.ViewOhguchi->isChecked();
}

void TDicSearch::ListTowns(TTab& Tab)
{
    const int City = SelectedCity(Tab);
    // ListedCity is recorded before the lookup, so a city whose lookup failed still counts as
    // listed.
    Tab.ListedCity = City;
    TWaitCursor Wait;
    QList<TDicTown> Towns;
    try {
        // Rc starts nonzero, so a tab whose wrapper has not been made yet gets an empty list.
        int Rc = 8;
        if (&Tab == &FTel && FKykbn) {
            Rc = FKykbn->ListTowns(City);
            Towns = ListedTowns(*FKykbn);
        } else if (&Tab == &FPos && FPosDic) {
            Rc = FPosDic->ListTowns(City, ShowsOffices(Tab));
            Towns = ListedTowns(*FPosDic, ShowsOffices(Tab));
        } else if (&Tab == &FAdrs && FAdrsDic) {
            Rc = FAdrsDic->ListTowns(City, ShowsOffices(Tab));
            Towns = ListedTowns(*FAdrsDic, ShowsOffices(Tab));
        }
        if (Rc == 0)
            SetPrompt(Tab, ChooseTown[Tab.Index], false);
        else
            Towns.clear();
    } catch (const Exception& E) {
        ShowError(UserErrorText(E));
        Towns.clear();
    }
    Tab.Town->clear();
    // A four-column town list carries an office column filled from Row.Office; other lists take
    // three texts.
    const bool Offices = Tab.Town->columnCount() == 4;
    for (const TDicTownRow& Row : BuildTownRows(Towns, Tab.KanaFilter)) {
        QStringList Texts{Row.Pos, Row.Initial, Row.Name};
        if (Offices)
            Texts << Row.Office;
        auto* Item = new QTreeWidgetItem(Texts);
        // The row's Index is kept in UserRole because btnDecisionClick builds the hit from it. The
        // filtered rows from BuildTownRows need not match the wrapper's positions.
        Item->setData(0, Qt::UserRole, Row.Index);
        Tab.Town->addTopLevelItem(Item);
    }
    if (Tab.Town->topLevelItemCount() > 0) {
        Tab.Town->setCurrentItem(Tab.Town->topLevelItem(0));
        Tab.Town->topLevelItem(0)->setSelected(true);
    } else {
        // An empty town list replaces the choose-town prompt with the no-address warning.
        SetPrompt(Tab, NoAddress, true);
    }
}

void TDicSearch::btnDecisionClick()
{
    // FResult is reset first, so a decision that builds nothing leaves an empty result.
    FResult = TDicSearchResult{};
    // Answers the stored wrapper index of the first selected town, or -1 when no town is selected.
    const auto SelectedTown = [](const TTab& Tab) {
        const QList<QTreeWidgetItem*> Selected = Tab.Town->selectedItems();
        return Selected.isEmpty() ? -1 : Selected.front()->data(0, Qt::UserRole).toInt();
    };
    const auto Listed = [](const TTab& Tab) {
        return Tab.City->topLevelItemCount() > 0 && Tab.Town->topLevelItemCount() > 0;
    };
    // A hit is built only when both lists have rows and the tab's wrapper exists; a found caller
    // needs nothing more. Otherwise the method returns and the dialog stays open.
    bool Built = false;
    switch (FResultKind) {
    case DicResultTel:
        if (Listed(FTel) && FKykbn) {
            FResult = DicResultOfKykbnHit(FKykbn->BuildHit(SelectedTown(FTel), true));
            Built = true;
        }
        break;
    case DicResultPos:
        if (Listed(FPos) && FPosDic) {
            FResult = DicResultOfAdrsHit(FPosDic->BuildHit(SelectedTown(FPos), true));
            Built = true;
        }
        break;
    case DicResultAdrs:
        if (Listed(FAdrs) && FAdrsDic) {
            FResult = DicResultOfAdrsHit(FAdrsDic->BuildHit(SelectedTown(FAdrs), true));
            Built = true;
        }
        break;
    case DicResultCaller:
        Built = true;
        break;
    default:
        break;
    }
    if (!Built)
        return;
    FDecided = true;
    accept();
}

void TDicSearch::SetPrompt(TTab& Tab, const QString& Text, bool Warning)
{
    Tab.Prompt->setText(Text);
    QPalette Palette = Tab.Prompt->palette();
    // A warning uses dark red, RGB 128, 0, 0. Any other prompt goes back to the application's
    // window text colour, so a prompt that follows a warning is no longer red.
    Palette.setColor(QPalette::WindowText,
                     Warning ? QColor(128, 0, 0) : QApplication::palette().color(QPalette::WindowText));
    Tab.Prompt->setPalette(Palette);
}

void TDicSearch::ClearLists(TTab& Tab)
{
    // The town list is cleared first. The city list's signals are blocked while it empties, so
    // clearing it reports no selection change.
    Tab.ListedCity = -1;
    Tab.Town->clear();
    const QSignalBlocker Quiet(Tab.City);
    Tab.City->clear();
}

// A modal message with a stop icon and the product name as its title.
void TDicSearch::ShowError(const QString& Text)
{
    (void)MessageBoxPos(this, Text, ProductName, MB_OK | MB_ICONSTOP);
}
