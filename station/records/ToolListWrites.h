#pragma once
// The tool list's writes of the edit panel's save (table TabLista): a machine renamed (or an
// assembly moved to another machine), an assembly renamed, a tool renamed, and a record stored
// over the one of its name or appended. Each takes the table and the names and returns an
// outcome; the questions, the messages and the panel stay with the window. A write that needs
// the record's values asks the caller for them at the moment it writes them.
#include "dataset/Dataset.h"

#include <QString>
#include <functional>

// What the panel gives a record; Assieme and FileImmagine are written by the caller.
struct ToolRecordValues {
    QString Macchina, Utensile, Attacco, Commento, Modello;
    double QuotaX = 0, QuotaY = 0;
    int Quantita = 0;
};

// Writes the values into the record that the caller has put into edit or append state. False
// when a field refused its value (reported by the table).
bool WriteToolRecord(dataset::Table &TabLista, const ToolRecordValues &values);

// A change of many rows of the table as one transaction: all of them reach the file or none.
// A refused write (already reported) rolls back and the table reads the file again; so is a
// table that is not open. True when the change was written.
bool WriteAllOrNone(dataset::Table &table, const std::function<bool()> &change);

class ToolListWrites {
public:
    enum class Outcome {
        Written,
        NameTaken,   // the new name is taken: nothing written
        NotFound,    // the row to change is not there: nothing written
        Refused      // the file refused the write or the values did not come (reported): nothing written
    };
    // Gives the record's values for a write; false (reported by it) stops the write.
    using RecordSource = std::function<bool(ToolRecordValues &)>;

    explicit ToolListWrites(dataset::Table &TabLista) : t_(TabLista) {}

    // A row of that machine and assembly exists.
    bool HasAssembly(const QString &machine, const QString &assembly);
    // The row (machine, assembly, tool) exists (LocateToolRecord) and is current.
    bool HasTool(const QString &machine, const QString &assembly, const QString &tool);

    // Every row of `machine` (of its assembly only, when one is given) moves to `newMachine`;
    // a row whose assembly and tool the new machine already holds parks that row of the new
    // machine under the old name instead (parked is then set). All rows or none.
    Outcome RenameMachine(const QString &machine, const QString &assembly, const QString &newMachine, bool &parked);
    // Every row of the assembly takes the new assembly name; the assembly's own record also
    // takes the record's values. All rows or none.
    Outcome RenameAssembly(const QString &machine, const QString &assembly, const QString &newAssembly,
                           const RecordSource &record);
    // The tool's row takes the record's values; a single assembly (assembly = tool) also its
    // new name as Assieme and Utensile. NotFound when the row is not there.
    Outcome RenameTool(const QString &machine, const QString &assembly, const QString &tool, const QString &newName,
                       const RecordSource &record);
    // The row (machine, assembly, tool) takes the record's values, Assieme := assembly and the
    // picture file.
    Outcome Replace(const QString &machine, const QString &assembly, const QString &tool, const RecordSource &record,
                    const QString &pictureFile);
    // A new row of the assembly (Assieme := assembly) with the record's values and the picture
    // file, unless `machine` already holds `tool` in that assembly (NameTaken).
    Outcome Append(const QString &machine, const QString &assembly, const QString &tool, const RecordSource &record,
                   const QString &pictureFile);

private:
    dataset::Table &t_;
};
