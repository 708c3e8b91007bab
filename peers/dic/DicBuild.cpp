/*
 * Builds the postal dictionary file from postal lists in the SKK format. ParseSkk decodes
 * EUC-JIS-2004 bytes and turns each "code /text/.../" line into its candidates. The TDicBuilder
 * constructor learns each prefecture's municipality names from the codes ending in "00", and Split
 * matches addresses against only those names. Build then splits every postal and office address
 * into a list of cities, kept unique by prefecture and name, plus towns and offices that point
 * into it. The district helpers work out district-free names and readings from the kana. WriteDic
 * stores everything in one SQLite transaction in a temporary file and renames it over the final
 * file only after every insert succeeded.
 */
#include "peers/dic/DicBuild.h"

#include "peers/dic/DicStore.h"
#include "peers/dic/PlaceNorm.h"
#include "platform/text/Cp932.h"
#include "platform/text/Prefectures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <iconv.h>
#include <sqlite3.h>

namespace {

// EUC-JIS-2004 to UTF-8; a byte the codec refuses becomes "〓" so that no line is lost.
QString DecodeEucJis2004(const QByteArray& Bytes)
{
    // When the codec cannot be opened, each byte becomes one Latin-1 character, so the lines still
    // split but the Japanese text is lost.
    iconv_t Cd = iconv_open("UTF-8", "EUC-JISX0213");
    if (Cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(Bytes);
    QByteArray Out;
    Out.reserve(Bytes.size() * 3 / 2 + 16);
    char* In = const_cast<char*>(Bytes.constData());
    size_t InLeft = static_cast<size_t>(Bytes.size());
    char Buffer[4096];
    // iconv advances In and InLeft itself and writes at most one 4096-byte buffer per pass, and
    // each pass appends what it wrote. E2BIG only means that buffer filled, so the loop simply
    // goes round again.
    while (InLeft > 0) {
        char* OutPtr = Buffer;
        size_t OutLeft = sizeof(Buffer);
        size_t Rc = iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft);
        Out.append(Buffer, static_cast<int>(OutPtr - Buffer));
        if (Rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ, or EINVAL for a character cut off by the end: skip one byte, visibly.
            Out.append("\xE3\x80\x93");
            ++In;
            --InLeft;
            // Resets the conversion state after the skipped byte, so the next byte is read from a
            // fresh start.
            iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // The call with null input flushes whatever output the converter still holds at the end of the
    // text.
    char* OutPtr = Buffer;
    size_t OutLeft = sizeof(Buffer);
    iconv(Cd, nullptr, nullptr, &OutPtr, &OutLeft);
    Out.append(Buffer, static_cast<int>(OutPtr - Buffer));
    iconv_close(Cd);
    return QString::fromUtf8(Out);
}

bool IsSevenDigits(const QString& Code)
{
    // Only ASCII digits count, so a code written with full-width digits is rejected.
    return Code.size() == 7 && std::all_of(Code.begin(), Code.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

bool EndsAsMunicipality(const QString& Name)
{
    return Name.endsWith(u'市') || Name.endsWith(u'区') || Name.endsWith(u'町') || Name.endsWith(u'村');
}

// The city a ward belongs to, or "" otherwise. For "札幌市北区", 市 is at 2 and the size is 5, and 2 < 3
// gives "札幌市". 市 must not be the first character, and at least one character must stand between it
// and 区.
QString WardCity(const QString& Name)
{
    if (!Name.endsWith(u'区'))
        return {};
    int At = Name.indexOf(u'市');
    return At > 0 && At < Name.size() - 2 ? Name.left(At + 1) : QString();
}

} // namespace

QString DistrictFreeName(const QString& Name, const QString& Kana)
{
    // A name that begins or ends with 郡 has no district part to strip.
    const qsizetype At = Name.indexOf(u'郡');
    if (At <= 0 || At >= Name.size() - 1)
        return {};
    // A district holds towns and villages only; without a reading that is all there is to go by.
    if (Kana.isEmpty() ? !(Name.endsWith(u'町') || Name.endsWith(u'村')) : !Kana.contains(QStringLiteral("ｸﾞﾝ")))
        return {};
    // For "茅部郡森町" read with ｸﾞﾝ, At is 2 and the result is "森町". "蒲郡市" fails on its reading and is
    // kept whole.
    return Name.mid(At + 1);
}

namespace {

// The district of a district's town or village ("北群馬郡" of "北群馬郡吉岡町"), "" for any other.
QString DistrictOf(const QString& Name, const QString& Kana)
{
    return DistrictFreeName(Name, Kana).isEmpty() ? QString() : Name.left(Name.indexOf(u'郡') + 1);
}

} // namespace

// Groups the readings of each district's towns under the key "prefecture index|district name".
// Names from DistrictOf ensure that only towns actually split by district take part.
QHash<QString, QString> DistrictReadings(const QList<TDicCity>& Cities)
{
    const QString Gun = QStringLiteral("ｸﾞﾝ");
    QHash<QString, QStringList> Readings;
    for (const TDicCity& City : Cities) {
        const QString District = DistrictOf(City.Name, City.Kana);
        if (!District.isEmpty() && !City.Kana.isEmpty())
            Readings[QString::number(City.Pref) + u'|' + District] << City.Kana;
    }
    QHash<QString, QString> Out;
    for (auto It = Readings.cbegin(); It != Readings.cend(); ++It) {
        const QStringList& Of = It.value();
        // Shared shrinks to the common prefix of all readings in the group. Comparing it with the
        // first reading leaves it unchanged.
        QString Shared = Of.front();
        for (const QString& Reading : Of) {
            qsizetype Same = 0;
            while (Same < Shared.size() && Same < Reading.size() && Shared[Same] == Reading[Same])
                ++Same;
            Shared.truncate(Same);
        }
        // What a district's towns share may run into their own names (那須郡那須町, 那須郡那珂川町
        // share ﾅｽｸﾞﾝﾅ); the district's reading ends at the last ｸﾞﾝ of it, its own 郡. A district of
        // one town shares the whole reading: there the district's name tells how many ｸﾞﾝ it reads,
        // one for 郡 and one for each 群 before it (北群馬郡 ｷﾀｸﾞﾝﾏｸﾞﾝ).
        qsizetype End = -1;
        if (Of.size() > 1) {
            // For ﾅｽｸﾞﾝﾅｽﾏﾁ and ﾅｽｸﾞﾝﾅｶｶﾞﾜﾏﾁ, Shared is ﾅｽｸﾞﾝﾅ and the last ｸﾞﾝ is at 2, so the
            // reading kept is left(5), ﾅｽｸﾞﾝ.
            End = Shared.lastIndexOf(Gun);
        } else {
            const QString Name = It.key().section(u'|', 1);
            // For 北群馬郡 the count is 2. In ｷﾀｸﾞﾝﾏｸﾞﾝﾖｼｵｶﾏﾁ the first ｸﾞﾝ is at 2 and the second at
            // 6, so left(9) gives ｷﾀｸﾞﾝﾏｸﾞﾝ. If the reading has fewer ｸﾞﾝ than the count, End ends
            // at -1 and the district gets no entry.
            for (qsizetype Count = Name.count(u'郡') + Name.count(u'群'), From = 0; Count > 0; --Count) {
                End = Shared.indexOf(Gun, From);
                if (End < 0)
                    break;
                From = End + Gun.size();
            }
        }
        if (End >= 0)
            Out.insert(It.key(), Shared.left(End + Gun.size()));
    }
    return Out;
}

// Looks up the district reading under the same key DistrictReadings builds. A town whose reading
// does not start with it keeps its whole reading.
QString DistrictFreeKana(const TDicCity& City, const QHash<QString, QString>& Districts)
{
    const QString District = DistrictOf(City.Name, City.Kana);
    const QString Reading =
        District.isEmpty() ? QString() : Districts.value(QString::number(City.Pref) + u'|' + District);
    // Never a reading of nothing: a town whose reading the district's would take whole keeps all of it.
    if (Reading.isEmpty() || !City.Kana.startsWith(Reading) || City.Kana.size() == Reading.size())
        return City.Kana;
    return City.Kana.mid(Reading.size());
}

TSkkFile ParseSkk(const QByteArray& Bytes)
{
    TSkkFile File;
    const QString Text = DecodeEucJis2004(Bytes);
    for (QStringView Line : QStringView(Text).split(u'\n')) {
        // Dropping the trailing "\r" lets files with CRLF line ends parse the same way.
        if (Line.endsWith(u'\r'))
            Line.chop(1);
        if (Line.isEmpty() || Line.startsWith(u';'))
            continue;
        int Space = Line.indexOf(u' ');
        TSkkLine Entry;
        // A line without a space yields an empty code, which IsSevenDigits rejects.
        Entry.Code = Line.left(std::max<qsizetype>(Space, 0)).toString();
        QStringView Rest = Space < 0 ? QStringView() : Line.mid(Space + 1);
        if (!IsSevenDigits(Entry.Code) || !Rest.startsWith(u'/')) {
            ++File.Rejected;
            continue;
        }
        // SkipEmptyParts drops the empty pieces around the leading and trailing slashes, so
        // "/a/b/" gives "a" and "b".
        for (QStringView Candidate : Rest.split(u'/', Qt::SkipEmptyParts)) {
            // A candidate may carry an annotation after ";"; the postal lists carry none, but a
            // hand-edited list might.
            int Semicolon = Candidate.indexOf(u';');
            QString Value = (Semicolon < 0 ? Candidate : Candidate.left(Semicolon)).trimmed().toString();
            if (!Value.isEmpty())
                Entry.Texts << Value;
        }
        // A line whose candidates are all empty counts as rejected rather than kept with no texts.
        if (Entry.Texts.isEmpty())
            ++File.Rejected;
        else
            File.Lines << Entry;
    }
    return File;
}

// File is left untouched when the open fails. Parsing itself never fails; bad lines only raise
// Rejected.
bool ReadSkkFile(const QString& Path, TSkkFile& File, QString& Error)
{
    QFile In(Path);
    if (!In.open(QIODevice::ReadOnly)) {
        Error = Path + ": " + In.errorString();
        return false;
    }
    File = ParseSkk(In.readAll());
    return true;
}

TDicBuilder::TDicBuilder(const TSkkFile& Zipcode) : FMunicipalities(PrefectureCount)
{
    // A municipality is what a code ending in "00" names alone; the longest such name that an
    // address begins with is its municipality, so "市川市市川" keeps its town and "札幌市北区" its ward.
    QList<QSet<QString>> Names(PrefectureCount);
    // The QSet removes duplicate names that appear under several codes and in several candidates.
    for (const TSkkLine& Line : Zipcode.Lines) {
        if (!Line.Code.endsWith(QLatin1String("00")))
            continue;
        for (const QString& Text : Line.Texts) {
            TPrefectureSplit Split = SplitPrefecture(Text);
            if (Split.Found && EndsAsMunicipality(Split.Rest))
                Names[PrefectureIndex(Split.Prefecture)].insert(Split.Rest);
        }
    }
    for (int I = 0; I < PrefectureCount; ++I) {
        FMunicipalities[I] = QStringList(Names[I].begin(), Names[I].end());
        // Longest first makes the first startsWith in Split the longest match. Equal lengths are
        // ordered by text, so the order does not depend on the hashing of the set.
        std::sort(FMunicipalities[I].begin(), FMunicipalities[I].end(), [](const QString& A, const QString& B) {
            return A.size() != B.size() ? A.size() > B.size() : A < B;
        });
    }
}

TAddressSplit TDicBuilder::Split(const QString& Address) const
{
    TAddressSplit Result;
    TPrefectureSplit Pref = SplitPrefecture(Address);
    Result.Pref = Pref.Found ? PrefectureIndex(Pref.Prefecture) : -1;
    if (Result.Pref >= 0) {
        for (const QString& Name : FMunicipalities[Result.Pref]) {
            if (Pref.Rest.startsWith(Name)) {
                Result.City = Name;
                Result.Town = Pref.Rest.mid(Name.size());
                return Result;
            }
        }
    }
    // A village whose only entry names the village itself, or an address of no known municipality:
    // the whole rest is the municipality, so the entry stays findable.
    Result.City = Pref.Rest;
    return Result;
}

TDicData TDicBuilder::Build(const TSkkFile& Zipcode, const TSkkFile& Office) const
{
    TDicData Data;
    Data.Source = QStringLiteral("SKK");
    QHash<QString, int> CityIds;
    QList<QStringList> TownsOfCity;
    // Looks a city up by "prefecture|name" or appends it with an empty reading. TownsOfCity is
    // grown in step, so any Id it returns indexes both lists.
    auto CityId = [&](int Pref, const QString& Name) {
        const QString Key = QString::number(Pref) + u'|' + Name;
        auto It = CityIds.constFind(Key);
        if (It != CityIds.cend())
            return *It;
        int Id = static_cast<int>(Data.Cities.size());
        Data.Cities.append(TDicCity{Pref, Name, {}});
        TownsOfCity.append(QStringList());
        CityIds.insert(Key, Id);
        return Id;
    };
    for (const TSkkLine& Line : Zipcode.Lines) {
        for (const QString& Text : Line.Texts) {
            TAddressSplit Split = TDicBuilder::Split(Text);
            int Id = CityId(Split.Pref, Split.City);
            // Every candidate becomes a town row, including those with an empty town, which stand
            // for the municipality itself.
            Data.Towns.append(TBuildTown{Line.Code, Id, Split.Town, {}});
            if (!Split.Town.isEmpty())
                TownsOfCity[Id] << Split.Town;
        }
    }
    // Longest first, so an office address takes the longest known town it starts with, for example
    // "本町一丁目" before "本町".
    for (QStringList& Towns : TownsOfCity)
        std::sort(Towns.begin(), Towns.end(), [](const QString& A, const QString& B) { return A.size() > B.size(); });
    for (const TSkkLine& Line : Office.Lines) {
        for (const QString& Text : Line.Texts) {
            // An office candidate reads "name @ address". Without the separator the address is
            // empty. The +3 skips " @ ".
            int At = Text.indexOf(QLatin1String(" @ "));
            QString Name = (At < 0 ? Text : Text.left(At)).trimmed();
            QString Address = At < 0 ? QString() : Text.mid(At + 3).trimmed();
            TAddressSplit Split = TDicBuilder::Split(Address);
            int Id = CityId(Split.Pref, Split.City);
            QString Town;
            for (const QString& Known : TownsOfCity.value(Id)) {
                if (Split.Town.startsWith(Known)) {
                    Town = Known;
                    break;
                }
            }
            // When no known town fits, the town is cut at the first digit (any Unicode decimal
            // digit), so "中央3-1-1" keeps "中央".
            if (Town.isEmpty()) {
                Town = Split.Town;
                for (int I = 0; I < Town.size(); ++I)
                    if (Town[I].isDigit()) {
                        Town.truncate(I);
                        break;
                    }
            }
            Data.Offices.append(TDicOffice{Line.Code, Id, Town, Name, {}});
        }
    }
    return Data;
}

QByteArray DicFieldBytes(const QString& Text, int MaxBytes)
{
    return Cp932LeftBytes(Cp932Encode(Text), MaxBytes);
}

namespace {

// Holds one prepared statement and finalizes it on scope exit. If preparing fails, FStmt stays
// null and Run returns false.
class TStatement
{
public:
    TStatement(sqlite3* Db, const char* Sql) { sqlite3_prepare_v2(Db, Sql, -1, &FStmt, nullptr); }
    ~TStatement() { sqlite3_finalize(FStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    void Int(int Index, int Value) { sqlite3_bind_int(FStmt, Index, Value); }
    void Text(int Index, const QString& Value)
    {
        QByteArray Bytes = Value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because Bytes is destroyed
        // when the method returns.
        sqlite3_bind_text(FStmt, Index, Bytes.constData(), static_cast<int>(Bytes.size()), SQLITE_TRANSIENT);
    }
    void Blob(int Index, const QByteArray& Value)
    {
        sqlite3_bind_blob(FStmt, Index, Value.constData(), static_cast<int>(Value.size()), SQLITE_TRANSIENT);
    }
    bool Run()
    {
        bool Ok = FStmt && sqlite3_step(FStmt) == SQLITE_DONE;
        // The reset lets the same statement step again for the next row. Each loop rebinds every
        // parameter before Run.
        sqlite3_reset(FStmt);
        return Ok;
    }

private:
    sqlite3_stmt* FStmt = nullptr;
};

} // namespace

bool WriteDic(const TDicData& Data, const QString& Folder, QString& Error)
{
    if (!QDir().mkpath(Folder)) {
        Error = Folder + ": cannot create the folder";
        return false;
    }
    const QString Final = QDir(Folder).filePath(DicStoreFileName);
    const QString Temporary = Final + ".tmp";
    // Removes a temporary file left by an earlier failure, so the schema is created in an empty
    // database.
    QFile::remove(Temporary);
    sqlite3* Db = nullptr;
    if (sqlite3_open(QFile::encodeName(Temporary).constData(), &Db) != SQLITE_OK) {
        Error = Temporary + ": " + QString::fromUtf8(sqlite3_errmsg(Db));
        // sqlite3_open can return a handle even when it fails, and that handle still has to be
        // closed.
        sqlite3_close(Db);
        return false;
    }
    // Journal and sync are off because the temporary file is thrown away on any failure. One
    // transaction wraps all the inserts.
    bool Ok = sqlite3_exec(Db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr) ==
                  SQLITE_OK &&
              sqlite3_exec(Db, DicStoreSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    {
        // The statements live in this block so they are finalized before COMMIT and sqlite3_close.
        // Unfinalized statements would keep the connection from closing.
        TStatement Pref(Db, "INSERT INTO pref VALUES(?,?,?)");
        for (int I = 0; Ok && I < PrefectureCount; ++I) {
            Pref.Int(1, I);
            Pref.Text(2, PrefectureNames[I]);
            Pref.Blob(3, DicFieldBytes(PrefectureKanaNames[I], 10));
            Ok = Pref.Run();
        }
        auto Norm = [](const QString& Text) {
            return QString::fromStdString(dicstore::NormalisePlace(Text.toStdString()));
        };
        TStatement City(Db, "INSERT INTO city VALUES(?,?,?,?,?,?,?,?,?,?)");
        for (int I = 0; Ok && I < Data.Cities.size(); ++I) {
            const TDicCity& C = Data.Cities[I];
            // A city with no prefecture (Pref -1) gets empty prefecture texts.
            const QString Pref = C.Pref >= 0 ? PrefectureNames[C.Pref] : QString();
            const QString PrefKana = C.Pref >= 0 ? PrefectureKanaNames[C.Pref] : QString();
            const QString District = DistrictFreeName(C.Name, C.Kana);
            City.Int(1, I);
            City.Int(2, C.Pref);
            // The stored reading and name are the prefecture's followed by the city's, cut to
            // whole CP932 characters within 40 bytes.
            City.Blob(3, DicFieldBytes(PrefKana + C.Kana, 40));
            City.Blob(4, DicFieldBytes(Pref + C.Name, 40));
            City.Text(5, C.Name);
            City.Text(6, District);
            City.Text(7, WardCity(C.Name));
            City.Blob(8, DicFieldBytes(C.Kana, 40));
            City.Text(9, Norm(C.Name));
            City.Text(10, Norm(District));
            Ok = City.Run();
        }
        TStatement Town(Db, "INSERT INTO town VALUES(?,?,?,?,?,?,?)");
        for (int I = 0; Ok && I < Data.Towns.size(); ++I) {
            const TBuildTown& T = Data.Towns[I];
            Town.Text(1, T.Code);
            Town.Int(2, T.City);
            Town.Blob(3, DicFieldBytes(T.Name, 102));
            Town.Text(4, T.Name);
            // The row index is stored as the sequence, so readers ordering by Code then Seq get
            // rows with the same code in build order.
            Town.Int(5, I);
            Town.Blob(6, DicFieldBytes(T.Kana, 102));
            Town.Text(7, Norm(T.Name));
            Ok = Town.Run();
        }
        TStatement Office(Db, "INSERT INTO office VALUES(?,?,?,?,?,?,?,?)");
        for (int I = 0; Ok && I < Data.Offices.size(); ++I) {
            const TDicOffice& O = Data.Offices[I];
            Office.Text(1, O.Code);
            Office.Int(2, O.City);
            Office.Blob(3, DicFieldBytes(O.Town, 102));
            Office.Text(4, O.Town);
            Office.Blob(5, DicFieldBytes(O.Name, 62));
            Office.Int(6, I);
            Office.Blob(7, DicFieldBytes(O.Kana, 102));
            Office.Text(8, Norm(O.Town));
            Ok = Office.Run();
        }
        TStatement Meta(Db, "INSERT INTO meta VALUES('source', ?)");
        Meta.Text(1, Data.Source.isEmpty() ? QStringLiteral("SKK") : Data.Source);
        // Meta runs only when every earlier insert succeeded.
        Ok = Ok && Meta.Run();
    }
    // Nothing is committed after any failure, and the temporary file is deleted further down.
    Ok = Ok && sqlite3_exec(Db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!Ok)
        Error = Temporary + ": " + QString::fromUtf8(sqlite3_errmsg(Db));
    sqlite3_close(Db);
    if (Ok) {
        // QFile::rename does not overwrite an existing file, so the final file is removed first.
        // Until the rename completes, no final file exists.
        QFile::remove(Final);
        Ok = QFile::rename(Temporary, Final);
        if (!Ok)
            Error = Final + ": cannot replace the file";
    }
    if (!Ok)
        QFile::remove(Temporary);
    return Ok;
}
