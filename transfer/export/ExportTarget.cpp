/*
 * Builds the target names the save dialogs hand back and the texts of the questions and refusals
 * asked about them, as string work over the arguments; only NotAFileTargetText looks at the file
 * system, through QFileInfo.
 */
#include "transfer/export/ExportTarget.h"

#include "main/common/CommonText.h"

#include <QFileInfo>

namespace {

const QString Confirm = QStringLiteral("\r\nよろしいですか？  ");

} // namespace

QString TextTargetName(const QString& Chosen, int FilterIndex)
{
    const QString Name = TrimBlanks(Chosen);
    // An empty name stays empty, and a name that already has an extension keeps it under any
    // filter: under filter 2, "a.dat" stays "a.dat" and "a" becomes "a.csv".
    if (Name.isEmpty() || !QFileInfo(Name).suffix().isEmpty())
        return Name;
    return Name + (FilterIndex == 2 ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

QString ExeTargetName(const QString& Chosen)
{
    const QString Name = TrimBlanks(Chosen);
    const QFileInfo Info(Name);
    if (Name.isEmpty())
        return Name;
    if (Info.suffix().isEmpty())
        return Name + QStringLiteral(".exe");
    // Only the suffix is cut and its dot is kept, so "out.txt" becomes "out." plus "exe".
    return Name.left(Name.size() - Info.suffix().size()) + QStringLiteral("exe");
}

QString NotAFileTargetText(const QString& Path)
{
    if (QFileInfo(Path).isDir())
        return QStringLiteral("「%1」はフォルダです  \r\nファイルを指定してください  ").arg(Path);
    return QStringLiteral("「%1」は通常のファイルではないため  \r\n出力できません  ").arg(Path);
}

QString ChangeTargetText(const QString& Path)
{
    return Path + QStringLiteral("\r\nへ出力します  \r\n\r\n出力先を変更しますか？  ");
}

QString SelectedQuestion(int Count)
{
    return QString::number(Count) + QStringLiteral("件のデータをテキストファイルに出力します  ") + Confirm;
}

QString RangeQuestion(int Start, int End)
{
    if (Start == End)
        return QString::number(Start) + QStringLiteral("件目のデータをテキストファイルに出力します  ") + Confirm;
    // Both ends count: 3 to 7 is 5 records.
    return QStringLiteral("%1件目から%2件目までの\r\n%3件のデータをテキストファイルに出力します  ")
               .arg(Start)
               .arg(End)
               .arg(End - Start + 1) +
           Confirm;
}

QString AllQuestion(int Count, bool HasConditions, bool Directory)
{
    QString Lead =
        HasConditions ? QStringLiteral("検索条件にマッチしたデータ") : QStringLiteral("登録されているデータ");
    Lead += Directory ? QStringLiteral(" ") : QStringLiteral("  ");
    return Lead + QString::number(Count) + QStringLiteral("件すべてをテキストファイルに出力します  ") + Confirm;
}
