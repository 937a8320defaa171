#!/usr/bin/env python3
"""Holds tree.exe's version resource against the user's guide.

  tests/e2e/check-version.py WINDRES TREE_EXE GUIDE.md VERSION

The guide tells the user what the file's properties show on their 詳細 tab: the
ファイルの説明, the 製品名, the versions and the 言語. Each of them is read back from the
built executable (the resource compiler decompiles its resources) and must be what the
guide says, so the two cannot drift apart. Prints one line per fault, exits 1 on any.
"""
import re
import subprocess
import sys


def rc_string(literal):
    """The text of an rc string literal: "..." or L"..." with its escapes."""
    body = literal[2:-1] if literal.startswith("L") else literal[1:-1]
    body = body.replace('""', '"')
    return re.sub(r"\\x([0-9A-Fa-f]{1,4})", lambda m: chr(int(m.group(1), 16)), body)


def main():
    if len(sys.argv) != 5:
        print("usage: check-version.py WINDRES TREE_EXE GUIDE.md VERSION", file=sys.stderr)
        return 2
    windres, exe, guide_path, version = sys.argv[1:]
    dump = subprocess.run([windres, "-i", exe, "-O", "rc"], capture_output=True, text=True)
    if dump.returncode != 0:
        print(f"{windres} could not read {exe}: {dump.stderr.strip()}")
        return 1
    values = {m.group(1): rc_string(m.group(2))
              for m in re.finditer(r'VALUE "(\w+)", (L?"(?:[^"]|"")*")', dump.stdout)}
    translation = re.search(r'VALUE "Translation", (0x[0-9a-fA-F]+), (\d+)', dump.stdout)
    with open(guide_path, encoding="utf-8") as f:
        guide = f.read()

    faults = []
    # The fixed file version, which the 詳細 tab shows as ファイル バージョン.
    fixed = re.search(r"FILEVERSION (\d+), (\d+), (\d+), (\d+)", dump.stdout)
    fixed = ".".join(fixed.groups()) if fixed else None
    # What the 詳細 tab shows, as the guide words it: 「NAME」に「VALUE」.
    shown = dict(re.findall(r"「(ファイルの説明|製品名|製品バージョン|ファイル バージョン)」に「([^」]+)」", guide))
    expected = {
        "ファイルの説明": values.get("FileDescription"),
        "製品名": values.get("ProductName"),
        "製品バージョン": values.get("ProductVersion"),
        "ファイル バージョン": fixed,
    }
    for name, value in expected.items():
        if name not in shown:
            faults.append(f"the guide does not say what 「{name}」 shows")
        elif shown[name] != value:
            faults.append(f"the guide says 「{name}」 shows {shown[name]}, the file holds {value}")
    if fixed != version + ".0" or values.get("FileVersion") != version or \
            values.get("ProductVersion") != version:
        faults.append(f"the version strings are not {version}: {values}")
    if not re.search("[\u3040-\u30ff\u4e00-\u9fff]", values.get("FileDescription", "")):
        faults.append(f"the file description is not Japanese: {values.get('FileDescription')!r}")
    # The Japanese string block, and a Translation that names it: 日本語 on the 詳細 tab.
    if not re.search(r'BLOCK "041104[bB]0"', dump.stdout) or not translation or \
            int(translation.group(1), 16) != 0x411 or translation.group(2) != "1200":
        faults.append("the strings are not marked Japanese (0x411, Unicode)")
    if "「言語」に日本語" not in guide:
        faults.append("the guide does not say that 「言語」 shows 日本語")
    for f in faults:
        print(f)
    if not faults:
        print(f"{exe}: 「ファイルの説明」 {values['FileDescription']}, as the guide says")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
