// fieldTypeCode, plainFieldText, plainRowText: result-set fields as the grids see them.
#pragma once

#include <QString>
#include <QVariant>

class QSqlQuery;

// Result-set fields as the grid loaders and the dialogs see them.

// Field type codes in the classic database-layer numbering.
namespace FieldType {
enum : int {
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    Text = 8,
    Boolean = 11,
    Variant = 12,
    Decimal = 14,
    TinyInt = 16,
    BigInt = 20,
    Guid = 72,
    Binary = 128,
    Numeric = 131,
    DBDate = 133,
    DBTime = 134,
    DBTimeStamp = 135,
    LongVarBinary = 205,
};
}

// The type code of a field of an active query. SQLite keeps no types of its
// own, so there the column's declared type, as its dialect reads it, decides.
int fieldTypeCode(const QSqlQuery &query, int field);

// A value as plain text: null gives the empty text, numbers their default
// form, dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss".
QString plainFieldText(const QVariant &value);

// The current record's values as plain texts, each followed by a tab: the
// row text the grid's addItem takes.
QString plainRowText(const QSqlQuery &query);
