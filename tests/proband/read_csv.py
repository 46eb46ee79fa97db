"""Reads a CSV file with Python's csv module (Windows-1250, the given
separator) and prints its rows for the export test: cells joined by the
unit separator 0x1F, each row ended by 0x1E, in Windows-1250."""
import csv
import io
import sys

path, separator = sys.argv[1], sys.argv[2]
with open(path, newline="", encoding="cp1250") as f:
    raw = f.read()
# Every row must end with CR LF.
assert raw.endswith("\r\n"), "last line does not end with CR LF"
assert "\n" not in raw.replace("\r\n", ""), "a line end other than CR LF"
rows = list(csv.reader(io.StringIO(raw, newline=""), delimiter=separator, quotechar='"', strict=True))
out = "".join("\x1f".join(row) + "\x1e" for row in rows)
sys.stdout.buffer.write(out.encode("cp1250"))
