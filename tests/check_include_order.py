#!/usr/bin/env python3
"""Fails when a source file includes a header from a folder above its own,
or when a source file of the foundation library (lib/) includes a system
header or calls a system function beyond the C and C++ standard libraries.

Includes carry no folder prefix, so every include name is resolved against the
tree: each header name must be unique in the tree (a second header of the same
name fails the check, as the include could not be resolved). Names that are
not in the tree (system, GoogleTest, generated headers) are not checked.

Usage: check_include_order.py [root]      checks the tree under root
       check_include_order.py --self-test checks the check on a small tree
"""

import os
import re
import sys
import tempfile

# The folders a source folder may include from, besides itself. Each line
# names the folders directly below; the order closes over them.
BELOW = {
    "lib": [],
    "platform": ["lib"],
    "platform/gtk": ["platform"],
    "knowledge": ["lib"],
    "proband": ["knowledge"],
    "evaluation": ["proband"],
    "graphs": ["evaluation"],
    "pages": ["graphs"],
    "shell": ["pages", "platform"],
    "shell/gtk": ["shell"],
    "tools": ["pages", "platform"],
    "update": ["shell"],
    "run": ["shell"],
    "run/gtk": ["run", "shell/gtk"],
    "setup": ["platform"],
    "setup/gtk": ["setup", "shell/gtk", "platform/gtk"],
    "update/gtk": ["update"],
    "fuzz": ["shell", "tools"],
    "bench": ["shell", "tools"],
}

# Test-only additions: the updater's tests build their packages with the
# packer; the shared test support reaches the sockets and the temporary files.
TEST_BELOW = {
    "update": ["tools"],
    "update/gtk": ["tools"],
    "support": ["platform"],
    # The installer's tests run the installed program with the main
    # program's process helpers and ask the launcher where it lies.
    "setup": ["shell", "run"],
    "setup/gtk": ["setup"],
}

# Benchmarks and fuzz targets may also use the test helpers of the folders
# they reach.
USES_TEST_HELPERS = {"fuzz", "bench"}

# Folders whose sources make no operating-system calls: of the headers not in
# the tree they may include only those of the C and C++ standard libraries.
STANDARD_ONLY = {"lib"}
STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert ccomplex cctype cerrno cfenv cfloat charconv
chrono cinttypes ciso646 climits clocale cmath codecvt compare complex concepts condition_variable
coroutine csetjmp csignal cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring ctgmath ctime
cuchar cwchar cwctype deque exception execution filesystem format forward_list fstream functional
future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split())

# System calls that glibc's standard headers declare as well; the library
# calls none of them.
SYSTEM_CALL = re.compile(
    r"\b(localtime_r|gmtime_r|strdup|strndup|fileno|fdopen|popen|pclose|setenv|unsetenv|realpath"
    r"|mkstemp|strcasecmp|strncasecmp|strtok_r)\s*\(")

SOURCE_SUFFIXES = (".h", ".cpp")
SKIPPED_DIRS = {".git", "tests/data"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)


def allowed(folder):
    """Every folder `folder` may include from, itself included."""
    seen = set()
    todo = [folder]
    while todo:
        f = todo.pop()
        if f in seen:
            continue
        seen.add(f)
        todo.extend(BELOW.get(f, []))
    return seen


def test_helpers(base):
    return {"tests/" + f for f in base} | {"tests/support"}


def allowed_for(folder):
    """The allowed folders of a source folder; None when no rule covers it."""
    if folder.startswith("tests/"):
        tested = folder[len("tests/"):]
        if tested not in BELOW and tested not in TEST_BELOW:
            return None
        base = allowed(tested)
        for extra in TEST_BELOW.get(tested, []):
            base |= allowed(extra)
        # A test reaches its own folder and the ones below, their test
        # helpers and the shared test support.
        return base | test_helpers(base)
    if folder in BELOW:
        ok = allowed(folder)
        return ok | test_helpers(ok) if folder in USES_TEST_HELPERS else ok
    return None


def folder_of(relpath):
    parts = relpath.split("/")[:-1]
    if parts and parts[0] == "tests":
        prefix, parts = "tests/", parts[1:]
    else:
        prefix = ""
    # A window's code (a gtk/ folder) sits above the folder it is in.
    if len(parts) >= 2 and parts[1] == "gtk":
        return prefix + parts[0] + "/gtk"
    if parts:
        return prefix + parts[0]
    if prefix:
        return "tests"
    return parts[0] if parts else ""


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
        rel = "" if rel == "." else rel
        dirnames[:] = sorted(
            d for d in dirnames
            if (rel + "/" + d if rel else d) not in SKIPPED_DIRS
            and not d.startswith("build") and not d.startswith(".")
        )
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield (rel + "/" + name) if rel else name


def check(root):
    """Returns the list of faults found under root."""
    faults = []
    files = list(source_files(root))
    headers = {}
    for f in files:
        if f.endswith(".h"):
            headers.setdefault(f.rsplit("/", 1)[-1], []).append(f)
    for name, places in sorted(headers.items()):
        if len(places) > 1:
            faults.append(f"header name {name} is not unique: {', '.join(places)}")
    for f in files:
        folder = folder_of(f)
        if folder == "":
            continue
        ok = allowed_for(folder)
        if ok is None:
            faults.append(f"{f}: folder {folder} has no rule in the include order")
            continue
        with open(os.path.join(root, f), encoding="latin-1") as src:
            text = src.read()
        if folder in STANDARD_ONLY:
            for call in sorted(set(SYSTEM_CALL.findall(text))):
                faults.append(f"{f}: calls {call}, beyond the C and C++ standard libraries")
        for inc in INCLUDE.findall(text):
            places = headers.get(inc.rsplit("/", 1)[-1])
            if not places and folder in STANDARD_ONLY and inc not in STANDARD_HEADERS:
                faults.append(f"{f}: includes {inc}, not a header of the C or C++ standard library")
                continue
            if not places or len(places) > 1:
                continue
            target = folder_of(places[0])
            if target not in ok:
                faults.append(f"{f}: includes {inc} from {target}, above {folder}")
    return faults


def self_test():
    """The check finds an upward include, a repeated header name and an
    unknown folder, and passes a tree that follows the order."""
    def faults_of(files):
        with tempfile.TemporaryDirectory(prefix="include_order_") as root:
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as out:
                    out.write(text)
            return check(root)

    good = {
        "lib/a.h": "#pragma once\n",
        "knowledge/k.h": '#include "a.h"\n',
        "proband/p.cpp": '#include "k.h"\n#include <vector>\n',
        "tests/proband/helper.h": '#include "k.h"\n',
        "tests/proband/p_test.cpp": '#include "helper.h"\n#include "gtest/gtest.h"\n',
        "tests/pages/t_test.cpp": '#include "helper.h"\n',
        "tests/data/x/any.h": '#include "p.h"\n',
    }
    cases = [
        ("order kept", good, []),
        ("upward include", dict(good, **{"knowledge/k.cpp": '#include "helper.h"\n'}),
         ["knowledge/k.cpp: includes helper.h from tests/proband, above knowledge"]),
        ("platform includes knowledge", dict(good, **{"platform/s.cpp": '#include "k.h"\n'}),
         ["platform/s.cpp: includes k.h from knowledge, above platform"]),
        ("test includes a test helper above", dict(good, **{"tests/knowledge/k_test.cpp": '#include "helper.h"\n'}),
         ["tests/knowledge/k_test.cpp: includes helper.h from tests/proband, above tests/knowledge"]),
        ("window code above its folder",
         dict(good, **{"shell/w.h": "\n", "shell/gtk/g.h": '#include "w.h"\n', "shell/s.cpp": '#include "g.h"\n'}),
         ["shell/s.cpp: includes g.h from shell/gtk, above shell"]),
        ("repeated header name", dict(good, **{"pages/a.h": "\n"}),
         ["header name a.h is not unique: lib/a.h, pages/a.h"]),
        ("folder without a rule", dict(good, **{"extra/e.cpp": "\n"}),
         ["extra/e.cpp: folder extra has no rule in the include order"]),
        ("system header in the library",
         dict(good, **{"lib/f.cpp": '#include "a.h"\n#include <cstdio>\n#include <unistd.h>\n#include <sys/stat.h>\n'}),
         ["lib/f.cpp: includes unistd.h, not a header of the C or C++ standard library",
          "lib/f.cpp: includes sys/stat.h, not a header of the C or C++ standard library"]),
        ("system call in the library",
         dict(good, **{"lib/t.cpp": "#include <ctime>\nvoid f() { localtime_r(nullptr, nullptr); }\n"}),
         ["lib/t.cpp: calls localtime_r, beyond the C and C++ standard libraries"]),
        ("system header above the library",
         dict(good, **{"platform/s.cpp": '#include "a.h"\n#include <unistd.h>\n'}), []),
    ]
    failed = 0
    for name, files, expected in cases:
        got = faults_of(files)
        if got != expected:
            print(f"self-test {name}: expected {expected}, got {got}")
            failed += 1
    return failed == 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
