// fieldTypeCode, plainFieldText, plainRowText: result-set fields as the grids see them.
#include "fieldtext.h"

#include "platform/dialect.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace {

// A column's declared type, where the dialect knows it (SQLite); the names
// follow the suite's table scripts (DATETIME, VARCHAR(n), NUMERIC(p,s) ...).
int typeFromDeclaration(const QString &declared)
{
    // Returns 0 when nothing is declared, so the caller falls back to the value's type. The order
    // of checks matters. DATETIME and TIMESTAMP are tested before TIME, since "TIMESTAMP" starts
    // with "TIME". The exact integer names come before the contains("INT") catch-all, so "INTEGER"
    // gives Integer. Any other non-empty name gives Text.
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return 0;
    if (t == QLatin1String("DATE"))
        return FieldType::DBDate;
    if (t.startsWith(QLatin1String("DATETIME")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return FieldType::DBTimeStamp;
    if (t.startsWith(QLatin1String("TIME")))
        return FieldType::DBTime;
    if (t.startsWith(QLatin1String("BOOL")) || t == QLatin1String("BIT"))
        return FieldType::Boolean;
    if (t == QLatin1String("SMALLINT"))
        return FieldType::SmallInt;
    if (t == QLatin1String("TINYINT"))
        return FieldType::TinyInt;
    if (t == QLatin1String("BIGINT"))
        return FieldType::BigInt;
    if (t.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (t.startsWith(QLatin1String("MONEY")))
        return FieldType::Currency;
    if (t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL")))
        return FieldType::Numeric;
    if (t == QLatin1String("REAL") || t == QLatin1String("FLOAT"))
        return FieldType::Single;
    if (t.startsWith(QLatin1String("DOUBLE")))
        return FieldType::Double;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")))
        return FieldType::LongVarBinary;
    return FieldType::Text;
}

int typeFromMeta(QMetaType type)
{
    // Unsigned types map to the code of their signed size. Types not listed give Variant.
    switch (type.id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return FieldType::TinyInt;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::BigInt;
    case QMetaType::Float:
        return FieldType::Single;
    case QMetaType::Double:
        return FieldType::Double;
    case QMetaType::QDate:
        return FieldType::DBDate;
    case QMetaType::QTime:
        return FieldType::DBTime;
    case QMetaType::QDateTime:
        return FieldType::DBTimeStamp;
    case QMetaType::QString:
    case QMetaType::QChar:
        return FieldType::Text;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
        return FieldType::LongVarBinary;
    case QMetaType::QUuid:
        return FieldType::Guid;
    default:
        return FieldType::Variant;
    }
}

} // namespace

int fieldTypeCode(const QSqlQuery &query, int field)
{
    // A non-empty declaration decides. A blank one yields 0, and then the field's metatype
    // decides.
    if (const int code = typeFromDeclaration(db::Dialect::of(query).columnType(query, field)))
        return code;
    return typeFromMeta(query.record().field(field).metaType());
}

QString plainFieldText(const QVariant &value)
{
    // Null is tested first, so a null date gives an empty text. Dates and times use fixed formats
    // independent of locale; other values use QVariant::toString.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

// Every value, the last included, is followed by a tab. For example, "a", null, "5" give
// "a\t\t5\t".
QString plainRowText(const QSqlQuery &query)
{
    const int n = query.record().count();
    QString text;
    for (int i = 0; i < n; ++i) {
        text += plainFieldText(query.value(i));
        text += u'\t';
    }
    return text;
}
