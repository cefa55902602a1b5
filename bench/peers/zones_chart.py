#!/usr/bin/python3
"""The chart host's main job as a competent pandas and matplotlib user would write it.

Reads the bars (datetime,open,high,low,close[,volume]) and a zone file (date,top1,bottom1,...),
draws every zone of a date on the bars of that day (from the day's first bar to the next day's
first), gathers the candles into the picture's pixel columns as the host does, and writes an SVG
of the same size and a JSON list of the drawings, as the host writes its chart and its report.

    zones_chart.py BARS ZONES OUTPUT_DIR [--width 1400] [--height 700] [--png]

It is the peer of scripts/bench: the host and this script run in turn on the same files.
"""
import argparse
import json
import os
import sys
import time

import numpy as np
import pandas as pd
import matplotlib

matplotlib.use("Agg")  # no display; the SVG and PNG back ends draw without one
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import LineCollection, PolyCollection  # noqa: E402

# Day serials: days since 1899-12-30, the numbering of the host's date-times.
EPOCH = np.datetime64("1899-12-30", "D")
LEFT, RIGHT, TOP, BOTTOM = 10, 80, 34, 40  # the host's margins, in pixels


def read_bars(path):
    # The C engine with the types given reads fastest; the date-times are parsed by format.
    frame = pd.read_csv(
        path,
        engine="c",
        dtype={"open": np.float64, "high": np.float64, "low": np.float64,
               "close": np.float64, "volume": np.float64},
    )
    stamps = pd.to_datetime(frame["datetime"], format="%Y-%m-%dT%H:%M", errors="raise")
    nanoseconds = stamps.to_numpy().astype("datetime64[ns]").astype(np.int64)
    epoch = EPOCH.astype("datetime64[ns]").astype(np.int64)
    days = (nanoseconds - epoch) / 86_400e9
    if not np.all(np.diff(days) > 0):
        sys.exit(f"{path}: the date-times are not rising")
    return (days, frame["open"].to_numpy(), frame["high"].to_numpy(),
            frame["low"].to_numpy(), frame["close"].to_numpy())


def read_zones(path):
    frame = pd.read_csv(path, engine="c", comment="#", skipinitialspace=True)
    frame.columns = [c.strip().lower() for c in frame.columns]
    dates = frame["date"].astype(str)
    iso = dates.str.len() == 10
    serial = np.empty(len(frame), dtype=np.float64)
    if iso.any():
        serial[iso.to_numpy()] = (pd.to_datetime(dates[iso], format="%Y-%m-%d").to_numpy()
                                  .astype("datetime64[D]") - EPOCH).astype(np.float64)
    if (~iso).any():
        serial[~iso.to_numpy()] = dates[~iso].astype(np.float64).to_numpy()
    zones = (len(frame.columns) - 1) // 2
    tops = frame[[f"top{z}" for z in range(1, zones + 1)]].to_numpy(np.float64)
    bottoms = frame[[f"bottom{z}" for z in range(1, zones + 1)]].to_numpy(np.float64)
    return np.floor(serial + 0.5).astype(np.int64), tops, bottoms


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("bars")
    parser.add_argument("zones")
    parser.add_argument("output")
    parser.add_argument("--width", type=int, default=1400)
    parser.add_argument("--height", type=int, default=700)
    parser.add_argument("--png", action="store_true", help="also write chart-1.png")
    args = parser.parse_args()
    start = time.perf_counter()

    days, opens, highs, lows, closes = read_bars(args.bars)
    zone_days, tops, bottoms = read_zones(args.zones)
    loaded = time.perf_counter()

    # The first bar of each day, and where each day's bars end.
    bar_days = np.floor(days).astype(np.int64)
    starts = np.flatnonzero(np.r_[True, bar_days[1:] > bar_days[:-1]])
    ends = np.r_[starts[1:], len(days)]
    day_of_start = bar_days[starts]
    # Every zone of every date whose day has bars: one rectangle a zone, in bar positions.
    position = np.searchsorted(day_of_start, zone_days)
    found = (position < len(day_of_start)) & (day_of_start[np.minimum(position, len(starts) - 1)]
                                              == zone_days)
    rows = np.flatnonzero(found)
    first = starts[position[rows]]
    end = ends[position[rows]]
    zone_count = tops.shape[1]
    rect_first = np.repeat(first, zone_count)
    rect_end = np.repeat(end, zone_count)
    rect_top = np.maximum(tops[rows], bottoms[rows]).ravel()
    rect_bottom = np.minimum(tops[rows], bottoms[rows]).ravel()
    rect_day = np.repeat(zone_days[rows], zone_count)

    # Candles gathered into the plot's pixel columns, as the host gathers them.
    plot_width = max(1, args.width - LEFT - RIGHT)
    columns = min(len(days), plot_width)
    edges = np.arange(columns + 1, dtype=np.int64) * len(days) // columns
    col_open = opens[edges[:-1]]
    col_close = closes[edges[1:] - 1]
    col_high = np.maximum.reduceat(highs, edges[:-1])
    col_low = np.minimum.reduceat(lows, edges[:-1])
    computed = time.perf_counter()

    dpi = 100
    figure = plt.figure(figsize=(args.width / dpi, args.height / dpi), dpi=dpi)
    plot_height = args.height - TOP - BOTTOM
    axes = figure.add_axes([LEFT / args.width, BOTTOM / args.height,
                            plot_width / args.width, plot_height / args.height])
    low, high = lows.min(), highs.max()
    margin = (high - low) * 0.05 if high > low else 1.0
    axes.set_xlim(0, len(days))
    axes.set_ylim(low - margin, high + margin)
    axes.yaxis.tick_right()
    axes.grid(axis="y", color="#e4e4e4")

    left_edges = np.stack([rect_first, rect_first, rect_end, rect_end], axis=1)
    ys = np.stack([rect_bottom, rect_top, rect_top, rect_bottom], axis=1)
    axes.add_collection(PolyCollection(np.stack([left_edges, ys], axis=2), facecolors="#ff000055",
                                       edgecolors="#ff0000", linewidths=0.5))
    middle = (edges[:-1] + edges[1:]) / 2
    body = np.maximum((edges[1:] - edges[:-1]) * 0.7, len(days) / plot_width)
    rising = col_close >= col_open
    colors = np.where(rising, "#2e7d32", "#c62828")
    wicks = np.stack([np.stack([middle, col_low], axis=1), np.stack([middle, col_high], axis=1)],
                     axis=1)
    axes.add_collection(LineCollection(wicks, colors=colors, linewidths=0.6))
    body_low = np.minimum(col_open, col_close)
    body_high = np.maximum(col_open, col_close)
    bx = np.stack([middle - body / 2, middle - body / 2, middle + body / 2, middle + body / 2],
                  axis=1)
    by = np.stack([body_low, body_high, body_high, body_low], axis=1)
    axes.add_collection(PolyCollection(np.stack([bx, by], axis=2), facecolors=colors,
                                       edgecolors="none"))
    # Date labels at day starts, no closer than the host's 84 pixels.
    label_every = max(1, int(np.ceil(len(starts) * 84 / plot_width)))
    axes.set_xticks(starts[::label_every])
    axes.set_xticklabels(
        [str(EPOCH + np.timedelta64(int(d), "D")) for d in day_of_start[::label_every]],
        fontsize=8)
    figure.suptitle(f"Chart 1: {os.path.basename(args.bars)}, {len(days)} bars, {len(starts)} "
                    f"days, {len(rect_top)} zones", x=LEFT / args.width, ha="left", fontsize=11)
    os.makedirs(args.output, exist_ok=True)
    figure.savefig(os.path.join(args.output, "chart-1.svg"))
    if args.png:
        figure.savefig(os.path.join(args.output, "chart-1.png"))
    drawn = time.perf_counter()

    # The report: every drawing, as the host lists its requests.
    drawings = [{"drawing_number": n + 2, "first_date_time": float(d), "second_date_time": d + 1.0,
                 "first_price": t, "second_price": b}
                for n, (d, t, b) in enumerate(zip(rect_day.tolist(), rect_top.tolist(),
                                                  rect_bottom.tolist()))]
    with open(os.path.join(args.output, "drawings.json"), "w") as report:
        json.dump({"bars": len(days), "days": len(starts), "zones_drawn": len(drawings),
                   "requests": drawings}, report)
    written = time.perf_counter()
    print(f"peer: {len(days)} bars, {len(starts)} days, {len(drawings)} zones drawn; time "
          f"{written - start:.3f} s (bars and zones {loaded - start:.3f} s, columns "
          f"{computed - loaded:.3f} s, svg {drawn - computed:.3f} s, json {written - drawn:.3f} s)")


if __name__ == "__main__":
    main()
