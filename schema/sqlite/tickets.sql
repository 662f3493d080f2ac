-- Ticket tables (SQLite): issue batches, sales batches, single tickets.

CREATE TABLE IF NOT EXISTS TK_C (
    RNo         INTEGER PRIMARY KEY AUTOINCREMENT,
    CSNO        VARCHAR(20) NOT NULL UNIQUE,
    TKType      VARCHAR(20),
    TKDscp      VARCHAR(60),
    TKNoB       VARCHAR(30),
    TKNoE       VARCHAR(30),
    TKDate      DATETIME,
    TKValidDate DATETIME,
    TKCount     INTEGER DEFAULT 0,
    TKCountU    INTEGER DEFAULT 0,
    TKCountD    INTEGER DEFAULT 0,
    TKPrice     NUMERIC(12, 2) DEFAULT 0,
    StoreID     VARCHAR(10),
    Remark      VARCHAR(255),
    FileDate    DATETIME,
    UpdDate     DATETIME
);
CREATE INDEX IF NOT EXISTS TK_C_Range ON TK_C (TKType, TKNoB, TKNoE);

CREATE TABLE IF NOT EXISTS TK_H (
    RNo         INTEGER PRIMARY KEY AUTOINCREMENT,
    CSNO        VARCHAR(20),
    TKBatch     VARCHAR(20),
    TKType      VARCHAR(20),
    TKDscp      VARCHAR(60),
    TKNoB       VARCHAR(30),
    TKNoE       VARCHAR(30),
    TKDateS     DATETIME,
    StoreID     VARCHAR(10),
    TKValidDate DATETIME,
    TKCount     INTEGER DEFAULT 0,
    TKPrice     NUMERIC(12, 2) DEFAULT 0,
    TKAmt       NUMERIC(14, 2) DEFAULT 0,
    TKCust      VARCHAR(60),
    TEL1        VARCHAR(20),
    TEL2        VARCHAR(20),
    Mobile      VARCHAR(20),
    ZIP         VARCHAR(10),
    ADDR1       VARCHAR(60),
    ADDR2       VARCHAR(120),
    Remark      VARCHAR(255),
    FileDate    DATETIME,
    UpdDate     DATETIME
);
CREATE INDEX IF NOT EXISTS TK_H_CSNO ON TK_H (CSNO, TKBatch);
-- The sales batch holding a ticket number: the last one of its issue batch
-- and type that starts at or before the number.
CREATE INDEX IF NOT EXISTS TK_H_Range ON TK_H (CSNO, TKType, TKNoB);

CREATE TABLE IF NOT EXISTS TK_I (
    RNo      INTEGER PRIMARY KEY AUTOINCREMENT,
    TKNo     VARCHAR(30),
    CSNO     VARCHAR(20),
    TKBatch  VARCHAR(20),
    TKType   VARCHAR(20),
    TKDateS  DATETIME,
    StoreID  VARCHAR(10),
    TKDateU  DATETIME,
    UStoreID VARCHAR(10) DEFAULT '',
    DelMark  VARCHAR(2),
    TKRemark VARCHAR(255),
    TKPrice  NUMERIC(12, 2) DEFAULT 0,
    CheckNo  VARCHAR(20),
    TKDateE  DATETIME,
    EStoreID VARCHAR(10),
    FileDate DATETIME,
    UpdDate  DATETIME
);
-- The taking-back store rides along, so the sold and returned counts of a
-- batch and of a whole list read this index alone.
CREATE INDEX IF NOT EXISTS TK_I_CSNO ON TK_I (CSNO, TKType, TKNo, UStoreID);
CREATE INDEX IF NOT EXISTS TK_I_TKNo ON TK_I (TKNo);
