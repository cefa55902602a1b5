#!/usr/bin/python3
"""Runs commands in turn, A B C A B C ..., and prints each one's median wall time and peak memory,
and for each ratio asked the median of the round-by-round ratios with its goal.

    pairs.py --rounds N [--pin CPUS] [--log FILE] \\
        --run NAME 'COMMAND' [--run NAME 'COMMAND' ...] \\
        [--ratio 'B/A' GOAL] [--less 'B/A' C 'LABEL'] [--difference B C GOAL_S] \\
        [--memory NAME MB] [--bytes-a-bar NAME BARS MOST] [--own-time NAME] \\
        [--less-phase NAME PHASE GOAL_S] [--beside-phase C NAME PHASE]

Each command is one string run by sh; its output goes to the log (--log FILE), so that the figures
are all that is printed. One warm-up round comes first. --pin runs every command on those
processors (taskset), so that they share the same ones. A ratio's GOAL is a fraction (0.25 for
at most 1/4); 0 prints the ratio without a goal. --less prints the ratio B/A with C taken out of B:
C names a command whose time, round by round, is a part of B's (a process's bare start and exit),
or is a number of seconds measured elsewhere (a first login's cost); it prints C's share of B too.
--difference prints the median of B's time less C's, round by round, with its goal in seconds.
--own-time NAME takes that command's time from the last word it prints (its own timing of a part
of its work) instead of its whole-process time.
--less-phase prints the median of NAME's time less the seconds it printed for PHASE in the same run
("study 0.087 s"), with its goal: no other run's time enters it. --beside-phase prints C's time
beside NAME's PHASE, round by round, to show how far a part timed on its own stands for it.
"""
import re
import argparse
import os
import statistics
import subprocess
import sys
import time


def run(command, log, pin, own_time=False, phases=()):
    prefix = ["taskset", "-c", pin] if pin else []
    capture = own_time or bool(phases)
    start = time.perf_counter()
    process = subprocess.Popen(prefix + ["sh", "-c", "exec " + command],
                               stdout=subprocess.PIPE if capture else log, stderr=log)
    printed = process.stdout.read() if capture else b""
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"pairs: exit status {code} from: {command}")
    if capture:
        log.write(printed.decode(errors="replace"))
        log.flush()
    found = {}
    for phase in phases:
        match = re.search(rf"\b{re.escape(phase)} ([0-9.]+) s\b", printed.decode(errors="replace"))
        if match is None:
            sys.exit(f"pairs: no '{phase} N s' printed by: {command}")
        found[phase] = float(match.group(1))
    if own_time:
        try:
            seconds = float(printed.split()[-1])
        except (IndexError, ValueError):
            sys.exit(f"pairs: no time as the last word printed by: {command}")
    return seconds, usage.ru_maxrss / 1024.0, found  # KiB to MiB


def goal_text(goal):
    return f"goal: at most 1/{1 / goal:.0f}" if goal > 0 else "no goal"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--pin")
    parser.add_argument("--log", default="/dev/null")
    parser.add_argument("--run", nargs=2, action="append", required=True, metavar=("NAME", "COMMAND"))
    parser.add_argument("--ratio", nargs=2, action="append", default=[], metavar=("B/A", "GOAL"))
    parser.add_argument("--less", nargs=3, action="append", default=[], metavar=("B/A", "C", "LABEL"))
    parser.add_argument("--difference", nargs=3, action="append", default=[],
                        metavar=("B", "C", "GOAL_S"))
    parser.add_argument("--own-time", action="append", default=[])
    parser.add_argument("--memory", nargs=2, action="append", default=[], metavar=("NAME", "MB"))
    parser.add_argument("--bytes-a-bar", nargs=3, action="append", default=[],
                        metavar=("NAME", "BARS", "BYTES"))
    parser.add_argument("--less-phase", nargs=3, action="append", default=[],
                        metavar=("NAME", "PHASE", "GOAL_S"))
    parser.add_argument("--beside-phase", nargs=3, action="append", default=[],
                        metavar=("C", "NAME", "PHASE"))
    args = parser.parse_args()
    names = [name for name, _ in args.run]
    phases = {name: set() for name in names}
    for name, phase, *_ in args.less_phase:
        phases[name].add(phase)
    for _, name, phase in args.beside_phase:
        phases[name].add(phase)
    runs = {name: [] for name in names}
    with open(args.log, "a") as log:
        for name, command in args.run:
            run(command, log, args.pin, name in args.own_time, phases[name])
        for _ in range(args.rounds):
            for name, command in args.run:
                runs[name].append(run(command, log, args.pin, name in args.own_time, phases[name]))

    def seconds(name):
        return [s for s, _, _ in runs[name]]

    def phase_seconds(name, phase):
        return [found[phase] for _, _, found in runs[name]]

    def ratio_of(pair):
        b, a = pair.split("/")
        return b, a, statistics.median(x / y for x, y in zip(seconds(b), seconds(a)))

    memory_goals = {name: float(mb) for name, mb in args.memory}
    for name in names:
        peak = statistics.median(m for _, m, _ in runs[name])
        goal = f" (goal: at most {memory_goals[name]:.0f} MB)" if name in memory_goals else ""
        print(f"  {name}: median {statistics.median(seconds(name)):.3f} s, peak memory {peak:.0f} MB{goal}")
    for name, bars, most in args.bytes_a_bar:
        peak = statistics.median(m for _, m, _ in runs[name]) * 1024 * 1024
        print(f"  {name}: {peak / int(bars):.0f} bytes a bar at its peak (goal: at most {most})")
    for pair, goal in args.ratio:
        b, a, ratio = ratio_of(pair)
        print(f"  {b} / {a}: median of {args.rounds} paired ratios {ratio:.3f} = 1/{1 / ratio:.1f} "
              f"({goal_text(float(goal))})")
    for b, c, goal in args.difference:
        difference = statistics.median(x - y for x, y in zip(seconds(b), seconds(c)))
        print(f"  {b} less {c}: median of {args.rounds} paired differences {difference:.3f} s "
              f"(goal: at most {float(goal):.1f} s)")
    for name, phase, goal in args.less_phase:
        difference = statistics.median(
            x - p for x, p in zip(seconds(name), phase_seconds(name, phase)))
        print(f"  {name} less its own {phase} phase (the same run's): median of {args.rounds} "
              f"differences {difference:.3f} s (goal: at most {float(goal):.1f} s)")
    for part, name, phase in args.beside_phase:
        print(f"  {part} alone: median {statistics.median(seconds(part)):.3f} s beside {name}'s own "
              f"{phase} phase, median {statistics.median(phase_seconds(name, phase)):.3f} s; "
              f"median of {args.rounds} paired ratios "
              f"{statistics.median(c / p for c, p in zip(seconds(part), phase_seconds(name, phase))):.2f}")
    for pair, part, label in args.less:
        b, a = pair.split("/")
        parts = seconds(part) if part in runs else [float(part)] * args.rounds
        ratio = statistics.median((x - c) / y for x, y, c in zip(seconds(b), seconds(a), parts))
        share = statistics.median(c / x for x, c in zip(seconds(b), parts))
        print(f"  {b} less {label} ({statistics.median(parts):.3f} s, {share:.0%} of it) / {a}: "
              f"median of {args.rounds} paired ratios {ratio:.3f} = 1/{1 / ratio:.1f} (no goal)")

if __name__ == "__main__":
    main()
