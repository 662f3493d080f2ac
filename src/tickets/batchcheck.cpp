// recordNumberOf, checkBatchFields, storeIsFixed, checkCodes, overlapSQL, countOverlaps,
// overlapRefusal, checkBatch
#include "batchcheck.h"

#include "base/appcontext.h"
#include "batchcodes.h"
#include "db/sqlvalues.h"
#include "platform/dbconnection.h"
#include "ticketnumbers.h"

#include <QSqlQuery>

namespace {

// Every refusal is built here from its rule number, text, field and action; count is 0 unless
// given.
BatchCheckResult refusal(int rule, const char16_t *message, BatchField field, FieldAction action,
                         qint64 count = 0)
{
    BatchCheckResult r;
    r.rule = rule;
    r.message = QString::fromUtf16(message);
    r.field = field;
    r.action = action;
    r.count = count;
    return r;
}

} // namespace

qint64 recordNumberOf(const QString &text)
{
    qint64 value = 0;
    int digits = 0;
    // Reads the leading digits after trimming: " 42x" gives 42 and "x42" gives 0.
    for (QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        // No record number comes near 18 digits; longer texts are no number.
        if (++digits > 18)
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

BatchCheckResult checkBatchFields(const BatchFields &f, int seqLens)
{
    using F = BatchField;
    using A = FieldAction;
    if (f.TKType.trimmed().isEmpty())
        return refusal(1, u"請指定票券類型", F::TKType, A::Select);
    if (f.TKNoB.trimmed().isEmpty())
        return refusal(2, u"請輸入票券起號", F::TKNoB, A::Select);
    if (f.TKNoE.trimmed().isEmpty())
        return refusal(3, u"請輸入票券迄號", F::TKNoE, A::Select);
    // Lengths are compared before trimming, so a trailing blank on one side alone is refused here.
    if (f.TKNoB.size() != f.TKNoE.size())
        return refusal(4, u"迄號和起號的長度不同", F::TKNoE, A::Focus);
    // With equal lengths, this text comparison orders digit strings as numbers would: "0099" comes
    // before "0100".
    if (f.TKNoB.trimmed() > f.TKNoE.trimmed())
        return refusal(5, u"票券起號不可大於票券迄號", F::TKNoB, A::Select);
    if (f.TKDate.trimmed().isEmpty())
        return refusal(6, u"發行日期一定要輸入", F::TKDate, A::Select);
    if (f.StoreID.trimmed().isEmpty())
        return refusal(7, u"分店別一定要輸入", F::StoreID, A::Select);
    // Reached only after rules 1 to 7 pass; a count of 0 or less is refused, and the count is
    // still reported.
    const qint64 count = ticketCount(f.TKNoB, f.TKNoE, seqLens);
    if (count <= 0)
        return refusal(8, u"發行張數計算錯誤", F::TKNoB, A::Select, count);
    BatchCheckResult passed;
    passed.count = count;
    return passed;
}

bool storeIsFixed()
{
    return app().APID == QLatin1String("MZ");
}

BatchCheckResult checkCodes(db::Connection &connection, BatchFields &fields,
                            const BatchCheckResult &passed)
{
    const auto refused = [&](CodeKind kind, const CodeMatch &m) {
        BatchCheckResult r;
        if (m.result == CodeMatch::Result::Unreadable)
            r.error = m.error;
        const bool type = kind == CodeKind::TicketType;
        r.rule = type ? TypeCodeRule : StoreCodeRule;
        r.message = codeRefusal(kind, m.result);
        r.field = type ? BatchField::TKType : BatchField::StoreID;
        r.action = FieldAction::Select;
        r.count = passed.count;
        return r;
    };
    // The type is checked first, so when both type and store are bad, only the type is reported.
    const CodeMatch type = matchTicketType(connection, fields.TKType);
    if (!type.found())
        return refused(CodeKind::TicketType, type);
    QString store = fields.StoreID.trimmed();
    // A fixed store is not looked up; the trimmed typed text is kept as the store code.
    if (!storeIsFixed()) {
        const CodeMatch m = matchStore(connection, store);
        if (!m.found())
            return refused(CodeKind::Store, m);
        store = m.entry.code;
    }
    BatchCheckResult r = passed;
    // The list's spelling replaces the typed one in both the result and fields, so the overlap
    // query compares the type as stored.
    r.TKType = fields.TKType = type.entry.code;
    r.TKDscp = type.entry.name;
    r.StoreID = fields.StoreID = store;
    return r;
}

QString overlapSQL(const BatchFields &f)
{
    QString sql = QStringLiteral("Select count(*) as TRec from TK_C ") +
                  QStringLiteral(" Where TKNob <= ") + QuotText(f.TKNoE) +
                  QStringLiteral("   and TKNoE >= ") + QuotText(f.TKNoB) +
                  QStringLiteral("   and TKType = ") + QuotText(f.TKType);
    // A positive record number leaves the batch itself out, so re-checking an edited batch does
    // not count its own range.
    const qint64 rno = recordNumberOf(f.RNo);
    if (rno > 0)
        sql += QStringLiteral(" and rno <> ") + QString::number(rno);
    return sql;
}

bool countOverlaps(db::Connection &connection, const BatchFields &fields, qint64 &overlaps,
                   ErrInfo &err)
{
    QSqlQuery q;
    if (!connection.select(overlapSQL(fields), q, &err))
        return false;
    // No row counts as no overlap.
    overlaps = q.next() ? q.value(QStringLiteral("TRec")).toLongLong() : 0;
    return true;
}

BatchCheckResult overlapRefusal(qint64 count)
{
    return refusal(9, u"票券重複發行", BatchField::None, FieldAction::None, count);
}

BatchCheckResult checkBatch(db::Connection &connection, const BatchFields &typed, int seqLens)
{
    BatchCheckResult r = checkBatchFields(typed, seqLens);
    if (!r.passed())
        return r;
    // This is a copy, so the caller's fields stay as typed while checkCodes rewrites the codes.
    BatchFields fields = typed;
    r = checkCodes(connection, fields, r);
    if (!r.passed())
        return r;
    qint64 overlaps = 0;
    ErrInfo err;
    if (!countOverlaps(connection, fields, overlaps, err)) {
        BatchCheckResult failed;
        // The count is kept for the caller, and message stays empty.
        failed.rule = -1;
        failed.count = r.count;
        failed.error = err;
        return failed;
    }
    if (overlaps > 0)
        return overlapRefusal(r.count);
    return r;
}
