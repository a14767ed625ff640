/*
 * Ties three tables to their connections and opens them on files of one folder. The constructor
 * makes the links that Open relies on; Open then goes through connection strings, connections,
 * tables and sorting. CloseTables leaves the connections open.
 */
#include "records/StationDatabases.h"

#include <QDir>

StationDatabases::StationDatabases()
{
    // The table gets the connection's address; the connections are declared before the tables and
    // so are destroyed after them.
    TabellaUtensili.SetConnection(&DataUtensili);
    TabellaMacchina.SetConnection(&DataMacchina);
    TabellaCosti.SetConnection(&DataCosti);
}

bool StationDatabases::Open(const QString &workDir)
{
    const QDir dir(workDir);
    const auto source = [&](const QString &file) { return QStringLiteral("Data Source=") + dir.filePath(file); };
    // 1
    DataUtensili.SetConnectionString(source(ToolListFile));
    DataCosti.SetConnectionString(source(StoreFile));
    DataMacchina.SetConnectionString(source(MachinesFile));
    // 2
    for (dataset::Connection *c : {&DataUtensili, &DataCosti, &DataMacchina})
        if (!c->Open()) return false;
    // 3
    for (dataset::Table *t : {&TabellaCosti, &TabellaMacchina, &TabellaUtensili})
        if (!t->Open()) return false;
    // 4
    return TabellaUtensili.SetSort(ToolListOrder) && TabellaCosti.SetSort(StoreOrder) &&
           TabellaMacchina.SetSort(MachinesOrder);
}

void StationDatabases::CloseTables()
{
    TabellaCosti.Close();
    TabellaMacchina.Close();
    TabellaUtensili.Close();
}
