/*
 * Turns the sorted tool list into a flat list of machines, assemblies and tools, and turns a
 * position in that list back into names or a search key. The list has no links to parents: an item
 * belongs to the nearest fitting item above it, so the functions that decode a position walk
 * upwards and depend on the order BuildToolTree gives.
 */
#include "records/ToolTree.h"

#include "records/TableFields.h"

namespace {

QString cutAtSeparator(const QString &text)
{
    const int at = text.indexOf(ToolCommentSeparator);
    return at < 0 ? text : text.left(at);
}

} // namespace

// Needs the rows sorted by machine, then assembly, because a new item starts where a name changes.
// Only the given machine and assembly are opened. With rows M1/A1/A1, M1/A1/T1, M1/B1/B1 and
// M2/C1/C1, and M1 and A1 given, the items are M1, A1 with tools, T1, B1 single and M2. The cursor
// ends past the last row.
ToolList BuildToolTree(dataset::Table &TabLista, const QString &Machine, const QString &Assembly)
{
    ToolList items;
    QString lastMachine, lastAssembly;
    if (!TabLista.Active()) return items;
    const dataset::Field macchina = TabLista.FieldByName(ToolListFields::Macchina);
    const dataset::Field assieme = TabLista.FieldByName(ToolListFields::Assieme);
    const dataset::Field utensile = TabLista.FieldByName(ToolListFields::Utensile);
    const dataset::Field commento = TabLista.FieldByName(ToolListFields::Commento);
    // The texts are read in place; a name is copied only when it starts an item.
    if (!TabLista.IsEmpty()) TabLista.First();
    while (!TabLista.Eof()) {
        const QStringView m = macchina.AsStringView();
        if (m != lastMachine) {
            lastMachine = m.toString();
            items.push_back({lastMachine, ToolItemKind::Machine});
        }
        if (Machine == lastMachine) {
            const QStringView a = assieme.AsStringView();
            if (a != lastAssembly) {
                // Copied before Next, since the view belongs to the row being left.
                lastAssembly = a.toString();
                // One row ahead: more rows of this assembly make it an assembly with tools.
                TabLista.Next();
                const bool withTools =
                    !TabLista.Eof() && assieme.AsStringView() == lastAssembly && macchina.AsStringView() == lastMachine;
                // Prior undoes the look ahead. At the end of the table it is skipped, and the code
                // below counts on the last row still being current.
                if (!TabLista.Eof()) TabLista.Prior();
                items.push_back({lastAssembly, withTools ? ToolItemKind::AssemblyWithTools : ToolItemKind::SingleAssembly});
            }
            if (Assembly == lastAssembly) {
                const QStringView u = utensile.AsStringView();
                // The row whose tool equals the assembly is the assembly's own record, already
                // listed as its item.
                if (u != lastAssembly) items.push_back({u.toString() + ToolCommentSeparator + commento.AsString(), ToolItemKind::Tool});
            }
        }
        TabLista.Next();
    }
    return items;
}

// In the list M1, A1 with tools, T1, B1 single, position 2 gives tool T1, assembly A1, machine M1;
// position 3 gives B1 as both tool and assembly; position 1 gives no tool. A position outside the
// list gives an empty selection.
ToolSelection DecodeListSelection(const ToolList &items, int highlighted)
{
    ToolSelection s;
    if (items.empty() || highlighted < 0 || highlighted >= int(items.size())) return s;
    const ToolListItem &item = items[std::size_t(highlighted)];
    switch (item.kind) {
    case ToolItemKind::Tool:
    case ToolItemKind::SingleAssembly: s.tool = cutAtSeparator(item.text); break;
    case ToolItemKind::AssemblyWithTools: s.assembly = item.text; break;
    case ToolItemKind::Machine: s.machine = item.text; break;
    }
    int i = highlighted - 1;   // the item above the next one to look at
    if (!s.tool.isEmpty()) {
        if (item.kind == ToolItemKind::Tool) {
            // The tool's own assembly is the nearest assembly item above it. A single assembly
            // there gives no assembly, and the walk goes on to the machine: an assembly with
            // tools further up belongs to another assembly and must not be taken for it.
            bool ownAssemblySeen = false;
            for (; i >= 0; --i) {
                const ToolListItem &above = items[std::size_t(i)];
                if (above.kind == ToolItemKind::AssemblyWithTools && !ownAssemblySeen) {
                    s.assembly = above.text;
                    --i;
                    break;
                }
                if (above.kind == ToolItemKind::SingleAssembly) ownAssemblySeen = true;
                if (above.kind == ToolItemKind::Machine) {
                    s.machine = above.text;
                    break;
                }
            }
        } else if (item.kind == ToolItemKind::SingleAssembly) {
            s.assembly = s.tool;
        }
    }
    // Goes on from where the first walk stopped. When that walk ended at a machine, the assembly
    // is empty and this is skipped.
    if (!s.assembly.isEmpty()) {
        for (; i >= 0; --i) {
            if (items[std::size_t(i)].kind == ToolItemKind::Machine) {
                s.machine = items[std::size_t(i)].text;
                break;
            }
        }
    }
    return s;
}

// Gives the search fields and values for the rows an item stands for. Unlike DecodeListSelection,
// a single assembly above a tool counts as its assembly here.
ToolRows RowsOfListItem(const ToolList &items, int highlighted)
{
    if (highlighted < 0 || highlighted >= int(items.size())) return {};
    const ToolListItem &item = items[std::size_t(highlighted)];
    QString machine, assembly;
    for (int i = highlighted - 1; i >= 0 && machine.isEmpty(); --i) {
        const ToolListItem &above = items[std::size_t(i)];
        if (above.kind == ToolItemKind::Machine) machine = above.text;
        else if (above.kind != ToolItemKind::Tool && assembly.isEmpty()) assembly = above.text;
    }
    switch (item.kind) {
    case ToolItemKind::Machine: return {ToolListFields::Macchina, {item.text}};
    case ToolItemKind::AssemblyWithTools:
    case ToolItemKind::SingleAssembly: return {ToolListFields::MachineAssembly, {machine, item.text}};
    case ToolItemKind::Tool: break;
    }
    return {ToolListFields::ToolKey, {machine, assembly, cutAtSeparator(item.text)}};
}

bool LocateToolRecord(dataset::Table &TabLista, const QString &Machine, const QString &Assembly, QString Tool)
{
    Tool = cutAtSeparator(Tool);
    // An empty tool means the assembly's own record: M1, A1 and no tool search for M1, A1, A1. The
    // cut comes first, so a text that starts with the separator ends here as well.
    if (Tool.isEmpty()) Tool = Assembly;
    if (!TabLista.Active()) return false;
    return TabLista.Locate(ToolListFields::ToolKey, QVariantList{Machine, Assembly, Tool});
}

// Cuts through each blank in turn: "a bc d" becomes "bc d", then "d". A text without blanks comes
// back whole, and one that ends in a blank gives an empty text.
QString LastWord(QString Text)
{
    for (int blank = Text.indexOf(QLatin1Char(' ')); blank >= 0; blank = Text.indexOf(QLatin1Char(' ')))
        Text.remove(0, blank + 1);
    return Text;
}
