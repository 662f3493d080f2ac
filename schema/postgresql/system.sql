-- System tables of a suite's main database (PostgreSQL).

CREATE TABLE IF NOT EXISTS xxPARAM (
    RNo        SERIAL PRIMARY KEY,
    ParamID    VARCHAR(30) NOT NULL UNIQUE,
    ParamValue VARCHAR(255),
    Remark     VARCHAR(255),
    FileDate   TIMESTAMP,
    UpdDate    TIMESTAMP
);

CREATE TABLE IF NOT EXISTS xxCODE (
    RNo      SERIAL PRIMARY KEY,
    CodeType VARCHAR(20) NOT NULL,
    Code     VARCHAR(20) NOT NULL,
    Dscp     VARCHAR(60),
    Remark   VARCHAR(60) DEFAULT '',
    FileDate TIMESTAMP,
    UpdDate  TIMESTAMP,
    UNIQUE (CodeType, Code)
);

CREATE TABLE IF NOT EXISTS xxNO (
    RNo      SERIAL PRIMARY KEY,
    NoCode   VARCHAR(20) NOT NULL,
    NoBy     VARCHAR(20) NOT NULL,
    NoNext   INTEGER NOT NULL DEFAULT 1,
    FileDate TIMESTAMP,
    UpdDate  TIMESTAMP,
    UNIQUE (NoCode, NoBy)
);

CREATE TABLE IF NOT EXISTS xxAPLOG (
    RNo      SERIAL PRIMARY KEY,
    UserID   VARCHAR(20),
    LoginWS  VARCHAR(255),
    ProgID   VARCHAR(20),
    ActionID VARCHAR(30),
    LogMsg   TEXT,
    Remark   TEXT,
    FileDate TIMESTAMP
);

CREATE TABLE IF NOT EXISTS store (
    RNo       SERIAL PRIMARY KEY,
    StoreID   VARCHAR(10) NOT NULL UNIQUE,
    StoreName VARCHAR(60),
    ZoneNo    VARCHAR(10),
    ListNo    INTEGER DEFAULT 0,
    FileDate  TIMESTAMP,
    UpdDate   TIMESTAMP
);

CREATE TABLE IF NOT EXISTS MATLIST (
    RNo      SERIAL PRIMARY KEY,
    MatNo    VARCHAR(20) NOT NULL,
    MatName  VARCHAR(60),
    MatType  VARCHAR(10),
    FileDate TIMESTAMP,
    UpdDate  TIMESTAMP
);

CREATE TABLE IF NOT EXISTS VIPPointI (
    RNo      SERIAL PRIMARY KEY,
    VIPNo    VARCHAR(15) NOT NULL,
    Point    NUMERIC(12, 2) DEFAULT 0,
    FileDate TIMESTAMP
);

-- Running numbers: hands out the next number of a series and key exactly once.
-- The upsert takes the counter row's lock, so concurrent callers queue on it.
CREATE OR REPLACE FUNCTION getnonext(p_series VARCHAR, p_key VARCHAR)
RETURNS TABLE (pnonext INTEGER, pnonextstr VARCHAR) AS $$
DECLARE
    drawn INTEGER;
BEGIN
    INSERT INTO xxNO AS c (NoCode, NoBy, NoNext, FileDate, UpdDate)
    VALUES (p_series, p_key, 2, now(), now())
    ON CONFLICT (NoCode, NoBy)
    DO UPDATE SET NoNext = c.NoNext + 1, UpdDate = now()
    RETURNING c.NoNext - 1 INTO drawn;
    RETURN QUERY SELECT drawn,
        (p_key || CASE WHEN drawn <= 999 THEN '-' || lpad(drawn::TEXT, 3, '0')
                       ELSE lpad(drawn::TEXT, 4, '0') END)::VARCHAR;
END;
$$ LANGUAGE plpgsql;
