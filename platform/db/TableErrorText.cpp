/*
 * Turns the engine's failures into messages for the user. TableErrorText first finds the table's
 * file in the failure's message. It then picks the text in a fixed order: an index lookup that
 * failed, then a foreign file, then SQLite's primary result code. UserErrorText sends every
 * std::exception down one of three paths, and TableFaultPasses uses the same masking of the code
 * as the switch.
 */
#include "platform/db/TableErrorText.h"

#include "platform/db/TableError.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// The engine names the table's file in its messages, mostly at the end: "... (table F)"; where it
// does not, the first name of a table file in them. A table in the making has a temporary name
// beside its own (".F.tmp-…").
QString TableFile(const EDatabaseError& Error)
{
    // Group 1 takes a trailing "(table F)"; group 2 takes the shortest run of non-space characters
    // ending in ".db" at a word boundary. Group 1 wins whenever it is set, and fileName() then
    // drops the folder, so "disk I/O error (table C:/data/Addr.db)" gives "Addr.db".
    static const QRegularExpression Named(QStringLiteral("\\(table ([^)]+)\\)$|(\\S+?\\.db)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only lowercase hex after "tmp-" counts, so ".Addr.db.tmp-3f2a" reads back as "Addr.db".
    static const QRegularExpression Temporary(QStringLiteral("^\\.(.+)\\.tmp-[0-9a-f]+$"));
    const QRegularExpressionMatch Match = Named.match(Error.Message());
    QString Name = QFileInfo(Match.captured(1).isEmpty() ? Match.captured(2) : Match.captured(1)).fileName();
    if (const QRegularExpressionMatch Made = Temporary.match(Name); Made.hasMatch())
        Name = Made.captured(1);
    else if (Name.startsWith(u'.'))
        Name.remove(0, 1);
    // When no name was found, the message says only that it is a table file.
    return Name.isEmpty() ? QStringLiteral("テーブルファイル") : QStringLiteral("「%1」").arg(Name);
}

// The index a lookup asked for that the table's definition does not hold.
QString MissingIndex(const EDatabaseError& Error)
{
    static const QRegularExpression Missing(QStringLiteral("^Index '([^']*)' not found in table"));
    // This message is looked for only in failures that did not come from SQLite (code 0). No match
    // gives an empty name, which TableErrorText takes as "no missing index".
    return Error.Code() == 0 ? Missing.match(Error.Message()).captured(1) : QString();
}

} // namespace

QString TableErrorText(const EDatabaseError& Error)
{
    const QString File = TableFile(Error);
    // This check runs before the foreign-table one, so a foreign-table failure whose message names
    // a missing index gets the index text.
    if (const QString Index = MissingIndex(Error); !Index.isEmpty())
        return QStringLiteral("%1のインデックス「%2」が見つかりません  \r\n"
                              "ファイルのインデックス情報が壊れている可能性があります  \r\n"
                              "ユーティリティのインデックス修復で修復してください  ")
            .arg(File, Index);
    if (dynamic_cast<const EForeignTableError*>(&Error))
        return QStringLiteral("%1は別のテーブルのファイルのため読み書きできませんでした  \r\n"
                              "正しいファイルに戻してください  ")
            .arg(File);
    // Masking with 0xFF turns an extended result code into its primary code: SQLITE_IOERR_WRITE
    // (778) becomes SQLITE_IOERR (10). Code 0 falls to the default text.
    switch (Error.Code() & 0xFF) {
    case SQLITE_FULL:
        return QStringLiteral("ディスクの空き容量が不足しているため、%1に書き込めませんでした  ").arg(File);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("%1が他のプログラムで使用中のため、読み書きできませんでした  ").arg(File);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("%1への書き込みが許可されていません  ").arg(File);
    case SQLITE_CANTOPEN:
        return QStringLiteral("%1が見つからないか開けませんでした  ").arg(File);
    case SQLITE_IOERR:
        return QStringLiteral("%1の読み書きでディスクのエラーが起きました  ").arg(File);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("%1が壊れているため読み書きできませんでした  \r\n"
                              "ユーティリティで修復してください  ")
            .arg(File);
    case SQLITE_AUTH:
        return QStringLiteral("%1のパスワードが一致しないため開けませんでした  ").arg(File);
    default:
        return QStringLiteral("%1を読み書きできませんでした  \r\n"
                              "ファイルが壊れている可能性があります  ユーティリティで修復してください  ")
            .arg(File);
    }
}

bool TableFaultPasses(int Code)
{
    const int Primary = Code & 0xFF;
    // Only a full disk and a lock held elsewhere count as passing; corruption, permissions and I/O
    // errors do not.
    return Primary == SQLITE_FULL || Primary == SQLITE_BUSY || Primary == SQLITE_LOCKED;
}

QString UserErrorText(const std::exception& Error)
{
    // EDatabaseError derives from Exception, so this test must come first. Otherwise table
    // failures would show the engine's own message.
    if (const auto* Table = dynamic_cast<const EDatabaseError*>(&Error))
        return TableErrorText(*Table);
    if (const auto* Own = dynamic_cast<const Exception*>(&Error))
        return Own->Message();
    return QStringLiteral("処理中に予期しないエラーが起きました  ");
}
