#pragma once

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class TSortListView;
struct TCallerRecord;

// The caller's fields that the incoming-call window and the directory record window show alike,
// under the same control names: the address with its codes, the names, the memos and mail address,
// and the attached files. Both windows fill them from an identified caller, an entry and a
// dictionary look-up through these.
struct TCallerFieldControls
{
    QLineEdit* edtPos;
    QLineEdit* edtTdfkn;
    QLineEdit* edtAdrs1;
    QLineEdit* edtAdrs2;
    QLineEdit* edtAdrs3;
    QLabel* lblJisCode;
    QLabel* lblKajoCode;
    QLineEdit* edtCorpKana;
    QLineEdit* edtCorpKanji;
    QLineEdit* nmedtNameKana;
    QLineEdit* nmedtNameKanji;
    QLineEdit* edtMemo1;
    QLineEdit* edtMemo2;
    QLineEdit* edtMemo3;
    QLineEdit* edtEMail;
};

// The texts of those fields that a save reads, as the controls hold them (untrimmed); each window's
// input to its save adds its own.
struct TCallerFieldTexts
{
    QString Pos;
    QString Tdfkn;
    QString Adrs1;
    QString Adrs2;
    QString Adrs3;
    QString JisCode;
    QString KajoCode;
    QString CorpKana;
    QString CorpKanji;
    QString NameKana;
    QString NameKanji;
    QString Memo1;
    QString Memo2;
    QString Memo3;
    QString EMail;
};
[[nodiscard]] TCallerFieldTexts ReadCallerFields(const TCallerFieldControls& C);

// Postal code, address, codes, company and person names, trimmed.
void ShowCallerAddressAndNames(const TCallerFieldControls& C, const TCallerRecord& R);
// What a dictionary look-up found beside the address, which both windows show alike: the postal code,
// the municipality's and the town's codes, and a large office's name with its reading as the
// company's (or, were it a person, as the person's), the kind chosen to match. Each window decides
// itself what becomes of the address parts.
struct TFoundPlace
{
    QString Pos, JisCode, KajoCode, NameKanji, NameKana;
    bool Personal = false;
};
void ShowFoundPlace(const TCallerFieldControls& C, QComboBox* PrivCorp, const TFoundPlace& Found);
// The three memos and the mail address, trimmed.
void ShowCallerMemos(const TCallerFieldControls& C, const TCallerRecord& R);
// One row a path: its number from 1, the folder with its delimiter, the file name.
void FillAttachedFiles(TSortListView* List, const QStringList& Paths);
// One more row for Path, numbered with the new row count, made current and selected.
void AppendAttachedFile(TSortListView* List, const QString& Path);
// Folder + file name of each row, in order.
[[nodiscard]] QStringList AttachedFilePaths(const TSortListView* List);
