#!/usr/bin/env python3
"""Start-up benchmark: the time from process start to the first screen a user sees and the
peak memory of the application, side by side with a bare Qt program that opens one dialog
with one text label.

Both programs end right after their first counted paint when VELOTRIX_EXIT_AFTER_FIRST_PAINT
is set: the bare program after its dialog's, the application after that of the first screen
its start-up shows (the start-up screen itself does not count). Each case is an application
directory with its token store in APP_DIR/config: one with an activated token ends at the
applications menu, one without a token at the activation choice. They run on whatever
display the environment names (run.sh gives them a virtual X server, then the offscreen
platform). The application keeps the built-in pictures it renders in the user's cache
folder, so every start but the first reads them back: each case is measured so (warm) and
also with its pictures removed before every run (cold, the first start after an installation
or an update of the artwork). Every program gets a cache folder of its own in which
fontconfig's folder is the user's, so that all of them find the same font caches.

Every program is run RUNS times in alternation (after one warm-up run each); the medians are
compared with the target: at most 1.2 times the bare program on both figures, for the warm
starts. --baseline
adds another build of the application (for example the one before a change) to the same
alternation, so that both are compared in one run.

usage: run_startup_bench.py --velotrix PATH --bare PATH [--baseline PATH] [--runs N]
                            NAME=APP_DIR...
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TARGET_RATIO = 1.2
CACHES = tempfile.mkdtemp(prefix="startup-bench-caches-")


def cache_folder(name):
    """A cache folder for one program that shares the user's fontconfig caches."""
    user_cache = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    folder = os.path.join(CACHES, name)
    os.makedirs(folder, exist_ok=True)
    fontconfig = os.path.join(user_cache, "fontconfig")
    if os.path.isdir(fontconfig):
        os.symlink(fontconfig, os.path.join(folder, "fontconfig"))
    return folder


def run_once(command, env, empty=None):
    if empty:
        shutil.rmtree(empty, ignore_errors=True)
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{command[0]} ended with {code}")
    return elapsed * 1000.0, usage.ru_maxrss / 1024.0  # ms, MiB


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--velotrix", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--baseline")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("cases", nargs="+", metavar="NAME=APP_DIR")
    options = parser.parse_args()

    base_env = dict(os.environ, VELOTRIX_EXIT_AFTER_FIRST_PAINT="1")
    programs = {"bare": ([options.bare], dict(base_env, XDG_CACHE_HOME=cache_folder("bare")),
                         None)}
    builds = {"velotrix": options.velotrix}
    if options.baseline:
        builds["baseline"] = options.baseline
    cases = []
    for case in options.cases:
        name, _, app_dir = case.partition("=")
        if not name or not app_dir:
            sys.exit(f"a case is NAME=APP_DIR, not {case}")
        cases.append(name)
        for build, path in builds.items():
            for start in ("", "_cold"):
                cache = cache_folder(f"{build}_{name}{start}")
                env = dict(base_env, XDG_CONFIG_HOME=os.path.join(app_dir, "config"),
                           XDG_CACHE_HOME=cache)
                programs[f"{build}_{name}{start}"] = (
                    [path, "--app-dir", app_dir], env,
                    os.path.join(cache, "velotrix") if start else None)

    for command, env, *_ in programs.values():
        run_once(command, env)  # warm the caches
    samples = {name: [] for name in programs}
    for _ in range(options.runs):
        for name, (command, env, *empty) in programs.items():
            samples[name].append(run_once(command, env, *empty))

    medians = {}
    for name, values in samples.items():
        medians[name] = (statistics.median(v[0] for v in values),
                         statistics.median(v[1] for v in values))
        print(f"{name}_first_screen_ms={medians[name][0]:.1f}")
        print(f"{name}_peak_rss_mib={medians[name][1]:.1f}")
    bare_time, bare_memory = medians["bare"]
    within = True
    for build in builds:
        for case in cases:
            for start in ("", "_cold"):
                time_ms, memory = medians[f"{build}_{case}{start}"]
                time_ratio = time_ms / bare_time
                memory_ratio = memory / bare_memory
                print(f"{build}_{case}{start}_time_ratio={time_ratio:.2f}")
                print(f"{build}_{case}{start}_memory_ratio={memory_ratio:.2f}")
                if build == "velotrix" and not start:
                    within = (within and time_ratio <= TARGET_RATIO and
                              memory_ratio <= TARGET_RATIO)
    print(f"target={'met' if within else 'missed'} (at most {TARGET_RATIO}x on both)")
    shutil.rmtree(CACHES, ignore_errors=True)
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
