#!/usr/bin/env python3
"""Whole-process race of `korvel fit` against a numpy/scipy fit of the same point files.

For each kind (circle, sphere, cylinder, cone) it writes 10,000 points a metre from the origin,
then times RUNS runs of `korvel fit KIND FILE --json` and of this script in its --fit mode
(python3 start, numpy/scipy import, CSV read, scipy.optimize.least_squares), each as a whole
process, and prints the median times and their ratio (peer / korvel; above 1: korvel faster).

Usage: metrology_peer.py KORVEL [RUNS]
       metrology_peer.py --fit KIND FILE
"""
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time


def fit(kind, path):
    import numpy as np
    from scipy.optimize import least_squares

    pts = np.loadtxt(path, delimiter=",")[:, :3]
    c = pts.mean(axis=0)
    _, _, vt = np.linalg.svd(pts - c, full_matrices=False)
    if kind == "circle":
        n = vt[2]
        u, v = vt[0], vt[1]
        q = np.column_stack([(pts - c) @ u, (pts - c) @ v])
        r0 = np.linalg.norm(q, axis=1).mean()
        sol = least_squares(lambda x: np.linalg.norm(q - x[:2], axis=1) - x[2], [0, 0, r0]).x
    elif kind == "sphere":
        d = pts - c
        sol = least_squares(lambda x: np.linalg.norm(d - x[:3], axis=1) - x[3],
                            [0, 0, 0, np.linalg.norm(d, axis=1).mean()]).x
    else:
        w = vt[0]  # the long direction of the point cloud as the start axis
        seed = np.eye(3)[np.argmin(abs(w))]
        e1 = seed - w * np.dot(w, seed)
        e1 /= np.linalg.norm(e1)
        e2 = np.cross(w, e1)
        d = pts - c

        def res(x):
            a = w + x[2] * e1 + x[3] * e2
            a /= np.linalg.norm(a)
            q = d - x[0] * e1 - x[1] * e2
            z = q @ a
            rho = np.linalg.norm(q - np.outer(z, a), axis=1)
            if kind == "cylinder":
                return rho - x[4]
            return (rho - x[4]) * math.cos(x[5]) - z * math.sin(x[5])

        r0 = np.linalg.norm(d - np.outer(d @ w, w), axis=1).mean()
        sol = least_squares(res, [0, 0, 0, 0, r0] + ([0.1] if kind == "cone" else [])).x
    print(",".join(repr(float(s)) for s in sol))


def points(kind, n=10000):
    import random

    rnd = random.Random(7)
    far = (812.5, -433.25, 615.75)
    out = []
    for _ in range(n):
        a = rnd.uniform(0, 2 * math.pi)
        z = rnd.uniform(-25, 25)
        e = rnd.gauss(0, 0.002)
        if kind == "circle":
            p = ((20 + e) * math.cos(a), (20 + e) * math.sin(a), 0)
        elif kind == "sphere":
            c = rnd.uniform(-1, 1)
            s = math.sqrt(1 - c * c)
            p = ((15 + e) * s * math.cos(a), (15 + e) * s * math.sin(a), (15 + e) * c)
        elif kind == "cylinder":
            p = ((12 + e) * math.cos(a), (12 + e) * math.sin(a), z)
        else:
            r = 20 + z * math.tan(0.35) + e
            p = (r * math.cos(a), r * math.sin(a), z)
        out.append(tuple(far[i] + p[i] for i in range(3)))
    return out


def timed(cmd, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    if sys.argv[1] == "--fit":
        fit(sys.argv[2], sys.argv[3])
        return
    korvel = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="korvel-peer-")
    print(f"{'kind':10} {'korvel s':>10} {'scipy s':>10} {'ratio':>7}")
    for kind in ("circle", "sphere", "cylinder", "cone"):
        path = os.path.join(work, kind + ".csv")
        with open(path, "w") as f:
            for p in points(kind):
                f.write("%r,%r,%r\n" % p)
        ours = timed([korvel, "fit", kind, path, "--json"], runs)
        peer = timed(["/usr/bin/python3", os.path.abspath(__file__), "--fit", kind, path], runs)
        print(f"{kind:10} {ours:10.4f} {peer:10.4f} {peer / ours:7.1f}")


if __name__ == "__main__":
    main()
