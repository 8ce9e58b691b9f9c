#!/usr/bin/env python3
"""Writes the linker script that lays the door's key path out in the order it runs.

A key typed after an idle spell finds the caches cold, and each cache line of code it fetches
out of order costs about as much as a dozen fetched in order (the hardware prefetches ahead of a
sequential walk). The key path crosses the door's own functions, the C library's system call
wrappers and the telnet library; laid end to end in the order the key runs them, they are read
as one walk. This reads valgrind lackey's block trace of a door at the board (keypath_trace),
finds each block in the link map's input sections, and names those sections in the order they
were first run.

    keypath-order.py BINARY MAP LOG START END > tools/keypath.ld
"""
import bisect
import re
import struct
import sys


def entry_point(binary):
    with open(binary, "rb") as f:
        header = f.read(32)
    if header[:4] != b"\x7fELF" or header[4] != 2:
        sys.exit(f"{binary}: not a 64-bit ELF file")
    return struct.unpack_from("<Q", header, 24)[0]


def text_sections(map_path):
    """The input sections of the code (the output section .text, and the key path's own once it is
    laid out): (address, size, name, file), sorted."""
    out = []
    in_text = False
    pending = None
    with open(map_path, errors="replace") as f:
        for line in f:
            if not line.strip():
                continue
            if not line.startswith(" "):
                in_text = line.split()[0] in (".text", ".text.keypath")
                pending = None
                continue
            if not in_text:
                continue
            words = line.split()
            if line.startswith(" *"):  # a pattern line of the script, not a section
                continue
            if line.startswith(" ."):
                if len(words) >= 4 and words[1].startswith("0x"):
                    add(out, words[0], words[1], words[2], " ".join(words[3:]))
                else:
                    pending = words[0]
            elif pending and len(words) >= 3 and words[0].startswith("0x") and words[1].startswith("0x"):
                add(out, pending, words[0], words[1], " ".join(words[2:]))
                pending = None
    out.sort()
    return out


def add(out, name, addr, size, file):
    size = int(size, 16)
    if size:
        out.append((int(addr, 16), size, name, file))


def first_run(log, start, end, base, sections):
    """Input sections in the order the traced keys first ran a block of them."""
    starts = [s[0] for s in sections]
    seen, order = set(), []
    with open(log, "rb") as f:
        f.seek(start)
        window = f.read(end - start).decode(errors="replace").splitlines()[1:]  # the first may be cut
    for line in window:
        if not line.startswith("SB "):
            continue
        addr = int(line[3:], 16) - base
        i = bisect.bisect_right(starts, addr) - 1
        if i < 0 or addr >= sections[i][0] + sections[i][1]:
            continue  # the dynamic loader's or the kernel's, not ours
        if i not in seen:
            seen.add(i)
            order.append(sections[i])
    return order


def first_block(log):
    with open(log, errors="replace") as f:
        for line in f:
            if line.startswith("SB "):
                return int(line[3:], 16)
    sys.exit(f"{log}: no blocks traced")


LTO_OBJECT = re.compile(r"\.ltrans\d*\.ltrans\.o$|\.ltrans\.o$")
ARCHIVE_MEMBER = re.compile(r"([^/]+\.a)\(([^)]+)\)$")
PREFIXES = (".text.hot.", ".text.unlikely.", ".text.startup.", ".text.")
SHARED = {".text", ".text.hot", ".text.unlikely", ".text.startup"}  # many functions, no name of their own


def pattern(name, file):
    """The script's pattern for one input section, stable from one link to the next; None when
    the section has no name of its own to be found by."""
    member = ARCHIVE_MEMBER.search(file)
    if member and not LTO_OBJECT.search(file):
        return f"*{member.group(1)}:{member.group(2)}({name})"
    if name in SHARED:
        return None
    for p in PREFIXES:
        if name.startswith(p):
            function = name[len(p):]
            # The profile decides whether a function is hot; the order holds either way. A cold
            # part the keys ran is named alone.
            if p == ".text.unlikely.":
                names = [name]
            else:
                names = dict.fromkeys([".text.hot." + function, ".text." + function, name])
            return "*(" + " ".join(names) + ")"
    return None


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    binary, map_path, log, start, end = sys.argv[1:]
    sections = text_sections(map_path)
    if not sections:
        sys.exit(f"{map_path}: no input sections in .text")
    base = first_block(log) - entry_point(binary)
    order = first_run(log, int(start), int(end), base, sections)
    lines, size = [], 0
    for addr, length, name, file in order:
        p = pattern(name, file)
        if p and p not in lines:
            lines.append(p)
            size += length
    if not lines:
        sys.exit("no section of the key path found in the map")
    print("/* The key path's code in the order a key runs it (tools/keypath-order.sh writes this file:")
    print(f"   {len(lines)} sections, {size} bytes when it was written). A name that no longer exists")
    print("   matches nothing and costs nothing. */")
    print("SECTIONS {\n  .text.keypath : {")
    for p in lines:
        print(f"    {p}")
    print("  }\n}\nINSERT BEFORE .text;")


if __name__ == "__main__":
    main()
