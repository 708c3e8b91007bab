/*
 * Checks the two password entries of a self-restoring export, and reads and writes the saved copy.
 * CheckPasswordEntries reports the first fault in a fixed order, and PasswordFaultText gives its
 * message. SavedPasswordBytes and ParseSavedPassword are the two directions of the file's format.
 * LoadSavedPassword believes the copy only when the ini flag is on and the file parses.
 * StoreSavedPassword writes the flag first, then writes or removes the file.
 */
#include "transfer/export/ExportPassword.h"

#include "platform/ini/IniFile.h"
#include "platform/sys/SafeWrite.h"

#include <QFile>
#include <QtEndian>

namespace {

const QString SavePasswordKey = QStringLiteral("SavePassword");

QString PasswordFilePath(const QString& SettingsFolder)
{
    return SettingsFolder + ExportPasswordFileName;
}

bool IsAsciiAlnum(QChar C)
{
    const char16_t U = C.unicode();
    // Only the ASCII ranges pass; full-width digits and accented letters fail.
    return (U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z');
}

} // namespace

bool PasswordCharactersValid(const QString& Password)
{
    // An empty password passes this check, because the loop never runs.
    for (const QChar C : Password)
        if (!IsAsciiAlnum(C))
            return false;
    return true;
}

TPasswordFault CheckPasswordEntries(const QString& First, const QString& Second)
{
    if (First.isEmpty())
        return TPasswordFault::FirstEmpty;
    if (Second.isEmpty())
        return TPasswordFault::SecondEmpty;
    // Length is counted in UTF-16 units and checked on First only; Second only has to equal First.
    if (First.size() < ExportPasswordMinLength || First.size() > ExportPasswordMaxLength)
        return TPasswordFault::Length;
    if (!PasswordCharactersValid(First))
        return TPasswordFault::Character;
    // Case is ignored, so "Abcdefgh" and "abcdefgh" are taken as the same password.
    if (First.compare(Second, Qt::CaseInsensitive) != 0)
        return TPasswordFault::Mismatch;
    return TPasswordFault::None;
}

QString PasswordFaultText(TPasswordFault Fault)
{
    switch (Fault) {
    case TPasswordFault::FirstEmpty:
        return QStringLiteral("パスワードを入力してください  ");
    case TPasswordFault::SecondEmpty:
        return QStringLiteral("確認用のパスワードも入力してください  ");
    case TPasswordFault::Length:
        return QStringLiteral("パスワードは８文字～１６文字で入力してください  ");
    case TPasswordFault::Character:
        return QStringLiteral("パスワードに使用できる文字は  \r\n　半角数字\r\n　半角英文字（大小文字区別なし）\r\n"
                              "のいずれかになります  ");
    case TPasswordFault::Mismatch:
        return QStringLiteral("確認用パスワードが一致しません  \r\n再度入力してください  ");
    case TPasswordFault::None:
        break;
    }
    // None has no message and gives an empty string.
    return {};
}

QByteArray SavedPasswordBytes(const QString& Password)
{
    // A valid password is all ASCII, so each character becomes one byte.
    const QByteArray Plain = Password.toLatin1();
    QByteArray Bytes(4, '\0');
    // The count goes first, as 4 little-endian bytes; 8 characters give 08 00 00 00.
    qToLittleEndian<qint32>(static_cast<qint32>(Plain.size()), Bytes.data());
    for (const char C : Plain)
        Bytes += static_cast<char>(~static_cast<unsigned char>(C));
    return Bytes;
}

std::optional<QString> ParseSavedPassword(const QByteArray& Bytes)
{
    if (Bytes.size() < 4)
        return std::nullopt;
    const qint32 Length = qFromLittleEndian<qint32>(Bytes.constData());
    // The size must be exactly 4 + Length, so a file with trailing bytes is rejected.
    if (Length < ExportPasswordMinLength || Length > ExportPasswordMaxLength || Bytes.size() != 4 + Length)
        return std::nullopt;
    QString Password;
    for (qsizetype I = 4; I < Bytes.size(); ++I)
        Password += QChar(static_cast<char16_t>(static_cast<unsigned char>(~Bytes[I])));
    if (!PasswordCharactersValid(Password))
        return std::nullopt;
    return Password;
}

TSavedPassword LoadSavedPassword(const QString& SettingsFolder)
{
    TSavedPassword Saved;
    const TMemIniFile Ini(SettingsFolder + SettingsIniName);
    if (!Ini.ReadBool(ExportPasswordSection, SavePasswordKey, false))
        return Saved;
    QFile File(PasswordFilePath(SettingsFolder));
    // More than the largest believable file is not read at all.
    if (!File.open(QIODevice::ReadOnly) || File.size() > 4 + ExportPasswordMaxLength)
        return Saved;
    if (const std::optional<QString> Password = ParseSavedPassword(File.readAll())) {
        Saved.Save = true;
        Saved.Password = *Password;
    }
    return Saved;
}

bool StoreSavedPassword(const QString& SettingsFolder, bool Save, const QString& Password)
{
    TMemIniFile Ini(SettingsFolder + SettingsIniName);
    Ini.WriteBool(ExportPasswordSection, SavePasswordKey, Save);
    // Stored stays false if the ini failed, even when the file step below succeeds.
    bool Stored = Ini.UpdateFile();
    if (Save)
        Stored = WriteFileSafely(PasswordFilePath(SettingsFolder), SavedPasswordBytes(Password),
                                 TFileAccess::OwnerOnly) == TSafeWriteResult::Written &&
                 Stored;
    else if (QFile::exists(PasswordFilePath(SettingsFolder)))
        Stored = QFile::remove(PasswordFilePath(SettingsFolder)) && Stored;
    return Stored;
}
