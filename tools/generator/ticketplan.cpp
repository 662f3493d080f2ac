// makeTicketPlan, ticketNumber, Random: issue batches, their number ranges,
// how many of each are sold and in which sales runs.

#include "ticketplan.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace generator {

// Each call advances the state and scrambles it, so one seed always yields the same sequence.
quint64 Random::next()
{
    // splitmix64
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Digits are collected lowest first, then appended in reverse after the zero padding: prefix "GT",
// seq 42, width 5 gives "GT00042"; wider numbers are not cut, and seq 0 still yields "0" because
// of the do-while.
QByteArray ticketNumber(const QByteArray &prefix, qint64 seq, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + seq % 10);
        seq /= 10;
    } while (seq > 0 && n < 24);
    QByteArray out;
    out.reserve(prefix.size() + std::max(width, n));
    out.append(prefix);
    for (int i = n; i < width; ++i)
        out.append('0');
    while (n > 0)
        out.append(digits[--n]);
    return out;
}

namespace {

QList<TicketTypeCode> typeCodes(int count)
{
    const TicketTypeCode known[] = {
        {QStringLiteral("GT"), QStringLiteral("禮券"), 500, 24},
        {QStringLiteral("CG"), QStringLiteral("折價券"), 100, 6},
        {QStringLiteral("MV"), QStringLiteral("電影票"), 250, 12},
        {QStringLiteral("PK"), QStringLiteral("停車券"), 50, 12},
        {QStringLiteral("FD"), QStringLiteral("餐券"), 300, 12},
        {QStringLiteral("BK"), QStringLiteral("書券"), 200, 24},
    };
    QList<TicketTypeCode> types;
    // Past the six fixed types the code is T plus a two-digit index, e.g. i = 6 gives "T07",
    // priced 100 and valid 12 months.
    for (int i = 0; i < count; ++i) {
        if (i < int(std::size(known)))
            types.append(known[i]);
        else
            types.append({QStringLiteral("T%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                          QStringLiteral("票券%1").arg(i + 1), 100, 12});
    }
    return types;
}

QList<StoreRow> storeRows(int count)
{
    static const char *const places[] = {
        "台北總", "板橋", "新莊", "三重", "中和", "永和", "新店", "士林", "內湖", "南港",
        "基隆",   "桃園", "中壢", "新竹", "竹北", "苗栗", "台中", "豐原", "大里", "彰化",
        "員林",   "南投", "斗六", "嘉義", "台南", "永康", "新營", "高雄", "鳳山", "岡山",
        "屏東",   "潮州", "宜蘭", "羅東", "花蓮", "台東", "澎湖", "金門", "馬祖", "埔里"};
    QList<StoreRow> stores;
    for (int i = 0; i < count; ++i) {
        // The zone letter changes every ten stores and the number runs 01..10 within it: i = 0
        // gives "A01", i = 10 gives "B01"; from store 260 on the numbers restart at A with 11..20,
        // so ids stay distinct.
        const QChar zone = QChar(u'A' + (i / 10) % 26);
        StoreRow s;
        s.id =
            zone + QStringLiteral("%1").arg(i % 10 + 1 + (i / 260) * 10, 2, 10, QLatin1Char('0'));
        s.name = i < int(std::size(places)) ? QString::fromUtf8(places[i]) + QStringLiteral("店")
                                            : QStringLiteral("分店") + s.id;
        s.zone = zone;
        s.listNo = i % 10 + 1;
        stores.append(s);
    }
    return stores;
}

// The letters after the type code that start a new number series: "", "A" ..
// "Z", "AA" ..; letters only, so no two series overlap as texts.
QByteArray seriesPrefix(const QString &code, int series)
{
    QByteArray letters;
    // Bijective base 26, hence the n - 1: series 26 gives "Z", series 27 gives "AA", and series 0
    // adds no letters.
    for (int n = series; n > 0; n = (n - 1) / 26)
        letters.prepend(char('A' + (n - 1) % 26));
    return code.toLatin1() + letters;
}

QString batchNumber(const QDate &day, int n)
{
    const QString dayPart = day.toString(QStringLiteral("yyyyMMdd"));
    // Both forms are twelve characters: 2022-01-03 with n = 7 gives "20220103-007", with n = 1005
    // "202201031005".
    return n < 1000 ? dayPart + QStringLiteral("-%1").arg(n, 3, 10, QLatin1Char('0'))
                    : dayPart + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Splits total into parts of at least minimum each, at random.
std::vector<qint64> split(Random &rng, qint64 total, int parts, qint64 minimum)
{
    // Each part starts at minimum; the rest is shared by random weights with rounding down, and
    // the units lost to rounding go one at a time to random parts. E.g. total 10, 3 parts, minimum
    // 1: rest 7, weights 1, 1, 2 give 1, 1, 3, and 2 more units are scattered.
    std::vector<qint64> out(parts, minimum);
    qint64 rest = total - minimum * parts;
    if (parts == 0 || rest <= 0)
        return out;
    std::vector<qint64> weights(parts);
    for (qint64 &w : weights)
        w = rng.between(1, 1000);
    const qint64 sum = std::accumulate(weights.begin(), weights.end(), qint64(0));
    qint64 given = 0;
    for (int i = 0; i < parts; ++i) {
        const qint64 part = rest * weights[i] / sum;
        out[i] += part;
        given += part;
    }
    for (qint64 left = rest - given; left > 0; --left)
        ++out[rng.below(parts)];
    return out;
}

} // namespace

bool makeTicketPlan(const Scale &scale, int seqLens, TicketPlan *plan, QString *error)
{
    auto fail = [error](const QString &text) {
        *error = text;
        return false;
    };
    if (scale.batches < 1 || scale.sales < 0 || scale.tickets < 0 || scale.types < 1 ||
        scale.stores < 1 || scale.returnedPercent < 0 || scale.returnedPercent > 100)
        return fail(QStringLiteral("scale out of range"));
    if (scale.sales > scale.tickets)
        return fail(QStringLiteral("more sales batches than tickets"));
    if (scale.tickets > 0 && scale.sales == 0)
        return fail(QStringLiteral("tickets need at least one sales batch"));
    if (seqLens < 3 || seqLens > 9)
        return fail(QStringLiteral("sequence length %1 is outside 3..9").arg(seqLens));

    // All draws come from this one generator in a fixed order, so reordering or adding a draw
    // changes every later value for a given seed.
    Random rng(scale.seed);
    *plan = TicketPlan();
    plan->seqLens = seqLens;
    plan->types = typeCodes(scale.types);
    plan->stores = storeRows(scale.stores);
    const qint64 maxSeq = [seqLens] {
        qint64 m = 1;
        for (int i = 0; i < seqLens; ++i)
            m *= 10;
        return m - 1;
    }();

    // Issue days: a data take-over day with more than a thousand batches (so
    // both forms of the batch number occur), then 5 to 35 batches a working day.
    const QDate firstDay(2022, 1, 3);
    {
        int left = scale.batches;
        QDate day = firstDay;
        // The take-over day only appears with at least 2000 batches, leaving 995 or more for
        // working days; Sundays get none, and the last day may get fewer than five.
        if (left >= 2000) {
            plan->batchesPerDay.append({day, 1005});
            left -= 1005;
            day = day.addDays(1);
        }
        while (left > 0) {
            if (day.dayOfWeek() != Qt::Sunday) {
                const int n = int(std::min<qint64>(left, rng.between(5, 35)));
                plan->batchesPerDay.append({day, n});
                left -= n;
            }
            day = day.addDays(1);
        }
    }

    // Batch sizes in round numbers, about four times the tickets sold per
    // batch on average so plenty stays in stock.
    static const int sizes[] = {100, 200, 250, 500, 1000, 2000};
    static const int sizeWeights[] = {20, 20, 15, 25, 15, 5}; // mean 472.5
    // With the defaults 4 × 2000000 / 20000 / 472.5 ≈ 0.85 rounds to 1; at 20000000 tickets the
    // factor is 8.
    const qint64 factor =
        std::max<qint64>(1, qRound64(4.0 * double(scale.tickets) / scale.batches / 472.5));
    auto drawSize = [&] {
        qint64 r = rng.below(100);
        int i = 0;
        // The weights add up to 100, so r 0..19 picks 100, 20..39 picks 200, and so on; the cap at
        // half of maxSeq lets any batch fit a fresh series.
        while (r >= sizeWeights[i]) {
            r -= sizeWeights[i];
            ++i;
        }
        return std::min<qint64>(sizes[i] * factor, maxSeq / 2);
    };

    const int typeWeightSum = scale.types * (scale.types + 1) / 2;
    struct Series
    {
        int series = 0;
        qint64 next = 1;
    };
    QList<Series> series(scale.types);
    plan->batches.reserve(scale.batches);
    for (const auto &[day, count] : std::as_const(plan->batchesPerDay)) {
        for (int n = 1; n <= count; ++n) {
            IssueBatch b;
            b.csno = batchNumber(day, n);
            b.date = day;
            qint64 r = rng.below(typeWeightSum);
            b.type = 0;
            // Type t has weight types - t, so earlier types are commoner: with 3 types the sum is
            // 6, r 0..2 gives type 0, r 3..4 type 1, r 5 type 2.
            while (r >= scale.types - b.type) {
                r -= scale.types - b.type;
                ++b.type;
            }
            // About 30% of batches belong to store 0.
            b.store = rng.chance(30) ? 0 : int(rng.below(scale.stores));
            b.count = drawSize();
            // Numbers skipped between batches: lost, destroyed or kept back.
            Series &s = series[b.type];
            const qint64 gap = rng.chance(35) ? rng.between(1, 20) * 100 : 0;
            qint64 start = s.next + gap;
            // A batch that would pass maxSeq starts the type's next letter series at 1 and drops
            // the gap; the size cap guarantees it fits there.
            if (start + b.count - 1 > maxSeq) {
                ++s.series;
                start = 1;
            }
            b.prefix = seriesPrefix(plan->types[b.type].code, s.series);
            b.firstSeq = start;
            s.next = start + b.count;
            b.validDate = day.addMonths(plan->types[b.type].validMonths);
            b.remark = int(rng.below(8));
            plan->issued += b.count;
            plan->batches.push_back(b);
        }
    }

    // How much each batch sold: some sold out, some untouched, the rest partly.
    const int batchCount = int(plan->batches.size());
    enum Kind { SoldOut, None, Partly };
    std::vector<Kind> kind(batchCount);
    for (int i = 0; i < batchCount; ++i) {
        const qint64 r = rng.below(100);
        // About 8% sold out, 12% untouched and 80% partly sold.
        kind[i] = r < 8 ? SoldOut : r < 20 ? None : Partly;
    }
    // With three or more batches these fixed positions guarantee one batch of each kind.
    if (batchCount >= 3) {
        kind[batchCount / 3] = SoldOut;
        kind[batchCount / 3 + 1] = None;
        kind[batchCount / 3 + 2] = Partly;
    }
    qint64 soldOut = 0;
    for (int i = 0; i < batchCount; ++i)
        if (kind[i] == SoldOut)
            soldOut += plan->batches[i].count;
    // Sold-out batches may take at most half the tickets; others turn partly sold until they fit,
    // but the forced one at batchCount / 3 stays.
    for (int i = 0; i < batchCount && soldOut > scale.tickets / 2; ++i) {
        if (kind[i] == SoldOut && i != batchCount / 3) {
            kind[i] = Partly;
            soldOut -= plan->batches[i].count;
        }
    }
    // Only the forced batch can remain here; if it alone exceeds all tickets it is sold partly
    // too.
    if (soldOut > scale.tickets) {
        kind[batchCount / 3] = Partly;
        soldOut = 0;
    }
    auto capacity = [&] {
        qint64 c = 0;
        for (int i = 0; i < batchCount; ++i)
            if (kind[i] == Partly)
                c += plan->batches[i].count - 1;
        return c;
    };
    qint64 rest = scale.tickets - soldOut;
    qint64 room = capacity();
    for (int i = 0; i < batchCount && rest > room; ++i) {
        // Untouched batches other than the forced one become partly sold until the remaining
        // tickets fit.
        if (kind[i] == None && i != batchCount / 3 + 1) {
            kind[i] = Partly;
            room += plan->batches[i].count - 1;
        }
    }
    if (rest > room)
        return fail(QStringLiteral("%1 tickets do not fit %2 issued; add batches")
                        .arg(scale.tickets)
                        .arg(plan->issued));
    {
        std::vector<qint64> weight(batchCount, 0);
        qint64 weightSum = 0;
        for (int i = 0; i < batchCount; ++i) {
            if (kind[i] == SoldOut)
                plan->batches[i].sold = plan->batches[i].count;
            if (kind[i] == Partly) {
                // The share grows with the batch's room times a random 5..95, so fill rates vary
                // between batches.
                weight[i] = (plan->batches[i].count - 1) * rng.between(5, 95);
                weightSum += weight[i];
            }
        }
        qint64 given = 0;
        for (int i = 0; i < batchCount && weightSum > 0; ++i) {
            if (kind[i] != Partly)
                continue;
            // The proportional share is rounded down and capped at the room; the loop below makes
            // up the shortfall.
            const qint64 s = std::min<qint64>(plan->batches[i].count - 1,
                                              qint64(double(rest) * weight[i] / weightSum));
            plan->batches[i].sold = s;
            given += s;
        }
        // Round robin over the partly sold batches, adding a random amount up to the space left,
        // until the total reaches rest; it ends because rest does not exceed the room checked
        // above.
        for (int i = 0; rest - given > 0; i = (i + 1) % batchCount) {
            if (kind[i] != Partly)
                continue;
            const qint64 space =
                std::min(rest - given, plan->batches[i].count - 1 - plan->batches[i].sold);
            const qint64 add = space > 1 ? rng.between(1, space) : space;
            plan->batches[i].sold += add;
            given += add;
        }
    }

    // Sales batches: one for every batch that sold something, the others in
    // proportion to the tickets sold.
    int selling = 0;
    for (const IssueBatch &b : plan->batches)
        selling += b.sold > 0 ? 1 : 0;
    if (scale.sales < selling)
        return fail(QStringLiteral("%1 sales batches are fewer than the %2 batches that sell; "
                                   "raise --sales")
                        .arg(scale.sales)
                        .arg(selling));
    {
        const qint64 extra = scale.sales - selling;
        qint64 given = 0;
        for (IssueBatch &b : plan->batches) {
            if (b.sold == 0)
                continue;
            // One sales batch plus a share of the extra in proportion to the tickets sold, but
            // never more runs than tickets, so every run holds at least one: extra 180000, sold
            // 1000 of 2000000 gives 91.
            b.saleCount = 1 + int(std::min<qint64>(b.sold - 1, extra * b.sold / scale.tickets));
            given += b.saleCount - 1;
        }
        // The units lost to rounding go one at a time, from a random start, to batches that can
        // still take another run.
        for (int i = int(rng.below(batchCount)); given < extra; i = (i + 1) % batchCount) {
            IssueBatch &b = plan->batches[i];
            if (b.sold > b.saleCount) {
                ++b.saleCount;
                ++given;
            }
        }
    }

    // Where the sold runs lie: gaps of unsold numbers between them, often
    // none before the first run.
    plan->sales.reserve(scale.sales);
    for (IssueBatch &b : plan->batches) {
        // Set even for batches without sales, so it always gives where the batch's runs would
        // begin in sales.
        b.firstSale = int(plan->sales.size());
        if (b.saleCount == 0)
            continue;
        const std::vector<qint64> runs = split(rng, b.sold, b.saleCount, 1);
        // Runs of at least one ticket add up to sold; one gap before each run plus one after the
        // last add up to the unsold count.
        std::vector<qint64> gaps = split(rng, b.count - b.sold, b.saleCount + 1, 0);
        if (b.count > b.sold && rng.chance(60)) {
            // In about 60% of partly sold batches selling starts at the first number, the leading
            // gap moving to the end.
            gaps.back() += gaps.front();
            gaps.front() = 0;
        }
        qint64 seq = b.firstSeq;
        int offset = int(rng.between(0, 30));
        // Sale days stop the day before validity ends: issued 2022-01-03 and valid 12 months gives
        // 365 days, so at most 364.
        const int lastOffset = int(b.date.daysTo(b.validDate)) - 1;
        for (int i = 0; i < b.saleCount; ++i) {
            seq += gaps[i];
            SaleRun run;
            run.firstSeq = seq;
            run.count = runs[i];
            run.dayOffset = std::min(offset, lastOffset);
            // About 40% of runs are sold at the issuing store.
            run.store = rng.chance(40) ? b.store : int(rng.below(scale.stores));
            run.customer = int(rng.below(1000));
            plan->sales.push_back(run);
            seq += runs[i];
            offset += int(rng.between(0, 20));
        }
    }
    // Rounded to the nearest ticket: 2000000 at 30% gives (60000000 + 50) / 100 = 600000.
    plan->returned = (scale.tickets * scale.returnedPercent + 50) / 100;
    return true;
}

} // namespace generator
