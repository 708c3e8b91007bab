#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A table's fields and indexes, as the programs define their tables and the engine keeps them.

enum class TFieldType
{
    Integer,  // 32-bit signed
    AutoInc,  // 32-bit, numbered by the table; only as the single field of the primary index
    String,   // text of at most Size CP932 bytes
    Memo,     // text of any length; Size is kept as defined
    DateTime, // days since 1899-12-30 with the time of day as fraction; 0 = empty
    Boolean,
};

struct TFieldDef
{
    QString Name;
    TFieldType Type = TFieldType::Integer;
    int Size = 0;
    bool operator==(const TFieldDef&) const = default;
};

struct TIndexDef
{
    QString Name;   // empty for the primary index
    QString Fields; // "JisCode;Adrs2;Adrs3"
    bool Primary = false;
    bool Unique = false;
    bool CaseInsensitive = false;
    [[nodiscard]] QStringList FieldList() const { return Fields.split(u';', Qt::SkipEmptyParts); }
    bool operator==(const TIndexDef&) const = default;
};

struct TTableDef
{
    QList<TFieldDef> Fields;
    QList<TIndexDef> Indexes;
    bool operator==(const TTableDef&) const = default;
};

[[nodiscard]] QString FieldTypeName(TFieldType Type);

// The text of a value as a field of type Type stores it: what TField::AsString answers, for a copy
// of a record kept apart from its table.
[[nodiscard]] QString StoredValueText(TFieldType Type, const QVariant& Value);
