/*
 * Tests the export password rules. CheckPasswordEntries reports the first fault it finds between
 * two entries, and PasswordFaultText gives the message for a fault. SavedPasswordBytes and
 * ParseSavedPassword turn a password into the saved file's bytes and back. The fixture points the
 * global SettingsPath at a temporary directory, so StoreSavedPassword and LoadSavedPassword write
 * FExport.pwd and the settings file there, and TearDown clears the path afterwards.
 */
#include "transfer/export/ExportPassword.h"

#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ExportPasswordTest, EntriesAreCheckedInTheirOrder)
{
    // Each case names only the fault reported first: an empty first entry, then an empty second,
    // then length (7 and 17 characters fail, 8 and 16 pass), then characters, then a mismatch,
    // where letter case does not count.
    const struct
    {
        QString First, Second;
        TPasswordFault Fault;
    } Cases[] = {
        {"", "", TPasswordFault::FirstEmpty},
        {"1234567", "", TPasswordFault::SecondEmpty},
        {"1234567", "1234567", TPasswordFault::Length},
        {"12345678901234567", "12345678901234567", TPasswordFault::Length},
        {QStringLiteral("1234567８"), QStringLiteral("1234567８"), TPasswordFault::Character},
        {"abcd-123", "abcd-123", TPasswordFault::Character},
        {"12345678", "12345679", TPasswordFault::Mismatch},
        {"12345678", "12345678", TPasswordFault::None},
        {"AbCd1234", "aBcD1234", TPasswordFault::None},
        {"abcdefghijklmnop", "ABCDEFGHIJKLMNOP", TPasswordFault::None},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.First.toStdString());
        EXPECT_EQ(CheckPasswordEntries(Case.First, Case.Second), Case.Fault);
    }
    // The messages are compared whole, trailing spaces and CRLF breaks included.
    EXPECT_EQ(PasswordFaultText(TPasswordFault::Length),
              QStringLiteral("パスワードは８文字～１６文字で入力してください  "));
    EXPECT_EQ(PasswordFaultText(TPasswordFault::Character),
              QStringLiteral("パスワードに使用できる文字は  \r\n　半角数字\r\n　半角英文字（大小文字区別なし）\r\n"
                             "のいずれかになります  "));
}

TEST(ExportPasswordTest, TheSavedCopyHoldsTheLengthAndTheInvertedBytes)
{
    const QByteArray Want("\x08\x00\x00\x00\xbe\x9d\x9c\xce\xcd\xcc\xcb\xca", 12);
    // The same bytes must parse back to the mixed-case password, so the file keeps letter case
    // even though the entry check ignores it.
    EXPECT_EQ(SavedPasswordBytes(QStringLiteral("Abc12345")).toHex(' '), Want.toHex(' '));
    EXPECT_EQ(ParseSavedPassword(Want), std::optional<QString>(QStringLiteral("Abc12345")));
}

TEST(ExportPasswordTest, OnlyAWholeFileOfAllowedCharactersIsBelieved)
{
    const QByteArray Good = SavedPasswordBytes(QStringLiteral("Abc12345"));
    QByteArray Long = SavedPasswordBytes(QStringLiteral("abcdefghijklmnopqrst"));
    QByteArray Short = Good.left(Good.size() - 1);
    QByteArray Negative = Good;
    Negative[3] = '\xff';
    QByteArray BadCharacter = Good;
    BadCharacter[5] = static_cast<char>(~'-');
    // Each case must be refused outright: a password past sixteen characters, a file one byte
    // short, one byte extra, a changed length byte, a byte that inverts to '-', a two-byte stub
    // and an empty file.
    const QByteArray Cases[] = {Long, Short, Good + '\xce', Negative, BadCharacter, QByteArray("\x08\x00", 2), {}};
    for (const QByteArray& Case : Cases) {
        SCOPED_TRACE(Case.toHex(' ').toStdString());
        EXPECT_FALSE(ParseSavedPassword(Case).has_value());
    }
}

class ExportPasswordFileTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsPath = Dir.path() + u'/'; }
    void TearDown() override { SettingsPath.clear(); }
    QString PwdFile() const { return Dir.filePath(QStringLiteral("FExport.pwd")); }
    QTemporaryDir Dir;
};

TEST_F(ExportPasswordFileTest, ASavedPasswordIsTheOwnersAloneAndComesBack)
{
    ASSERT_TRUE(StoreSavedPassword(SettingsPath, true, QStringLiteral("Abc12345")));
    struct stat Info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(PwdFile()).constData(), &Info), 0);
    // Only the owner may read and write the saved file, and the settings record SavePassword as
    // "1".
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    EXPECT_EQ(TMemIniFile(SettingsFileName()).ReadString(u"FILE EXPORT PASSWORD"_qs, u"SavePassword"_qs, {}), u"1");
    const TSavedPassword Saved = LoadSavedPassword(SettingsPath);
    EXPECT_TRUE(Saved.Save);
    EXPECT_EQ(Saved.Password, QStringLiteral("Abc12345"));

    ASSERT_TRUE(StoreSavedPassword(SettingsPath, false, {}));
    EXPECT_FALSE(QFile::exists(PwdFile()));
    EXPECT_FALSE(LoadSavedPassword(SettingsPath).Save);
}

TEST_F(ExportPasswordFileTest, AnUnbelievableFileClearsTheBox)
{
    ASSERT_TRUE(StoreSavedPassword(SettingsPath, true, QStringLiteral("Abc12345")));
    // Whether the file holds an overlong password or is a byte short, loading reports saving off
    // and an empty password.
    for (const QByteArray& Bytes : {SavedPasswordBytes(QStringLiteral("abcdefghijklmnopqrst")),
                                    SavedPasswordBytes(QStringLiteral("Abc12345")).chopped(1)}) {
        QFile File(PwdFile());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Bytes);
        File.close();
        const TSavedPassword Saved = LoadSavedPassword(SettingsPath);
        EXPECT_FALSE(Saved.Save);
        EXPECT_TRUE(Saved.Password.isEmpty());
    }
    QFile::remove(PwdFile());
    EXPECT_FALSE(LoadSavedPassword(SettingsPath).Save);
}

} // namespace
