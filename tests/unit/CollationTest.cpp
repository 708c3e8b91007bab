#include "platform/db/Collation.h"

#include "tests/support/Cp932Oracle.h"

#include <QRandomGenerator>
#include <array>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

int Sign(int Value)
{
    return Value < 0 ? -1 : (Value > 0 ? 1 : 0);
}

int CompareBytes(const QByteArray& A, const QByteArray& B, bool Fold)
{
    return Sign(CompareCp932(A.constData(), int(A.size()), B.constData(), int(B.size()), Fold));
}

TEST(Cp932CollationTest, OrdersAsCp932BytesWithAsciiFolding)
{
    struct TCase
    {
        QString A;
        QString B;
        bool Fold;
        int Expected;
    };
    const TCase Cases[] = {
        {"abc", "ABC", true, 0},
        {"abc", "ABC", false, 1},
        {"abc", "ABD", true, -1},
        {"Z", "_", true, -1},
        {"z", "あ", true, -1},          // ASCII before double-byte
        {"あ", "ア", false, -1},        // hiragana row 0x82 before katakana row 0x83
        {"亜", "ｱ", false, -1},         // 0x889F before half-width 0xB1
        {"漢", "ｱ", false, -1},         // 0x8ABF before half-width 0xB1
        {"ａ", "Ａ", true, 1},          // full-width letters are not folded
        {"\U0001F600", "熙", false, 1}, // a character CP932 lacks sorts last
        {"", "a", true, -1},
    };
    for (const TCase& Case : Cases) {
        const int Expected = Case.Expected;
        const int Got = CompareCp932(Case.A, Case.B, Case.Fold);
        EXPECT_EQ(Got < 0 ? -1 : (Got > 0 ? 1 : 0), Expected) << Case.A.toStdString() << " " << Case.B.toStdString();
        const int Reverse = CompareCp932(Case.B, Case.A, Case.Fold);
        EXPECT_EQ(Reverse < 0 ? -1 : (Reverse > 0 ? 1 : 0), -Expected);
    }
}

// Thousands of texts of ASCII of both cases, half-width kana, kana, kanji, full-width letters and a
// character CP932 lacks, in pairs that often share a head, against the order iconv's bytes give.
TEST(Cp932CollationTest, AgreesWithIconvOnRandomMixedTexts)
{
    const QString Alphabet = QString::fromUtf16(u"aAzZ09 _-~\\ｱｶﾞﾊﾟｰあがアヴ漢字亜熙ａＡ①ⅰ￢〜−😀");
    const QList<uint> Letters = Alphabet.toUcs4();
    QRandomGenerator Random(20261209);
    const auto RandomText = [&](int MaxLength) {
        QList<char32_t> Text;
        for (int I = Random.bounded(MaxLength + 1); I > 0; --I)
            Text << Letters[Random.bounded(int(Letters.size()))];
        return QString::fromUcs4(Text.constData(), Text.size());
    };
    int Compared = 0;
    for (int I = 0; I < 3000; ++I) {
        // Heads of up to a dozen characters: the shared head is compared eight bytes at a time.
        const QString Head = RandomText(12);
        const QString A = Head + RandomText(4);
        const QString B = Random.bounded(4) == 0 ? A : Head + RandomText(4);
        for (const bool Fold : {false, true}) {
            ASSERT_EQ(Sign(CompareCp932(A, B, Fold)), OracleCompare(A, B, Fold))
                << A.toStdString() << " / " << B.toStdString() << (Fold ? " folded" : "");
            ++Compared;
        }
    }
    EXPECT_EQ(Compared, 6000);
}

// Stored texts that are no valid UTF-8 (written by another program straight into the file): the
// order stays an order, or SQLite's index on them would be corrupt.
TEST(Cp932CollationTest, BytesThatAreNoUtf8StillOrderConsistently)
{
    // A character cut short in one text runs on in the other.
    const std::array<QByteArray, 5> Texts = {QByteArray("\xE3\x81"
                                                        "A"),
                                             QByteArray("\xE3\x81\x82"), QByteArray("\xE3\x81"), QByteArray("\x82\xA0"),
                                             QByteArray("\xFF"
                                                        "a")};
    for (const bool Fold : {false, true}) {
        for (const QByteArray& A : Texts) {
            EXPECT_EQ(CompareBytes(A, A, Fold), 0);
            for (const QByteArray& B : Texts) {
                EXPECT_EQ(CompareBytes(A, B, Fold), -CompareBytes(B, A, Fold))
                    << A.toHex().constData() << " " << B.toHex().constData();
                for (const QByteArray& C : Texts) {
                    if (CompareBytes(A, B, Fold) <= 0 && CompareBytes(B, C, Fold) <= 0) {
                        EXPECT_LE(CompareBytes(A, C, Fold), 0);
                    }
                }
            }
        }
    }
}

// The search's contains test on stored bytes as SQLite hands them over, the part as a search gives it
// (folded): a character to fold is found wherever it stands, after a character cut short too, and
// the part runs from one field into the next, up to a field's NUL.
TEST(Cp932CollationTest, ContainsFindsThePartInTheFieldsAsASearchReadsThem)
{
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &Db), SQLITE_OK);
    RegisterCp932Collations(Db);
    sqlite3_stmt* Statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(Db, "SELECT cp932_contains(?, ?, ?, ?, ?)", -1, &Statement, nullptr), SQLITE_OK);
    const struct
    {
        const char* What;
        QByteArray Part;
        std::array<QByteArray, 4> Fields;
        int Expected;
    } Cases[] = {
        {"in one field", "ビル5432", {"東京都", "千代田区", "丸の内1丁目", "1番1号　商事ビル5432"}, 1},
        {"a part no field has", "ビル5433", {"東京都", "千代田区", "丸の内1丁目", "1番1号　商事ビル5432"}, 0},
        {"across trimmed fields", "都千代田", {"東京都 ", "\t千代田区", "", ""}, 1},
        {"a wave dash at a field's end", "～3", {"梅田１〜", "3", "", ""}, 1},
        {"a wave dash after a lead byte cut short", "～3", {"\xE3〜3", "", "", ""}, 1},
        {"a cent sign after a lead byte cut short", "￠", {"\xC3¢", "", "", ""}, 1},
        {"up to a NUL", "ビル", {QByteArray("ビ\0ル", 7), "", "", ""}, 0},
        {"past a NUL into the next field", "ビル", {QByteArray("ビ\0x", 5), "ル", "", ""}, 1},
    };
    for (const auto& Case : Cases) {
        sqlite3_bind_text(Statement, 1, Case.Part.constData(), int(Case.Part.size()), SQLITE_TRANSIENT);
        for (int I = 0; I < 4; ++I)
            sqlite3_bind_text(Statement, I + 2, Case.Fields[I].constData(), int(Case.Fields[I].size()),
                              SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(Statement), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(Statement, 0), Case.Expected) << Case.What;
        sqlite3_reset(Statement);
    }
    sqlite3_finalize(Statement);
    sqlite3_close(Db);
}

} // namespace
