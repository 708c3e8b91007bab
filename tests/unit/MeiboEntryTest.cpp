/*
 * Checks the plain helpers of directory entries: reading and writing colour texts, telling whether
 * a telephone text is valid, looking entries up by a telephone number, and choosing the number of
 * a new row. Each table test fills a fresh TRecvData with AddEntry(RecNo, first number, second
 * number) and then reads it through DMVxRelvo16 or MeiboTable.
 */
#include "main/tables/MeiboEntry.h"

#include "tests/support/RecvData.h"

#include <gtest/gtest.h>

namespace {

TEST(MeiboEntry, ColourTextsRoundTripInUpperCaseAndAnythingElseIsNoColour)
{
    // Lower-case hexadecimal digits are read as well as upper case.
    EXPECT_EQ(ColorFromText(QStringLiteral("$7fdf3f")), 0x7fdf3fu);
    // Blanks around the text are trimmed before it is read.
    EXPECT_EQ(ColorFromText(QStringLiteral(" $00FF00 ")), 0x00ff00u);
    // A colour is a number: short hexadecimal and decimal texts are colours too.
    EXPECT_EQ(ColorFromText(QStringLiteral("$FF")), 0x0000ffu);
    EXPECT_EQ(ColorFromText(QStringLiteral("$7fdf3")), 0x07fdf3u);
    EXPECT_EQ(ColorFromText(QStringLiteral("255")), 255u);
    // Rejected: no "$" prefix, seven digits, letters that are not hexadecimal, names, signs, and
    // 16777216, which is 2 to the 24th and so one past the largest 24-bit colour.
    for (const char* Bad : {"", "$", "7fdf3f", "$7fdf3fa", "$gggggg", "clRed", "xyz", "-1", "$-1", "16777216"}) {
        EXPECT_EQ(ColorFromText(QString::fromLatin1(Bad)), std::nullopt) << Bad;
    }
    EXPECT_EQ(ColorToText(0x0a0b0c), QStringLiteral("$0A0B0C"));
    // Bits above the low 24 are dropped, so the written text always has six digits.
    EXPECT_EQ(ColorToText(0xff0000ffu), QStringLiteral("$0000FF")) << "a colour has 24 bits";
    EXPECT_TRUE(IsValidTelText(QStringLiteral(" 03-1234 ")));
    // Blanks around a number are allowed, but a blank inside it is not; full-width digits are not
    // valid either.
    EXPECT_FALSE(IsValidTelText(QStringLiteral("03 1234")));
    EXPECT_FALSE(IsValidTelText(QStringLiteral("０３")));
}

TEST(MeiboEntry, EachLookUpLandsOnOneEntryOtherThanTheOneBeingEdited)
{
    TRecvData Data;
    Data.AddEntry(4, QStringLiteral("03-1111-1111"), QStringLiteral("090-2222-2222"));
    Data.AddEntry(7, QStringLiteral("03-1111-1111"), QString()); // an import's second entry
    Data.AddEntry(9, QStringLiteral("090-2222-2222"), QString());

    std::set<int> Rows;
    // A number given as bare digits finds an entry stored with hyphens.
    LookUpEntries(*DMVxRelvo16, QStringLiteral("0311111111"), TEntryLookUp::Both, NoEntry, Rows);
    EXPECT_EQ(Rows, std::set<int>{4}) << "the first entry in index order, not every one";
    Rows.clear();
    // Passing 4 as the entry being edited skips it, so the next entry with that number, 7, is
    // found.
    LookUpEntries(*DMVxRelvo16, QStringLiteral("03-1111-1111"), TEntryLookUp::Both, 4, Rows);
    EXPECT_EQ(Rows, std::set<int>{7});
    Rows.clear();
    LookUpEntries(*DMVxRelvo16, QStringLiteral("090-2222-2222"), TEntryLookUp::Both, NoEntry, Rows);
    // Entry 4 has the number as its second number and entry 9 as its first; with Both, both
    // lookups add a row.
    EXPECT_EQ(Rows, (std::set<int>{4, 9}));
    Rows.clear();
    LookUpEntries(*DMVxRelvo16, QStringLiteral("090-2222-2222"), TEntryLookUp::SecondIfNone, NoEntry, Rows);
    EXPECT_EQ(Rows, std::set<int>{9}) << "SchTel1 found it: SchTel2 is not asked";
    Rows.clear();
    Data.AddEntry(11, QString(), QString());
    // The entry added with no numbers is not found by a text without digits.
    LookUpEntries(*DMVxRelvo16, QStringLiteral("--"), TEntryLookUp::Both, NoEntry, Rows);
    EXPECT_TRUE(Rows.empty()) << "no digits, no number to find";
}

TEST(MeiboEntry, ANewRowFollowsTheLastOneAndTheCounterEndsAt99999)
{
    TRecvData Data;
    TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
    TNextRecNo Next = NextRecNo(*MeiboTable);
    // An empty table starts its numbering at 0.
    EXPECT_EQ(Next.RecNo, 0);
    EXPECT_FALSE(Next.Exhausted);
    Data.AddEntry(5, QStringLiteral("03-1111-1111"), QString());
    Data.AddEntry(2, QStringLiteral("03-2222-2222"), QString());
    // The next number is the highest RecNo plus one: 5 + 1 = 6, whatever the order the rows were
    // added in.
    EXPECT_EQ(NextRecNo(*MeiboTable).RecNo, 6) << "numbers below the last are not filled in";
    Data.AddEntry(99999, QStringLiteral("03-3333-3333"), QString());
    Next = NextRecNo(*MeiboTable);
    // Once RecNo 99999 is used, the counter has run out even though the table still has room.
    EXPECT_TRUE(Next.Exhausted);
    EXPECT_FALSE(Next.TableFull);
}

} // namespace
