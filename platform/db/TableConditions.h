#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The typed conditions of the engine's read-only query (TableQuery.h), apart from the query: the
// search conditions of the lists build and keep them, and need nothing of the query itself.

enum class TQueryOp
{
    Equal, // text compares in CP932 order, ASCII case folded where a case-insensitive index covers the field
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    In,       // Value is a QVariantList; the field equals one of its values
    Begins,   // the field as a search reads it (see Cp932SearchBeginsFunctionName) begins with Value; a
              // range of the field's own order, which its index serves
    Contains, // Value occurs in the fields, each read as Begins reads it, joined; Field names them "A;B"
};

struct TQueryCondition
{
    QString Field;
    TQueryOp Op = TQueryOp::Equal;
    QVariant Value; // as the field's type holds it: text, number, days or QDateTime, bool
    bool operator==(const TQueryCondition&) const = default;
};

// A row passes when every group holds; a group holds when any of its conditions does, so an empty
// group holds for no row. No group at all: every row passes.
using TQueryConditions = QList<QList<TQueryCondition>>;

// Where a row stands in a query's order: the values of the order's index fields, then its row id.
using TQueryKey = QVariantList;
