#!/usr/bin/env python3
"""Checks the release packages that a package workflow wrote: unpacks each into a
temporary folder, checks what it holds, that its programs are stripped, and runs the
case table against the unpacked programs. For a .deb it also checks the control
fields. Usage: check_packages.py --packages-dir DIR --name NAME --version V ...
"""
import argparse
import glob
import os
import subprocess
import sys
import tarfile
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


class Checker:
    def __init__(self, args):
        self.args = args
        self.programs = sorted(args.programs.split(","))
        self.failures = []

    def expect(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)

    def package(self, pattern):
        found = sorted(glob.glob(os.path.join(self.args.packages_dir, pattern)))
        self.expect(len(found) == 1, f"one package {pattern} in {self.args.packages_dir}: {found}")
        return found[0] if len(found) == 1 else None

    def files_are(self, listed, expected, what):
        listed = sorted(set(listed))
        self.expect(listed == sorted(expected), f"{what} holds {sorted(expected)}"
                    + ("" if listed == sorted(expected) else f", not {listed}"))

    def stripped(self, bin_dir):
        for program in self.programs:
            path = os.path.join(bin_dir, program + self.args.exe_suffix)
            if self.args.wasm:
                with open(path, "rb") as module:
                    self.expect(b"\x04name" not in module.read(), f"{program}.wasm has no name section")
                continue
            done = subprocess.run([self.args.nm, path], capture_output=True, text=True)
            self.expect("no symbols" in done.stderr and not done.stdout.strip(),
                        f"{program}{self.args.exe_suffix} is stripped")

    def cases(self, bin_dir, what):
        command = [sys.executable, os.path.join(HERE, "run_cases.py"), "--bin-dir", bin_dir,
                   "--exe-suffix", self.args.exe_suffix, "--charset", self.args.charset,
                   "--newline", self.args.newline, f"--launcher={self.args.launcher}"]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode:
            print(done.stdout[-4000:])
        self.expect(done.returncode == 0, f"the case table passes against {what}: "
                    + (done.stdout.strip().splitlines() or ["no output"])[-1])

    def dependencies(self, bin_dir):
        if self.args.wasm:
            tool = ["--wasm"]
        elif self.args.readelf:
            tool = ["--readelf", self.args.readelf]
        else:
            tool = ["--objdump", self.args.objdump]
        command = [sys.executable, os.path.join(HERE, "check_dependencies.py"), *tool]
        command += [f"--allow={name}" for name in self.args.allow]
        command += [os.path.join(bin_dir, p + self.args.exe_suffix) for p in self.programs]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode:
            print(done.stdout)
        self.expect(done.returncode == 0, "the programs load the C runtime alone")

    def archive(self, path, readme):
        """A .tar.gz or .zip: one top folder holding bin/ and the README."""
        with tempfile.TemporaryDirectory() as folder:
            if path.endswith(".zip"):
                with zipfile.ZipFile(path) as archive:
                    names = [n for n in archive.namelist() if not n.endswith("/")]
                    archive.extractall(folder)
            else:
                with tarfile.open(path) as archive:
                    names = [m.name for m in archive.getmembers() if m.isfile()]
                    if hasattr(tarfile, "data_filter"):
                        archive.extractall(folder, filter="data")
                    else:
                        archive.extractall(folder)
            top = os.path.basename(path).rsplit(".tar.gz", 1)[0].rsplit(".zip", 1)[0]
            self.files_are(names, [f"{top}/bin/{p}{self.args.exe_suffix}" for p in self.programs]
                           + [f"{top}/{readme}"], os.path.basename(path))
            root = os.path.join(folder, top)
            if path.endswith(".zip"):
                with open(os.path.join(root, readme), "rb") as text:
                    data = text.read()
                self.expect(b"\n" not in data.replace(b"\r\n", b""), f"{readme} has CR LF line ends")
            bin_dir = os.path.join(root, "bin")
            self.stripped(bin_dir)
            self.dependencies(bin_dir)
            self.cases(bin_dir, os.path.basename(path))

    def site(self, path):
        """The site's .zip: the page, xterm.js, the programs and their sources; the case
        table runs against the programs it holds, under Node."""
        with tempfile.TemporaryDirectory() as folder:
            with zipfile.ZipFile(path) as archive:
                names = {n for n in archive.namelist() if not n.endswith("/")}
                archive.extractall(folder)
            top = os.path.basename(path).rsplit(".zip", 1)[0]
            wanted = {f"{top}/{name}" for name in
                      ("index.html", "app.js", "wasi.js", "terminal.js", "style.css",
                       "programs.json", "README.txt", "vendor/xterm.js", "vendor/xterm.css",
                       "vendor/xterm-LICENSE.txt", "vendor/addon-fit.js", "fonts/console-mono.woff2",
                       "fonts/console-mono-LICENSE.txt", "sources/common/console_io.hpp")}
            wanted |= {f"{top}/programs/{p}.wasm" for p in self.programs}
            missing = sorted(wanted - names)
            self.expect(not missing, f"{os.path.basename(path)} holds the site" +
                        (f"; missing {missing}" if missing else ""))
            sources = [n for n in names if n.startswith(f"{top}/sources/") and n.endswith(".cpp")]
            self.expect(len(sources) == len(self.programs), "it holds every program's source")
            bin_dir = os.path.join(folder, top, "programs")
            self.stripped(bin_dir)
            self.dependencies(bin_dir)
            self.cases(bin_dir, os.path.basename(path))

    def deb(self, path):
        name, version = self.args.name, self.args.version
        fields = {}
        for field in ("Package", "Version", "Architecture", "Depends", "Description", "Maintainer"):
            fields[field] = subprocess.run(["dpkg-deb", "-f", path, field], capture_output=True,
                                           text=True, check=True).stdout.strip()
        self.expect(fields["Package"] == name, f"Package is {name}: {fields['Package']!r}")
        self.expect(fields["Version"] == version, f"Version is {version}: {fields['Version']!r}")
        self.expect(fields["Architecture"] == "amd64", f"Architecture is amd64: {fields['Architecture']!r}")
        self.expect(fields["Depends"].startswith("libc6"), f"Depends names libc6: {fields['Depends']!r}")
        self.expect("console programs" in fields["Description"]
                    and len(fields["Description"].splitlines()) > 1,
                    "Description says what the suite is, in a summary and a long text")
        self.expect(bool(fields["Maintainer"]), "Maintainer is set")
        listing = subprocess.run(["dpkg-deb", "-c", path], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        files = [line.split()[-1].lstrip(".") for line in listing if not line.startswith("d")]
        self.files_are(files, [f"/usr/bin/{p}" for p in self.programs]
                       + [f"/usr/share/doc/{name}/README.md"], os.path.basename(path))
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["dpkg-deb", "-x", path, folder], check=True)
            bin_dir = os.path.join(folder, "usr", "bin")
            self.stripped(bin_dir)
            self.dependencies(bin_dir)
            self.cases(bin_dir, os.path.basename(path))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--packages-dir", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--file-name", required=True, help="the archive's name, without suffix")
    parser.add_argument("--system", choices=["linux", "windows", "web"], required=True)
    parser.add_argument("--programs", required=True, help="the program names, separated by commas")
    parser.add_argument("--nm", default="", help="nm, to check that programs are stripped")
    tool = parser.add_mutually_exclusive_group(required=True)
    tool.add_argument("--readelf")
    tool.add_argument("--objdump")
    tool.add_argument("--wasm", action="store_true")
    parser.add_argument("--allow", action="append", required=True, help="a library the programs may load")
    parser.add_argument("--charset", default="UTF-8")
    parser.add_argument("--newline", default="LF")
    parser.add_argument("--launcher", default="")
    parser.add_argument("--exe-suffix", default="")
    args = parser.parse_args()

    checker = Checker(args)
    if args.system == "web":
        path = checker.package(args.file_name + ".zip")
        if path:
            checker.site(path)
    elif args.system == "windows":
        path = checker.package(args.file_name + ".zip")
        if path:
            checker.archive(path, "README.txt")
    else:
        path = checker.package(args.file_name + ".tar.gz")
        if path:
            checker.archive(path, "README.md")
        path = checker.package(f"{args.name}_{args.version}_*.deb")
        if path:
            checker.deb(path)
    print(f"{len(checker.failures)} failed")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
