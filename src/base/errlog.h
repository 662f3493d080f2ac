// WriteErrLog, WriteErrLogResult, WriteErrLogQuiet, WriteLog, LimitLogFileSize, LimitErrFileSize:
// the error trap and the log files.
#pragma once

#include "platform/errinfo.h"

#include <QDateTime>
#include <QString>

// The error record of one trapped failure: the time line and lines 2 to 5.
QString errorRecordTimeLine(const QDateTime &when);
QString errorRecordBody(const QString &label, const ErrInfo &error);

// Beeps, appends the record to ErrFile, shows lines 2 to 5 in a warning box,
// resets the mouse pointer.
void WriteErrLog(const QString &label, const ErrInfo &error);
// The same, answering the box's button (always OK).
int WriteErrLogResult(const QString &label, const ErrInfo &error);
// Appends the record only, for routines whose callers decide what is shown.
void WriteErrLogQuiet(const QString &label, const ErrInfo &error);

// Appends "YYYY-MM-DD HH:MM:SS => text" to the file, LogFile when none given.
void WriteLog(const QString &text, const QString &file = {});

// Start-up size limits in kilobytes: a larger action log is kept as ".Bak",
// a larger error log is deleted.
void LimitLogFileSize(int limitKB = 100);
void LimitErrFileSize(int limitKB = 100);
