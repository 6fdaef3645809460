#!/usr/bin/env bash
# Makes the Windows programs' icon, src/win32/resources/tracer-utility.ico, from the package's
# SVG icon: one PNG picture each of 16, 24, 32, 48 and 256 pixels in one icon file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh librsvg2-bin python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" packaging/tracer-utility.svg -o "$work/$size.png"
done
python3 - "$work" src/win32/resources/tracer-utility.ico "${sizes[@]}" <<'PY'
import struct, sys
work, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
pictures = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
head = struct.pack("<HHH", 0, 1, len(sizes))
offset = len(head) + 16 * len(sizes)
entries, data = b"", b""
for size, picture in zip(sizes, pictures):
    side = 0 if size >= 256 else size  # 0 stands for 256
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(picture), offset + len(data))
    data += picture
open(out, "wb").write(head + entries + data)
PY
echo src/win32/resources/tracer-utility.ico
