#!/usr/bin/env python3
"""Fits the same point files as `korvel fit` with numpy and scipy and compares the answers.

An independent reader of the metrology core: least squares by numpy's SVD and
scipy.optimize.least_squares (started from the generating geometry, not from korvel's answer),
minimum zone by scipy.optimize.linprog on the linearised zone, iterated. Exit 0 when every
file agrees, 1 on a difference, 77 (skipped) without numpy/scipy.

Usage: scipy_check.py KORVEL [WORKDIR]
"""
import json
import math
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from scipy.optimize import least_squares, linprog
except ImportError:
    print("numpy/scipy not installed; skipped")
    sys.exit(77)

POSITION = 1e-7  # mm
ANGLE = 1e-8  # rad
ZONE = 1e-8  # mm

failures = []
checks = [0, 0.0]  # count, largest difference relative to its tolerance


def check(name, what, got, want, tol):
    diff = abs(got - want)
    checks[0] += 1
    checks[1] = max(checks[1], diff / tol)
    if not diff <= tol:
        failures.append(f"{name}: {what} korvel {got!r} numpy/scipy {want!r} (difference {diff:.3g})")


def angle(a, b):
    a = np.asarray(a) / np.linalg.norm(a)
    b = np.asarray(b) / np.linalg.norm(b)
    return math.atan2(np.linalg.norm(np.cross(a, b)), abs(np.dot(a, b)))


def basis(n):
    n = n / np.linalg.norm(n)
    seed = np.eye(3)[np.argmin(abs(n))]
    u = seed - n * np.dot(n, seed)
    u /= np.linalg.norm(u)
    return u, np.cross(n, u)


def rotation(rng):
    q, r = np.linalg.qr(rng.normal(size=(3, 3)))
    q *= np.sign(np.diag(r))
    if np.linalg.det(q) < 0:
        q[:, 0] *= -1
    return q


def korvel(exe, kind, path, *extra):
    out = subprocess.run([exe, "fit", kind, path, "--json", *extra], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"korvel fit {kind} {path} failed: {out.stderr}")
    return json.loads(out.stdout)


def write(path, pts):
    with open(path, "w") as f:
        for p in pts:
            f.write(",".join(repr(float(c)) for c in p) + "\n")


def plane_svd(pts):
    c = pts.mean(axis=0)
    _, _, vt = np.linalg.svd(pts - c)
    return c, vt[2], vt[0]


def lstsq(fun, x0):
    return least_squares(fun, x0, method="trf", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=2000).x


def minimax(r0, J):
    """min t s.t. |r0 + J x - m| <= t; returns (x, t)."""
    n, k = J.shape
    c = np.zeros(k + 2)
    c[-1] = 1
    ones = np.ones((n, 1))
    A = np.vstack([np.hstack([J, -ones, -ones]), np.hstack([-J, ones, -ones])])
    b = np.concatenate([-r0, r0])
    res = linprog(c, A_ub=A, b_ub=b, bounds=[(None, None)] * (k + 1) + [(0, None)], method="highs")
    return res.x[:k], res.x[-1]


def zone_flatness(pts):
    c, n, _ = plane_svd(pts)
    for _ in range(30):
        u, v = basis(n)
        d = pts - c
        x, _ = minimax(d @ n, np.column_stack([d @ u, d @ v]))
        trial = n + x[0] * u + x[1] * v
        trial /= np.linalg.norm(trial)
        if np.ptp((pts - c) @ trial) >= np.ptp((pts - c) @ n):
            break
        n = trial
    return np.ptp((pts - c) @ n)


def zone_roundness(pts2):
    centre = pts2.mean(axis=0)
    for _ in range(30):
        d = pts2 - centre
        rho = np.linalg.norm(d, axis=1)
        x, _ = minimax(rho, -d / rho[:, None])
        trial = centre + x
        if np.ptp(np.linalg.norm(pts2 - trial, axis=1)) >= np.ptp(rho):
            break
        centre = trial
    return np.ptp(np.linalg.norm(pts2 - centre, axis=1))


def main():
    exe = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="korvel-scipy-")
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(2024)
    for trial in range(4):
        R = rotation(rng)
        P = rng.normal(size=3) / 1.7 * (0 if trial == 0 else 1000 / 1.0)
        u, v, w = R[:, 0], R[:, 1], R[:, 2]
        name = f"t{trial}"

        # Plane with form error.
        n = 300
        pts = P + np.outer(rng.uniform(-50, 50, n), u) + np.outer(rng.uniform(-30, 30, n), v) \
            + np.outer(rng.uniform(-0.01, 0.01, n), w)
        path = os.path.join(work, f"{name}-plane.csv")
        write(path, pts)
        k = korvel(exe, "plane", path, "--form", "minimum-zone")
        c, nn, _ = plane_svd(pts)
        check(path, "normal angle", angle(k["normal"], nn), 0, ANGLE)
        check(path, "point offset", abs(np.dot(np.array(k["point"]) - c, nn)), 0, POSITION)
        check(path, "rms", k["rms"], np.sqrt(np.mean(((pts - c) @ nn) ** 2)), POSITION)
        check(path, "flatness", k["minimumZone"], zone_flatness(pts), ZONE)

        # Line in space.
        pts = P + np.outer(rng.uniform(-40, 40, 50), u) + rng.normal(scale=0.005, size=(50, 3))
        path = os.path.join(work, f"{name}-line.csv")
        write(path, pts)
        k = korvel(exe, "line", path)
        c, _, d = plane_svd(pts)
        check(path, "direction angle", angle(k["direction"], d), 0, ANGLE)
        dk = np.array(k["point"]) - c
        check(path, "point off the line", np.linalg.norm(dk - d * np.dot(dk, d)), 0, POSITION)

        # Circle in space over 120 degrees, with roundness.
        r = rng.uniform(5, 40)
        t = rng.uniform(0, 2 * math.pi / 3, 80)
        pts = P + np.outer(r * np.cos(t) + rng.uniform(-0.005, 0.005, 80), u) \
            + np.outer(r * np.sin(t), v) + np.outer(rng.uniform(-0.003, 0.003, 80), w)
        path = os.path.join(work, f"{name}-circle.csv")
        write(path, pts)
        k = korvel(exe, "circle", path, "--form", "minimum-zone")
        c, nn, _ = plane_svd(pts)
        a, b = basis(nn)
        q = np.column_stack([(pts - c) @ a, (pts - c) @ b])
        sol = lstsq(lambda x: np.linalg.norm(q - x[:2], axis=1) - x[2],
                    np.array([np.dot(P - c, a), np.dot(P - c, b), r]))
        centre = c + sol[0] * a + sol[1] * b
        check(path, "normal angle", angle(k["normal"], nn), 0, ANGLE)
        check(path, "centre", np.linalg.norm(np.array(k["centre"]) - centre), 0, POSITION)
        check(path, "radius", k["radius"], sol[2], POSITION)
        check(path, "roundness", k["minimumZone"], zone_roundness(q), ZONE)

        # Sphere cap.
        n = 200
        dirs = rng.normal(size=(n, 3))
        dirs /= np.linalg.norm(dirs, axis=1)[:, None]
        dirs[:, 2] = abs(dirs[:, 2])
        dirs = dirs @ R.T
        rs = rng.uniform(5, 30)
        pts = P + dirs * (rs + rng.uniform(-0.005, 0.005, n))[:, None]
        path = os.path.join(work, f"{name}-sphere.csv")
        write(path, pts)
        k = korvel(exe, "sphere", path)
        sol = lstsq(lambda x: np.linalg.norm(pts - x[:3], axis=1) - x[3], np.append(P, rs))
        check(path, "centre", np.linalg.norm(np.array(k["centre"]) - sol[:3]), 0, POSITION)
        check(path, "radius", k["radius"], sol[3], POSITION)

        # Cylinder and cone over 270 degrees.
        n = 300
        t = rng.uniform(0, 1.5 * math.pi, n)
        z = rng.uniform(-25, 25, n)
        for kind in ("cylinder", "cone"):
            psi = 0.0 if kind == "cylinder" else rng.uniform(0.1, 0.6)
            rc = rng.uniform(10, 30)
            rad = rc + z * math.tan(psi) + rng.uniform(-0.004, 0.004, n)
            pts = P + np.outer(rad * np.cos(t), u) + np.outer(rad * np.sin(t), v) + np.outer(z, w)
            path = os.path.join(work, f"{name}-{kind}.csv")
            write(path, pts)
            k = korvel(exe, kind, path)
            e1, e2 = basis(w)

            def axis_of(x):
                a = w + x[3] * e1 + x[4] * e2
                return a / np.linalg.norm(a)

            def res(x):
                a = axis_of(x)
                d = pts - x[:3]
                zz = d @ a
                rho = np.linalg.norm(d - np.outer(zz, a), axis=1)
                if kind == "cylinder":
                    return rho - x[5]
                return (rho - x[5]) * math.cos(x[6]) - zz * math.sin(x[6])

            x0 = np.concatenate([P, [0, 0, rc]] + ([[psi]] if kind == "cone" else []))
            sol = lstsq(res, x0)
            a = axis_of(sol)
            check(path, "axis angle", angle(k["axis"], a), 0, ANGLE)
            dk = np.array(k["point"]) - sol[:3]
            check(path, "point off the axis", np.linalg.norm(dk - a * np.dot(dk, a)), 0, POSITION)
            if kind == "cylinder":
                check(path, "radius", k["radius"], sol[5], POSITION)
            else:
                zk = np.dot(dk, a)
                check(path, "radius at point", k["radius"], sol[5] + zk * math.tan(sol[6]), POSITION)
                check(path, "half angle", math.radians(k["halfAngle"]), sol[6], ANGLE)

    for f in failures:
        print(f)
    print(f"scipy_check: {checks[0]} comparisons, {len(failures)} differences, "
          f"largest at {checks[1]:.3g} of its tolerance")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
