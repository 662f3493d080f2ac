// ticketfixture::exec, insertCodes, typeName, insertBatch, insertTickets, numbers, fillStandard,
// fillLookup: ticket data with known figures.
#pragma once

#include <QString>
#include <QStringList>

// Issue batches, sales batches and single tickets with known figures, written
// on MainConnection (which the test has opened on a database with the system
// and ticket tables).
namespace ticketfixture {

struct Batch
{
    QString csno, type, dscp, store, first, last, date, valid, remark;
    int count = 0;
};

bool exec(const QString &sql, QString *error = nullptr);
// The ticket types and stores a saved batch may name, as the pickers list
// them. A type's name is the fixtures' own: GT 禮券, CG 折價券, else the code
// followed by 券.
inline const QStringList standardTypes{QStringLiteral("GT"), QStringLiteral("CG")};
inline const QStringList standardStores{QStringLiteral("A01"), QStringLiteral("A02"),
                                        QStringLiteral("B01")};
bool insertCodes(const QStringList &types = standardTypes,
                 const QStringList &stores = standardStores, QString *error = nullptr);
QString typeName(const QString &type);
bool insertBatch(const Batch &batch, QString *error = nullptr);
// Single tickets of a batch, all sold on one day; the first `returned` of
// them were taken back by store B01, the next `nullStore` have no taking-back
// store at all (NULL), the rest an empty one.
bool insertTickets(const QString &csno, const QString &type, const QStringList &numbers,
                   int returned = 0, int nullStore = 0, QString *error = nullptr);
// Numbers prefix + n for n in [from, to], zero-padded to width digits.
QStringList numbers(const QString &prefix, int from, int to, int width);

// Seven batches, listed in this order by batch number:
//   20260101-001 GT GT00001..GT00100 A01 2026-01-01: 100 issued, 10 sold, 4 returned
//                (one more sold ticket has no taking-back store: not returned)
//   20260101-002 GT GT00101..GT00300 A02 2026-01-01: 200 issued, 0 sold; three tickets
//                of its number under type CG and two beyond its range
//   20260102-001 CG CG00001..CG00300 B01 2026-01-02: 300 issued, 50 sold, 20 returned
//   20260103-001 MV MV0001..MV0100   B01 2026-01-03: 100 issued, all 100 sold
//   20260103-002 MV MV0101..MV0200   C01 2026-01-03: 100 issued, 99 sold
//   20260104-001 XX 0001..0100       C01 2026-01-04: 100 issued; tickets 001 and 0050
//                lie in the range as texts, 0101 and 1 do not: 2 sold
//   20260105-001 GT GT01001..GT01500 A01 2026-01-05: 500 issued, 120 sold, 30 returned
// Totals: 1400 issued, 381 sold, 54 returned, 1019 in stock.
// Sales batches of 20260101-001: S1 GT00001..GT00010 inside the range, S2
// GT00095..GT00105 sticking out of it.
bool fillStandard(QString *error = nullptr);
// The standard batches, plus 20260106-001 CG GT00041..GT00060 at B02 (another type
// over part of the first batch's numbers), and the sold GT00007 with a deletion
// mark "D" and the remark 補發.
bool fillLookup(QString *error = nullptr);

} // namespace ticketfixture
