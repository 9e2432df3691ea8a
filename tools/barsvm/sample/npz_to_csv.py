#!/usr/bin/env python3
"""Writes goog_daily.csv from matplotlib's sample file goog.npz.

goog.npz holds one structured array (date, open, high, low, close, volume,
adj_close) of daily bars; this reads it with the standard library alone and
writes Date,Open,High,Low,Close,Volume rows, oldest first, values unchanged.

usage: npz_to_csv.py [goog.npz] > goog_daily.csv
"""
import ast
import datetime
import struct
import sys
import zipfile

path = sys.argv[1] if len(sys.argv) > 1 else \
    "/usr/share/matplotlib/mpl-data/sample_data/goog.npz"
data = zipfile.ZipFile(path).read("price_data.npy")
header_length = struct.unpack("<H", data[8:10])[0]
header = ast.literal_eval(data[10:10 + header_length].decode("latin-1"))
fields = [name for name, _ in header["descr"]]
assert fields == ["date", "open", "high", "low", "close", "volume", "adj_close"], fields
offset = 10 + header_length
epoch = datetime.date(1970, 1, 1)
print("Date,Open,High,Low,Close,Volume")
for row in range(header["shape"][0]):
    day, open_, high, low, close, volume, _ = struct.unpack_from(
        "<qddddqd", data, offset + 56 * row)
    date = epoch + datetime.timedelta(days=day)
    print(f"{date.isoformat()},{open_!r},{high!r},{low!r},{close!r},{volume}")
