/*
 * Answers the text each search button looks up, runs a dictionary look-up and takes its answer
 * into the edits: a whole caller record (kind 9) or a place found by number, postal code or
 * address (kinds 0..2). Adding and removing attached files works on the same list that ShowCall
 * fills and GatherInput reads back.
 */
#include "calls/RecvView.h"
#include "calls/RecvViewText.h"
#include "main/common/CallerFields.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonText.h"
#include "main/common/ShellOpen.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"
#include "main/settings/Settings.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

// The incoming-call window's look-ups in the dictionary and its attached files.

QString TReceiveView::DicSearchText(int Tag) const
{
    // Tag 4 and any tag outside 0..3 read the address-book number.
    switch (Tag) {
    case 0:
        return edtTel1->text();
    case 1:
        return edtTel2->text();
    case 2:
        return edtPos->text();
    case 3:
        // The parts as they stand, blanks and all, without a separator.
        return edtTdfkn->text() + edtAdrs1->text() + edtAdrs2->text() + edtAdrs3->text();
    default:
        return edtFbTel->text();
    }
}

void TReceiveView::DicSearch(int Kind, const QString& Text, const TDicLookupRun& Run)
{
    if (!Run)
        return;
    // The EarlierSearch setting is passed on to the look-up; an empty answer changes nothing.
    const std::optional<TDicLookup> Lookup = Run(this, FTables.Settings.EarlierSearch, Kind, Text);
    if (!Lookup)
        return;
    // Kinds other than 9 and 0..2 are ignored; the search tag travels on as the address's Tag.
    if (Lookup->Kind == 9)
        TakeDicCaller(Lookup->Caller);
    else if (Lookup->Kind >= 0 && Lookup->Kind <= 2)
        TakeDicAddress(Lookup->Kind, Kind, Lookup->Address);
}

void TReceiveView::TakeDicCaller(const TCallerRecord& R)
{
    // Unlike ShowCall, the plain mode shows both numbers whether or not their search forms hold
    // digits.
    const auto NumberOf = [&R](int Slot) { return TrimBlanks(R.Tel[std::clamp(Slot, 0, 3)]); };
    if (!FernbookMode()) {
        ShowInEdit(edtTel1, NumberOf(0));
        ShowInEdit(edtTel2, NumberOf(1));
    } else {
        FSave.SetTelIndex(R.TelIndex);
        const int K = R.TelIndex & 3;
        // Only a number in the slot that rang replaces the other numbers.
        if (!DigitsOnly(R.SchTel[K]).isEmpty() && !NumberOf(K).isEmpty()) {
            cbxFbTel->clear();
            ShowInEdit(edtFbTel, NumberOf(K));
            for (int Slot = 0; Slot < TCallerRecord::SlotCount; ++Slot)
                if (Slot != K && !NumberOf(Slot).isEmpty() && !DigitsOnly(R.SchTel[Slot]).isEmpty())
                    cbxFbTel->addItem(NumberOf(Slot));
            cbxFbTel->setCurrentIndex(cbxFbTel->count() > 0 ? 0 : -1);
        } else {
            edtFbTel->clear();
        }
    }
    ShowCallerAddressAndNames(*this, R);
    ShowCallerMemos(*this, R);
    cbxPrivCorp->setCurrentIndex(R.PrivCorp >= 0 && R.PrivCorp < cbxPrivCorp->count() ? R.PrivCorp : -1);
    cbxRank->setCurrentIndex(-1);
    cbxRank->setEditText(QString());
    // Only a rank found in the list is taken; any other leaves the box blank, in either mode.
    if (const int Index = cbxRank->findText(R.Rank, Qt::MatchExactly | Qt::MatchCaseSensitive); Index >= 0)
        cbxRank->setCurrentIndex(Index);
    FCurLatitude = R.Latitude;
    FCurLongitude = R.Longitude;
    ShowMessagePanel(R.Msg == 1, TrimBlanks(R.Msg1), TrimBlanks(R.Msg2), R.BGColor);
    // The note is the record's lines joined by new lines, empty when it has none.
    mmoNote->setPlainText(R.Note ? R.Note->join(u'\n') : QString());
    FillAttachedFiles(lvExtFile, R.ExtFile.value_or(QStringList()));
}

void TReceiveView::TakeDicAddress(int Kind, int Tag, const TDicSearchResult& D)
{
    // A number found by number search goes to edtTel1 for tag 0 and edtTel2 for any other tag in
    // the plain mode; in the address-book mode only tag 4 takes it.
    if (Kind == 0) {
        if (!FernbookMode())
            ShowInEdit(Tag == 0 ? edtTel1 : edtTel2, D.Tel);
        else if (Tag == 4)
            ShowInEdit(edtFbTel, D.Tel);
    }
    ShowFoundPlace(*this, {D.Pos, D.JisCode, D.KajoCode, D.NameKanji, D.NameKana, D.Personal});
    const QString Current = edtTdfkn->text() + edtAdrs1->text() + edtAdrs2->text() + edtAdrs3->text();
    // An address that already goes on from the one found keeps its finer parts.
    if (!AddressStartsWith(Current, D.Tdfkn + D.Adrs1 + D.Adrs2)) {
        // edtAdrs3 is never overwritten here, only the first three parts.
        ShowInEdit(edtTdfkn, D.Tdfkn);
        ShowInEdit(edtAdrs1, D.Adrs1);
        ShowInEdit(edtAdrs2, D.Adrs2);
    }
    FCurLatitude = D.Latitude;
    FCurLongitude = D.Longitude;
}

void TReceiveView::bbtnAddExtFileClick()
{
    QString Path;
    {
        // The chooser runs guarded and starts in the documents folder derived from the settings
        // folder.
        TNestedGuard Guard(*this, true);
        Path = PromptOpenFile(this, {QString(), QStringLiteral("すべてのファイル (*.*)|*.*"),
                                     GetMyDocumentsFolder(FTables.SettingsFolder)});
    }
    // An empty path, as from a cancelled chooser, adds nothing; the list gets the focus either
    // way.
    if (!Path.isEmpty()) {
        AppendAttachedFile(lvExtFile, Path);
    }
    lvExtFile->setFocus();
}

void TReceiveView::bbtnDelExtFileClick()
{
    QTreeWidgetItem* Item = lvExtFile->currentItem();
    // Only a current item that is also selected is deleted; deleting it takes it out of the list.
    if (Item && Item->isSelected())
        delete Item;
}
