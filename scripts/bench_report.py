#!/usr/bin/env python3
"""Prints the figures of a benchmark run (build/release/bench.json) beside their floors, as
docs/performance.md gives them: each figure's median, its ratio to its floor, and the target.
A second file (scripts/bench.sh's build/release/bench-drawn.json) adds the figures of the drawn
pass; a figure in both is taken from the later file.

    scripts/bench_report.py [build/release/bench.json [build/release/bench-drawn.json]]
"""
import json
import sys

paths = sys.argv[1:] or ["build/release/bench.json"]
UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
median = {}
undrawn = set()
for path in paths:
    with open(path, encoding="utf-8") as f:
        run = json.load(f)
    for b in run["benchmarks"]:
        if b.get("aggregate_name") == "median":
            name = b["run_name"].split("/iterations:")[0].replace("/real_time", "")
            median[name] = b["real_time"] * UNIT[b["time_unit"]]  # milliseconds
            if b.get("label", "").startswith("not drawn"):
                undrawn.add(name)
            else:
                undrawn.discard(name)


def ms(name):
    return median.get(name)


def fmt(value):
    if value is None:
        return "-"
    return f"{value * 1000:.0f} µs" if value < 1 else f"{value:.2f} ms"


rows = []


def row(what, value, floor=None, floor_name="", target="", name=None):
    if name in undrawn:
        what += " (NOT DRAWN: no screen)"
    ratio = f"{value / floor:.2f}" if value is not None and floor else ""
    rows.append((what, fmt(value), floor_name + (f" {fmt(floor)}" if floor else ""), ratio, target))


fsync = ms("BM_FloorWriteFsync")
fdatasync = ms("BM_FloorWriteFdatasync")
overwrite = ms("BM_FloorOverwriteFdatasync")
insert = ms("BM_FloorSqliteInsert")
row("floor: 200 bytes overwritten + fdatasync", overwrite)
row("floor: a log frame appended + fsync", fsync, overwrite, "overwrite")
row("floor: a log frame appended + fdatasync", fdatasync, overwrite, "overwrite")
row("floor: SQLite's own insert", insert, overwrite, "overwrite")
row("post (AddDecNode)", ms("BM_Post"), overwrite, "overwrite", "≈ 1.4, keep")
row("  its table share", ms("BM_PostTableShare"), insert, "SQLite insert")
row("  its editor share", ms("BM_PostEditorShare"))
row("Add Property, its writes", ms("BM_AddPropertyWrites"), overwrite and 5 * overwrite,
    "5 × overwrite")
row("Add Property, the command", ms("BM_AddPropertyCommand"), overwrite and 5 * overwrite,
    "5 × overwrite")
row("duplicate scan, 10,000", ms("BM_DuplicateScan"), ms("BM_FloorRawSqlitePass/10000"), "raw pass")
for n in (100, 1000, 10000):
    row(f"floor: SQLite's scan in Key order, {n:,}", ms(f"BM_FloorSqliteScanByKey/{n}"),
        ms(f"BM_FloorReadFile/{n}"), "file read")
    row(f"floor: the file read from cache, {n:,}", ms(f"BM_FloorReadFile/{n}"))
for n in (100, 1000, 10000):
    raw = ms(f"BM_FloorRawSqlitePass/{n}")
    passes = ms(f"BM_NinePasses/{n}")
    items = ms(f"BM_FloorBuildItems/{n}")
    floor = raw + passes + items if None not in (raw, passes, items) else None
    target = "≤ 50 ms, ≤ 3 floors" if n == 10000 else ""
    row(f"Open Project, {n:,}", ms(f"BM_OpenProject/{n}"), floor, "raw+9 passes+items", target)
    row(f"  drawn, {n:,}", ms(f"BM_OpenProjectDrawn/{n}"), floor, "raw+9 passes+items",
        "≤ 35 ms" if n == 10000 else "", f"BM_OpenProjectDrawn/{n}")
    row(f"  OpenDB, {n:,}", ms(f"BM_OpenDB/{n}"), ms(f"BM_FloorSqliteScanByKey/{n}"),
        "scan by Key")
    row(f"  RestoreTree, {n:,}", ms(f"BM_RestoreTree/{n}"), None if floor is None else passes + items,
        "9 passes+items")
row("  drawn, 100,000", ms("BM_OpenProjectDrawn/100000"), None, "", "≤ 300 ms",
    "BM_OpenProjectDrawn/100000")
for what, name in (("Add Property, drawn, 10,000", "BM_AddPropertyDrawn"),
                   ("Add Method, drawn, 10,000", "BM_AddMethodDrawn"),
                   ("Delete Declaration, drawn, 10,000", "BM_DeleteDeclarationDrawn")):
    row(what, ms(name), None, "", "≤ 16 ms", name)
for n in (100, 1000, 10000, 100000):
    row(f"GetOutputCode, {n:,}", ms(f"BM_GetOutputCode/{n}"), ms(f"BM_FloorRawSqlitePass/{n}"),
        "raw pass", "≤ 20 ms" if n == 10000 else "")
start = ms("BM_VersionCommand")
row("kiv2 --version (a bare process start)", start)
for n in (1000, 10000, 100000):
    row(f"kiv2 --unit, {n:,} (process)", ms(f"BM_UnitCommand/{n}"), start, "--version",
        f"≤ 2 × --version + 50 ms = {fmt(2 * start + 50)}" if n == 10000 and start else "")
for n in (100, 1000, 10000):
    row(f"parsing the unit, {n:,}", ms(f"BM_ParseUnit/{n}"))
row("start to the host window", ms("BM_StartToHostWindow"))
row("start to the main window shown", ms("BM_StartToWizardWindow"), None, "", "≤ 300 ms")
row("main window created and drawn", ms("BM_MainWindowCreate"))
row("  the catalogue loaded", ms("BM_CatalogueLoad"))

widths = [max(len(r[i]) for r in rows + [("figure", "median", "floor", "ratio", "target")])
          for i in range(5)]
header = ("figure", "median", "floor", "ratio", "target")
print("  ".join(h.ljust(w) for h, w in zip(header, widths)))
for r in rows:
    print("  ".join(c.ljust(w) for c, w in zip(r, widths)))

print("\nGrowth per tenfold (targets: GetOutputCode and kiv2 --unit at most 11x from 1,000 to "
      "100,000, the others at most 12x from 1,000 to 10,000):")
for name in sorted({k.rsplit("/", 1)[0] for k in median if k.endswith("/1000")}):
    steps = []
    for small, large in ((1000, 10000), (10000, 100000)):
        a, b = ms(f"{name}/{small}"), ms(f"{name}/{large}")
        if a and b:
            steps.append(f"{small:,} → {large:,} {b / a:5.1f}x")
    if steps:
        print(f"  {name:28s} " + "   ".join(steps))
