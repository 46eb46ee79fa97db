#!/usr/bin/env python3
"""Throughput and latency of the main program's pages over loopback.

Lays out a temporary installation from the build (program, bundled settings,
knowledge base, pages, styles), starts the program on a free port with its
settings store and documents folder redirected into the installation, enters
1,000 children through the pages' own "new child" command, then measures with
wrk (Debian package "wrk"): the start page over the 1,000 children and one
child's page. Prints requests per second and the median latency of each.

Usage: scripts/bench_server.py [--build build] [--children 1000]
       [--seconds 10] [--connections 4]
Needs a built tree (scripts/build.sh build) and wrk (apt-get install wrk).
"""
import argparse
import http.client
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse


def install(build, root):
    shutil.copy2(os.path.join(build, "shell", "pelam2002"), root)
    content = os.path.join(build, "content")
    for name in os.listdir(content):
        src = os.path.join(content, name)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(root, name))
        elif name != "pelam2002.ini":
            shutil.copy2(src, root)
    with open(os.path.join(content, "pelam2002.ini"), "rb") as f:
        settings = f.read()
    settings += b"\r\nport-number=0\r\nregistry-key=j2002bench\r\nlog-level=2\r\n"
    with open(os.path.join(root, "pelam2002.ini"), "wb") as f:
        f.write(settings)
    for sub in ("etc", "docs", "run", "tmp"):
        os.mkdir(os.path.join(root, sub))


def start(root):
    env = dict(os.environ)
    env.update(PELAM_MACHINE_SETTINGS_DIR=os.path.join(root, "etc"),
               PELAM_DOCUMENTS_DIR=os.path.join(root, "docs"),
               XDG_RUNTIME_DIR=os.path.join(root, "run"),
               TMPDIR=os.path.join(root, "tmp"))
    proc = subprocess.Popen([os.path.join(root, "pelam2002")], cwd=root, env=env,
                            stdout=subprocess.PIPE, stderr=open(os.path.join(root, "err.txt"), "wb"))
    line = proc.stdout.readline().decode("ascii", "replace").strip()
    m = re.match(r"http://127\.0\.0\.1:(\d+)/.*[?&]_session=(\w+)", line)
    if not m:
        proc.kill()
        sys.exit("the program did not start: " + open(os.path.join(root, "err.txt"), "rb").read().decode("cp1250"))
    global COOKIE
    COOKIE = "pelam_session=" + m.group(2)
    return proc, int(m.group(1))


# The session cookie that every request carries, from the first address.
COOKIE = ""


def request(port, method, path, body=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    headers = {"Cookie": COOKIE}
    if body:
        headers["Content-Type"] = "application/x-www-form-urlencoded"
    conn.request(method, path, body=body, headers=headers)
    data = conn.getresponse().read()
    conn.close()
    return data


def command_order(port):
    page = request(port, "GET", "/htm?_page=new").decode("cp1250", "replace")
    m = re.search(r'name="_order"\s+value="(\d+)"', page) or re.search(r"_order=(\d+)", page)
    if not m:
        sys.exit("the page 'new' carries no command order")
    return m.group(1)


def fill(port, children):
    for i in range(children):
        form = urllib.parse.urlencode({"_cmd": "new", "_order": command_order(port), "_p_sex": "MF"[i % 2],
                                       "_p_name": "Child %04d" % i, "_p_dob": "1.1.2020", "_page": "start"})
        request(port, "POST", "/htm", form)
    start = request(port, "GET", "/htm?_page=start").decode("cp1250", "replace")
    if "%d</p>" % children not in start:
        sys.exit("the children were not entered:\n" + start)


def wrk(url, seconds, connections):
    out = subprocess.run(["wrk", "-t", "2", "-c", str(connections), "-d", "%ds" % seconds, "--latency",
                          "-H", "Cookie: " + COOKIE, url],
                         check=True, capture_output=True, text=True).stdout
    rps = re.search(r"Requests/sec:\s+([\d.]+)", out).group(1)
    median = re.search(r"50%\s+([\d.]+\w+)", out).group(1)
    return rps, median


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--children", type=int, default=1000)
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--connections", type=int, default=4)
    args = parser.parse_args()
    if not shutil.which("wrk"):
        sys.exit("wrk is missing: apt-get install wrk")
    root = tempfile.mkdtemp(prefix="pelam-bench-")
    try:
        install(os.path.abspath(args.build), root)
        proc, port = start(root)
        try:
            fill(port, args.children)
            base = "http://127.0.0.1:%d" % port
            for name, path in (("start page, %d children" % args.children, "/htm?_page=start"),
                               ("child page", "/htm?_page=child&_p_id=@%d" % (args.children // 2))):
                rps, median = wrk(base + path, args.seconds, args.connections)
                print("%-28s %10s requests/s   median latency %s" % (name, rps, median))
        finally:
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=60)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
