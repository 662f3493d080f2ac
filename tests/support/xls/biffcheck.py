#!/usr/bin/python3
"""Checks the record structure of a BIFF8 workbook that readers do not check.

Prints {"problems": [...], "sst": {"total", "unique", "labelsst"}} as JSON.
Checked: record sizes; every BOUNDSHEET points at a BOF; the SST holds
cstUnique strings; EXTSST buckets point at the start of every dsst-th string;
INDEX rows and DBCELL positions; DBCELL offsets lead to each row's first cell;
DIMENSIONS covers every cell; ROW records are not repeated.
"""
import json
import struct
import sys

from xlrd import compdoc

CELLS = {0x0006, 0x00BD, 0x00BE, 0x00D6, 0x0201, 0x0203, 0x0204, 0x0205, 0x027E, 0x00FD}


def records(stream):
    pos = 0
    out = []
    while pos + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, pos)
        out.append((pos, kind, stream[pos + 4:pos + 4 + length]))
        pos += 4 + length
    return out


class SstReader:
    """The SST data as one sequence, continuing into CONTINUE records."""

    def __init__(self, recs, problems):
        self.recs = recs  # (pos, data)
        self.problems = problems
        self.i = 0
        self.off = 0

    def at_end_of_record(self):
        return self.off >= len(self.recs[self.i][1])

    def next_record(self):
        self.i += 1
        self.off = 0

    def here(self):
        return self.recs[self.i][0] + 4 + self.off, 4 + self.off

    def take(self, n):
        out = b""
        while n:
            if self.at_end_of_record():
                self.next_record()
            data = self.recs[self.i][1]
            k = min(n, len(data) - self.off)
            out += data[self.off:self.off + k]
            self.off += k
            n -= k
        return out

    def chars(self, count, wide):
        text = ""
        while count:
            if self.at_end_of_record():
                self.next_record()
                wide = self.take(1)[0] & 1
            data = self.recs[self.i][1]
            unit = 2 if wide else 1
            n = min(count, (len(data) - self.off) // unit)
            raw = data[self.off:self.off + n * unit]
            try:
                text += raw.decode("utf-16-le" if wide else "latin-1")
            except UnicodeDecodeError:
                self.problems.append("string split inside a surrogate pair at %d" % self.recs[self.i][0])
            self.off += n * unit
            count -= n
        return text


def check(path):
    problems = []
    stream = compdoc.CompDoc(open(path, "rb").read(), logfile=open("/dev/null", "w")) \
        .get_named_stream("Workbook")
    recs = records(stream)
    by_pos = {pos: (kind, data) for pos, kind, data in recs}
    for pos, kind, data in recs:
        if len(data) > 8224:
            problems.append("record 0x%04x at %d is %d bytes" % (kind, pos, len(data)))

    sheets = []
    sst_recs = []
    extsst = None
    labelsst = 0
    for i, (pos, kind, data) in enumerate(recs):
        if kind == 0x0085:
            sheets.append(struct.unpack_from("<I", data)[0])
        if kind == 0x00FC and not sst_recs:
            sst_recs.append((pos, data))
            j = i + 1
            while recs[j][1] == 0x003C:
                sst_recs.append((recs[j][0], recs[j][2]))
                j += 1
        if kind == 0x00FF:
            extsst = data
        if kind == 0x00FD:
            labelsst += 1

    for start in sheets:
        if by_pos.get(start, (None,))[0] != 0x0809:
            problems.append("sheet position %d is no BOF" % start)

    sst = {}
    starts = []
    if sst_recs:
        total, unique = struct.unpack_from("<II", sst_recs[0][1])
        reader = SstReader(sst_recs, problems)
        reader.off = 8
        for _ in range(unique):
            if reader.at_end_of_record():
                reader.next_record()
            starts.append(reader.here())
            count, flags = struct.unpack("<HB", reader.take(3))
            runs = struct.unpack("<H", reader.take(2))[0] if flags & 8 else 0
            ext = struct.unpack("<I", reader.take(4))[0] if flags & 4 else 0
            reader.chars(count, flags & 1)
            reader.take(4 * runs + ext)
        if reader.i != len(sst_recs) - 1 or not reader.at_end_of_record():
            problems.append("SST holds more than its %d strings" % unique)
        sst = {"total": total, "unique": unique, "labelsst": labelsst}
    if extsst is not None:
        dsst = struct.unpack_from("<H", extsst)[0]
        if dsst < 8:
            problems.append("EXTSST bucket of %d strings" % dsst)
        buckets = [struct.unpack_from("<IH", extsst, 2 + 8 * k) for k in range((len(extsst) - 2) // 8)]
        expected = starts[::dsst] if dsst else []
        if buckets != expected:
            problems.append("EXTSST buckets %s, strings start at %s" % (buckets[:5], expected[:5]))

    for start in sheets:
        check_sheet(recs, by_pos, start, problems)
    return {"problems": problems, "sst": sst}


def check_sheet(recs, by_pos, start, problems):
    first = next(i for i, r in enumerate(recs) if r[0] == start)
    if struct.unpack_from("<H", recs[first][2], 2)[0] != 0x0010:
        return
    depth = 0
    index = dims = None
    cells = {}
    rows = []
    for pos, kind, data in recs[first + 1:]:
        if kind == 0x0809:
            depth += 1
        elif kind == 0x000A:
            if depth == 0:
                break
            depth -= 1
        if depth:
            continue
        if kind == 0x020B and index is None:
            index = data
        elif kind == 0x0200 and dims is None:
            dims = data
        elif kind == 0x0208:
            rows.append(struct.unpack_from("<H", data)[0])
        elif kind in CELLS:
            row, col = struct.unpack_from("<HH", data)
            last = col
            if kind in (0x00BD, 0x00BE):
                last = struct.unpack_from("<H", data, len(data) - 2)[0]
            cells.setdefault(row, []).append((pos, col, last))
    if len(rows) != len(set(rows)):
        problems.append("sheet at %d repeats ROW records" % start)
    if cells and dims is not None:
        rw_mic, rw_mac, col_mic, col_mac = struct.unpack_from("<IIHH", dims)
        lo_col = min(c for row in cells.values() for _, c, _ in row)
        hi_col = max(l for row in cells.values() for _, _, l in row)
        if rw_mic > min(cells) or rw_mac < max(cells) + 1 or col_mic > lo_col or col_mac < hi_col + 1:
            problems.append("DIMENSIONS %s do not cover the cells" % ((rw_mic, rw_mac, col_mic, col_mac),))
    if index is None:
        return
    rw_mic, rw_mac, ib_xf = struct.unpack_from("<III", index, 4)
    if cells and (rw_mic != min(cells) or rw_mac != max(cells) + 1):
        problems.append("INDEX rows %d-%d, cells in %d-%d" % (rw_mic, rw_mac, min(cells), max(cells) + 1))
    if ib_xf and by_pos.get(ib_xf, (None,))[0] != 0x0055:
        problems.append("INDEX points at no DEFCOLWIDTH")
    covered = set()
    for k in range((len(index) - 16) // 4):
        at = struct.unpack_from("<I", index, 16 + 4 * k)[0]
        kind, data = by_pos.get(at, (None, b""))
        if kind != 0x00D7:
            problems.append("INDEX entry %d points at no DBCELL" % k)
            continue
        first_row = at - struct.unpack_from("<I", data)[0]
        if by_pos.get(first_row, (None,))[0] != 0x0208:
            problems.append("DBCELL at %d points at no ROW" % at)
            continue
        offsets = struct.unpack_from("<%dH" % ((len(data) - 4) // 2), data, 4)
        row_pos = first_row
        cell_pos = first_row + 20
        for n, off in enumerate(offsets):
            row = struct.unpack_from("<H", by_pos[row_pos][1])[0]
            cell_pos += off
            if row in cells:
                if cells[row][0][0] != cell_pos:
                    problems.append("DBCELL at %d misses row %d's first cell" % (at, row))
                covered.add(row)
            row_pos += 20
    missing = set(cells) - covered
    if missing:
        problems.append("rows not reached through INDEX: %s" % sorted(missing)[:5])


if __name__ == "__main__":
    print(json.dumps(check(sys.argv[1])))
