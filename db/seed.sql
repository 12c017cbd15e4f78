-- What a fresh database holds, on either engine: run after db/sqlite.sql or
-- db/postgresql.sql.

-- The run-time parameters. RUNONCE 1: the first console user becomes the
-- administrator. Polling periods are in milliseconds, the other periods in
-- seconds (IPWALKTIMEOUT in milliseconds).
INSERT INTO PARAMTR (DBNAME, POLLINTR, POLLINTP, UPDTHRD, RUNONCE, UPDSID,
  AUTOREFRESH, NEXTBOOT, DEFIMAGE, WOLDELAY, WOLMAXRTRY, CLIENTSEC, SWCOMPRESS,
  IMPORTFLAG, IMPTPOLL, SNMPQRYRTRY, SNMPQRYTIMEOUT, SNMPSETCMNT, SNMPGETCMNT,
  IMMDRECONCILE, CLINFOTIMEOUT, RECONCILETIME, IPWALKTIMEOUT, QUBUTTON, QUTIMEOUT)
VALUES ('Tolmira', 1000, 5000, 3, 1, NULL,
  10, 0, 0, 5, 4, 0, 0,
  0, 60, 3, 3, 'private', 'public',
  0, 30, '2000-01-01 02:00:00', 2000, 7, 120);

-- Every audit-log category on.
INSERT INTO LOGOPTIONS (DBNAME, USERPERMISS, SUBNET, CLNTMGRGRPS, LOGCONFIG,
  PARAMETERS, CLNTDISC, CLNTMANADD, CLNTDEL, SWPKGREG, SWPKGSTAT, SWCATSTAT,
  LOGARCH, SCHEDUPD, MODUPD, UPDSTATUS)
VALUES ('Tolmira', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);

-- The six client groups, named like the CLIENTS columns that hold them.
INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, KAVRINGP, USERDESC) VALUES ('group1', 'Group 1', 0, NULL);
INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, KAVRINGP, USERDESC) VALUES ('group2', 'Group 2', 0, NULL);
INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, KAVRINGP, USERDESC) VALUES ('group3', 'Group 3', 0, NULL);
INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, KAVRINGP, USERDESC) VALUES ('group4', 'Group 4', 0, NULL);
INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, KAVRINGP, USERDESC) VALUES ('group5', 'Group 5', 0, NULL);
INSERT INTO GROUPTYPE (GROUPNM, GROUPDSC, KAVRINGP, USERDESC) VALUES ('group6', 'Group 6', 0, NULL);

-- The public view without levels that the first administrator is given.
INSERT INTO CLNTVIEW (VIEWNAME, GROUP1, GROUP2, GROUP3, USERID)
VALUES ('All Clients', NULL, NULL, NULL, NULL);

-- The master repository (number 1), whose share path the set-up fills in.
INSERT INTO SWREPS (SWREPNAME) VALUES ('MASTER');

-- The schema version that the programs require. CONVERTIME takes the time of
-- the insert.
INSERT INTO VERSION (VERSION, COMPATIBLE, SWVERSION) VALUES ('3.02', 0, '3.02');
