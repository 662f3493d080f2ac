// xls::Status, xls::Result: how writing a workbook went.
#pragma once

#include <QString>

namespace xls {

// How writing a workbook went; every failure carries a short reason.
enum class Status {
    Ok,
    Unreadable,     // the file cannot be read
    Damaged,        // no compound file, truncated, or records that point nowhere
    OlderThanBiff8, // BIFF5 or older
    Encrypted,      // FILEPASS: the content is scrambled
    NoSheet,        // no worksheet of that name
    TooManyRows,    // the rows would pass row 65,536
    TooManyColumns, // more than 256 columns
    CannotCreate,   // the file cannot be created in its folder
    WriteFailed,    // writing or replacing the file failed
};

struct Result
{
    Status status = Status::Ok;
    QString reason;

    bool ok() const { return status == Status::Ok; }
};

} // namespace xls
