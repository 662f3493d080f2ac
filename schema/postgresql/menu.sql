-- Users and rights of the suite's menu database (PostgreSQL).

CREATE TABLE IF NOT EXISTS ID_User (
    UserID   VARCHAR(20) PRIMARY KEY,
    UserName VARCHAR(40),
    GrpID    VARCHAR(20),
    FileDate TIMESTAMP
);

CREATE TABLE IF NOT EXISTS ID_Right (
    GrpID  VARCHAR(20) NOT NULL,
    APID   VARCHAR(20) NOT NULL,
    ProgID VARCHAR(20) NOT NULL,
    RFlag  VARCHAR(1),
    AFlag  VARCHAR(1),
    QFlag  VARCHAR(1),
    UFlag  VARCHAR(1),
    DFlag  VARCHAR(1),
    PFlag  VARCHAR(1),
    PRIMARY KEY (GrpID, APID, ProgID)
);
