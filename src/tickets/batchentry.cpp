// normalTicketNumber, checkedDate, isNumberText, ticketTypePickSQL, storePickSQL, ktwValidDate,
// rowMarkAfterEdit, usageDetailSQL
#include "batchentry.h"

#include "db/sqlvalues.h"

QString normalTicketNumber(const QString &text)
{
    return text.trimmed().toUpper();
}

std::optional<QString> checkedDate(const QString &text)
{
    // A blank date passes unchanged, as typed, blanks included.
    if (text.trimmed().isEmpty())
        return text;
    const QString withSeparators = dateAddSep(text);
    // An empty DBDateSave result marks the date as invalid.
    if (DBDateSave(withSeparators).isEmpty())
        return std::nullopt;
    return withSeparators;
}

bool isNumberText(const QString &text)
{
    bool ok = false;
    // Empty or blank text is no number, while " 12 " and "1e3" are.
    text.trimmed().toDouble(&ok);
    return ok;
}

QString ticketTypePickSQL()
{
    return QStringLiteral("select Code , dscp from xxcode ") +
           QStringLiteral(" where Left(codetype,6) = 'TKType'") +
           QStringLiteral("   and ( remark = '' or remark = code ) ");
}

QString storePickSQL()
{
    // A single column, the store code, for the store list, which has no names.
    return QStringLiteral("Select StoreID from store order by zoneno , listno  ");
}

QDate ktwValidDate(const QDate &issueDate)
{
    // Three months on, less one day: a ticket issued on the 15th is valid to the 14th three months
    // later.
    return issueDate.addMonths(3).addDays(-1);
}

int rowMarkAfterEdit(int mark)
{
    // Marks 1, 2 and -1 stay as they are, 9 becomes 2, and any other mark, 0 included, becomes 1.
    switch (mark) {
    case 1:
    case 2:
    case -1:
        return mark;
    case 9:
        return 2;
    default:
        return 1;
    }
}

QString usageDetailSQL(const QString &csno, const QString &tkNoB, const QString &tkNoE,
                       const QString &tkType)
{
    return QStringLiteral(" Select i.TKNo ,i.StoreID , i.TKDateS , i.UStoreID , i.TKDateU , "
                          "i.DelMark , i.TKRemark , h.Remark ") +
           QStringLiteral(" From TK_I i left join TK_H h on ( i.TKBatch = h.TKBatch and i.CSNO "
                          "= h.CSNO )  ") +
           QStringLiteral(" Where i.CSNO = ") + QuotText(csno) +
           QStringLiteral("   and i.TKNO >= ") + QuotText(tkNoB) +
           QStringLiteral("   and i.TKNO <= ") + QuotText(tkNoE) +
           QStringLiteral("   and i.TKType = ") + QuotText(tkType) +
           QStringLiteral(" Order by i.TKNO ");
}
