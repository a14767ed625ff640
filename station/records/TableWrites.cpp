/*
 * Runs table writes inside a transaction of the table's connection. The caller's function does the
 * field work, while the beginning, commit and rollback stay here.
 */
#include "records/TableWrites.h"

bool WriteAllOrNone(dataset::Table &table, const std::function<bool()> &change)
{
    dataset::Connection *c = table.GetConnection();
    if (!table.CheckActive() || !c) return false;
    if (!c->Begin()) return false;
    if (change() && c->Commit()) return true;
    c->Rollback();
    // The table may still show rows that the rollback took back, so it reads the file again.
    table.Refresh();
    return false;
}

InsertOutcome InsertNew(dataset::Table &table, const QString &keyFields, const QVariantList &key,
                        const std::function<bool()> &fill)
{
    dataset::Connection *c = table.GetConnection();
    if (!table.CheckActive() || !c) return InsertOutcome::Refused;
    if (!c->Begin()) return InsertOutcome::Refused;
    // The rows as the file holds them while nobody else can write it.
    if (!table.Refresh()) {
        c->Rollback();
        return InsertOutcome::Refused;
    }
    if (table.Locate(keyFields, key)) {
        c->Rollback();
        return InsertOutcome::KeyTaken;
    }
    if (!table.Append() || !fill()) {
        table.Cancel();
        c->Rollback();   // nothing was written: the rows read stay the file's
        return InsertOutcome::Refused;
    }
    if (table.Post() && c->Commit()) return InsertOutcome::Stored;
    c->Rollback();
    // A posted row whose commit failed is in the table but not in the file.
    table.Refresh();
    return InsertOutcome::Refused;
}
