#!/usr/bin/env python3
"""clang-tidy on C++ sources, skipping those it already found clean.

    tools/tidy_cached.py BUILD FILE...

A file is checked unless a clean result is recorded for exactly what clang-tidy would see: its
text after clang's preprocessor (so every header it includes, the project's and the system's),
its compile flags, the .clang-tidy configuration and clang-tidy's version. The source and build
folders are taken out of all of these, so that a fresh clone elsewhere finds the same results.
Only clean results are recorded; findings show on every run. The records live in
$XDG_CACHE_HOME/titlefly/clang-tidy (~/.cache when unset); TITLEFLY_TIDY_CACHE=off checks
every file.

Prints the findings and exits 1 when there are any; the last line counts the files.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

# clang-tidy counts the warnings it suppressed on every file; that line is not a finding.
SUPPRESSED = re.compile(r"^\d+ warnings? generated\.$")


def cache_folder():
    if os.environ.get("TITLEFLY_TIDY_CACHE") == "off":
        return None
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    folder = os.path.join(base, "titlefly", "clang-tidy")
    os.makedirs(folder, exist_ok=True)
    return folder


def preprocess_command(entry):
    """The compile command as clang's preprocessor alone: no object file, output to stdout."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept = ["clang++"]
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
        elif word == "-o":
            skip = True
        elif word != "-c":
            kept.append(word)
    return kept + ["-E", "-P", "-Wno-everything"]


def key_of(entry, common, roots):
    result = subprocess.run(preprocess_command(entry), cwd=entry["directory"], capture_output=True, check=False)
    if result.returncode != 0:
        return None  # clang-tidy reports what went wrong
    digest = hashlib.sha256(common)
    flags = entry.get("command", " ".join(entry.get("arguments", [])))
    text = result.stdout
    for root, name in roots:
        flags = flags.replace(root, name)
        text = text.replace(root.encode(), name.encode())
    digest.update(flags.encode())
    digest.update(text)
    return digest.hexdigest()


def tidy(build, source):
    result = subprocess.run(["clang-tidy", "-p", build, "--quiet", source], capture_output=True, text=True,
                            check=False)
    lines = [line for line in (result.stdout + result.stderr).splitlines() if not SUPPRESSED.match(line)]
    return result.returncode == 0, "\n".join(lines)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: tidy_cached.py BUILD FILE...")
    build = os.path.abspath(sys.argv[1])
    top = os.getcwd()
    files = [os.path.abspath(name) for name in sys.argv[2:]]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as stream:
        entries = {os.path.abspath(os.path.join(e["directory"], e["file"])): e for e in json.load(stream)}
    # The build folder first: it may sit inside the source folder.
    roots = [(build, "@BUILD@"), (top, "@SOURCE@")]
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout
    with open(os.path.join(top, ".clang-tidy"), "rb") as stream:
        common = version + stream.read()
    cache = cache_folder()
    workers = os.cpu_count() or 1

    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        keys = dict(zip(files, pool.map(lambda f: key_of(entries[f], common, roots) if cache else None, files)))
        to_check = [f for f in files if not (keys[f] and os.path.exists(os.path.join(cache, keys[f])))]
        findings = False
        for source, (clean, output) in zip(to_check, pool.map(lambda f: tidy(build, f), to_check)):
            if output:
                print(output, flush=True)
            if not clean:
                findings = True
            elif keys[source]:
                with open(os.path.join(cache, keys[source]), "w", encoding="utf-8") as stamp:
                    stamp.write(os.path.relpath(source, top) + "\n")

    recorded = len(files) - len(to_check)
    print(f"clang-tidy: {len(files)} files, {len(to_check)} checked now, {recorded} found clean before"
          + (": findings above" if findings else " - clean"), file=sys.stderr if findings else sys.stdout)
    sys.exit(1 if findings else 0)


if __name__ == "__main__":
    main()
