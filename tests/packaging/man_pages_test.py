#!/usr/bin/env python3
"""Each program's manual page and its --help agree: the same options, the same version.

usage: man_pages_test.py MAN_FOLDER PROGRAM=PAGE...
"""
import re
import subprocess
import sys


def help_options(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    # Options are listed indented, one a line, each first on its line.
    return set(re.findall(r"^\s+(--[a-z][a-z0-9-]*)", text, re.MULTILINE))


def page_options(page):
    text = open(page, encoding="utf-8").read()
    section = re.search(r"^\.SH OPTIONS\n(.*?)(?=^\.SH )", text, re.MULTILINE | re.DOTALL)
    if not section:
        return set()
    # Each option is the first word after a .TP tag line.
    options = re.findall(r"^\.TP\n\.BI? (\\-\\-[a-z0-9\\-]+)", section.group(1), re.MULTILINE)
    return {option.replace("\\-", "-") for option in options}


def versions(program, page):
    printed = subprocess.run([program, "--version"], capture_output=True, text=True, check=True).stdout.split()
    header = re.search(r'^\.TH \S+ 1 \S+ "(\S+) (\S+)"', open(page, encoding="utf-8").read(), re.MULTILINE)
    return printed[-1], header.group(2) if header else None


def main():
    folder, pairs = sys.argv[1], sys.argv[2:]
    failures = []
    for pair in pairs:
        program, name = pair.split("=")
        page = f"{folder}/{name}.1"
        in_help, in_page = help_options(program), page_options(page)
        if in_help != in_page:
            failures.append(f"{name}: only in --help {sorted(in_help - in_page)}, "
                            f"only in the manual page {sorted(in_page - in_help)}")
        printed, documented = versions(program, page)
        if printed != documented:
            failures.append(f"{name}: --version says {printed}, the manual page {documented}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
