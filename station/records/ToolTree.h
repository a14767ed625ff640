#pragma once
// The tool list as a one-level-at-a-time tree: machines; under the expanded machine its
// assemblies; under the expanded assembly its tools. Built from TabLista walked in its sort
// order, decoded back into the selection, and turned back into a row of TabLista.
#include "dataset/Dataset.h"

#include <QString>
#include <vector>

enum class ToolItemKind { Machine, AssemblyWithTools, SingleAssembly, Tool };

struct ToolListItem {
    QString text;
    ToolItemKind kind;
    bool operator==(const ToolListItem &) const = default;
};
using ToolList = std::vector<ToolListItem>;

// Between a tool's name and its comment in the item text.
inline const QString ToolCommentSeparator = QStringLiteral(" -> ");

struct ToolSelection {
    QString machine, assembly, tool;
    bool operator==(const ToolSelection &) const = default;
};

// Every machine; under Machine its assemblies; under Assembly of that machine its tools (not
// the assembly's own row). Empty arguments give the machines only. Reads the whole table from
// its first row and leaves the cursor at its end.
ToolList BuildToolTree(dataset::Table &TabLista, const QString &Machine, const QString &Assembly);

// The selection that the highlighted item (-1: none) stands for.
ToolSelection DecodeListSelection(const ToolList &items, int highlighted);

// The rows of TabLista that the item `highlighted` stands for, as Locate's field list and values:
// a machine's rows; an assembly's rows (a single assembly has one); a tool's rows under the
// assembly item it is listed under, of either kind. Empty fields when no item is highlighted.
struct ToolRows {
    QString fields;
    QVariantList values;
};
ToolRows RowsOfListItem(const ToolList &items, int highlighted);

// Makes the row (Machine, Assembly, Tool) current, the tool cut before its first " -> " and an
// empty tool meaning the assembly's own row. Not found: false, the cursor stays.
bool LocateToolRecord(dataset::Table &TabLista, const QString &Machine, const QString &Assembly, QString Tool);

// The text after the last blank: the whole text without blanks, "" when it ends with one.
QString LastWord(QString Text);
