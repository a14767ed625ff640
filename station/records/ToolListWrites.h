#pragma once
// The tool list's writes of the edit panel's save (table TabLista): a machine renamed (or an
// assembly moved to another machine), an assembly renamed, a tool renamed, and a record stored
// over the one of its name or appended. Each takes the table and the names and returns an
// outcome; the questions, the messages and the panel stay with the window. A write that needs
// the record's values asks the caller for them at the moment it writes them.
//
// The record the panel shows is written against the values read when the panel took them, so
// a record another program changed meanwhile is refused (the table's post says so and reads
// the file again). Names are checked, and rows renamed by name, in the file as it is.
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

class ToolListWrites {
public:
    enum class Outcome {
        Done,        // written, or the check found what it looked for
        NameTaken,   // the new name is taken: nothing written
        NotFound,    // the row is not there: nothing written
        Refused      // the file refused or could not be read, or the values did not come (reported)
    };
    // Gives the record's values for a write; false (reported by it) stops the write.
    using RecordSource = std::function<bool(ToolRecordValues &)>;

    explicit ToolListWrites(dataset::Table &TabLista) : t_(TabLista) {}

    // NameTaken when a row of the file has that machine and assembly, else Done; the rows read
    // stay as they are.
    Outcome CheckAssemblyName(const QString &machine, const QString &assembly);
    // Done when the row (machine, assembly, tool) is there (LocateToolRecord) and current.
    // readFile: the table reads the file first (for a record that is not the one shown).
    Outcome FindTool(const QString &machine, const QString &assembly, const QString &tool, bool readFile);

    // Every row of `machine` in the file (of its assembly only, when one is given) moves to
    // `newMachine`; a row whose assembly and tool the new machine already holds parks that row
    // of the new machine under the old name instead (parked is then set). All rows or none.
    Outcome RenameMachine(const QString &machine, const QString &assembly, const QString &newMachine, bool &parked);
    // The assembly's own record, as read, takes the record's values and the new name; then
    // every other row of the assembly in the file takes the new name. All rows or none.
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
    // file, unless the file holds `tool` of that machine and assembly already (NameTaken).
    Outcome Append(const QString &machine, const QString &assembly, const QString &tool, const RecordSource &record,
                   const QString &pictureFile);

private:
    // The row (machine, assembly, tool) takes the record's values, then what `more` sets.
    Outcome writeRow(const QString &machine, const QString &assembly, const QString &tool, const RecordSource &record,
                     const std::function<void()> &more);
    dataset::Table &t_;
};
