#!/usr/bin/env python3
"""Checks the release packages that a package workflow wrote: unpacks each into a
temporary folder, checks what it holds (the licence and notices among it, and the full
text of every licence that they name), its members' modes and times, that its programs
are stripped, and runs the case table against the unpacked programs. For a .deb it
also checks the control fields, lintian, hardening-check and the manual pages; for the
Windows zip its version resources, its security flags and that the steps of its README
work as written. It packs once more, with umask 077 and the time zone UTC+14, and
compares the bytes. Only packages that pass every check are copied into the release
folder (--release-dir), where SHA256SUMS lists them; a package that fails is taken out
of it.
Usage: check_packages.py --packages-dir DIR --release-dir DIR --name NAME --version V ...
"""
import argparse
import glob
import hashlib
import io
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cases as C  # noqa: E402
from run_cases import to_bytes  # noqa: E402

# What each package holds besides its programs.
DOCUMENTS = {
    "linux": ["README.md", "LICENSE", "THIRD-PARTY.md", "licenses/gcc-runtime.txt"],
    "windows": ["README.txt", "LICENSE.txt", "THIRD-PARTY.txt", "licenses/gcc-runtime.txt",
                "licenses/mingw-w64.txt"],
    "web": ["README.txt", "README.ko.txt", "LICENSE.txt", "THIRD-PARTY.txt", "licenses/wasi-libc.txt",
            "vendor/xterm-LICENSE.txt", "vendor/addon-fit-LICENSE.txt", "fonts/console-mono-LICENSE.txt",
            "vendor/clang/LICENSE-llvm.txt", "vendor/clang/LICENSE-wasi-libc.txt",
            "vendor/clang/LICENSE-yowasp.txt", "vendor/clang/LICENSE-nanotar.txt", "vendor/binaryen/LICENSE.txt",
            "vendor/modules/codemirror-LICENSE.txt"],
}

# Each licence that THIRD-PARTY.md may name: how it is named there, phrases from the
# start, the middle and the end of its full text, and its name in Debian's
# /usr/share/common-licenses, to which a .deb may refer instead.
LICENCES = [
    ("GPL-3.0", r"GPL-3\.0", ["GNU GENERAL PUBLIC LICENSE Version 3, 29 June 2007",
                              "17. Interpretation of Sections 15 and 16.", "END OF TERMS AND CONDITIONS"], "GPL-3"),
    ("the GCC Runtime Library Exception 3.1", r"GCC Runtime Library Exception",
     ["GCC RUNTIME LIBRARY EXCEPTION Version 3.1, 31 March 2009", "1. Grant of Additional Permission.",
      "2. No Weakening of GCC Copyleft."], None),
    ("ZPL-2.1", r"ZPL-2\.1", ["does not give you the right to use Servicemarks (sm) or Trademarks (tm)",
                              "If any files are modified, you must cause the modified files to carry prominent"],
     None),
    ("MIT", r"\bMIT\b", ["Permission is hereby granted, free of charge, to any person obtaining a copy",
                         "WITHOUT WARRANTY OF ANY KIND"], None),
    ("Apache-2.0", r"Apache-2\.0", ["TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION",
                                    "9. Accepting Warranty or Additional Liability.", "END OF TERMS AND CONDITIONS"],
     "Apache-2.0"),
    ("the LLVM exception", r"LLVM-exception", ["---- LLVM Exceptions to the Apache 2.0 License ----",
                                               "you may retroactively and prospectively choose to deem waived"], None),
    ("the University of Illinois/NCSA licence", r"NCSA",
     ["University of Illinois/NCSA Open Source License", "Neither the names of the LLVM Team"], None),
    ("BSD-2-Clause", r"BSD-2-Clause", ["Redistribution and use in source and binary forms, with or without "
                                       "modification, are permitted provided that the following conditions are met",
                                       "Redistributions in binary form must reproduce the above copyright notice"],
     None),
    ("CC0-1.0", r"\bCC0\b", ["CC0 1.0 Universal", "Statement of Purpose", "4. Limitations and Disclaimers."],
     "CC0-1.0"),
    ("ISC", r"\bISC\b", ["distribute this software for any purpose with or without fee is hereby granted"], None),
    ("OFL-1.1", r"Open Font License", ["SIL OPEN FONT LICENSE Version 1.1", "PERMISSION & CONDITIONS"], None),
]
COMMON_LICENSES = "/usr/share/common-licenses/"
# Which rows of THIRD-PARTY.md's table are each package's.
ROWS_OF = {"linux": "Linux `.tar.gz`", "deb": "`.deb`", "windows": "Windows `.zip`", "web": "web `.zip`"}


def flat(text):
    """A text with its line ends, indents and the dots of a Debian copyright file's empty
    lines made single spaces, so that phrases are found across its lines."""
    text = re.sub(r"(?m)^ \.$", "", text.replace("\r\n", "\n"))
    return re.sub(r"\s+", " ", text)


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


class Checker:
    def __init__(self, args):
        self.args = args
        self.programs = sorted(args.programs.split(","))
        self.failures = []
        self.written = []  # the packages found, by file name

    def expect(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)

    def package(self, pattern):
        found = sorted(glob.glob(os.path.join(self.args.packages_dir, pattern)))
        self.expect(len(found) == 1, f"one package {pattern} in {self.args.packages_dir}: {found}")
        if len(found) == 1:
            self.written.append(os.path.basename(found[0]))
        return found[0] if len(found) == 1 else None

    def files_are(self, listed, expected, what):
        listed = sorted(set(listed))
        self.expect(listed == sorted(expected), f"{what} holds {sorted(expected)}"
                    + ("" if listed == sorted(expected) else f", not {listed}"))

    def epoch(self):
        if os.environ.get("SOURCE_DATE_EPOCH"):
            return int(os.environ["SOURCE_DATE_EPOCH"])
        with open(self.args.cpack_config, encoding="utf-8") as config:
            found = re.search(r'set\(CPACK_CONSOLE_SOURCE_DATE_EPOCH "(\d+)"\)', config.read())
        return int(found.group(1))

    def modes(self, what, members):
        """members: (name, kind 'dir'/'file'/'link', mode, owner ids, mtime or zip date_time).
        Folders 0755, programs 0755, other files 0644, owned by root, dated the sources'
        time (a zip's in UTC), whatever the builder's umask and time zone."""
        epoch = self.epoch()
        wrong = []
        for name, kind, mode, ids, when in members:
            program = re.search(r"(^|/)bin/[^/]+$", name) is not None
            wanted = 0o755 if kind == "dir" or (program and kind == "file") else 0o644
            if kind != "link" and mode & 0o7777 != wanted:
                wrong.append(f"{name} {mode & 0o7777:04o}, not {wanted:04o}")
            if ids not in (None, (0, 0)):
                wrong.append(f"{name} owned by {ids}")
            expected = time.gmtime(epoch - epoch % 2)[:6] if isinstance(when, tuple) else epoch
            if when != expected:
                wrong.append(f"{name} dated {when}, not {expected}")
        self.expect(not wrong, f"{what}: folders and programs 0755, other files 0644, owned by root, "
                    "dated the sources' time" + ("" if not wrong else ":\n    " + "\n    ".join(wrong[:20])))

    def tar_modes(self, what, archive):
        self.modes(what, [(m.name, "dir" if m.isdir() else "link" if m.issym() else "file", m.mode,
                           (m.uid, m.gid), m.mtime) for m in archive.getmembers()])

    def zip_modes(self, what, archive):
        members = []
        for info in archive.infolist():
            mode = info.external_attr >> 16
            members.append((info.filename.rstrip("/"), "dir" if info.is_dir() else "file",
                            mode if info.create_system == 3 else -1, None, info.date_time))
        self.modes(what, members)

    def deb_modes(self, path):
        with open(path, "rb") as raw:
            data = raw.read()
        at, wrong = 8, []
        while at < len(data):
            header = data[at:at + 60]
            name, size = header[:16].decode().strip(), int(header[48:58])
            mode = int(header[40:48].decode().strip() or "0", 8)
            if mode & 0o777 != 0o644 or header[28:40].split() != [b"0", b"0"]:
                wrong.append(f"{name} {mode & 0o777:04o} {header[28:40].split()}")
            if name.startswith(("control.tar", "data.tar")):
                with tarfile.open(fileobj=io.BytesIO(data[at + 60:at + 60 + size])) as archive:
                    self.tar_modes(f"{os.path.basename(path)}'s {name}", archive)
            at += 60 + size + (size & 1)
        self.expect(not wrong, f"{os.path.basename(path)}'s ar members are 0644, owned by root"
                    + ("" if not wrong else f": {wrong}"))

    def licences(self, root, what, package):
        """Every licence that the package's notices name has its full text in the package:
        each that THIRD-PARTY's table names for it, in the files that the table says; and,
        outside a .deb, each that a notice leaves to /usr/share/common-licenses (a .deb may
        refer to that folder, which every Debian system has)."""
        texts = {}
        for folder, _, files in os.walk(root):
            for name in files:
                relative = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if re.search(r"(^|/)(LICENSE[^/]*|THIRD-PARTY[^/]*|copyright)$|(^|/)licenses/|-LICENSE", relative):
                    with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as text:
                        texts[relative] = text.read()
        third_party = next((text for name, text in texts.items() if re.search(r"THIRD-PARTY", name)), None)
        self.expect(third_party is not None, f"{what} holds THIRD-PARTY")
        if third_party is None:
            return
        missing = []
        for row in third_party.replace("\r\n", "\n").splitlines():
            cells = [cell.strip() for cell in row.strip().strip("|").split("|")]
            if len(cells) != 4 or ROWS_OF[package] not in cells[2]:
                continue
            if package == "deb":
                files = [name for name in texts if name.endswith("/copyright")] if "`copyright`" in cells[3] else []
            else:
                files = []
                for pattern in re.findall(r"`([^`]+)`", cells[3]):
                    if "/" in pattern and not pattern.startswith("/"):
                        regex = "^" + re.escape(pattern).replace(r"\*", "[^/]*") + "$"
                        matched = [name for name in texts if re.search(regex, name)]
                        if not matched:
                            missing.append(f"{pattern}, which THIRD-PARTY names for {cells[0]}")
                        files += matched
            body = " ".join(flat(texts[name]) for name in files)
            for name, named, phrases, debian_name in LICENCES:
                if not re.search(named, cells[1]):
                    continue
                if all(phrase in body for phrase in phrases):
                    continue
                if package == "deb" and debian_name and COMMON_LICENSES + debian_name in body:
                    continue
                missing.append(f"{name}, for {cells[0]}, in {files or 'no file'}")
        for name, text in texts.items():
            for reference in sorted(set(re.findall(r"/usr/share/common-licenses/[A-Za-z0-9_.+-]*[A-Za-z0-9+]", text))):
                if not os.path.exists(reference):
                    missing.append(f"{reference}, which {name} names and this machine lacks")
                elif package != "deb":
                    with open(reference, encoding="utf-8") as full:
                        wanted = flat(full.read()).strip()
                    if not any(wanted in flat(other) for other in texts.values()):
                        missing.append(f"the full text of {reference}, which {name} names")
        self.expect(not missing, f"{what} holds the full text of every licence that its notices name"
                    + ("" if not missing else ":\n    " + "\n    ".join(sorted(set(missing)))))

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

    def cases(self, bin_dir, what, suffix=None, launcher=None, extra=()):
        # As many cases side by side as there are cores (the test runs alone in its step);
        # run_cases.py runs those that read an endless program's lines one at a time.
        jobs = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
        command = [sys.executable, os.path.join(HERE, "run_cases.py"), "--bin-dir", bin_dir,
                   "--exe-suffix", suffix or self.args.exe_suffix, "--charset", self.args.charset,
                   "--newline", self.args.newline, f"--launcher={launcher or self.args.launcher}",
                   f"--jobs={jobs}", *extra]
        done = subprocess.run(command, capture_output=True, text=True)
        # Past --max-lines a case is skipped (status 77), as the build's own tests report too.
        passed = done.returncode == 0 or (done.returncode == 77 and "--max-lines" in extra)
        if not passed:
            print(done.stdout[-4000:])
        for line in done.stdout.splitlines():
            if line.startswith("SKIP "):
                print(f"{line} [{what}]")
        self.expect(passed, f"the case table passes against {what}: "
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
                    self.zip_modes(os.path.basename(path), archive)
                    archive.extractall(folder)
            else:
                with tarfile.open(path) as archive:
                    names = [m.name for m in archive.getmembers() if m.isfile()]
                    self.tar_modes(os.path.basename(path), archive)
                    if hasattr(tarfile, "data_filter"):
                        archive.extractall(folder, filter="data")
                    else:
                        archive.extractall(folder)
            top = os.path.basename(path).rsplit(".tar.gz", 1)[0].rsplit(".zip", 1)[0]
            self.files_are(names, [f"{top}/bin/{p}{self.args.exe_suffix}" for p in self.programs]
                           + [f"{top}/{name}" for name in DOCUMENTS[self.args.system]],
                           os.path.basename(path))
            if path.endswith(".tar.gz"):
                self.expect(names == sorted(names), f"{os.path.basename(path)} lists its files in sorted order")
            root = os.path.join(folder, top)
            self.licences(root, os.path.basename(path), self.args.system)
            if path.endswith(".zip"):
                with open(os.path.join(root, readme), "rb") as text:
                    data = text.read()
                self.expect(b"\n" not in data.replace(b"\r\n", b""), f"{readme} has CR LF line ends")
            bin_dir = os.path.join(root, "bin")
            self.stripped(bin_dir)
            self.dependencies(bin_dir)
            self.cases(bin_dir, os.path.basename(path))
            if path.endswith(".zip"):
                self.windows_programs(bin_dir)
        if path.endswith(".zip"):
            self.windows_steps(path)

    def windows_programs(self, bin_dir):
        """Each .exe names the product, its version and licence, and keeps ASLR, NX and
        high-entropy addresses."""
        for program in self.programs:
            exe = os.path.join(bin_dir, program + ".exe")
            with open(exe, "rb") as data:
                body = data.read()
            wanted = ["ProductName", "Fixed-size data console programs", self.args.version, "MIT licence",
                      f"{program}.exe"]
            missing = [text for text in wanted if text.encode("utf-16-le") not in body]
            self.expect(not missing, f"{program}.exe has a version resource" + (f"; lacks {missing}" if missing else ""))
            header = subprocess.run([self.args.objdump, "-p", exe], capture_output=True, text=True).stdout
            flags = [flag for flag in ("HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT") if flag not in header]
            self.expect(not flags, f"{program}.exe keeps ASLR, NX and high-entropy VA" + (f"; lacks {flags}" if flags else ""))

    def windows_steps(self, path):
        """README.txt's steps, followed as written in Wine's drive C: unpack, cd, run."""
        prefix = os.environ.get("WINEPREFIX")
        if not prefix or not self.args.launcher:
            self.expect(False, "the README's steps need Wine and its prefix (WINEPREFIX)")
            return
        with zipfile.ZipFile(path) as archive:
            readme = archive.read(f"{os.path.basename(path)[:-4]}/README.txt").decode("ascii")
        unpack = re.search(r"Unpack this zip file into (C:\\\S*?)[,.\s]", readme)
        cd = re.search(r"^ +(cd /d C:\\\S+)\r?$", readme, re.M)
        run = re.search(r"^ +(bin\\height_sort)\r?$", readme, re.M)
        self.expect(bool(unpack and cd and run), "README.txt says where to unpack, where to cd and what to run")
        if not (unpack and cd and run):
            return
        drive = os.path.join(prefix, "drive_c")
        target = os.path.join(drive, unpack.group(1)[3:].replace("\\", "/"))
        with zipfile.ZipFile(path) as archive:
            archive.extractall(target)
        try:
            command = [*self.args.launcher.split(), "cmd", "/c", f"{cd.group(1)} && {run.group(1)}"]
            done = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
            case = next(c for c in C.ALL if isinstance(c, C.Run) and c.program == "height_sort")
            expected = to_bytes(case.stdout, self.args.charset).replace(b"\n", b"\r\n")
            self.expect(done.returncode == 0 and done.stdout == expected,
                        f"README.txt's steps run height_sort: {cd.group(1)} && {run.group(1)}"
                        + ("" if done.stdout == expected else f"; it wrote {done.stdout[:200]!r}"))
        finally:
            shutil.rmtree(os.path.join(target, os.path.basename(path)[:-4]), ignore_errors=True)

    def site(self, path):
        """The site's .zip: the page, xterm.js, the programs and their sources; the case
        table runs against the programs it holds, under Node."""
        with tempfile.TemporaryDirectory() as folder:
            with zipfile.ZipFile(path) as archive:
                names = {n for n in archive.namelist() if not n.endswith("/")}
                self.zip_modes(os.path.basename(path), archive)
                archive.extractall(folder)
            top = os.path.basename(path).rsplit(".zip", 1)[0]
            self.licences(os.path.join(folder, top), os.path.basename(path), "web")
            self.site_listing(folder, top, names, os.path.basename(path))
            sources = [n for n in names if n.startswith(f"{top}/sources/") and n.endswith(".cpp")]
            self.expect(len(sources) == len(self.programs), "it holds every program's source")
            bin_dir = os.path.join(folder, top, "programs")
            self.stripped(bin_dir)
            self.dependencies(bin_dir)
            self.cases(bin_dir, os.path.basename(path))
            # The memory view's trace modules write what the plain ones write.
            node = shlex.split(self.args.launcher)[0]
            self.cases(bin_dir, f"the trace modules of {os.path.basename(path)}", ".trace.wasm",
                       f"{node} --no-warnings {os.path.join(HERE, 'trace_run.mjs')}",
                       ["--max-lines", "100000"])

    def site_listing(self, folder, top, names, what):
        """files.json, as the build wrote it: it lists every file of the site that the
        package holds and no other (the package's own notices aside), its hash is the one
        over those files, and it lists the page, the compiler and every program's modules."""
        try:
            with open(os.path.join(folder, top, "files.json"), encoding="utf-8") as text:
                listing = json.load(text)
            listed, build = set(listing["files"]), listing["build"]
        except (OSError, ValueError, KeyError, TypeError) as error:
            self.expect(False, f"{what} holds the site's list of files, files.json: {error}")
            return
        held = {name[len(top) + 1:] for name in names} - {"files.json"}
        own = {"README.txt", "README.ko.txt", "LICENSE.txt", "THIRD-PARTY.txt"}  # the package's, not the site's
        own |= {name for name in held if name.startswith("licenses/")}
        missing, unlisted = sorted(listed - held), sorted(held - listed - own)
        self.expect(not missing, f"{what} holds every file that files.json lists"
                    + (f"; missing {missing}" if missing else ""))
        self.expect(not unlisted, f"files.json lists every file of the site in {what}"
                    + (f"; not listed: {unlisted}" if unlisted else ""))
        whole = hashlib.sha256()
        for name in sorted(listed - set(missing)):
            with open(os.path.join(folder, top, name), "rb") as data:
                whole.update(f"{name}\n{hashlib.sha256(data.read()).hexdigest()}\n".encode())
        self.expect(whole.hexdigest()[:16] == build, f"files.json's build {build} is the hash of the files it lists")
        wanted = {"index.html", "app.js", "style/base.css", "style/memory_view.css", "sw.js", "programs.json", "compile/flags.js",
                  "compile/compiler_worker.js", "vendor/clang/bundle.js", "vendor/clang/llvm.core.wasm",
                  "vendor/clang/llvm-resources.tar", "vendor/binaryen/index.js", "vendor/modules/codemirror.js",
                  "sources/common/console_io.hpp", *(d for d in DOCUMENTS["web"] if d not in own)}
        wanted |= {f"programs/{p}{suffix}" for p in self.programs for suffix in (".wasm", ".trace.wasm", ".map.json")}
        absent = sorted(wanted - listed)
        self.expect(not absent, "files.json lists the page, the compiler and every program's modules"
                    + (f"; not {absent}" if absent else ""))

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
        doc = f"/usr/share/doc/{name}"
        self.files_are(files, [f"/usr/bin/{p}" for p in self.programs]
                       + [f"/usr/share/man/man1/{p}.1.gz" for p in self.programs]
                       + [f"{doc}/README.md", f"{doc}/copyright", f"{doc}/changelog.gz", f"{doc}/THIRD-PARTY.md",
                          f"/usr/share/man/man7/{name}.7.gz"], os.path.basename(path))
        self.expect(files == sorted(files), f"{os.path.basename(path)} lists its files in sorted order")
        self.lintian(path)
        self.deb_modes(path)
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["dpkg-deb", "-x", path, folder], check=True)
            self.licences(folder, os.path.basename(path), "deb")
            bin_dir = os.path.join(folder, "usr", "bin")
            self.stripped(bin_dir)
            self.dependencies(bin_dir)
            self.hardened(bin_dir)
            self.manual(os.path.join(folder, "usr", "share", "man"))
            with open(os.path.join(folder, doc[1:], "copyright"), encoding="utf-8") as text:
                self.expect("License: MIT" in text.read(), "the copyright file names the MIT licence")
            self.cases(bin_dir, os.path.basename(path))

    def lintian(self, path):
        done = subprocess.run(["lintian", "-EvIL", "+pedantic", "--tag-display-limit", "0", path],
                              capture_output=True, text=True)
        tags = [line for line in done.stdout.splitlines() if re.match(r"[EWIPXO]: ", line)]
        self.expect(not tags and done.returncode == 0, "lintian -EvIL +pedantic reports nothing"
                    + ("" if not tags else ":\n    " + "\n    ".join(tags)))

    def hardened(self, bin_dir):
        # Debian 12's glibc start files (crt1.o) carry no CET note, so nothing linked
        # there has the IBT and SHSTK property, Debian's own /usr/bin/ls included:
        # control flow integrity is left out of the check.
        for program in self.programs:
            done = subprocess.run(["hardening-check", "--nocfprotection", os.path.join(bin_dir, program)],
                                  capture_output=True, text=True)
            self.expect(done.returncode == 0, f"hardening-check passes {program}"
                        + ("" if done.returncode == 0 else ":\n" + done.stdout))

    def manual(self, man_dir):
        """Each program's name leads to the suite's page, as `man -l` shows it."""
        for program in self.programs:
            page = os.path.join(man_dir, "man1", f"{program}.1.gz")
            done = subprocess.run(["man", "-l", page], capture_output=True, text=True, cwd=man_dir,
                                  env={**os.environ, "MANPAGER": "cat", "MANWIDTH": "80", "LC_ALL": "C.UTF-8"})
            text = done.stdout
            self.expect(done.returncode == 0 and "EXIT STATUS" in text and program in text,
                        f"man -l man1/{program}.1.gz shows the suite's page")

    def reproducible(self):
        """CPack, run again by another builder, writes the same bytes: with umask 077 and
        the time zone UTC+14 (the programs and the site are those built already; CPack
        installs them afresh into folders of its own and packs them)."""
        before = {name: sha256(os.path.join(self.args.packages_dir, name)) for name in self.written}
        env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
        env["TZ"] = "Etc/GMT-14"
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run([self.args.cpack, "--config", self.args.cpack_config, "-B", folder],
                                  capture_output=True, text=True, env=env, preexec_fn=lambda: os.umask(0o077))
            if done.returncode:
                print(done.stdout[-2000:], done.stderr[-2000:])
            again = {name: sha256(os.path.join(folder, name)) if os.path.exists(os.path.join(folder, name)) else None
                     for name in self.written}
        differ = sorted(name for name in before if before[name] != again[name])
        self.expect(not done.returncode and not differ, "packing again with umask 077 in UTC+14 gives the same bytes"
                    + (f"; these differ: {differ}" if differ else ""))

    def publish(self, passed):
        """Copies the packages into the release folder (0644, the folder 0755) if they passed,
        else takes any of their names out of it, and lists what is there in SHA256SUMS."""
        release = self.args.release_dir
        os.makedirs(release, exist_ok=True)
        os.chmod(release, 0o755)
        for name in self.written:
            target = os.path.join(release, name)
            if os.path.exists(target):
                os.remove(target)
            if passed:
                shutil.copyfile(os.path.join(self.args.packages_dir, name), target)
                os.chmod(target, 0o644)
        packages = sorted(name for name in os.listdir(release) if re.search(r"\.(tar\.gz|deb|zip)$", name))
        sums = os.path.join(release, "SHA256SUMS")
        with open(sums, "w") as listing:
            listing.writelines(f"{sha256(os.path.join(release, name))}  {name}\n" for name in packages)
        os.chmod(sums, 0o644)
        print(("published " if passed else "not published; taken out of the release folder: ")
              + ", ".join(self.written) + f" ({release})")

    def checksums(self):
        done = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=self.args.release_dir,
                              capture_output=True, text=True)
        with open(os.path.join(self.args.release_dir, "SHA256SUMS")) as sums:
            listed = {line.split()[1] for line in sums if line.strip()}
        missing = sorted(set(self.written) - listed)
        self.expect(done.returncode == 0 and not missing, "sha256sum -c SHA256SUMS passes and lists the packages"
                    + (f"; missing {missing}" if missing else ""))
        self.expect(not os.path.exists(os.path.join(self.args.release_dir, "_CPack_Packages")),
                    "CPack's work folder is not among the packages")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--packages-dir", required=True, help="where CPack wrote the packages")
    parser.add_argument("--release-dir", required=True, help="where the packages go once they pass")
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
    parser.add_argument("--cpack", required=True, help="cpack, to pack again")
    parser.add_argument("--cpack-config", required=True, help="the build's CPackConfig.cmake")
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
    if checker.written:
        checker.reproducible()
        if not checker.failures:
            checker.publish(True)
            checker.checksums()
        if checker.failures:
            checker.publish(False)
    print(f"{len(checker.failures)} failed")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
