// TKCRecord, ADD_TK_C, UPD_TK_C, buildAddTKCSQL, buildUpdTKCSQL: rows of TK_C.
#pragma once

#include "platform/errinfo.h"

#include <QString>

namespace db {
class Connection;
}

// The in-memory image of one TK_C row as the save routines exchange it.
// Dates are texts in the storage form of DBDateSave.
struct TKCRecord
{
    qint64 RNo = 0;
    QString CSNO;
    QString TKType;
    QString TKDscp;
    QString TKNoB;
    QString TKNoE;
    QString TKDate;
    QString TKValidDate;
    qint64 TKCount = 0;
    qint64 TKCountU = 0;
    qint64 TKCountD = 0;
    double TKPrice = 0;
    QString StoreID;
    QString Remark;
    QString FileDate;
    QString UpdDate;
};

QString buildAddTKCSQL(const TKCRecord &record);
QString buildUpdTKCSQL(const TKCRecord &record);

// Inserts the batch and reads back its new record number into record.RNo.
// A failure comes back in err: the caller traps it under "ADD_TK_C" once its
// transaction has ended.
bool ADD_TK_C(TKCRecord &record, db::Connection &connection, ErrInfo &err);
// Rewrites the batch with record.RNo; FileDate stays, UpdDate becomes now.
// changed receives the rows it changed (0 when the batch is gone); a failure
// comes back in err, for the trap under "UPD_TK_C".
bool UPD_TK_C(const TKCRecord &record, db::Connection &connection, ErrInfo &err,
              int *changed = nullptr);
