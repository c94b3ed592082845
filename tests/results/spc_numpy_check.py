#!/usr/bin/env python3
"""Recomputes the SPC figures of `korvel results spc` with numpy from the CSV export of the runs.

Usage: spc_numpy_check.py KORVEL

Stores 30 runs of known values (one characteristic with a drift at its end, so that rules
fire; another with only 12 runs), exports every run as CSV, computes the individuals/moving
range figures, the Western Electric rule points and Cp, Cpk, Pp, Ppk with numpy from those
files, and compares them with what korvel prints: every figure within 1e-9.
"""
import csv
import io
import subprocess
import sys
import tempfile

import numpy as np

TOLERANCE = 1e-9


def korvel(tool, db, *args):
    result = subprocess.run([tool, "results", "--database", db, *args],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"korvel results {' '.join(args)} failed: {result.stderr}")
    return result.stdout


def rules_of(x, sigma):
    """Western Electric rules per point, written independently of the C++ code."""
    z = (x - x.mean()) / sigma
    out = []
    for i in range(len(x)):
        broken = set()
        if abs(z[i]) > 3:
            broken.add(1)
        for side in (1, -1):
            s = side * z
            if i >= 2 and s[i] > 2 and np.sum(s[i - 2:i + 1] > 2) >= 2:
                broken.add(2)
            if i >= 4 and s[i] > 1 and np.sum(s[i - 4:i + 1] > 1) >= 4:
                broken.add(3)
            if i >= 7 and np.all(s[i - 7:i + 1] > 0):
                broken.add(4)
        out.append(sorted(broken))
    return out


def check(name, ours, theirs, failures):
    if theirs is None:
        if ours != "":
            failures.append(f"{name}: korvel {ours!r}, numpy none")
        return
    if ours == "" or abs(float(ours) - theirs) > TOLERANCE:
        failures.append(f"{name}: korvel {ours!r}, numpy {theirs!r}")


def main():
    tool = sys.argv[1]
    rng = np.random.default_rng(27)
    drifting = rng.normal(10.0, 0.01, 30)
    drifting[24:] += 0.035  # the process moves: rules 2, 3 and 4 fire
    young = rng.normal(5.0, 0.002, 12)
    with tempfile.TemporaryDirectory() as folder:
        db = folder + "/results.sqlite3"
        lines = []
        for i, value in enumerate(drifting):
            lines += ["!I", "!V PG Trend part", f"!V PI SN-{i}", "!S", "F|CIR1|4",
                      f"R|CIR1|D|10.000000|{value:.6f}|-0.050000|0.050000"]
            if i < len(young):
                lines += ["F|PT1|1", f"R|PT1|X|5.000000|{young[i]:.6f}|-0.010000|"]
            lines.append("!T")
        with open(folder + "/runs.txt", "w") as f:
            f.write("\n".join(lines) + "\n")
        korvel(tool, db, "record", folder + "/runs.txt")

        listing = list(csv.reader(io.StringIO(korvel(tool, db, "list")), delimiter="\t"))[1:]
        runs = sorted(listing, key=lambda row: (row[1], int(row[0])))
        values = {"CIR1.D": [], "PT1.X": []}
        limits = {}
        for row in runs:
            export = list(csv.DictReader(io.StringIO(korvel(tool, db, "export", row[0], "--csv"))))
            for record in export:
                key = record["Feature"] + "." + record["Characteristic"]
                values[key].append(float(record["Measured"]))
                nominal = float(record["Nominal"])
                limits[key] = (nominal + float(record["Lower tolerance"])
                               if record["Lower tolerance"] else None,
                               nominal + float(record["Upper tolerance"])
                               if record["Upper tolerance"] else None)
        failures = []
        expected_text = [float(f"{v:.6f}") for v in drifting]
        if values["CIR1.D"] != expected_text:
            failures.append("the CSV export does not hold the values stored")

        for key, count in (("CIR1.D", 30), ("PT1.X", 12)):
            x = np.array(values[key])
            if len(x) != count:
                failures.append(f"{key}: {len(x)} values in the export, {count} stored")
                continue
            mr = np.abs(np.diff(x))
            within = mr.mean() / 1.128
            overall = x.std(ddof=1)
            lsl, usl = limits[key]
            numpy_figures = {
                "mean": x.mean(),
                "moving_range_mean": mr.mean(),
                "sigma_within": within,
                "sigma_overall": overall,
                "upper_control": x.mean() + 3 * within,
                "lower_control": x.mean() - 3 * within,
                "moving_range_upper_control": 3.267 * mr.mean(),
                "lower_spec": lsl,
                "upper_spec": usl,
            }
            capable = len(x) >= 20
            sides = [s for s in ((usl - x.mean()) if usl is not None else None,
                                 (x.mean() - lsl) if lsl is not None else None) if s is not None]
            both = lsl is not None and usl is not None
            numpy_figures["cp"] = (usl - lsl) / (6 * within) if capable and both else None
            numpy_figures["cpk"] = min(sides) / (3 * within) if capable else None
            numpy_figures["pp"] = (usl - lsl) / (6 * overall) if capable and both else None
            numpy_figures["ppk"] = min(sides) / (3 * overall) if capable else None
            ours = dict(line.split("\t", 1) for line in
                        korvel(tool, db, "spc", "Trend part", key).splitlines())
            for name, value in numpy_figures.items():
                check(f"{key} {name}", ours[name], value, failures)
            rules = rules_of(x, within)
            if int(ours["rule_points"]) != sum(1 for r in rules if r):
                failures.append(f"{key} rule_points: korvel {ours['rule_points']}, "
                                f"numpy {sum(1 for r in rules if r)}")
            if int(ours["runs_needed"]) != max(0, 20 - len(x)):
                failures.append(f"{key} runs_needed: korvel {ours['runs_needed']}")
            points = list(csv.DictReader(io.StringIO(korvel(tool, db, "spc", "Trend part", key,
                                                             "--csv"))))
            for i, point in enumerate(points):
                theirs = rules[i]
                mine = [int(r) for r in point["Rules"].split()]
                if mine != theirs:
                    failures.append(f"{key} point {i}: rules korvel {mine}, numpy {theirs}")
            if key == "CIR1.D" and not any(rules):
                failures.append("the drift broke no rule: the check checks nothing")
        if failures:
            print("\n".join(failures))
            return 1
        print("SPC figures agree with numpy within 1e-9")
        return 0


if __name__ == "__main__":
    sys.exit(main())
