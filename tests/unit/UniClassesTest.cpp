/*
 * Tests the wide-string list and its helpers: loading text files with and without a byte order
 * mark, saving with a mark, file errors, a code-page byte view of the list, sorted lists with
 * duplicates and collation, name lookups, custom sorting and change events. The free helpers write
 * and read raw bytes in a temporary directory so each test can compare exact file contents. Each
 * test builds its own list and directory, so no state passes between tests.
 */
#include "widelayer/UniClasses.h"

#include "widelayer/UniSysUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Wraps ToList so that expected values can be written as plain QStringList literals.
QStringList Lines(const TUniStrings& List)
{
    return List.ToList();
}

// Returns the full path inside Dir; a failed open is only a non-fatal expectation, so the path is
// still returned and the load that follows reports its own error.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString Path = Dir.filePath(Name);
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return Path;
}

// Gives back the raw bytes exactly as written, so the saved form can be checked byte for byte.
QByteArray ReadFile(const QString& Path)
{
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return File.readAll();
}

// The same two lines, "日本" and "ｶﾞ～", as each kind of file holds them.
TEST(UniStringsFile, ReadsEveryByteOrderMark)
{
    QTemporaryDir Dir;
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
        TTextCharSet CharSet;
    };
    // Each case pairs a file's bytes with the char set that LastFileCharSet must report; the case
    // with no mark expects None.
    const TCase Cases[] = {
        {"le.txt", QByteArray::fromHex("FFFEE5652C670D000A0076FF9EFF5EFF0D000A00"), TTextCharSet::Utf16LE},
        {"be.txt", QByteArray::fromHex("FEFF65E5672C000D000AFF76FF9EFF5E"), TTextCharSet::Utf16BE},
        {"u8.txt", QByteArray::fromHex("EFBBBFE697A5E69CAC0D0AEFBDB6EFBE9EEFBD9E"), TTextCharSet::Utf8},
        {"sj.txt", QByteArray::fromHex("93FA967B0D0AB6DE8160"), TTextCharSet::None},
    };
    for (const TCase& Case : Cases) {
        TUniStringList List;
        List.LoadFromFile(WriteFile(Dir, Case.Name, Case.Bytes));
        EXPECT_EQ(Lines(List), QStringList({QStringLiteral("日本"), QStringLiteral("ｶﾞ～")})) << Case.Name;
        EXPECT_EQ(List.LastFileCharSet(), Case.CharSet) << Case.Name;
    }
}

TEST(UniStringsFile, ShortAndOddFiles)
{
    QTemporaryDir Dir;
    TUniStringList List;
    List.Add(QStringLiteral("old"));
    // The list held "old" before this load and is empty after it, so a load replaces the content
    // rather than adding to it.
    List.LoadFromFile(WriteFile(Dir, "half.txt", QByteArray::fromHex("FFFE41")));
    EXPECT_EQ(List.Count(), 0);
    List.LoadFromFile(WriteFile(Dir, "empty.txt", QByteArray()));
    EXPECT_EQ(List.Count(), 0);
    // One byte of a mark is no mark: the byte is read in the default code page.
    List.LoadFromFile(WriteFile(Dir, "one.txt", QByteArray("A")));
    EXPECT_EQ(Lines(List), QStringList({QStringLiteral("A")}));
    // A line break of any kind ends a line; a last line without one still counts.
    List.LoadFromFile(WriteFile(Dir, "mixed.txt", QByteArray("a\nb\rc\r\n\r\nd")));
    EXPECT_EQ(Lines(List), QStringList({"a", "b", "c", "", "d"}));
    // Marks after the first are characters of the text, not a switch of byte order.
    List.LoadFromFile(WriteFile(Dir, "marks.txt", QByteArray::fromHex("FFFEFEFFFFFE4100")));
    EXPECT_EQ(List.ToList(), QStringList({QString(QChar(0xFFFE)) + QChar(0xFEFF) + u'A'}));
    // Stray bytes of a damaged CP932 file are shown, not dropped with their line.
    List.LoadFromFile(WriteFile(Dir, "bad.txt", QByteArray("\x93\xFA\r\n\x81")));
    EXPECT_EQ(Lines(List), QStringList({QStringLiteral("日"), QStringLiteral("\uFFFD")}));
}

TEST(UniStringsFile, SavesUtf16WithMarkAndRoundTrips)
{
    QTemporaryDir Dir;
    TUniStringList List;
    List.Add(QStringLiteral("A"));
    List.Add(QStringLiteral("𠮷"));
    const QString Path = Dir.filePath("out.txt");
    List.SaveToFile(Path);
    // The exact bytes fix the saved form, mark and line breaks included, so any change in the
    // output encoding shows up here.
    EXPECT_EQ(ReadFile(Path), QByteArray::fromHex("FFFE41000D000A0042D8B7DF0D000A00"));

    TUniStringList Back;
    Back.LoadFromFile(Path);
    EXPECT_EQ(Lines(Back), Lines(List));

    // Saving without a mark and loading without detection must agree on one encoding, since the
    // reader has no mark to go by.
    QBuffer Plain;
    Plain.open(QIODevice::ReadWrite);
    List.SaveToStreamNoMark(Plain);
    // Writing left the position at the end; without this rewind the load would read nothing.
    Plain.seek(0);
    TUniStringList FromPlain;
    FromPlain.LoadFromStreamNoDetect(Plain);
    EXPECT_EQ(Lines(FromPlain), Lines(List));
}

TEST(UniStringsFile, FileErrorsNameTheFile)
{
    QTemporaryDir Dir;
    TUniStringList List;
    const QString Missing = Dir.filePath("missing.txt");
    try {
        List.LoadFromFile(Missing);
        // Marks the test failed if no exception is thrown; an exception of another type escapes
        // the catch and fails the test as well.
        ADD_FAILURE();
    } catch (const EFOpenError& E) {
        EXPECT_TRUE(E.Message().contains(Missing));
        EXPECT_TRUE(E.Message().contains(SysErrorMessage(ENOENT))) << E.Message().toStdString();
    }
    // The parent directories do not exist, so the file cannot be created and EFCreateError is
    // expected.
    const QString InNowhere = Dir.filePath("no/such/dir/out.txt");
    try {
        List.SaveToFile(InNowhere);
        ADD_FAILURE();
    } catch (const EFCreateError& E) {
        EXPECT_TRUE(E.Message().contains(InNowhere));
    }
}

TEST(UniAnsiStrings, ViewsTheListInACodePage)
{
    TUniStringList List;
    List.Add(QStringLiteral("～①"));
    EXPECT_EQ(List.AnsiStrings().Get(0), QByteArray::fromHex("81608740"));
    List.AnsiStrings().Add(QByteArray::fromHex("B6DE"));
    EXPECT_EQ(List.Get(1), QStringLiteral("ｶﾞ"));
    List.AnsiStrings().SetCodePage(1252);
    // Neither character of the first entry has a mapping in this code page, so each comes out as
    // one "?".
    EXPECT_EQ(List.AnsiStrings().Get(0), QByteArray("??"));
    List.SetAnsiStrings({QByteArray("caf\xE9")});
    EXPECT_EQ(Lines(List), QStringList({QStringLiteral("café")}));

    QBuffer Out;
    Out.open(QIODevice::ReadWrite);
    // The adapter is made before Put, yet it saves the new entry, so what it writes is the list's
    // content at the time of the save.
    TAnsiStringsForWideStringsAdapter Sjis(List, 932);
    List.Put(0, QStringLiteral("日本"));
    Sjis.SaveToStreamEx(Out, 932);
    EXPECT_EQ(Out.data(), QByteArray::fromHex("93FA967B0D0A"));
    Out.seek(0);
    TUniStringList Again;
    TAnsiStringsForWideStringsAdapter(Again, 932).LoadFromStreamEx(Out, 932);
    EXPECT_EQ(Lines(Again), QStringList({QStringLiteral("日本")}));
}

TEST(UniStringList, DuplicatesOfASortedList)
{
    TUniStringList List;
    List.SetSorted(true);
    List.Add(QStringLiteral("b"));
    List.Add(QStringLiteral("a"));
    // Under the default duplicates setting, a repeated Add returns the index of the entry already
    // present and adds nothing.
    EXPECT_EQ(List.Add(QStringLiteral("b")), 1);
    EXPECT_EQ(List.Count(), 2);

    List.SetDuplicates(TDuplicates::dupError);
    // "B" counts as a duplicate of "b", so comparison ignores case by default; the refused Add
    // leaves the count at 2.
    EXPECT_THROW(List.Add(QStringLiteral("B")), EStringListError);
    EXPECT_EQ(List.Count(), 2);

    List.SetDuplicates(TDuplicates::dupAccept);
    for (int I = 0; I < 20; ++I)
        List.Add(QStringLiteral("b"));
    for (int I = 0; I < 20; ++I)
        List.Add(QStringLiteral("c"));
    // However the equal entries fall around the middle, the first of them is the answer.
    EXPECT_EQ(List.IndexOf(QStringLiteral("b")), 1);
    // After the adds the list is a, then 21 entries of b at indices 1 to 21, then 20 entries of c
    // starting at 22.
    EXPECT_EQ(List.IndexOf(QStringLiteral("c")), 22);
    EXPECT_EQ(List.IndexOf(QStringLiteral("x")), -1);
    int At = -1;
    EXPECT_FALSE(List.Find(QStringLiteral("bb"), At));
    // "bb" sorts after every b and before the first c, so Find fails and sets At to the insertion
    // point, 22.
    EXPECT_EQ(At, 22);
}

TEST(UniStringList, SortedListRefusesPlacedChanges)
{
    TUniStringList List;
    List.Add(QStringLiteral("x"));
    EXPECT_THROW(List.Insert(5, QStringLiteral("y")), EStringListError);
    EXPECT_THROW((void)List.Get(1), EStringListError);
    EXPECT_THROW((void)List.Get(-1), EStringListError);
    EXPECT_THROW(List.Delete(1), EStringListError);
    // An index equal to Count is allowed for Insert and appends to the list.
    List.Insert(1, QStringLiteral("y"));
    List.SetSorted(true);
    // Once the list is sorted, placed changes could break the order, so both throw and the list
    // stays as it was.
    EXPECT_THROW(List.Insert(0, QStringLiteral("z")), EStringListError);
    EXPECT_THROW(List.Put(0, QStringLiteral("z")), EStringListError);
    EXPECT_EQ(Lines(List), QStringList({"x", "y"}));
}

TEST(UniStringList, CaseAndJapaneseCollation)
{
    TUniStringList List;
    List.SetSorted(true);
    for (const char16_t* S : {u"いちご", u"Banana", u"apple", u"アンズ", u"cherry"})
        List.Add(QString::fromUtf16(S));
    // Case is ignored by default, so "APPLE" finds "apple" at index 0.
    EXPECT_EQ(List.IndexOf(QStringLiteral("APPLE")), 0);
    // The three Latin entries take the first three places in alphabetical order, whatever their
    // case.
    EXPECT_EQ(Lines(List).mid(0, 3), QStringList({"apple", "Banana", "cherry"}));
    // Without regard to case, kana of the other type or width are still other texts.
    EXPECT_EQ(List.IndexOf(QStringLiteral("イチゴ")), -1);
    EXPECT_EQ(List.IndexOf(QStringLiteral("ｱﾝｽﾞ")), -1);
    EXPECT_NE(List.IndexOf(QStringLiteral("アンズ")), -1);
    List.SetCaseSensitive(true);
    EXPECT_EQ(List.IndexOf(QStringLiteral("APPLE")), -1);
    EXPECT_EQ(List.IndexOf(QStringLiteral("apple")), 0);
}

TEST(UniStringList, NamesSortsAndUpdates)
{
    TUniStringList Sorted;
    Sorted.SetSorted(true);
    for (const char* S : {"Port=COM1", "IPPBX=1", "Adapter=2", "Portable"})
        Sorted.Add(QString::fromLatin1(S));
    // Name matching ignores case, so "port" finds "Port=COM1" even though "Portable" also begins
    // with those letters.
    EXPECT_EQ(Sorted.Get(Sorted.IndexOfName(QStringLiteral("port"))), QStringLiteral("Port=COM1"));
    EXPECT_EQ(Sorted.IndexOfName(QStringLiteral("Dsl")), -1);
    EXPECT_EQ(Sorted.Value(QStringLiteral("IPPBX")), QStringLiteral("1"));

    TUniStringList List;
    for (const char* S : {"ccc", "a", "bb", "dddd", "e"})
        List.Add(QString::fromLatin1(S));
    // The comparator returns the difference in length; "a" and "e" tie, so either may come first,
    // hence the set comparison below.
    List.CustomSort([](TUniStringList& L, int A, int B) { return int(L.Get(A).size() - L.Get(B).size()); });
    EXPECT_EQ(Lines(List).mid(2), QStringList({"bb", "ccc", "dddd"}));
    EXPECT_EQ(QSet<QString>({List.Get(0), List.Get(1)}), QSet<QString>({"a", "e"}));

    int Changes = 0;
    int Changings = 0;
    List.OnChange = [&](TUniStringList&) { ++Changes; };
    List.OnChanging = [&](TUniStringList&) { ++Changings; };
    List.Add(QStringLiteral("f"));
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Changings, 1);
    // Updates nest: the Add and Delete below raise no events, and only the outer EndUpdate fires
    // OnChange once for both.
    List.BeginUpdate();
    List.BeginUpdate();
    List.Add(QStringLiteral("g"));
    List.Delete(0);
    List.EndUpdate();
    EXPECT_EQ(Changes, 1);
    List.EndUpdate();
    EXPECT_EQ(Changes, 2);
    // OnChanging did not fire for the batched changes; it still counts only the first Add.
    EXPECT_EQ(Changings, 1);
    // SetText counts as a single change, and Text gives back each line ended by CR LF, the last
    // one included.
    List.SetText(QStringLiteral("x\r\ny\r\n"));
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(List.Text(), QStringLiteral("x\r\ny\r\n"));
}

} // namespace
