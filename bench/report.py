#!/usr/bin/env python3
"""Writes bench/REPORT.md from one run of scripts/bench.

Usage: bench/report.py RESULTS_DIR > bench/REPORT.md

RESULTS_DIR holds the Google Benchmark outputs (<program>.json, written with
--benchmark_out_format=json), hyperfine's exports (startup.json, init.json)
and the peak memory figures (rss.json: {"name": kilobytes, ...}). Each
comparison below puts our figure beside its baseline from the same run, with
the ratio and whether the target holds. Nothing but the standard library.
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
        if not file.endswith(".json") or file.startswith(("startup", "init", "rss")):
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
            m = re.fullmatch(r"(startup|init)(-\d+)?\.json", file)
            if not m:
                continue
            for r in load_json(results, file)["results"]:
                pooled = self.hyperfine.setdefault(m.group(1), {}).setdefault(
                    r["command"], {"times": [], "user": [], "system": [], "rounds": 0})
                pooled["times"] += r["times"]
                pooled["user"].append(r["user"])
                pooled["system"].append(r["system"])
                pooled["rounds"] += 1
        self.rss = load_json(results, "rss.json") or {}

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
    ("registry (issue 4)", "GetString of a default key / unordered_map lookup",
     "tavrik_config_bench:BM_GetStringFromDefaults",
     "tavrik_config_bench:BM_PlainUnorderedMapLookup", 15.0),
    ("registry (issue 4)", "GetString of an override / unordered_map lookup",
     "tavrik_config_bench:BM_GetStringFromOverride",
     "tavrik_config_bench:BM_PlainUnorderedMapLookup", 5.0),
    ("registry (issue 4)", "GetString of a default key / lookup and copy",
     "tavrik_config_bench:BM_GetStringFromDefaults",
     "tavrik_config_bench:BM_PlainUnorderedMapLookupAndCopy", None),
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

# (area, what, figure reference, field, unit, comparison, bound).
BOUNDS = [
    ("formats (issue 5)", "HCL reader throughput", "tavrik_formats_bench:BM_Hcl_Ours",
     "bytes_per_second", "MB/s", ">=", 50e6),
    ("formats (issue 5)", "properties reader throughput",
     "tavrik_formats_bench:BM_Properties_Ours", "bytes_per_second", "MB/s", ">=", 50e6),
    ("start-up (issue 2)", "peak RSS of `tavrik --help` / plain C++",
     ("rss:tavrik", "rss:plain"), None, "ratio", "<=", 1.2),
    ("registry (issue 4)", "allocations per GetString of a default key",
     "tavrik_config_bench:BM_GetStringFromDefaults", "allocs/op", "", "<=", 0),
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


def main():
    if len(sys.argv) != 2:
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

    for export, title in (("startup", "`tavrik --help`"), ("init", "`tavrik init app`")):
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
