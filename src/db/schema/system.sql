/*
  System database MAIN.FDB: what all fiscal years of one firm share.
  Creates FIRM (firm data and system settings), YEARS (fiscal years), BRANCH,
  SUSERS (users and their rights), REPINFO (per-user print settings), SMSPROV
  (text-message provider account), EINVUNIT and EINVDOC (the electronic invoices' signing unit and
  signed documents) and the report-parameter work table ZGT_PARAM.
  Flags are one-character texts "T" / "F", money is NUMERIC(18,2).
*/

-- The firm and its system settings: exactly one row.
CREATE TABLE FIRM (
  FIRMNAME   VARCHAR(60),
  ADDR       VARCHAR(50),
  TEL        VARCHAR(22),
  TEL1       VARCHAR(22),
  REGTELNO   VARCHAR(20),
  LOGO       BLOB SUB_TYPE BINARY,
  LOGO2      BLOB SUB_TYPE BINARY,
  LOGO3      BLOB SUB_TYPE BINARY,
  SYSBAK     VARCHAR(10),
  ACCTTYPE   VARCHAR(3),
  ACCTTYP2   VARCHAR(3),
  ACCTNO1    VARCHAR(9),
  ACCTNO2    VARCHAR(9),
  ACCTNO3    VARCHAR(9),
  ACCTNO4    VARCHAR(9),
  ACCTNO5    VARCHAR(9),
  ACCTNO6    VARCHAR(9),
  ACCTNO7    VARCHAR(9),
  ACCTNO8    VARCHAR(9),
  ACCT1      VARCHAR(9),
  ACCT2      VARCHAR(9),
  ACCT3      VARCHAR(9),
  TRNSEQ     VARCHAR(1),
  ISSALR     VARCHAR(1),
  NQIN       VARCHAR(1),
  NQOUT      VARCHAR(1),
  NQSLD      VARCHAR(1),
  NQRET      VARCHAR(1),
  DQIN       VARCHAR(1),
  DQOUT      VARCHAR(1),
  DQSLD      VARCHAR(1),
  DQRET      VARCHAR(1),
  NRVNO      VARCHAR(1),
  NPVNO      VARCHAR(1),
  NNOTC      VARCHAR(1),
  DRVNO      VARCHAR(1),
  DPVNO      VARCHAR(1),
  DNOTC      VARCHAR(1),
  RVPOST     VARCHAR(1),
  PVPOST     VARCHAR(1),
  AUPOST     VARCHAR(1),
  QRETINV    VARCHAR(1),
  HIDEDIS    VARCHAR(1),
  XQSEL      VARCHAR(1),
  XQISS      VARCHAR(1),
  LINKART    VARCHAR(1),
  COSTPR     SMALLINT,
  SELUNIT    SMALLINT,
  ARTNUM     SMALLINT,
  SELFORM    SMALLINT,
  PHEADER    VARCHAR(1),
  VATPER     DOUBLE PRECISION,
  TAXCODE    VARCHAR(20),
  BUILDNO    VARCHAR(10),
  STREETNM   VARCHAR(40),
  STREETNME  VARCHAR(40),
  DISTRICT   VARCHAR(40),
  DISTRICTE  VARCHAR(40),
  CITY       VARCHAR(20),
  CITYE      VARCHAR(20),
  COUNTRY    VARCHAR(40),
  COUNTRYE   VARCHAR(40),
  PCODE      VARCHAR(10),
  ADDRN2     VARCHAR(10),
  OTHERID    VARCHAR(40),
  GDATE      DATE,
  HDATE      DATE,
  BCTOP      SMALLINT,
  BCLEFT     SMALLINT,
  BCHEIGHT   SMALLINT,
  BCMODULE   SMALLINT,
  BCTYPE     SMALLINT,
  BCANGEL    DOUBLE PRECISION,
  BCCHKSUM   VARCHAR(1),
  BCUSE      VARCHAR(1),
  BCTITLE    VARCHAR(25),
  FAX        INTEGER,
  CLNTCODE   SMALLINT,
  LBDATE     DATE,
  LTRDATE    DATE,
  OPT01      VARCHAR(1),
  OPT02      VARCHAR(1),
  OPT03      VARCHAR(1),
  OPT04      VARCHAR(1),
  OPT05      VARCHAR(1)
);

-- Fiscal years of the firm, each names its year database AC<CYEAR>.FDB.
CREATE TABLE YEARS (
  CYEAR      SMALLINT NOT NULL,
  FORYR      VARCHAR(10),
  CONSTRAINT PK_YEARS PRIMARY KEY (CYEAR)
);

-- A new year being opened through a server, from just before its database is made until it is
-- registered in YEARS (or given up): what tells the next run that a database it finds under the
-- year's name was left by a run that was killed.
CREATE TABLE NEWYR (
  CYEAR      SMALLINT NOT NULL,
  STARTED    TIMESTAMP,
  CONSTRAINT PK_NEWYR PRIMARY KEY (CYEAR)
);

-- The branch operating this installation: one row.
CREATE TABLE BRANCH (
  BRNO       VARCHAR(4),
  BRNAME     VARCHAR(20),
  NOTES      VARCHAR(80),
  INVSNO     VARCHAR(1),
  SALESV     VARCHAR(1),
  MACTNO1    VARCHAR(5),
  MACTNO2    VARCHAR(5),
  ACCT1      VARCHAR(9),
  ACCT2      VARCHAR(9),
  ACCT3      VARCHAR(9)
);

-- Users, their passwords and their sixty right flags (T01..T30, R01..R30).
CREATE TABLE SUSERS (
  USERNM     VARCHAR(12) NOT NULL,
  USERID     VARCHAR(6),   -- a password as typed, in rows from before PWHASH; emptied at login
  T01 VARCHAR(1), T02 VARCHAR(1), T03 VARCHAR(1), T04 VARCHAR(1), T05 VARCHAR(1),
  T06 VARCHAR(1), T07 VARCHAR(1), T08 VARCHAR(1), T09 VARCHAR(1), T10 VARCHAR(1),
  T11 VARCHAR(1), T12 VARCHAR(1), T13 VARCHAR(1), T14 VARCHAR(1), T15 VARCHAR(1),
  T16 VARCHAR(1), T17 VARCHAR(1), T18 VARCHAR(1), T19 VARCHAR(1), T20 VARCHAR(1),
  T21 VARCHAR(1), T22 VARCHAR(1), T23 VARCHAR(1), T24 VARCHAR(1), T25 VARCHAR(1),
  T26 VARCHAR(1), T27 VARCHAR(1), T28 VARCHAR(1), T29 VARCHAR(1), T30 VARCHAR(1),
  R01 VARCHAR(1), R02 VARCHAR(1), R03 VARCHAR(1), R04 VARCHAR(1), R05 VARCHAR(1),
  R06 VARCHAR(1), R07 VARCHAR(1), R08 VARCHAR(1), R09 VARCHAR(1), R10 VARCHAR(1),
  R11 VARCHAR(1), R12 VARCHAR(1), R13 VARCHAR(1), R14 VARCHAR(1), R15 VARCHAR(1),
  R16 VARCHAR(1), R17 VARCHAR(1), R18 VARCHAR(1), R19 VARCHAR(1), R20 VARCHAR(1),
  R21 VARCHAR(1), R22 VARCHAR(1), R23 VARCHAR(1), R24 VARCHAR(1), R25 VARCHAR(1),
  R26 VARCHAR(1), R27 VARCHAR(1), R28 VARCHAR(1), R29 VARCHAR(1), R30 VARCHAR(1),
  PWHASH     VARCHAR(120), -- the salted hash of the password (core/Passwords.h)
  PWFAILS    SMALLINT,      -- wrong passwords in a row
  PWFAILAT   TIMESTAMP,     -- the last of them
  CONSTRAINT PK_SUSERS PRIMARY KEY (USERNM)
);

-- Print settings of each user (margins in inches), one row per user name.
CREATE TABLE REPINFO (
  USERNM     VARCHAR(12) NOT NULL,
  TMAR       DOUBLE PRECISION,
  LMAR       DOUBLE PRECISION,
  RVTMAR     DOUBLE PRECISION,
  RVLMAR     DOUBLE PRECISION,
  RVPRNT     VARCHAR(60),
  INVPRNNO   SMALLINT,
  DEPRTYPE   SMALLINT,
  LDATE      DATE,
  LBDATE     DATE,
  CONSTRAINT PK_REPINFO PRIMARY KEY (USERNM)
);

-- The account of the firm at the text-message provider: one row.
CREATE TABLE SMSPROV (
  UNAME      VARCHAR(15) NOT NULL,
  PWORD      VARCHAR(20),
  FIRMN      VARCHAR(11),
  TITLE      VARCHAR(20),
  CONSTRAINT PK_SMSPROV PRIMARY KEY (UNAME)
);

-- The firm's electronic-invoice signing unit: one row (UNITID 1). Its key and certificates, the
-- environment it is onboarded in, and the head of the chain of its documents: the last counter
-- taken (ICV) and the last document's hash (PIH).
CREATE TABLE EINVUNIT (
  UNITID     INTEGER NOT NULL,
  UNITNAME   VARCHAR(64),
  SERIAL     VARCHAR(200),
  ENVIRON    VARCHAR(12),
  PHASE2     CHAR(1) DEFAULT 'F',
  TESTCERT   CHAR(1) DEFAULT 'F',
  PRIVKEY    BLOB SUB_TYPE TEXT,
  CSR        BLOB SUB_TYPE TEXT,
  CERT       BLOB SUB_TYPE TEXT,
  TOKEN      BLOB SUB_TYPE TEXT,
  SECRET     VARCHAR(200),
  COMPCERT   BLOB SUB_TYPE TEXT,
  COMPTOKEN  BLOB SUB_TYPE TEXT,
  COMPSECRET VARCHAR(200),
  COMPREQID  VARCHAR(40),
  CERTEXP    TIMESTAMP,
  ENDPOINT   VARCHAR(300),
  ONBSTATE   VARCHAR(20),
  ICV        BIGINT DEFAULT 0 NOT NULL,
  PIH        VARCHAR(100),
  CONSTRAINT PK_EINVUNIT PRIMARY KEY (UNITID)
);

-- Every signed document: its counter in the unit's chain, the year, kind and number of the
-- document, its hash and the hash it chains to, the XML exactly as hashed and sent, the
-- authority's cleared XML and messages, and its state in the queue (PENDING, REPORTED, CLEARED,
-- WARNINGS, REJECTED). A row is written with its document and never rewritten but for its state.
CREATE TABLE EINVDOC (
  UNITID     INTEGER NOT NULL,
  ICV        BIGINT NOT NULL,
  FYEAR      VARCHAR(4) NOT NULL,
  KIND       VARCHAR(8) NOT NULL,
  DOCNO      INTEGER NOT NULL,
  UUID       VARCHAR(36) NOT NULL,
  SIMPL      CHAR(1) NOT NULL,
  TESTDOC    CHAR(1) DEFAULT 'F',
  IHASH      VARCHAR(100) NOT NULL,
  PIH        VARCHAR(100) NOT NULL,
  QR         VARCHAR(2000),
  XML        BLOB SUB_TYPE BINARY NOT NULL,
  CLEARED    BLOB SUB_TYPE BINARY,
  STATUS     VARCHAR(12) NOT NULL,
  MESSAGES   BLOB SUB_TYPE TEXT,
  TRIES      INTEGER DEFAULT 0 NOT NULL,
  CREATED    TIMESTAMP,
  SENTAT     TIMESTAMP,
  CONSTRAINT PK_EINVDOC PRIMARY KEY (UNITID, ICV)
);
CREATE UNIQUE INDEX IX_EINVDOC_DOC ON EINVDOC (FYEAR, KIND, DOCNO);
CREATE INDEX IX_EINVDOC_STATUS ON EINVDOC (STATUS);

-- The server's scheduled upkeep (the nightly backup, the electronic invoices' sending): each job's
-- last run, whether it went well, and the last time it did, for the administrator's login to show.
CREATE TABLE UPKEEP (
  JOB        VARCHAR(20) NOT NULL,
  LASTRUN    TIMESTAMP,
  LASTOK     TIMESTAMP,
  OK         CHAR(1),
  MESSAGE    VARCHAR(1000),
  CONSTRAINT PK_UPKEEP PRIMARY KEY (JOB)
);

-- Work table: the report parameters of this connection (one row is used).
CREATE GLOBAL TEMPORARY TABLE ZGT_PARAM (
  TRNO       INTEGER,
  ACTRNO     INTEGER,
  TRDATE     DATE,
  ACCTNO1    VARCHAR(9),
  ACCTNO2    VARCHAR(9),
  MACTNO1    VARCHAR(5),
  MACTNO2    VARCHAR(5),
  ACCTTYPE   VARCHAR(3),
  ITEMNO1    VARCHAR(14),
  ITEMNO2    VARCHAR(14),
  ARTNO      VARCHAR(2),
  SALRID     VARCHAR(3),
  DATE1      DATE,
  DATE2      DATE,
  MNTH1      VARCHAR(7),
  MNTH2      VARCHAR(7),
  DEPRTYPE   SMALLINT
) ON COMMIT PRESERVE ROWS;
