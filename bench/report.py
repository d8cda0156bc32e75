#!/usr/bin/env python3
"""Writes bench/REPORT.md from one run of scripts/bench.

Usage: bench/report.py RESULTS_DIR [CHART_DIR] > bench/REPORT.md

RESULTS_DIR holds the Google Benchmark outputs (<program>.json, written with
--benchmark_out_format=json), hyperfine's exports (startup-N.json,
startup_nogopath-N.json, init-N.json, one per round), the peak memory figures (rss.json: {"name":
kilobytes, ...}), page faults (faults.json: {"command": faults}) and
callgrind instruction counts (instructions.json: {"export:command" or
"program:operation": instructions}). Each comparison below puts our figure
beside its baseline from the same run, with the ratio and whether the
target holds. With CHART_DIR and matplotlib, the scaling curves and the
ratios are drawn as PNG files there, linked from the report.
"""

import json
import math
import os
import platform
import re
import statistics
import sys
import time

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# Growth exponents at or below this count as linear or better: over a
# hundredfold size change, an n log n search tree or the step from one cache
# level to the next adds 0.1 to 0.2; a quadratic cost shows as 1.6 or more.
LINEAR = 1.25


def load_benchmarks(results):
    """{program: {run name: entry}}, the median of repetitions when present."""
    programs = {}
    for file in sorted(os.listdir(results)):
        if not file.endswith(".json") or file.startswith(
                ("startup", "init", "complete", "rss", "faults", "instructions")):
            continue
        with open(os.path.join(results, file)) as f:
            data = json.load(f)
        runs = {}
        for b in data.get("benchmarks", []):
            # Fixed iteration counts and real-time runs do not change the
            # name a comparison refers to.
            name = re.sub(r"/(iterations:\d+|real_time)", "", b.get("run_name", b["name"]))
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") != "median":
                    continue
                runs[name] = b
            elif name not in runs:
                runs[name] = b
        programs[file[: -len(".json")]] = {"runs": runs, "context": data.get("context", {})}
    return programs


def load_json(results, file):
    path = os.path.join(results, file)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


class Figures:
    """Looks figures up by "program:benchmark", "hyperfine:export:command"
    or "rss:name"."""

    def __init__(self, results):
        self.programs = load_benchmarks(results)
        # {export: {command: {"times": [...], "user": [...], "system": [...]}}},
        # every round of an export pooled.
        self.hyperfine = {}
        for file in sorted(os.listdir(results)):
            m = re.fullmatch(r"(startup|startup_nogopath|init|complete)(-\d+)?\.json", file)
            if not m:
                continue
            for r in load_json(results, file)["results"]:
                pooled = self.hyperfine.setdefault(m.group(1), {}).setdefault(
                    r["command"], {"times": [], "user": [], "system": [], "rounds": 0,
                                   "by_round": {}})
                pooled["times"] += r["times"]
                pooled["by_round"][m.group(2) or ""] = r["times"]
                pooled["user"].append(r["user"])
                pooled["system"].append(r["system"])
                pooled["rounds"] += 1
        self.rss = load_json(results, "rss.json") or {}
        self.faults = load_json(results, "faults.json") or {}
        self.instructions = load_json(results, "instructions.json") or {}

    def round_ratio(self, export, ours, base, base_export=None):
        """The median over rounds of each round's fastest-tenth ratio; the
        baseline may come from another export of the same rounds."""
        a = self.hyperfine.get(export, {}).get(ours)
        b = self.hyperfine.get(base_export or export, {}).get(base)
        if a is None or b is None:
            return None
        ratios = [fastest_tenth(a["by_round"][r]) / fastest_tenth(b["by_round"][r])
                  for r in a["by_round"] if r in b["by_round"]]
        return statistics.median(ratios) if ratios else None

    def derived_ns(self, ref):
        """A figure, or "A - B" of two: the cost of A beyond B."""
        if " - " in ref:
            a, b = (self.time_ns(r) for r in ref.split(" - "))
            return None if a is None or b is None else a - b
        return self.time_ns(ref)

    def entry(self, ref):
        program, _, name = ref.partition(":")
        return self.programs.get(program, {}).get("runs", {}).get(name)

    def time_ns(self, ref):
        """CPU time per iteration (wall time for whole processes), in ns."""
        if ref.startswith("hyperfine:"):
            _, export, command = ref.split(":", 2)
            r = self.hyperfine.get(export, {}).get(command)
            return None if r is None else min(r["times"]) * 1e9
        if ref.startswith("rss:"):
            return None
        e = self.entry(ref)
        if e is None or e.get("error_occurred"):
            return None
        return e["cpu_time"] * UNIT_NS[e.get("time_unit", "ns")]

    def value(self, ref, field):
        if ref.startswith("rss:"):
            return self.rss.get(ref[4:])
        e = self.entry(ref)
        if e is None or e.get("error_occurred"):
            return None
        return e.get(field)


def fastest_tenth(times):
    """The time that the fastest tenth of the runs reached. On a busy machine
    most runs also wait for a processor; these are the runs that hardly did,
    while a single lucky run does not decide the figure."""
    t = sorted(times)
    return t[len(t) // 10]


def fmt_time(ns):
    if ns is None:
        return "missing"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def fmt_num(v, unit=""):
    if v is None:
        return "missing"
    if unit == "MB/s":
        return f"{v / 1e6:.1f} MB/s"
    if unit == "KiB":
        return f"{v:.0f} KiB"
    return f"{v:.3g}"


def fmt_count(v):
    if v is None:
        return "missing"
    if v >= 1e6:
        return f"{v / 1e6:.3g} M"
    if v >= 1e3:
        return f"{v / 1e3:.3g} k"
    return f"{v:.0f}"


def verdict(ok):
    if ok is None:
        return "no figure"
    return "holds" if ok else "**misses**"


# (area, what, ours, baseline, largest ratio) compared by time.
RATIOS = [
    ("flags (issue 2)", "parse 66 words against 45 flags, ours / CLI11",
     "tavrik_flags_bench:BM_Parse_Ours", "tavrik_flags_bench:BM_Parse_CLI11", 0.1),
    ("flags (issue 2)", "parse, ours / cxxopts",
     "tavrik_flags_bench:BM_Parse_Ours", "tavrik_flags_bench:BM_Parse_Cxxopts", 0.2),
    ("flags (issue 2)", "define the 45 flags, ours / cxxopts",
     "tavrik_flags_bench:BM_Define_Ours", "tavrik_flags_bench:BM_Define_Cxxopts", 0.25),
    ("flags (issue 2)", "define, ours / CLI11",
     "tavrik_flags_bench:BM_Define_Ours", "tavrik_flags_bench:BM_Define_CLI11", None),
    ("flags (issue 2)", "help of the 45 flags, ours / cxxopts",
     "tavrik_flags_bench:BM_Help_Ours", "tavrik_flags_bench:BM_Help_Cxxopts", 0.5),
    ("flags (issue 2)", "help, ours / CLI11",
     "tavrik_flags_bench:BM_Help_Ours", "tavrik_flags_bench:BM_Help_CLI11", None),
    ("start-up (issue 2)", "`tavrik --help` / plain C++ printing the same bytes",
     "hyperfine:startup:tavrik --help", "hyperfine:startup:plain C++", 1.0),
    ("start-up (issue 2)", "`tavrik --help` / plain C++ with static runtime",
     "hyperfine:startup:tavrik --help", "hyperfine:startup:plain C++ (static runtime)", 1.3),
    ("init (issue 6)", "`tavrik init app` / plain C++ writing the same files",
     "hyperfine:init:tavrik init app", "hyperfine:init:plain C++", 2.0),
    ("init (issue 6)", "`tavrik init app` / plain C++ with static runtime",
     "hyperfine:init:tavrik init app", "hyperfine:init:plain C++ (static runtime)", None),
    ("registry (issue 20)", "GetString of a default key / flat_hash_map lookup, "
     "47 variables", "tavrik_config_bench:BM_GetStringFromDefaults/0",
     "tavrik_config_bench:BM_FlatHashMapLookup", 4.0),
    ("registry (issue 20)", "GetString of a default key, 447 / 47 variables",
     "tavrik_config_bench:BM_GetStringFromDefaults/400",
     "tavrik_config_bench:BM_GetStringFromDefaults/0", 1.25),
    ("registry (issue 20)", "GetString of a default key / flat_hash_map lookup, "
     "447 variables", "tavrik_config_bench:BM_GetStringFromDefaults/400",
     "tavrik_config_bench:BM_FlatHashMapLookup", None),
    ("registry (issue 20)", "GetString of an override / flat_hash_map lookup",
     "tavrik_config_bench:BM_GetStringFromOverride/0",
     "tavrik_config_bench:BM_FlatHashMapLookup", 1.8),
    ("registry (issue 20)", "GetString of an override / flat_hash_map lookup, "
     "447 variables", "tavrik_config_bench:BM_GetStringFromOverride/400",
     "tavrik_config_bench:BM_FlatHashMapLookup", None),
    ("registry (issue 20)", "GetString of a mixed-case key / the lower-case key",
     "tavrik_config_bench:BM_GetStringFromDefaultsMixedCase/0",
     "tavrik_config_bench:BM_GetStringFromDefaults/0", 1.3),
    ("registry (issue 20)", "Set and GetString of the key / flat_hash_map lookup",
     "tavrik_config_bench:BM_SetThenGetString/0",
     "tavrik_config_bench:BM_FlatHashMapLookup", 3.0),
    ("registry (issue 20)", "Set and GetString of the key / flat_hash_map lookup, "
     "447 variables", "tavrik_config_bench:BM_SetThenGetString/400",
     "tavrik_config_bench:BM_FlatHashMapLookup", None),
    ("help (issue 10)", "help text through the default templates / by hand with fmt",
     "tavrik_command_bench:BM_Help_Template", "tavrik_command_bench:BM_Help_Fmt", None),
]
for fmt_name, label in (("Json", "JSON"), ("Yaml", "YAML"), ("Toml", "TOML")):
    RATIOS.append(("formats (issue 5)", f"decode 1 MB of {label} / bare parse",
                   f"tavrik_formats_bench:BM_{fmt_name}_Ours",
                   f"tavrik_formats_bench:BM_{fmt_name}_Bare", 1.5))
    for mb in (1, 10):
        RATIOS.append(("files (issue 5)",
                       f"ReadInConfig of {mb} MB of {label} / read and bare parse",
                       f"tavrik_files_bench:BM_{fmt_name}_ReadInConfig/{mb}",
                       f"tavrik_files_bench:BM_{fmt_name}_Bare/{mb}", 1.5))

FLAGS = "tavrik_flags_bench"
SCALE = "tavrik_flags_scale_bench"
CMD = "tavrik_command_bench"
# Fair comparisons: ours against the floor and the peers, measured the same
# way (flags: define + first parse, "cold", beside the repeated parse; whole
# processes: the median over rounds of each round's fastest-tenth ratio).
# (area, what, ours, baseline, largest ratio); "A - B" is A's time beyond B's.
FAIR = [
    ("flags", "define + first parse, ours / CLI11 (time)",
     f"{FLAGS}:BM_Cold_Ours", f"{FLAGS}:BM_Cold_CLI11", 0.06),
    ("flags", "define + first parse, ours / cxxopts (time)",
     f"{FLAGS}:BM_Cold_Ours", f"{FLAGS}:BM_Cold_Cxxopts", 0.10),
    ("flags", "first parse, ours / floor",
     f"{FLAGS}:BM_Cold_Ours - {FLAGS}:BM_Define_Ours",
     f"{FLAGS}:BM_Cold_Floor - {FLAGS}:BM_Define_Floor", 2.0),
    ("flags", "repeated parse, ours / floor",
     f"{FLAGS}:BM_Parse_Ours", f"{FLAGS}:BM_Parse_Floor", 1.5),
    ("flags", "define the 45 flags, ours / floor",
     f"{FLAGS}:BM_Define_Ours", f"{FLAGS}:BM_Define_Floor", 1.5),
    ("flags", "help of the 45 flags, ours / floor",
     f"{FLAGS}:BM_Help_Ours", f"{FLAGS}:BM_Help_Floor", 1.5),
]
for n in (10, 100, 1000):
    FAIR += [
        ("flags", f"n={n}: first parse setting every flag, ours / floor",
         f"{SCALE}:BM_ColdAll/{n} - {SCALE}:BM_DefineFlags/{n}",
         f"{SCALE}:BM_ColdAll_Floor/{n} - {SCALE}:BM_DefineFlags_Floor/{n}", 2.0),
        ("flags", f"n={n}: repeated parse setting every flag, ours / floor",
         f"{SCALE}:BM_ParseAll/{n}", f"{SCALE}:BM_ParseAll_Floor/{n}", 1.5),
        ("flags", f"n={n}: define, ours / floor",
         f"{SCALE}:BM_DefineFlags/{n}", f"{SCALE}:BM_DefineFlags_Floor/{n}", 1.5),
        ("flags", f"n={n}: help, ours / floor",
         f"{SCALE}:BM_Help/{n}", f"{SCALE}:BM_Help_Floor/{n}", 1.5),
    ]
FAIR.append(("dispatch", "built tree: 1,000 subcommands / 10",
             f"{CMD}:BM_Dispatch/1000", f"{CMD}:BM_Dispatch/10", 2.0))
for n in (10, 100, 1000):
    FAIR.append(("dispatch", f"n={n}: build tree + dispatch once, ours / floor",
                 f"{CMD}:BM_BuildAndDispatch/{n}", f"{CMD}:BM_BuildAndDispatch_Floor/{n}",
                 4.0))
# Reading files against the floor each format allows: simdjson's document
# turned into an owning tree with folded keys, libyaml's events, toml++'s
# parse (each including reading the file).
FILES = "tavrik_files_bench"
for mb in (1, 10):
    FAIR += [
        ("files", f"{mb} MB of JSON: ReadInConfig / simdjson and an owning tree "
         "with folded keys",
         f"{FILES}:BM_Json_ReadInConfig/{mb}", f"{FILES}:BM_Json_SimdjsonTree/{mb}", 1.5),
        ("files", f"{mb} MB of JSON: ReadInConfig / simdjson's document alone",
         f"{FILES}:BM_Json_ReadInConfig/{mb}", f"{FILES}:BM_Json_Simdjson/{mb}", None),
        ("files", f"{mb} MB of YAML: ReadInConfig / libyaml's events",
         f"{FILES}:BM_Yaml_ReadInConfig/{mb}", f"{FILES}:BM_Yaml_LibyamlEvents/{mb}", 3.0),
        ("files", f"{mb} MB of TOML: ReadInConfig / toml++'s parse",
         f"{FILES}:BM_Toml_ReadInConfig/{mb}", f"{FILES}:BM_Toml_Bare/{mb}", 1.25),
    ]

# (area, what, export, ours, baseline, largest ratio) of whole processes.
PROCESS = [
    ("start-up", "`tavrik --help` / static floor (one write)", "startup",
     "tavrik --help", "floor (write only)", 1.4),
    ("start-up", "`tavrik --help` / plain C++ linked like tavrik", "startup",
     "tavrik --help", "plain C++ (linked like tavrik)", 1.1),
    ("init", "`tavrik init app` / static floor (the writer's system calls)", "init",
     "tavrik init app", "floor (system calls only)", 1.6),
    ("init", "`tavrik init app` / plain C++ linked like tavrik", "init",
     "tavrik init app", "plain C++ (linked like tavrik)", None),
    ("init (issue 17)", "`tavrik init --lang c++ app` / plain static C++ writing the same files",
     "init", "tavrik init --lang c++ app", "plain C++, C++ project (linked like tavrik)", 1.6),
    ("init (issue 17)", "`tavrik init --lang c++ app` / plain C++ linked as usual", "init",
     "tavrik init --lang c++ app", "plain C++, C++ project", None),
    # One program either way, measured in two hyperfine runs of each round:
    # the bound leaves room for the noise between them.
    ("start-up (issue 17)", "`tavrik --help` with GOPATH unset / with GOPATH set",
     "startup_nogopath|startup", "tavrik --help (GOPATH unset)", "tavrik --help", 1.05),
    ("completion", "`app __complete c3 s2 l1 ''` / `app --help` (a 3-level tree)",
     "complete", "app __complete c3 s2 l1 ''", "app --help", 1.2),
    ("completion", "`app __complete c3 s2 l1 --` (flag names) / `app --help`",
     "complete", "app __complete c3 s2 l1 --", "app --help", 1.2),
]

# (area, what, ours, baseline or None, bound): instruction counts; with a
# baseline the bound is the largest ratio, without it the largest count.
INSTRUCTIONS = [
    ("start-up", "`tavrik --help`", "startup:tavrik --help", None, 180e3),
    ("start-up", "`tavrik --help` / static floor", "startup:tavrik --help",
     "startup:floor (write only)", None),
    ("start-up", "`tavrik --help` / plain C++ linked like tavrik", "startup:tavrik --help",
     "startup:plain C++ (linked like tavrik)", None),
    ("init", "`tavrik init app`", "init:tavrik init app", None, 450e3),
    ("init", "`tavrik init app` / static floor", "init:tavrik init app",
     "init:floor (system calls only)", None),
    ("flags", "define + first parse, ours / CLI11", f"{FLAGS}:cold_ours",
     f"{FLAGS}:cold_cli11", 0.06),
    ("flags", "define + first parse, ours / cxxopts", f"{FLAGS}:cold_ours",
     f"{FLAGS}:cold_cxxopts", 0.10),
    ("flags", "define + first parse, ours / floor", f"{FLAGS}:cold_ours",
     f"{FLAGS}:cold_floor", None),
]
# One definition of n flags and one build and dispatch among n commands,
# counted beside the floors their times are compared with.
for n in (10, 100, 1000):
    INSTRUCTIONS.append(("flags", f"n={n}: define, ours / floor",
                         f"{SCALE}:define_{n}_ours", f"{SCALE}:define_{n}_floor", None))
# Registry lookups, 1,000 in a row, beside the hash-map floor.
CONFIG = "tavrik_config_bench"
for what, op in (("GetString of a default key", "get_string_from_defaults"),
                 ("GetString of an override", "get_string_from_override"),
                 ("Set and GetString of the key", "set_then_get_string")):
    INSTRUCTIONS.append(("registry", f"{what} / flat_hash_map lookup",
                         f"{CONFIG}:{op}_x1000", f"{CONFIG}:flat_hash_map_lookup_x1000",
                         None))
for n in (10, 100):
    INSTRUCTIONS.append(("dispatch", f"n={n}: build tree + dispatch once, ours / floor",
                         f"{CMD}:build_dispatch_{n}_ours",
                         f"{CMD}:build_dispatch_{n}_floor", None))

# (area, what, figure reference, field, unit, comparison, bound).
BOUNDS = [
    ("formats (issue 5)", "HCL reader throughput", "tavrik_formats_bench:BM_Hcl_Ours",
     "bytes_per_second", "MB/s", ">=", 50e6),
    ("formats (issue 5)", "properties reader throughput",
     "tavrik_formats_bench:BM_Properties_Ours", "bytes_per_second", "MB/s", ">=", 50e6),
    ("start-up (issue 2)", "peak RSS of `tavrik --help` / plain C++",
     ("rss:tavrik", "rss:plain"), None, "ratio", "<=", 1.2),
    ("registry (issue 4)", "allocations per GetString of a default key",
     "tavrik_config_bench:BM_GetStringFromDefaults/0", "allocs/op", "", "<=", 0),
    ("registry (issue 4)", "allocations per Get of a nested map (no copy)",
     "tavrik_config_bench:BM_GetMapFromDefaults", "allocs/op", "", "<=", 0),
    ("conversion (issue 3)", "allocations of ToStringMap of a StringMap (no copy)",
     "tavrik_convert_bench:BM_ToStringMap_StringMap", "allocs/op", "", "<=", 0),
    ("conversion (issue 3)", "allocations of ToString of a long string",
     "tavrik_convert_bench:BM_ToString_String", "allocs/op", "", "<=", 1),
    ("logging (issue 3)", "suppressed, counted line (ns; tens of nanoseconds)",
     "tavrik_logging_bench:BM_CountedOnlyPrintln", "time", "ns", "<=", 100),
    ("logging (issue 3)", "suppressed formatted line (ns)",
     "tavrik_logging_bench:BM_CountedOnlyPrintf", "time", "ns", "<=", 100),
]

# (area, what, program, benchmark stem, sizes, size label).
SCALES = [
    ("command", "Find among n subcommands", "tavrik_command_bench", "BM_Find", (10, 100, 1000)),
    ("command", "Execute among n subcommands", "tavrik_command_bench", "BM_Dispatch",
     (10, 100, 1000)),
    ("templates", "parse a template of n lines", "tavrik_tmpl_bench", "BM_Parse",
     (100, 1000, 10000)),
    ("templates", "execute a template of n lines", "tavrik_tmpl_bench", "BM_Execute",
     (100, 1000, 10000)),
    ("flags", "define n flags", "tavrik_flags_scale_bench", "BM_DefineFlags", (10, 100, 1000)),
    ("flags", "parse 12 words against n flags", "tavrik_flags_scale_bench", "BM_ParseFew",
     (10, 100, 1000)),
    ("flags", "parse a line setting all n flags", "tavrik_flags_scale_bench", "BM_ParseAll",
     (10, 100, 1000)),
    ("registry", "AllKeys of n keys", "tavrik_config_bench", "BM_AllKeys",
     (100, 1000, 10000, 100000)),
    ("registry", "AllSettings of n keys", "tavrik_config_bench", "BM_AllSettings",
     (100, 1000, 10000, 100000)),
    ("files", "ReadInConfig of n MB of JSON", "tavrik_files_bench", "BM_Json_ReadInConfig",
     (1, 10)),
    ("files", "ReadInConfig of n MB of YAML", "tavrik_files_bench", "BM_Yaml_ReadInConfig",
     (1, 10)),
    ("files", "ReadInConfig of n MB of TOML", "tavrik_files_bench", "BM_Toml_ReadInConfig",
     (1, 10)),
]


# (file, title, [(label, program, stem), ...], x label): the scaling curves.
CURVES = [
    ("bench-flags.png", "Flags: time against the number of flags", [
        ("define, ours", SCALE, "BM_DefineFlags"),
        ("define, floor", SCALE, "BM_DefineFlags_Floor"),
        ("parse setting all, ours", SCALE, "BM_ParseAll"),
        ("parse setting all, floor", SCALE, "BM_ParseAll_Floor"),
        ("define + first parse, ours", SCALE, "BM_ColdAll"),
        ("define + first parse, floor", SCALE, "BM_ColdAll_Floor"),
        ("help, ours", SCALE, "BM_Help"),
        ("help, floor", SCALE, "BM_Help_Floor"),
    ], "flags"),
    ("bench-dispatch.png", "Commands: time against the number of subcommands", [
        ("dispatch on a built tree", CMD, "BM_Dispatch"),
        ("Find", CMD, "BM_Find"),
        ("build + dispatch once, ours", CMD, "BM_BuildAndDispatch"),
        ("build + dispatch once, floor", CMD, "BM_BuildAndDispatch_Floor"),
    ], "subcommands"),
    ("bench-registry.png", "Registry: time against the number of keys", [
        ("AllKeys", "tavrik_config_bench", "BM_AllKeys"),
        ("AllSettings", "tavrik_config_bench", "BM_AllSettings"),
    ], "keys"),
    ("bench-files.png", "Files: ReadInConfig against the file size", [
        ("JSON, ours", "tavrik_files_bench", "BM_Json_ReadInConfig"),
        ("JSON, bare parse", "tavrik_files_bench", "BM_Json_Bare"),
        ("JSON, simdjson + owning tree", "tavrik_files_bench", "BM_Json_SimdjsonTree"),
        ("YAML, ours", "tavrik_files_bench", "BM_Yaml_ReadInConfig"),
        ("YAML, bare parse", "tavrik_files_bench", "BM_Yaml_Bare"),
        ("YAML, libyaml events", "tavrik_files_bench", "BM_Yaml_LibyamlEvents"),
        ("TOML, ours", "tavrik_files_bench", "BM_Toml_ReadInConfig"),
        ("TOML, bare parse", "tavrik_files_bench", "BM_Toml_Bare"),
    ], "MB"),
]


def draw_charts(fig, chart_dir, ratio_bars):
    """Writes the PNG charts; returns [(file, title)], empty without matplotlib."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        sys.stderr.write("report: no matplotlib, so no charts\n")
        return []
    drawn = []
    for file, title, series, xlabel in CURVES:
        f, ax = plt.subplots(figsize=(8, 5))
        any_line = False
        for label, program, stem in series:
            runs = fig.programs.get(program, {}).get("runs", {})
            points = sorted((int(name.rsplit("/", 1)[1]), fig.time_ns(f"{program}:{name}"))
                            for name in runs
                            if name.startswith(stem + "/") and name.rsplit("/", 1)[1].isdigit())
            points = [(n, t) for n, t in points if t is not None]
            if len(points) >= 2:
                ax.plot([p[0] for p in points], [p[1] / 1e3 for p in points], marker="o",
                        linestyle="--" if "floor" in label or "bare" in label else "-",
                        label=label)
                any_line = True
        if not any_line:
            plt.close(f)
            continue
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel(xlabel)
        ax.set_ylabel("µs per operation")
        ax.set_title(title)
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=8)
        f.tight_layout()
        f.savefig(os.path.join(chart_dir, file), dpi=90)
        plt.close(f)
        drawn.append((file, title))
    if ratio_bars:
        f, ax = plt.subplots(figsize=(9, 0.28 * len(ratio_bars) + 1.2))
        labels = [b[0] for b in ratio_bars]
        shares = [b[1] / b[2] for b in ratio_bars]
        ax.barh(range(len(shares)), shares,
                color=["tab:green" if v <= 1 else "tab:red" for v in shares])
        ax.axvline(1.0, color="black", linewidth=1)
        ax.set_yticks(range(len(labels)))
        ax.set_yticklabels(labels, fontsize=7)
        ax.invert_yaxis()
        ax.set_xlabel("ratio / its target (at most 1 holds)")
        ax.set_title("Ratios against their targets")
        f.tight_layout()
        f.savefig(os.path.join(chart_dir, "bench-ratios.png"), dpi=90)
        plt.close(f)
        drawn.append(("bench-ratios.png", "Ratios against their targets"))
    return drawn


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    results = sys.argv[1]
    fig = Figures(results)
    out = []
    w = out.append
    misses = []

    w("# Benchmark report")
    w("")
    w("Written by `scripts/bench` (`bench/report.py`); regenerate it rather than edit it.")
    w("")
    ctx = next((p["context"] for p in fig.programs.values() if p["context"]), {})
    load = ctx.get("load_avg")
    w(f"- Run: {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())} on {platform.node()}, "
      f"{ctx.get('num_cpus', '?')} CPUs at {ctx.get('mhz_per_cpu', '?')} MHz"
      + (f", load average {', '.join(f'{x:.1f}' for x in load)}" if load else "") + ".")
    w("- Micro-benchmarks: CPU time per operation, the median of the repetitions; "
      "whole processes: the fastest of hyperfine's runs (`hyperfine -N`, rounds pooled): "
      "on this shared machine most runs also wait for a processor, so the medians "
      "(listed at the end with the CPU times) measure the machine's load more than "
      "the program. "
      "Ours and the baseline come from the same run.")
    w("- A ratio is ours divided by the baseline; the target is the largest ratio allowed.")
    w("")

    w("## Side by side")
    w("")
    w("| area | comparison | ours | baseline | ratio | target | |")
    w("|---|---|---:|---:|---:|---:|---|")
    for area, what, ours_ref, base_ref, target in RATIOS:
        ours, base = fig.time_ns(ours_ref), fig.time_ns(base_ref)
        ratio = ours / base if ours is not None and base else None
        ok = None if ratio is None or target is None else ratio <= target
        if target is None:
            state = "no target" if ratio is not None else "no figure"
        else:
            state = verdict(ok)
        if ok is False or (target is not None and ratio is None):
            misses.append(f"{area}: {what}")
        w(f"| {area} | {what} | {fmt_time(ours)} | {fmt_time(base)} | "
          f"{'missing' if ratio is None else f'{ratio:.3g}'} | "
          f"{'—' if target is None else f'≤ {target:g}'} | {state} |")
    w("")

    w("## Against the floor, measured alike")
    w("")
    w("Flags: *define + first parse* is what a program pays once at start-up; the "
      "first parse alone is that time less the definition's. Whole processes: in "
      "every round the commands run in another order, each round gives the ratio "
      "of the fastest tenths, and the figure is the median over the rounds.")
    w("")
    w("| area | comparison | ours | baseline | ratio | target | |")
    w("|---|---|---:|---:|---:|---:|---|")
    ratio_bars = []

    def fair_row(area, what, ours, base, ratio, target):
        ok = None if ratio is None or target is None else ratio <= target
        state = ("no target" if ratio is not None else "no figure") if target is None \
            else verdict(ok)
        if target is not None and ok is not True:
            misses.append(f"{area}: {what}")
        if ratio is not None and target is not None:
            ratio_bars.append((f"{area}: {what}", ratio, target))
        w(f"| {area} | {what} | {ours} | {base} | "
          f"{'missing' if ratio is None else f'{ratio:.3g}'} | "
          f"{'—' if target is None else f'≤ {target:g}'} | {state} |")

    for area, what, ours_ref, base_ref, target in FAIR:
        ours, base = fig.derived_ns(ours_ref), fig.derived_ns(base_ref)
        ratio = ours / base if ours is not None and base else None
        fair_row(area, what, fmt_time(ours), fmt_time(base), ratio, target)
    for area, what, exports, ours_name, base_name, target in PROCESS:
        export, _, base_export = exports.partition("|")
        base_export = base_export or export

        def ft(exp, name):
            runs = fig.hyperfine.get(exp, {})
            return fastest_tenth(runs[name]["times"]) * 1e9 if name in runs else None

        ratio = fig.round_ratio(export, ours_name, base_name, base_export)
        fair_row(area, what + " (wall)", fmt_time(ft(export, ours_name)),
                 fmt_time(ft(base_export, base_name)), ratio, target)
    for area, what, ours_ref, base_ref, bound in INSTRUCTIONS:
        ours = fig.instructions.get(ours_ref)
        if base_ref is None:
            ok = None if ours is None else ours <= bound
            if ok is not True:
                misses.append(f"{area}: {what} (instructions)")
            w(f"| {area} | {what}, instructions | {fmt_count(ours)} | | | "
              f"≤ {fmt_count(bound)} | {verdict(ok)} |")
            continue
        base = fig.instructions.get(base_ref)
        ratio = ours / base if ours is not None and base else None
        fair_row(area, what + " (instructions)", fmt_count(ours), fmt_count(base), ratio,
                 bound)
    if fig.faults:
        w("")
        w("Page faults (minor and major, median of five runs): " +
          ", ".join(f"{k} {v}" for k, v in fig.faults.items()) + ".")
    w("")

    w("## Bounds")
    w("")
    w("| area | figure | value | target | |")
    w("|---|---|---:|---:|---|")
    for area, what, ref, field, unit, op, bound in BOUNDS:
        if isinstance(ref, tuple):
            a, b = (fig.value(r, None) for r in ref)
            v = a / b if a is not None and b else None
            shown = f"{v:.3g} ({fmt_num(a, 'KiB')} / {fmt_num(b, 'KiB')})" if v else "missing"
            bound_text = f"{op} {bound:g}"
        elif field == "time":
            v = fig.time_ns(ref)
            shown = fmt_time(v)
            bound_text = f"{op} {bound:g} ns"
        else:
            v = fig.value(ref, field)
            shown = fmt_num(v, unit)
            bound_text = f"{op} {fmt_num(bound, unit) if unit == 'MB/s' else f'{bound:g}'}"
        ok = None if v is None else (v >= bound if op == ">=" else v <= bound)
        if ok is not True:
            misses.append(f"{area}: {what}")
        w(f"| {area} | {what} | {shown} | {bound_text} | {verdict(ok)} |")
    w("")

    w("## Growth with the size of the work")
    w("")
    w(f"The exponent is log(t_last / t_first) / log(n_last / n_first): 1 is linear, 0 "
      f"constant, 2 quadratic. Up to {LINEAR} counts as linear or better (an n log n "
      f"tree or a cache level adds 0.1 to 0.2 over a hundredfold size; a quadratic "
      f"cost shows as 1.6 or more).")
    w("")
    w("| area | work | times at each n | exponent | |")
    w("|---|---|---|---:|---|")
    for area, what, program, stem, sizes in SCALES:
        points = []
        for n in sizes:
            t = fig.time_ns(f"{program}:{stem}/{n}")
            if t is not None:
                points.append((n, t))
        cells = ", ".join(f"n={n}: {fmt_time(t)}" for n, t in points) or "missing"
        missing_sizes = [n for n in sizes if n not in {p[0] for p in points}]
        if missing_sizes and points:
            cells += f" (not measured: n={', '.join(map(str, missing_sizes))})"
        if len(points) >= 2:
            (n0, t0), (n1, t1) = points[0], points[-1]
            exp = math.log(t1 / t0) / math.log(n1 / n0)
            ok = exp <= LINEAR
            exp_text = f"{exp:.2f}"
        else:
            ok, exp_text = None, "—"
        if ok is not True:
            misses.append(f"{area}: {what} (growth)")
        w(f"| {area} | {what} | {cells} | {exp_text} | {verdict(ok)} |")
    w("")

    if len(sys.argv) > 2:
        charts = draw_charts(fig, sys.argv[2], ratio_bars)
        if charts:
            w("## Charts")
            w("")
            for file, title in charts:
                w(f"![{title}]({file})")
                w("")

    w("## Summary")
    w("")
    if misses:
        w(f"{len(misses)} target(s) miss or have no figure:")
        w("")
        for m in misses:
            w(f"- {m}")
    else:
        w("Every target holds.")
    w("")

    w("## Every micro-benchmark")
    w("")
    for program, data in sorted(fig.programs.items()):
        w(f"### {program}")
        w("")
        w("| benchmark | CPU time | counters |")
        w("|---|---:|---|")
        for name, e in data["runs"].items():
            if e.get("error_occurred"):
                w(f"| {name} | error: {e.get('error_message', '')} | |")
                continue
            t = e["cpu_time"] * UNIT_NS[e.get("time_unit", "ns")]
            counters = []
            if "bytes_per_second" in e:
                counters.append(f"{e['bytes_per_second'] / 1e6:.1f} MB/s")
            if "items_per_second" in e:
                counters.append(f"{e['items_per_second'] / 1e6:.3g} M items/s")
            if "allocs/op" in e:
                counters.append(f"{e['allocs/op']:.3g} allocs/op")
            w(f"| {name} | {fmt_time(t)} | {', '.join(counters)} |")
        w("")

    if fig.instructions:
        w("### Instruction counts (callgrind)")
        w("")
        w("| what | instructions |")
        w("|---|---:|")
        for name, count in fig.instructions.items():
            w(f"| {name} | {count:,} |")
        w("")

    for export, title in (("startup", "`tavrik --help`"),
                          ("startup_nogopath", "`tavrik --help` with GOPATH unset"),
                          ("init", "`tavrik init app` and `tavrik init --lang c++ app`")):
        runs = fig.hyperfine.get(export)
        if not runs:
            continue
        w(f"### Whole process: {title}")
        w("")
        w("| command | fastest tenth | median | fastest | slowest tenth from | "
          "user + system CPU | runs |")
        w("|---|---:|---:|---:|---:|---:|---:|")
        for name, r in runs.items():
            t = sorted(r["times"])
            cpu = (statistics.mean(r["user"]) + statistics.mean(r["system"])) * 1e9
            w(f"| {name} | {fmt_time(fastest_tenth(t) * 1e9)} | "
              f"{fmt_time(statistics.median(t) * 1e9)} | {fmt_time(t[0] * 1e9)} | "
              f"{fmt_time(t[len(t) * 9 // 10] * 1e9)} | {fmt_time(cpu)} | "
              f"{len(t)} in {r['rounds']} round(s) |")
        w("")
    if fig.rss:
        w("Peak resident set size (KiB): " +
          ", ".join(f"{k} {v}" for k, v in fig.rss.items()) + ".")
        w("")

    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
