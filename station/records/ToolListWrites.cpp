/*
 * Renames, replaces and appends rows of the tool list. Renaming a machine or an assembly touches
 * many rows and runs in one transaction through WriteAllOrNone; Replace and RenameTool share
 * writeRow for a single row, and Append goes through InsertNew. The caller's record function is
 * called when the row is already in edit or append state, so a failure there must cancel the row.
 * All of them move the table's cursor.
 */
#include "records/ToolListWrites.h"

#include "records/TableFields.h"
#include "records/TableWrites.h"
#include "records/ToolTree.h"

namespace {

namespace F = ToolListFields;
// Put before the old machine name to mark parked rows for a while. No machine in the list may bear
// the resulting name, or RenameMachine would move its rows too.
const QString ParkPrefix = QStringLiteral("£?");

} // namespace

// Stops at the first refused field and leaves the row in its edit state; cancelling is the
// caller's part.
bool WriteToolRecord(dataset::Table &TabLista, const ToolRecordValues &values)
{
    dataset::Table &t = TabLista;
    return t.FieldByName(F::Macchina).SetAsString(values.Macchina) &&
           t.FieldByName(F::Utensile).SetAsString(values.Utensile) &&
           t.FieldByName(F::Attacco).SetAsString(values.Attacco) &&
           t.FieldByName(F::Commento).SetAsString(values.Commento) &&
           t.FieldByName(F::QuotaX).SetAsFloat(values.QuotaX) &&
           t.FieldByName(F::QuotaY).SetAsFloat(values.QuotaY) &&
           t.FieldByName(F::Quantita).SetAsInteger(values.Quantita) &&
           t.FieldByName(F::Modello).SetAsString(values.Modello);
}

namespace {

// The record's values into the current row, in edit or append state; nothing stays half
// written when they do not come or a field refuses one.
bool writeRecord(dataset::Table &t, const ToolListWrites::RecordSource &record)
{
    ToolRecordValues values;
    if (record(values) && WriteToolRecord(t, values)) return true;
    t.Cancel();
    return false;
}

} // namespace

ToolListWrites::Outcome ToolListWrites::CheckAssemblyName(const QString &machine, const QString &assembly)
{
    // With the table closed there is nothing to compare with, and the name counts as free.
    if (!t_.Active()) return Outcome::Done;
    const std::optional<bool> taken = t_.FileHolds(F::MachineAssembly, QVariantList{machine, assembly});
    // No value means that the file could not be read, which is not the same as a free name.
    if (!taken) return Outcome::Refused;
    return *taken ? Outcome::NameTaken : Outcome::Done;
}

ToolListWrites::Outcome ToolListWrites::FindTool(const QString &machine, const QString &assembly, const QString &tool,
                                                 bool readFile)
{
    // A closed table skips the reading, and the search below then gives NotFound.
    if (readFile && t_.Active() && !t_.Refresh()) return Outcome::Refused;
    return LocateToolRecord(t_, machine, assembly, tool) ? Outcome::Done : Outcome::NotFound;
}

ToolListWrites::Outcome ToolListWrites::RenameMachine(const QString &machine, const QString &assembly,
                                                      const QString &newMachine, bool &parked)
{
    parked = false;
    const QString parkedName = ParkPrefix + machine;
    auto locateOld = [&] {
        return assembly.isEmpty() ? t_.Locate(F::Macchina, machine)
                                  : t_.Locate(F::MachineAssembly, QVariantList{machine, assembly});
    };
    const bool written = WriteAllOrNone(t_, [&] {
        if (!t_.Refresh()) return false;   // every row of the machine the file holds
        // Each pass searches afresh, since a posted row has another machine name and no longer
        // answers the search. A clash takes two passes. Say M1 becomes M2 and both hold assembly
        // A, tool T: the first pass parks M2's row as £?M1, the second finds M1's row again and
        // moves it to M2.
        while (locateOld()) {
            const QString a = t_.FieldByName(F::Assieme).AsString();
            const QString u = t_.FieldByName(F::Utensile).AsString();
            if (t_.Locate(F::ToolKey, QVariantList{newMachine, a, u})) {
                t_.Edit();
                t_.FieldByName(F::Macchina).SetAsString(parkedName);
                parked = true;
            } else {
                // The search for the new machine's row came in between, so the old row is made
                // current by its full key before the edit.
                t_.Locate(F::ToolKey, QVariantList{machine, a, u});
                t_.Edit();
                t_.FieldByName(F::Macchina).SetAsString(newMachine);
            }
            if (!t_.Post()) return false;
        }
        // The parked rows go back under the old name.
        while (t_.Locate(F::Macchina, parkedName)) {
            t_.Edit();
            t_.FieldByName(F::Macchina).SetAsString(machine);
            if (!t_.Post()) return false;
        }
        return true;
    });
    // After a rollback no row is parked, whatever the loop had set.
    if (!written) parked = false;
    return written ? Outcome::Done : Outcome::Refused;
}

ToolListWrites::Outcome ToolListWrites::RenameAssembly(const QString &machine, const QString &assembly,
                                                       const QString &newAssembly, const RecordSource &record)
{
    const bool written = WriteAllOrNone(t_, [&] {
        // The assembly's record as the panel showed it, then the rest as the file holds it.
        if (t_.Locate(F::ToolKey, QVariantList{machine, assembly, assembly})) {
            t_.Edit();
            if (!writeRecord(t_, record)) return false;
            t_.FieldByName(F::Assieme).SetAsString(newAssembly);
            if (!t_.Post()) return false;
        }
        if (!t_.Refresh()) return false;
        // The loop ends because a posted row has left the old name, so newAssembly must differ
        // from assembly. Of these rows only Assieme changes: tool T1 of A1 becomes T1 of A2.
        while (t_.Locate(F::MachineAssembly, QVariantList{machine, assembly})) {
            t_.Edit();
            t_.FieldByName(F::Assieme).SetAsString(newAssembly);
            if (!t_.Post()) return false;
        }
        return true;
    });
    return written ? Outcome::Done : Outcome::Refused;
}

ToolListWrites::Outcome ToolListWrites::writeRow(const QString &machine, const QString &assembly, const QString &tool,
                                                 const RecordSource &record, const std::function<void()> &more)
{
    if (!LocateToolRecord(t_, machine, assembly, tool)) return Outcome::NotFound;
    t_.Edit();
    if (!writeRecord(t_, record)) return Outcome::Refused;
    // Runs after the record's values, so what it sets wins over them, as Utensile does in
    // RenameTool.
    more();
    return t_.Post() ? Outcome::Done : Outcome::Refused;
}

ToolListWrites::Outcome ToolListWrites::RenameTool(const QString &machine, const QString &assembly, const QString &tool,
                                                   const QString &newName, const RecordSource &record)
{
    return writeRow(machine, assembly, tool, record, [&] {
        // For a tool inside an assembly the new name comes with the record's Utensile. When the
        // two names are equal both fields must change together, or the row would no longer be
        // found as the assembly's own record.
        if (assembly != tool) return;
        t_.FieldByName(F::Assieme).SetAsString(newName);
        t_.FieldByName(F::Utensile).SetAsString(newName);
    });
}

ToolListWrites::Outcome ToolListWrites::Replace(const QString &machine, const QString &assembly, const QString &tool,
                                                const RecordSource &record, const QString &pictureFile)
{
    return writeRow(machine, assembly, tool, record, [&] {
        t_.FieldByName(F::Assieme).SetAsString(assembly);
        t_.FieldByName(F::FileImmagine).SetAsString(pictureFile);
    });
}

ToolListWrites::Outcome ToolListWrites::Append(const QString &machine, const QString &assembly, const QString &tool,
                                               const RecordSource &record, const QString &pictureFile)
{
    // The key is checked with the arguments, but the stored Macchina and Utensile come from the
    // record, so the caller must give the same names in both.
    const InsertOutcome stored = InsertNew(t_, F::ToolKey, QVariantList{machine, assembly, tool}, [&] {
        t_.FieldByName(F::Assieme).SetAsString(assembly);
        if (!writeRecord(t_, record)) return false;
        return t_.FieldByName(F::FileImmagine).SetAsString(pictureFile);
    });
    switch (stored) {
    case InsertOutcome::Stored: return Outcome::Done;
    case InsertOutcome::KeyTaken: return Outcome::NameTaken;
    case InsertOutcome::Refused: break;
    }
    return Outcome::Refused;
}
