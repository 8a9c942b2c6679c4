#!/usr/bin/env python3
"""The rounds of bench/compare.sh (which builds, makes the data and passes the paths).

Every round runs every contender of every chosen measure once, in turn, so that a busy machine
slows them alike; each measure's ratios are taken within a round and reported as the median over
the rounds with their spread (min-max). Wall and CPU (user + system of the process and every child
it waited for) are the medians of the rounds. The load average is read before and after each round.

Measures (--only takes a comma-separated subset):
  update   update of an up-to-date folder            vs brotli -d
  unpack   unpack, plain and encrypted                vs brotli -d, openssl enc -d | brotli -d | tar -x
  small    unpack of many small files                 vs brotli -d, brotli -d | tar -x
  four     4 packages at once vs the same files in 1  beside 4 x brotli -d and 4 x brotli -d | tar -x
  check    cache check (file verification)            vs an 8-thread plain read, b3sum
  window   the window's CPU while it waits (Xvfb): splash, indeterminate bar, error box open
  cleanup  a --cleanup run (Xvfb)                     vs openssl kdf
  start    start to game launch, up-to-date cache     vs 2 x openssl kdf + b3sum over the cache
"""
import argparse, os, resource, shutil, signal, statistics, subprocess, sys, tempfile, time

MEASURES = ["update", "unpack", "small", "four", "check", "window", "cleanup", "start"]
CORES = os.cpu_count() or 1
KDF = ("openssl kdf -keylen 32 -kdfopt digest:SHA3-512 -kdfopt pass:benchmark-password "
       "-kdfopt hexsalt:000102030405060708090a0b0c0d0e0f -kdfopt iter:600000 PBKDF2 >/dev/null")
WINDOW_SETTLE_S, WINDOW_SAMPLE_S = 2.0, 5.0


def sh(command, env=None, check=True):
    """Runs a shell command; returns (wall s, cpu s) of it and everything it waited for."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(["bash", "-c", "set -o pipefail; " + command], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if check and done.returncode != 0:
        sys.exit(f"compare: failed ({done.returncode}): {command}\n{done.stderr}")
    return wall, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


class Bench:
    def __init__(self, a):
        self.a = a
        self.out = os.path.join(a.work, "out")
        self.times = {}   # (measure, contender) -> [(wall, cpu), ...]
        self.extra = {}   # (measure, name) -> [value, ...]
        self.env = self.game_env()
        self.display = None

    # --- sample games -----------------------------------------------------------------------
    def game_env(self):
        root = os.path.join(self.a.work, "env")
        for sub in ("home", "tmp", "common", "run"):
            os.makedirs(os.path.join(root, sub), exist_ok=True)
        os.chmod(os.path.join(root, "run"), 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES")}
        env.update(HOME=f"{root}/home", TMPDIR=f"{root}/tmp", XDG_RUNTIME_DIR=f"{root}/run",
                   XDG_DATA_DIRS=f"{root}/common", XDG_DATA_HOME=f"{root}/home/.local/share",
                   QT_QPA_PLATFORM="offscreen", LANG="C.UTF-8",
                   SAMPLE_GAME_REPORT=f"{root}/report.txt")
        return env

    def game(self, name):
        return os.path.join(self.a.games, name)

    def prepare_start(self):
        """Builds the big game's lasting cache once and lists its files for b3sum."""
        cache = os.path.join(self.env["XDG_DATA_DIRS"], "Bench/Game/GameData")
        big = self.game("big")
        if not os.path.isfile(os.path.join(cache, "FileCatalog.pmfc2")):
            print("compare: building the big game's cache", file=sys.stderr)
            sh(f"'{big}/bootstrapper' --prebuild", env=self.env)
        sh(f"'{big}/bootstrapper'", env=self.env)  # a checked start: warms the page cache
        self.cache = cache
        self.cache_list = os.path.join(self.a.work, "cache-files")
        sh(f"cd '{cache}' && find . -type f -printf '%P\\0' | sort -z > '{self.cache_list}'")

    def start_to_launch(self):
        """Wall time from the start of the bootstrapper to the start of the game, and the CPU of
        the whole run (its exit included, which the wall time leaves out)."""
        report = self.env["SAMPLE_GAME_REPORT"]
        if os.path.exists(report):
            os.remove(report)
        os.sync()
        started = time.time_ns()
        _, cpu = sh(f"'{self.game('big')}/bootstrapper'", env=self.env)
        with open(report) as f:
            line = next(l for l in f if l.startswith("sample_game_runtime: started-ns="))
        return (int(line.split("=", 1)[1]) - started) / 1e9, cpu

    def start_xvfb(self):
        """A virtual display of our own, numbered away from the low numbers other runs take."""
        number = 300 + os.getpid() % 600
        while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            number += 1
        self.display = f":{number}"
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return
            if self.xvfb.poll() is not None:
                break
            time.sleep(0.05)
        sys.exit(f"compare: Xvfb did not start on {self.display}")

    def xcb_env(self):
        return dict(self.env, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")

    def window_cpu(self):
        """CPU share of one core the bootstrapper takes while its window waits behind an error
        box (the manifest is missing), splash and indeterminate bar shown."""
        game = self.game("nomanifest")
        if not os.path.isdir(game):
            shutil.copytree(self.game("small"), game)
            os.remove(os.path.join(game, "GameConfig.pmcf"))
        process = subprocess.Popen([os.path.join(game, "bootstrapper")], env=self.xcb_env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(WINDOW_SETTLE_S)
            first = cpu_ticks(process.pid)
            time.sleep(WINDOW_SAMPLE_S)
            last = cpu_ticks(process.pid)
            if process.poll() is not None:
                sys.exit("compare: the waiting bootstrapper ended early")
        finally:
            process.kill()
            process.wait()
        return 100 * (last - first) / os.sysconf("SC_CLK_TCK") / WINDOW_SAMPLE_S

    # --- one round ----------------------------------------------------------------------------
    def run(self, measure, contender, command, writes=False, env=None):
        if writes:
            fresh(self.out)
        os.sync()  # no earlier contender's writes, of this measure or the one before, are flushed in its time
        self.times.setdefault((measure, contender), []).append(sh(command, env=env))

    def record(self, measure, contender, wall_cpu):
        self.times.setdefault((measure, contender), []).append(wall_cpu)

    def round(self, chosen):
        a, out, u = self.a, self.out, self.a.unpack
        main_br, main_aes = f"{a.main}/pkg.tar.br", f"{a.main}/pkg.tar.br.pkgaes"
        small_br, small_aes = f"{a.small}/pkg.tar.br", f"{a.small}/pkg.tar.br.pkgaes"
        secret = f"'{a.password}' '{a.ivtext}'"
        decrypt = f"openssl enc -d -aes-256-cbc -K {a.key} -iv {a.iv}"
        if "update" in chosen:
            self.run("update", "brotli -d", f"brotli -d -c '{main_br}' >/dev/null")
            if not os.path.isdir(f"{a.work}/uptodate"):
                sh(f"'{u}' unpack '{main_aes}' '{a.work}/uptodate' {secret}")
            self.run("update", "ours update", f"'{u}' update '{main_aes}' '{a.work}/uptodate' {secret}")
        if "unpack" in chosen:
            self.run("unpack", "brotli -d", f"brotli -d -c '{main_br}' >/dev/null")
            self.run("unpack", "openssl|brotli|tar", f"{decrypt} -in '{main_aes}' | brotli -d | tar -x -C '{out}'", True)
            self.run("unpack", "ours plain", f"'{u}' unpack '{main_br}' '{out}'", True)
            self.run("unpack", "ours encrypted", f"'{u}' unpack '{main_aes}' '{out}' {secret}", True)
        if "small" in chosen:
            self.run("small", "brotli -d", f"brotli -d -c '{small_br}' >/dev/null")
            self.run("small", "brotli|tar", f"brotli -d -c '{small_br}' | tar -x -C '{out}'", True)
            self.run("small", "ours encrypted", f"'{u}' unpack '{small_aes}' '{out}' {secret}", True)
        if "four" in chosen:
            q = [f"{a.quarters}/pkg{i}.tar.br" for i in range(4)]
            self.run("four", "ours 1 package", f"'{u}' unpack '{main_aes}' '{out}' {secret}", True)
            self.run("four", "ours 4 packages", f"'{u}' unpack-all '{out}' {secret} " +
                     " ".join(f"'{p}.pkgaes'" for p in q), True)
            self.run("four", "brotli -d 1", f"brotli -d -c '{main_br}' >/dev/null")
            self.run("four", "brotli -d 4", " & ".join(f"brotli -d -c '{p}' >/dev/null" for p in q) + "; wait")
            self.run("four", "brotli|tar 1", f"brotli -d -c '{main_br}' | tar -x -C '{out}'", True)
            self.run("four", "brotli|tar 4", " & ".join(f"brotli -d -c '{p}' | tar -x -C '{out}'"
                                                        for p in q) + "; wait", True)
        if "check" in chosen:
            files = f"cd '{a.main}/data' && xargs -0 -a '{self.check_list}'"
            sh(f"{files} -P{CORES} -n32 cat >/dev/null")  # the first contender finds the files cached too
            self.run("check", "ours check", f"'{a.verify}' '{self.check_listing}' '{a.main}/data'")
            self.run("check", f"plain read x{CORES}", f"{files} -P{CORES} -n32 cat >/dev/null")
            self.run("check", "b3sum", f"{files} b3sum >/dev/null")
            self.run("check", f"b3sum xargs -P{CORES}", f"{files} -P{CORES} -n32 b3sum --num-threads 1 >/dev/null")
        if "window" in chosen:
            self.extra.setdefault(("window", "CPU % of a core"), []).append(self.window_cpu())
        if "cleanup" in chosen:  # on the virtual display, as a player's start would be
            self.run("cleanup", "ours --cleanup", f"'{self.game('small')}/bootstrapper' --cleanup", env=self.xcb_env())
            self.run("cleanup", "openssl kdf", KDF)
        if "start" in chosen:
            self.record("start", "ours start to launch", self.start_to_launch())
            self.run("start", "2 x openssl kdf", f"{KDF}; {KDF}")
            files = f"cd '{self.cache}' && xargs -0 -a '{self.cache_list}'"
            self.run("start", "b3sum", f"{files} b3sum >/dev/null")
            self.run("start", f"b3sum xargs -P{CORES}", f"{files} -P{CORES} -n32 b3sum --num-threads 1 >/dev/null")

    def prepare(self, chosen):
        if "check" in chosen:
            self.check_list = os.path.join(self.a.work, "check-files")
            self.check_listing = os.path.join(self.a.work, "check-listing")
            sh(f"cd '{self.a.main}/data' && find . -type f -printf '%P\\0' | sort -z > '{self.check_list}'")
            sh(f"cd '{self.a.main}/data' && xargs -0 -a '{self.check_list}' b3sum > '{self.check_listing}'")
        if "window" in chosen or "cleanup" in chosen:
            self.start_xvfb()
        if "start" in chosen:
            self.prepare_start()

    def close(self):
        if self.display:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.out, ignore_errors=True)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime (all threads)


def loadavg():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


# Ratios per measure: (label, numerator contender, denominator contender, goal). A ratio of times
# above 1 means the numerator took longer.
RATIOS = {
    "update": [("time ours update / brotli -d", "ours update", "brotli -d", "<= 1.15")],
    "unpack": [("speed ours plain / brotli -d", "brotli -d", "ours plain", ">= 0.95"),
               ("speed ours encrypted / brotli -d", "brotli -d", "ours encrypted", ">= 0.95"),
               ("speed ours encrypted / openssl|brotli|tar", "openssl|brotli|tar", "ours encrypted", "")],
    "small": [("speed ours / brotli -d", "brotli -d", "ours encrypted", ">= 0.9"),
              ("speed ours / brotli|tar", "brotli|tar", "ours encrypted", "")],
    "four": [("speed-up ours 4 packages over 1", "ours 1 package", "ours 4 packages", ">= 3.2"),
             ("speed-up brotli -d x4 over 1", "brotli -d 1", "brotli -d 4", ""),
             ("speed-up brotli|tar x4 over 1", "brotli|tar 1", "brotli|tar 4", "")],
    "check": [(f"time ours / plain read x{CORES}", "ours check", f"plain read x{CORES}", "<= 1.2"),
              (f"time ours / b3sum xargs -P{CORES}", "ours check", f"b3sum xargs -P{CORES}", "")],
    "cleanup": [("time ours --cleanup / openssl kdf", "ours --cleanup", "openssl kdf", "<= 0.85")],
    "start": [("time ours / (2 x kdf + faster b3sum)", "ours start to launch", None, "")],
}


def spread(values, digits=2):
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def report(bench, chosen, loads):
    print(f"\n{len(loads)} rounds, {CORES} logical processors; load average (1 min) before/after each "
          "round: " + ", ".join(f"{b:.1f}/{e:.1f}" for b, e in loads))
    for measure in chosen:
        print(f"\n== {measure}")
        for (m, name), values in bench.extra.items():
            if m == measure:
                print(f"  {name:40} {spread(values, 1)}  median (min-max), goal <= 2")
        rows = [(c, v) for (m, c), v in bench.times.items() if m == measure]
        if rows:
            print(f"  {'contender':40} {'wall s median (min-max)':>26} {'CPU s':>8}")
        for contender, values in rows:
            walls = [w for w, _ in values]
            print(f"  {contender:40} {spread(walls):>26} {statistics.median(c for _, c in values):8.2f}")
        for label, top, bottom, goal in RATIOS.get(measure, []):
            tops = [w for w, _ in bench.times[(measure, top)]]
            if bottom is None:  # the start's floor: key derivations plus the faster b3sum
                kdf = bench.times[(measure, "2 x openssl kdf")]
                one = bench.times[(measure, "b3sum")]
                par = bench.times[(measure, f"b3sum xargs -P{CORES}")]
                bottoms = [k[0] + min(o[0], p[0]) for k, o, p in zip(kdf, one, par)]
            else:
                bottoms = [w for w, _ in bench.times[(measure, bottom)]]
            ratios = [t / b for t, b in zip(tops, bottoms)]
            print(f"  ratio {label:44} {spread(ratios)}" + (f"  goal {goal}" if goal else ""))


def main():
    p = argparse.ArgumentParser()
    for name in ("work", "main", "small", "quarters", "games", "unpack", "verify", "key", "iv",
                 "password", "ivtext"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--only", default="")
    a = p.parse_args()
    chosen = [m for m in MEASURES if not a.only or m in a.only.split(",")]
    bench = Bench(a)
    loads = []
    try:
        bench.prepare(chosen)
        for i in range(a.rounds):
            before = loadavg()
            print(f"compare: {time.strftime('%T')} round {i + 1}/{a.rounds}, load {before:.1f}", file=sys.stderr)
            bench.round(chosen)
            loads.append((before, loadavg()))
    finally:
        bench.close()
    report(bench, chosen, loads)


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.default_int_handler)
    main()
