#!/usr/bin/env python3
"""The program's pages against nginx serving the same bytes, and its saves
against a plain copy, as ratios.

Lays out a temporary installation from the build (program, bundled settings,
knowledge base, pages, styles) with a database of --children children in the
XML form (the first with --visits visits), starts the program on a free port
with its settings store and documents folder redirected into the
installation, and fetches its start page and the first child's page. nginx
(Debian package "nginx-light" or "nginx"), started as this user's own process
on another loopback port with a configuration written here, serves those very
bytes as static files. wrk (Debian package "wrk") then measures both in
alternating rounds:
  - the child's page over one connection (the program keeps it open), against
    nginx over one kept connection and with one connection per request;
  - the start page over --connections connections.
The ratio of each round is the program's time per request over nginx's; the
median of the rounds is printed. Then the program is ended with nothing
changed, which must leave its database file untouched, and the save and load
ratios of bench/bench_probanddb (a binary save in a threaded process against
a copy with fsync, an XML load against a copy) are printed when it was built.

Usage: scripts/bench_server.py [--build build] [--children 10000]
       [--visits 30] [--seconds 5] [--rounds 3] [--connections 4]
Needs a built tree (scripts/test.sh or scripts/build.sh build). wrk comes
from scripts/setup-deps.sh bench; nginx is the one on PATH, else Debian's
package "nginx" fetched with apt-get download and unpacked into
<build>/bench-tools/: it is never installed, so no service is enabled.
"""
import argparse
import http.client
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time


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
    settings += b"\r\nport-number=0\r\nregistry-key=j2002bench\r\nlog-level=2\r\nproband-file-binary=0\r\n"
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
    m = re.match(r"http://(127\.\d+\.\d+\.\d+):(\d+)/.*[?&]_session=(\w+)", line)
    if not m:
        proc.kill()
        sys.exit("the program did not start: " + open(os.path.join(root, "err.txt"), "rb").read().decode("cp1250"))
    global COOKIE, HOST
    HOST = m.group(1)
    COOKIE = "pelam_session=" + m.group(3)
    return proc, int(m.group(2))


# The session cookie that every request carries and the loopback address the
# program serves on, from the first address.
COOKIE = ""
HOST = "127.0.0.1"


def request(port, method, path, body=None):
    conn = http.client.HTTPConnection(HOST, port, timeout=30)
    headers = {"Cookie": COOKIE}
    if body:
        headers["Content-Type"] = "application/x-www-form-urlencoded"
    conn.request(method, path, body=body, headers=headers)
    data = conn.getresponse().read()
    conn.close()
    return data


def write_database(path, children, visits):
    """The database in its XML form: the first child (first in name order)
    with the visits, the others with a birth date only."""
    with open(path, "w", encoding="cp1250", newline="\r\n") as f:
        f.write("<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n<p_database>\n")
        for i in range(children):
            f.write(" <p_record><p_name>Child %05d</p_name><p_comment>bench</p_comment>" % i)
            f.write('<proband><info sex="%s" dob="1.1.2015"/><data>' % ("male", "female")[i % 2])
            for v in range(visits if i == 0 else 0):
                f.write('<record date="%d.%d.%d"><val var="HEIGHT">%.1f</val><val var="WEIGHT">%.2f</val></record>'
                        % (1 + v % 28, 1 + v % 12, 2015 + v // 12, 55 + v * 2.5, 4 + v * 0.6))
            f.write("</data></proband></p_record>\n")
        f.write("</p_database>\n")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def nginx_program(build):
    """The nginx on PATH, else the binary of Debian's package unpacked into
    build/bench-tools (apt-get download needs no root and installs nothing)."""
    found = shutil.which("nginx")
    if found:
        return found
    tools = os.path.join(build, "bench-tools")
    program = os.path.join(tools, "nginx", "usr", "sbin", "nginx")
    if not os.path.exists(program):
        os.makedirs(tools, exist_ok=True)
        print("Fetching Debian's nginx package into %s (not installed)." % tools, file=sys.stderr)
        subprocess.run(["apt-get", "download", "nginx"], cwd=tools, check=True)
        debs = sorted(n for n in os.listdir(tools) if n.startswith("nginx_") and n.endswith(".deb"))
        if not debs:
            sys.exit("apt-get download nginx gave no package")
        subprocess.run(["dpkg-deb", "-x", os.path.join(tools, debs[-1]), os.path.join(tools, "nginx")], check=True)
    return program


def start_nginx(nginx, root, pages):
    """nginx as this user's own process, serving the files in pages."""
    port = free_port()
    conf = os.path.join(root, "nginx.conf")
    user = "user root;\n" if os.geteuid() == 0 else ""
    with open(conf, "w") as f:
        f.write(user + "worker_processes 1;\npid %s/nginx.pid;\nerror_log %s/nginx-error.log;\n"
                "events { worker_connections 1024; }\n"
                "http { access_log off; sendfile on; tcp_nodelay on; keepalive_requests 1000000;\n"
                "  types { text/html html; }\n"
                "  client_body_temp_path %s; proxy_temp_path %s; fastcgi_temp_path %s;\n"
                "  uwsgi_temp_path %s; scgi_temp_path %s;\n"
                "  server { listen 127.0.0.1:%d; root %s; } }\n"
                % ((root, root) + (os.path.join(root, "tmp"),) * 5 + (port, pages)))
    proc = subprocess.Popen([nginx, "-e", os.path.join(root, "nginx-error.log"), "-c", conf, "-p", root,
                             "-g", "daemon off;"],
                            stderr=open(os.path.join(root, "nginx-start.log"), "wb"))
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return proc, port
        except OSError:
            time.sleep(0.05)
    proc.kill()
    sys.exit("nginx did not start: " + open(os.path.join(root, "nginx-start.log")).read())


def wrk(url, seconds, connections, close=False):
    """Mean seconds per request (wall time over requests) of one wrk run."""
    command = ["wrk", "-t", str(min(connections, 2)), "-c", str(connections), "-d", "%ds" % seconds,
               "-H", "Cookie: " + COOKIE]
    if close:
        command += ["-H", "Connection: close"]
    out = subprocess.run(command + [url], check=True, capture_output=True, text=True).stdout
    if "Non-2xx" in out or "Socket errors" in out:
        sys.exit("wrk met errors:\n" + out)
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    return connections / rps


def compare(rounds, program, nginx):
    """Alternates program and nginx; the median ratio and median times."""
    ratios, ours, theirs = [], [], []
    for _ in range(rounds):
        a = program()
        b = nginx()
        ratios.append(a / b)
        ours.append(a)
        theirs.append(b)
    return statistics.median(ratios), statistics.median(ours), statistics.median(theirs)


def report(name, result, goal):
    ratio, ours, theirs = result
    print("%-52s %8.3f ms  anchor %8.3f ms  ratio %5.1f  (goal <= %g)" % (name, ours * 1e3, theirs * 1e3, ratio, goal))


def bench_counters(build):
    binary = os.path.join(build, "bench", "bench_probanddb")
    if not os.path.exists(binary):
        print("bench/bench_probanddb is not built: no save figures")
        return
    out = subprocess.run([binary, "--benchmark_filter=VsCopy", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        print("%-52s %8.3f ms  anchor %8.3f ms  ratio %5.1f" % (b["name"], b["real_time"], b["copy_ms"], b["ratio"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--children", type=int, default=10000)
    parser.add_argument("--visits", type=int, default=30)
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--connections", type=int, default=4)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not shutil.which("wrk"):
        subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "setup-deps.sh"), "bench"],
                       check=True)
    nginx_bin = nginx_program(build)
    root = tempfile.mkdtemp(prefix="pelam-bench-")
    os.chmod(root, 0o755)
    nginx = None
    try:
        install(build, root)
        database = os.path.join(root, "docs", "j2002probands.dat")
        write_database(database, args.children, args.visits)
        proc, port = start(root)
        try:
            start_page = request(port, "GET", "/htm?_page=start")
            child_id = re.search(rb'_p_id=([^"&]+)', start_page).group(1).decode("ascii")
            child_path = "/htm?_page=child&_p_id=" + child_id
            child_page = request(port, "GET", child_path)
            if b"Child 00000" not in child_page:
                sys.exit("the child's page does not show the child:\n" + child_page.decode("cp1250"))
            pages = os.path.join(root, "static")
            os.mkdir(pages)
            for name, data in (("start.html", start_page), ("child.html", child_page)):
                with open(os.path.join(pages, name), "wb") as f:
                    f.write(data)
            nginx, nginx_port = start_nginx(nginx_bin, root, pages)
            ours = "http://%s:%d" % (HOST, port)
            theirs = "http://127.0.0.1:%d" % nginx_port
            print("child's page %d bytes, start page %d bytes; rounds of %d s, median of %d" %
                  (len(child_page), len(start_page), args.seconds, args.rounds))
            s = args.seconds
            # The fetch above drew the child's pictures: every request measured
            # here is a repeat view, which shows them again.
            report("child's page (%d visits, repeat view), one connection" % args.visits,
                   compare(args.rounds, lambda: wrk(ours + child_path, s, 1),
                           lambda: wrk(theirs + "/child.html", s, 1)), 5)
            report("  the same against nginx, connection per request",
                   compare(args.rounds, lambda: wrk(ours + child_path, s, 1),
                           lambda: wrk(theirs + "/child.html", s, 1, close=True)), 2)
            report("start page over %d children, %d connections" % (args.children, args.connections),
                   compare(args.rounds, lambda: wrk(ours + "/htm?_page=start", s, args.connections),
                           lambda: wrk(theirs + "/start.html", s, args.connections)), 3)
            before = os.stat(database)
        finally:
            began = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=120)
            ended = time.monotonic() - began
        after = os.stat(database)
        untouched = (after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns)
        print("%-52s %8.3f ms  %s" % ("exit with nothing changed", ended * 1e3,
                                      "no save" if untouched else "THE FILE WAS WRITTEN"))
        bench_counters(build)
    finally:
        if nginx:
            nginx.terminate()
            nginx.wait(timeout=30)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
