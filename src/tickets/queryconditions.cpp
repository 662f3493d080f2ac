// needsTicketType, buildQueryWhere, addCondition, stockCondition, checkQuerySQL
#include "queryconditions.h"

#include "db/sqlvalues.h"

namespace {

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A date as typed goes to the database in its Gregorian storage form, so a
// Republic of China year is not taken for a year of the first century.
QString dateLiteral(const QString &shown)
{
    const QString stored = DBDateSave(shown);
    return QuotDate(stored.isEmpty() ? shown : stored);
}

} // namespace

bool needsTicketType(const QueryConditions &c)
{
    return (!blank(c.TKNoB) || !blank(c.TKNoE)) && blank(c.TKType);
}

QString buildQueryWhere(const QueryConditions &c)
{
    QString w = QStringLiteral(" Where  1 = 1 ");
    if (!blank(c.TKType))
        w += QStringLiteral(" And tk_c.TKType = ") + QuotText(c.TKType);
    if (!blank(c.StoreID))
        w += QStringLiteral(" And tk_c.StoreID = ") + QuotText(c.StoreID);
    if (!blank(c.TKDateB))
        w += QStringLiteral(" And tk_c.TKDate >= ") + dateLiteral(c.TKDateB);
    if (!blank(c.TKDateE))
        w += QStringLiteral(" And tk_c.TKDate <= ") + dateLiteral(c.TKDateE);
    if (!blank(c.TKNoB))
        w += QStringLiteral(" And tk_c.TKNoE >= ") + QuotText(c.TKNoB);
    if (!blank(c.TKNoE))
        w += QStringLiteral(" And tk_c.TKNoB <= ") + QuotText(c.TKNoE);
    return w;
}

QString addCondition(const QString &where, const QString &condition)
{
    if (blank(where))
        return QStringLiteral(" Where ") + condition;
    return where + QStringLiteral(" And ") + condition;
}

QString stockCondition()
{
    return QStringLiteral("(Select Count(s.TKNo) From TK_I s Where s.CSNO = tk_c.CSNO)"
                          " < tk_c.TKCount");
}

QString checkQuerySQL(const QString &where, bool hasStock)
{
    return QStringLiteral("Select tk_c.csno From TK_C") +
           (hasStock ? addCondition(where, stockCondition()) : where);
}
