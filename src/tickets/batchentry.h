// normalTicketNumber, checkedDate, isNumberText, ticketTypePickSQL, storePickSQL, ktwValidDate,
// rowMarkAfterEdit, usageDetailSQL: what the data page's fields do with their entries, without
// a window.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A ticket number as it is kept: blanks at both ends removed, letters upper-cased.
QString normalTicketNumber(const QString &text);

// A typed date as the field keeps it: with its separators (dateAddSep) when it
// is a date in the user's format (DBDateSave), nothing when it is none. A
// blank text is kept as it is.
std::optional<QString> checkedDate(const QString &text);
inline const QString dateFormatError = QStringLiteral("日期格式錯誤");

// Whether a price text reads as a number.
bool isNumberText(const QString &text);
inline const QString numberOnlyError = QStringLiteral("只能輸入數字..");

// The ticket types of xxCODE, for the code picker.
QString ticketTypePickSQL();
// The stores, for the list picker.
QString storePickSQL();

// The validity date of a KTW issue date: three calendar months later (the
// last day of a shorter month), less one day.
QDate ktwValidDate(const QDate &issueDate);

// The row mark of an item-grid row after one of its cells was edited.
int rowMarkAfterEdit(int mark);

// The single tickets of an issue batch with the remark of their sales batch.
QString usageDetailSQL(const QString &csno, const QString &tkNoB, const QString &tkNoE,
                       const QString &tkType);
inline const QString usageDetailTitles =
    QStringLiteral("券號|售出店別|售出日|回收店別|回收日|| 備 註 | 銷售備註");
