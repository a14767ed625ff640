#include "records/ToolListWrites.h"

#include "records/TableFields.h"
#include "records/ToolTree.h"

namespace {

namespace F = ToolListFields;
const QString ParkPrefix = QStringLiteral("£?");

} // namespace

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

bool WriteAllOrNone(dataset::Table &table, const std::function<bool()> &change)
{
    dataset::Connection *c = table.GetConnection();
    if (!table.CheckActive() || !c) return false;
    if (!c->Begin()) return false;
    if (change() && c->Commit()) return true;
    c->Rollback();
    table.Refresh();
    return false;
}

bool ToolListWrites::HasAssembly(const QString &machine, const QString &assembly)
{
    return t_.Active() && t_.Locate(F::MachineAssembly, QVariantList{machine, assembly});
}

bool ToolListWrites::HasTool(const QString &machine, const QString &assembly, const QString &tool)
{
    return LocateToolRecord(t_, machine, assembly, tool);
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
        while (locateOld()) {
            const QString a = t_.FieldByName(F::Assieme).AsString();
            const QString u = t_.FieldByName(F::Utensile).AsString();
            if (t_.Locate(F::ToolKey, QVariantList{newMachine, a, u})) {
                t_.Edit();
                t_.FieldByName(F::Macchina).SetAsString(parkedName);
                parked = true;
            } else {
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
    if (!written) parked = false;
    return written ? Outcome::Written : Outcome::Refused;
}

ToolListWrites::Outcome ToolListWrites::RenameAssembly(const QString &machine, const QString &assembly,
                                                       const QString &newAssembly, const RecordSource &record)
{
    const bool written = WriteAllOrNone(t_, [&] {
        while (t_.Locate(F::MachineAssembly, QVariantList{machine, assembly})) {
            t_.Edit();
            if (t_.FieldByName(F::Utensile).AsString() == assembly && !writeRecord(t_, record)) return false;
            t_.FieldByName(F::Assieme).SetAsString(newAssembly);
            if (!t_.Post()) return false;
        }
        return true;
    });
    return written ? Outcome::Written : Outcome::Refused;
}

ToolListWrites::Outcome ToolListWrites::RenameTool(const QString &machine, const QString &assembly, const QString &tool,
                                                   const QString &newName, const RecordSource &record)
{
    if (!LocateToolRecord(t_, machine, assembly, tool)) return Outcome::NotFound;
    t_.Edit();
    if (!writeRecord(t_, record)) return Outcome::Refused;
    if (assembly == tool) {
        t_.FieldByName(F::Assieme).SetAsString(newName);
        t_.FieldByName(F::Utensile).SetAsString(newName);
    }
    return t_.Post() ? Outcome::Written : Outcome::Refused;
}

ToolListWrites::Outcome ToolListWrites::Replace(const QString &machine, const QString &assembly, const QString &tool,
                                                const RecordSource &record, const QString &pictureFile)
{
    if (!LocateToolRecord(t_, machine, assembly, tool)) return Outcome::NotFound;
    t_.Edit();
    if (!writeRecord(t_, record)) return Outcome::Refused;
    t_.FieldByName(F::Assieme).SetAsString(assembly);
    t_.FieldByName(F::FileImmagine).SetAsString(pictureFile);
    return t_.Post() ? Outcome::Written : Outcome::Refused;
}

ToolListWrites::Outcome ToolListWrites::Append(const QString &machine, const QString &assembly, const QString &tool,
                                               const RecordSource &record, const QString &pictureFile)
{
    if (t_.Active() && t_.Locate(F::ToolKey, QVariantList{machine, assembly, tool}))
        return Outcome::NameTaken;
    if (!t_.Append()) return Outcome::Refused;   // a table that is not open was reported
    t_.FieldByName(F::Assieme).SetAsString(assembly);
    if (!writeRecord(t_, record)) return Outcome::Refused;
    t_.FieldByName(F::FileImmagine).SetAsString(pictureFile);
    return t_.Post() ? Outcome::Written : Outcome::Refused;
}
