-- The station's three databases, one table each. Each "-- file:" line starts the statements
-- of one database file; scripts/create-databases.sh and the tests read this file.
-- Texts hold at most 255 characters; decimals are read by the station as 32-bit values.

-- file: TabLista.mdb
CREATE TABLE TabLista (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Assieme VARCHAR(255),
  Attacco VARCHAR(255),
  Commento VARCHAR(255),
  Macchina VARCHAR(255),
  Utensile VARCHAR(255),
  FileImmagine VARCHAR(255),
  QuotaX DECIMAL(28,6),
  QuotaY DECIMAL(28,6),
  Modello VARCHAR(255),
  Quantita INTEGER
);

-- file: TabMacchine.mdb
CREATE TABLE TabMacchine (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Cnc CHAR(255),
  Commento CHAR(255),
  OrigineX DECIMAL(28,6),
  OrigineY DECIMAL(28,6),
  OrigineZ DECIMAL(28,6),
  SpostaX DECIMAL(28,6),
  SpostaY DECIMAL(28,6),
  SpostaZ DECIMAL(28,6),
  Macchina VARCHAR(255)
);

-- file: TabMagazzino.mdb
CREATE TABLE TabCosti (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Utensile CHAR(255),
  Costo DECIMAL(28,6),
  Scorta INTEGER,
  Quantita_attuale INTEGER,
  Fornitore CHAR(255),
  Commento CHAR(255),
  Allerta BOOLEAN,
  FileImmagine VARCHAR(255)
);
