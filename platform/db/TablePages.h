#pragma once

#include "platform/db/TableDef.h"

#include <QByteArray>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

// The field of Def that is its integer primary key, which SQLite keeps as the row's number and
// not in the record; -1 when there is none.
[[nodiscard]] int RowNumberField(const TTableDef& Def);

// The rows of a table file read straight from its pages, as SQLite's published file format lays
// them out, past SQLite itself: a damaged first page, schema, root or interior page leaves SQLite
// unable to find a single row, while every leaf page that is still whole holds its rows as they
// were written. Each page is read on its own and forgotten, so a file of any size costs one page,
// one record and the pages of its chain.
class TTablePages
{
public:
    // Length bytes of the file from Offset; asked only for bytes inside the file's Size.
    using TRead = std::function<QByteArray(qint64 Offset, qint64 Length)>;
    // A record as the table keeps it: the row's number and one value a field, of the field's kind.
    using TTake = std::function<void(qint64 RowId, const QVariantList& Values)>;

    TTablePages(qint64 Size, TRead Read);

    struct TFound
    {
        qint64 Records = 0; // records that fit, handed to Take
        qint64 Pages = 0;   // pages read, overflow pages included
        int PageSize = 0;   // the page size the records were found under; 0 when none fit
        // The highest number SequenceName's auto-increment field gave, when SQLite's own record of it
        // was found.
        std::optional<qint64> Sequence;
    };
    // Hands Take every record of every table leaf page that fits Def: as many values as it has
    // fields, each of the field's type, the integer primary key given by the row's number. Pages
    // the file's header lists as free are passed over, for they hold rows deleted long ago. With the
    // header gone, the page size is the one under which records fit, the engine's own tried first.
    TFound ReadRecords(const TTableDef& Def, const QString& SequenceName, const TTake& Take);

private:
    struct TLayout
    {
        int PageSize = 0;
        int Usable = 0;
        qint64 Pages = 0;
        std::vector<bool> Free;
    };
    [[nodiscard]] std::optional<TLayout> LayoutFromHeader() const;
    [[nodiscard]] TLayout Guessed(int PageSize) const;
    TFound Scan(const TLayout& Layout, const TTableDef& Def, const QByteArray& SequenceName, const TTake& Take);
    [[nodiscard]] QByteArray Page(const TLayout& Layout, qint64 Number) const;
    [[nodiscard]] std::optional<QByteArray> Payload(const TLayout& Layout, const QByteArray& Page, qsizetype At,
                                                    quint64 Size, qint64& Pages) const;

    qint64 FSize;
    TRead FRead;
};
