#pragma once
// The station's three databases in the work folder: the tool list, the machines archive and
// the tool store, each one connection with one table. The main window owns them; every
// other window works on these same table objects and their current records.
#include "dataset/Dataset.h"

#include <QString>

inline const QString ToolListFile = QStringLiteral("TabLista.mdb");
inline const QString MachinesFile = QStringLiteral("TabMacchine.mdb");
inline const QString StoreFile = QStringLiteral("TabMagazzino.mdb");
inline const QString ToolListOrder = QStringLiteral("Macchina ASC, Assieme ASC, Utensile ASC");
inline const QString MachinesOrder = QStringLiteral("Macchina ASC");
inline const QString StoreOrder = QStringLiteral("Utensile ASC");

class StationDatabases {
public:
    StationDatabases();
    StationDatabases(const StationDatabases &) = delete;
    StationDatabases &operator=(const StationDatabases &) = delete;

    // Connection strings, connections, tables and sort orders, each group in its order. The
    // first failure has been shown in the standard error box and gives false; nothing is
    // created or written.
    bool Open(const QString &workDir);
    // TabellaCosti, TabellaMacchina, TabellaUtensili.
    void CloseTables();

    dataset::Connection DataUtensili, DataMacchina, DataCosti;
    dataset::Table TabellaUtensili{QStringLiteral("TabLista")};
    dataset::Table TabellaMacchina{QStringLiteral("TabMacchine")};
    dataset::Table TabellaCosti{QStringLiteral("TabCosti")};
};
