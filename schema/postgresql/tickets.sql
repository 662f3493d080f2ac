-- Ticket tables (PostgreSQL): issue batches, sales batches, single tickets.
-- Batch and ticket numbers compare and sort by their bytes (COLLATE "C"), as
-- on every other database of the suite, whatever the database's own collation:
-- ranges of ticket numbers and the order of batch numbers must not change
-- with the server's locale.

CREATE TABLE IF NOT EXISTS TK_C (
    RNo         SERIAL PRIMARY KEY,
    CSNO        VARCHAR(20) COLLATE "C" NOT NULL UNIQUE,
    TKType      VARCHAR(20),
    TKDscp      VARCHAR(60),
    TKNoB       VARCHAR(30) COLLATE "C",
    TKNoE       VARCHAR(30) COLLATE "C",
    TKDate      TIMESTAMP,
    TKValidDate TIMESTAMP,
    TKCount     INTEGER DEFAULT 0,
    TKCountU    INTEGER DEFAULT 0,
    TKCountD    INTEGER DEFAULT 0,
    TKPrice     NUMERIC(12, 2) DEFAULT 0,
    StoreID     VARCHAR(10),
    Remark      VARCHAR(255),
    FileDate    TIMESTAMP,
    UpdDate     TIMESTAMP
);
CREATE INDEX IF NOT EXISTS TK_C_Range ON TK_C (TKType, TKNoB, TKNoE);

CREATE TABLE IF NOT EXISTS TK_H (
    RNo         SERIAL PRIMARY KEY,
    CSNO        VARCHAR(20) COLLATE "C",
    TKBatch     VARCHAR(20),
    TKType      VARCHAR(20),
    TKDscp      VARCHAR(60),
    TKNoB       VARCHAR(30) COLLATE "C",
    TKNoE       VARCHAR(30) COLLATE "C",
    TKDateS     TIMESTAMP,
    StoreID     VARCHAR(10),
    TKValidDate TIMESTAMP,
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
    FileDate    TIMESTAMP,
    UpdDate     TIMESTAMP
);
CREATE INDEX IF NOT EXISTS TK_H_CSNO ON TK_H (CSNO, TKBatch);
-- The sales batch holding a ticket number: the last one of its issue batch
-- and type that starts at or before the number.
CREATE INDEX IF NOT EXISTS TK_H_Range ON TK_H (CSNO, TKType, TKNoB);

CREATE TABLE IF NOT EXISTS TK_I (
    RNo      SERIAL PRIMARY KEY,
    TKNo     VARCHAR(30) COLLATE "C",
    CSNO     VARCHAR(20) COLLATE "C",
    TKBatch  VARCHAR(20),
    TKType   VARCHAR(20),
    TKDateS  TIMESTAMP,
    StoreID  VARCHAR(10),
    TKDateU  TIMESTAMP,
    UStoreID VARCHAR(10) DEFAULT '',
    DelMark  VARCHAR(2),
    TKRemark VARCHAR(255),
    TKPrice  NUMERIC(12, 2) DEFAULT 0,
    CheckNo  VARCHAR(20),
    TKDateE  TIMESTAMP,
    EStoreID VARCHAR(10),
    FileDate TIMESTAMP,
    UpdDate  TIMESTAMP
);
-- The taking-back store rides along, so the sold and returned counts of a
-- batch and of a whole list read this index alone.
CREATE INDEX IF NOT EXISTS TK_I_CSNO ON TK_I (CSNO, TKType, TKNo, UStoreID);
CREATE INDEX IF NOT EXISTS TK_I_TKNo ON TK_I (TKNo);

-- Tables made before the numbers had their collation get it now; the
-- indexes on these columns are rebuilt with them.
DO $$
DECLARE
    c RECORD;
BEGIN
    FOR c IN
        SELECT t.relname AS tab, a.attname AS col, format_type(a.atttypid, a.atttypmod) AS typ
        FROM pg_attribute a
        JOIN pg_class t ON t.oid = a.attrelid
        WHERE t.relnamespace = current_schema()::regnamespace
          AND (t.relname, a.attname) IN (('tk_c', 'csno'), ('tk_c', 'tknob'), ('tk_c', 'tknoe'),
                                         ('tk_h', 'csno'), ('tk_h', 'tknob'), ('tk_h', 'tknoe'),
                                         ('tk_i', 'csno'), ('tk_i', 'tkno'))
          AND a.attcollation <> 'pg_catalog."C"'::regcollation
    LOOP
        EXECUTE format('ALTER TABLE %I ALTER COLUMN %I TYPE %s COLLATE "C"', c.tab, c.col, c.typ);
    END LOOP;
END $$;
