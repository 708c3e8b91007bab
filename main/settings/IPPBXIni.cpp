/*
 * Reads, checks and writes the IP-PBX settings file. NormalizeIPPBXValues cleans the typed values,
 * and CheckIPPBXValues stops at the first bad one, in the order Host, From, Telno, User, Password.
 * SaveIPPBXSettings first makes the folder owner-only, then writes through WriteIPPBXSettings,
 * which mirrors LoadIPPBXSettings key for key. From goes in the SIP section and the other values
 * in the IPPBX section.
 */
#include "main/settings/IPPBXIni.h"

#include "main/common/CommonText.h"
#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Folders.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString Sip = QStringLiteral("SIP");
const QString IPPBX = QStringLiteral("IPPBX");

QString ToAnsi(const QString& Text)
{
    // Trimming comes first, so full-width spaces handled by the later steps are not the ones at
    // the ends.
    return ToHalfWidthAlnum(WideDigitsToAnsi(Text.trimmed()));
}
} // namespace

QString IPPBXIniFileName()
{
    // An empty result makes SaveIPPBXSettings return false without touching the disk.
    return IPPBXPath.isEmpty() ? QString() : IPPBXPath + QLatin1Char('/') + IPPBXIniName;
}

bool IPPBXKindHasUser(int AdapterKind)
{
    return AdapterKind != 200 && AdapterKind != 211;
}

TIPPBXValues NormalizeIPPBXValues(const TIPPBXValues& Typed)
{
    // Brace order follows the struct: From, Host, Telno, User, Password. Only User skips the
    // half-width conversion.
    return {ToAnsi(Typed.From), ToAnsi(Typed.Host), ToAnsi(Typed.Telno), Typed.User.trimmed(), ToAnsi(Typed.Password)};
}

std::optional<TIPPBXProblem> CheckIPPBXValues(const TIPPBXValues& Values, bool WithUser)
{
    // The equipment's address, and the port it listens on where that is not SIP's own 5060: the
    // library reads "address:port".
    static const QRegularExpression AddressCharacters(QStringLiteral("^[0-9.]*(:([1-9][0-9]{0,4}))?$"));
    // Each value is one line of VxComm3ip.ini; a line break would hand the library keys nobody set.
    const auto LineBreak = [](TIPPBXField Field, const QString& Label) {
        return TIPPBXProblem{Field, Label + QStringLiteral("に改行は使用できません  ")};
    };
    // Host needs no line-break test: the pattern allows only digits, periods and one colon.
    if (Values.Host.isEmpty())
        return TIPPBXProblem{TIPPBXField::Host, QStringLiteral("IPアドレスを入力してください  ")};
    const QRegularExpressionMatch Address = AddressCharacters.match(Values.Host);
    if (!Address.hasMatch() || Address.captured(2).toInt() > 65535)
        return TIPPBXProblem{TIPPBXField::Host, QStringLiteral("IPアドレスには数字とピリオド以外は設定できません  ")};
    if (Values.From.isEmpty())
        return TIPPBXProblem{TIPPBXField::From, QStringLiteral("内線番号を入力してください  ")};
    if (HoldsLineBreak(Values.From))
        return LineBreak(TIPPBXField::From, QStringLiteral("内線番号"));
    if (Values.Telno.isEmpty())
        return TIPPBXProblem{TIPPBXField::Telno, QStringLiteral("電話番号を入力してください  ")};
    if (HoldsLineBreak(Values.Telno))
        return LineBreak(TIPPBXField::Telno, QStringLiteral("電話番号"));
    // Without WithUser, name and password are not checked at all, matching WriteIPPBXSettings,
    // which then leaves them out.
    if (WithUser && Values.User.isEmpty())
        return TIPPBXProblem{TIPPBXField::User, QStringLiteral("名前を入力してください  ")};
    if (WithUser && HoldsLineBreak(Values.User))
        return LineBreak(TIPPBXField::User, QStringLiteral("名前"));
    if (WithUser && Values.Password.isEmpty())
        return TIPPBXProblem{TIPPBXField::Password, QStringLiteral("パスワードを入力してください  ")};
    if (WithUser && HoldsLineBreak(Values.Password))
        return LineBreak(TIPPBXField::Password, QStringLiteral("パスワード"));
    return std::nullopt;
}

TIPPBXValues LoadIPPBXSettings(const QString& FileName)
{
    // The file is read once into a TMemIniFile and handed to the overload that reads from it.
    return LoadIPPBXSettings(TMemIniFile(FileName));
}

TIPPBXValues LoadIPPBXSettings(const TMemIniFile& Ini)
{
    TIPPBXValues Values;
    Values.From = Ini.ReadString(Sip, QStringLiteral("From"), QString());
    Values.Host = Ini.ReadString(IPPBX, QStringLiteral("Host"), QString());
    Values.Telno = Ini.ReadString(IPPBX, QStringLiteral("Telno"), QString());
    Values.User = Ini.ReadString(IPPBX, QStringLiteral("User"), QString());
    Values.Password = Ini.ReadString(IPPBX, QStringLiteral("Password"), QString());
    return Values;
}

bool SaveIPPBXSettings(const QString& FileName, const TIPPBXValues& Values, bool WithUser)
{
    // The parent folder must exist, made owner-only, before the file can be written into it.
    if (FileName.isEmpty() || !CreateOwnerOnlyFolder(QFileInfo(FileName).path()))
        return false;
    TMemIniFile Ini(FileName, TFileAccess::OwnerOnly);
    WriteIPPBXSettings(Ini, Values, WithUser);
    // Success depends on writing the file out; the WriteString calls before only change the copy
    // in memory.
    return Ini.UpdateFile();
}

void WriteIPPBXSettings(TMemIniFile& Ini, const TIPPBXValues& Values, bool WithUser)
{
    Ini.WriteString(Sip, QStringLiteral("From"), Values.From);
    Ini.WriteString(IPPBX, QStringLiteral("Host"), Values.Host);
    Ini.WriteString(IPPBX, QStringLiteral("Telno"), Values.Telno);
    if (WithUser) {
        Ini.WriteString(IPPBX, QStringLiteral("User"), Values.User);
        Ini.WriteString(IPPBX, QStringLiteral("Password"), Values.Password);
    }
}
