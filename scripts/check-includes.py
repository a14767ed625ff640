#!/usr/bin/env python3
"""Checks the station's include lines and prints what it found; exits with 1 on any finding.

- A file under station/ outside station/windows/ includes a window header (a header under
  station/windows/). station/app/, the program's entry that creates every form, may.
- A file under station/common/ includes a file of another wing.
- Two or more station units include each other in a cycle. A unit is a .h/.cpp pair; the main
  window's files in station/windows/main/ are one unit.

Include names are resolved against station/, the include root, then against the including
file's folder; names that resolve to neither (platform, Qt, system) are not station files.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
STATION = ROOT / "station"
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
MAIN_WINDOW = "windows/main"


def station_files():
    return sorted(p for p in STATION.rglob("*") if p.suffix in (".h", ".cpp") and p.is_file())


def wing(rel):
    """The first folder of a path inside station/ ("windows", "common", ...)."""
    return rel.split("/", 1)[0] if "/" in rel else ""


def unit(rel):
    if rel.startswith(MAIN_WINDOW + "/"):
        return MAIN_WINDOW
    return rel.rsplit(".", 1)[0]


def includes(path):
    """(line number, include name, resolved station path or None) of each include line."""
    found = []
    for number, text in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(text)
        if not m:
            continue
        name = m.group(1)
        target = None
        for base in (STATION, path.parent):
            candidate = (base / name).resolve()
            if candidate.is_file() and STATION in candidate.parents:
                target = candidate.relative_to(STATION).as_posix()
                break
        found.append((number, name, target))
    return found


def strongly_connected(graph):
    """Tarjan's algorithm: the groups of units that reach each other, each of two or more."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return groups


def cycle_in(group, graph):
    """One cycle through the group's first unit, as a list of units ending where it starts."""
    members = set(group)
    start = group[0]
    paths = {start: [start]}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(graph[v] & members):
            if w == start:
                return paths[v] + [start]
            if w not in paths:
                paths[w] = paths[v] + [w]
                queue.append(w)
    return group


def main():
    findings = []
    graph = {}
    edges = {}   # (unit, unit) -> the first include line that makes the edge
    files = station_files()
    for path in files:
        rel = path.relative_to(STATION).as_posix()
        here = unit(rel)
        graph.setdefault(here, set())
        for number, name, target in includes(path):
            if target is None:
                continue
            where = f"station/{rel}:{number}: #include \"{name}\""
            if wing(target) == "windows" and wing(rel) not in ("windows", "app"):
                findings.append(f"{where}: a window header outside the windows")
            if wing(rel) == "common" and wing(target) != "common":
                findings.append(f"{where}: common includes the {wing(target) or 'station'} wing")
            there = unit(target)
            if there != here:
                graph[here].add(there)
                graph.setdefault(there, set())
                edges.setdefault((here, there), where)
    for group in strongly_connected(graph):
        cycle = cycle_in(group, graph)
        lines = "\n".join(f"    {edges[(a, b)]}" for a, b in zip(cycle, cycle[1:]))
        findings.append(f"include cycle between {' -> '.join(cycle)}:\n{lines}")

    edge_count = sum(len(v) for v in graph.values())
    print(f"include check: {len(files)} files in {len(graph)} units, {edge_count} unit includes")
    for f in findings:
        print(f"  {f}")
    if findings:
        print(f"include check: {len(findings)} finding(s)")
        return 1
    print("include check: no window header outside the windows, common includes no other wing, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
