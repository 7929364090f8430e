#!/usr/bin/env python3
"""Start-up benchmark: the time from process start to the first painted screen and the peak
memory of the application, side by side with a bare Qt program that opens one empty dialog.

Both programs end right after their first paint when VELOTRIX_EXIT_AFTER_FIRST_PAINT is set.
They run on whatever display the environment names (run.sh gives them a virtual X server).
Each is run RUNS times in alternation (after one warm-up run each); the medians are compared
with the target: at most 1.5 times the bare program on both figures.

usage: run_startup_bench.py VELOTRIX BARE_DIALOG APP_DIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time

TARGET_RATIO = 1.5


def run_once(command, env):
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{command[0]} ended with {process.returncode}")
    return elapsed * 1000.0, usage.ru_maxrss / 1024.0  # ms, MiB


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    velotrix, bare, app_dir = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    env = dict(os.environ, VELOTRIX_EXIT_AFTER_FIRST_PAINT="1")
    commands = {"velotrix": [velotrix, "--app-dir", app_dir], "bare": [bare]}
    for command in commands.values():
        run_once(command, env)  # warm the caches
    samples = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            samples[name].append(run_once(command, env))

    medians = {}
    for name, values in samples.items():
        medians[name] = (statistics.median(v[0] for v in values),
                         statistics.median(v[1] for v in values))
        print(f"{name}_first_paint_ms={medians[name][0]:.1f}")
        print(f"{name}_peak_rss_mib={medians[name][1]:.1f}")
    time_ratio = medians["velotrix"][0] / medians["bare"][0]
    memory_ratio = medians["velotrix"][1] / medians["bare"][1]
    print(f"time_ratio={time_ratio:.2f}")
    print(f"memory_ratio={memory_ratio:.2f}")
    within = time_ratio <= TARGET_RATIO and memory_ratio <= TARGET_RATIO
    print(f"target={'met' if within else 'missed'} (at most {TARGET_RATIO}x on both)")
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
