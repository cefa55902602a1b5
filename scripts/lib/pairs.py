#!/usr/bin/python3
"""Runs two commands in turn, A B A B ..., and prints each one's median wall time, the median of
the pair-by-pair ratios B/A with its goal, and B's median peak memory (with its goal when given).

    pairs.py --pairs N --name-a A --name-b B --ratio-goal G [--memory-goal-mb M] -- 'A ...' 'B ...'

Each command is one string run by sh; its output goes to a log beside the figures
(--log FILE), so that the figures are all that is printed. One warm-up run of each comes first.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def run(command, log):
    start = time.perf_counter()
    process = subprocess.Popen(["sh", "-c", "exec " + command], stdout=log, stderr=log)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"pairs: exit status {process.returncode} from: {command}")
    return seconds, usage.ru_maxrss / 1024.0  # KiB to MiB


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--name-a", required=True)
    parser.add_argument("--name-b", required=True)
    parser.add_argument("--ratio-goal", type=float, required=True)
    parser.add_argument("--memory-goal-mb", type=float)
    parser.add_argument("--log", default="/dev/null")
    parser.add_argument("a")
    parser.add_argument("b")
    args = parser.parse_args()
    with open(args.log, "a") as log:
        run(args.a, log)
        run(args.b, log)
        a_runs, b_runs = [], []
        for _ in range(args.pairs):
            a_runs.append(run(args.a, log))
            b_runs.append(run(args.b, log))
    a_seconds = statistics.median(s for s, _ in a_runs)
    b_seconds = statistics.median(s for s, _ in b_runs)
    ratio = statistics.median(b[0] / a[0] for a, b in zip(a_runs, b_runs))
    print(f"  {args.name_a}: median {a_seconds:.3f} s, peak memory {statistics.median(m for _, m in a_runs):.0f} MB")
    print(f"  {args.name_b}: median {b_seconds:.3f} s, peak memory {statistics.median(m for _, m in b_runs):.0f} MB"
          + (f" (goal: at most {args.memory_goal_mb:.0f} MB)" if args.memory_goal_mb else ""))
    print(f"  {args.name_b} / {args.name_a}: median of {args.pairs} paired ratios {ratio:.3f} = 1/{1 / ratio:.1f} "
          f"(goal: at most 1/{1 / args.ratio_goal:.0f})")


if __name__ == "__main__":
    main()
