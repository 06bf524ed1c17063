#!/usr/bin/env python3
"""Checks that every shell command the documents tell a reader to run is run by something.

It takes each command of the ```sh blocks of README.md, README.ko.md and CONTRIBUTING.md
(```bat blocks, for Windows itself, are left out) and accepts it when one of these runs it:

- .ci/run: the same command there, whitespace aside, with `--fresh` (which only drops a
  build folder's cache) taken out and its loop over presets unrolled; or a configure,
  build or test step of a workflow preset that .ci/run runs; or, for `apt-get install`,
  every package named is one that .ci/run installs;
- this test itself, where that is cheap and safe: a program of the default build, run
  with its sample session's answers, or an install, configure or build into a scratch
  folder of its own in place of the one the document names;
- a test of tests/CMakeLists.txt named in RUN_BY_TESTS, whose script holds the command's
  own arguments;
- CI itself, for `bash .ci/run`, the script that CI runs: it must be there, a bash script.

Benchmarks print figures and no test judges them (a test never passes or fails on a
time); BENCHMARKS names each that the documents show, and this test checks that its
script is there and takes the options shown.

It also checks that README.ko.md gives README.md's commands, in the same order, and
runs each sample session of the READMEs: the program from the default build,
with the answers that the session shows after its prompts, and compares the output,
with the answers put back after the prompts they answered, in UTF-8. Any command that
nothing runs, or a session that differs, fails the test, named.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

DOCUMENTS = ["README.md", "README.ko.md", "CONTRIBUTING.md"]
GUARD = 120  # seconds for any one command: a guard against a hang, far above its usual time

# Commands that a test of tests/CMakeLists.txt runs: the test's name, its script and
# the words of the command as the script spells them.
RUN_BY_TESTS = {
    "python3 -m http.server --bind 127.0.0.1 -d build/wasm/web":
        ("web.browser", "tests/web/browser.mjs", '"http.server", "--bind", "127.0.0.1"'),
    "cd build/packages && sha256sum -c SHA256SUMS":
        ("package", "tests/check_packages.py", '"sha256sum", "-c", "SHA256SUMS"'),
}

# The benchmarks, and the load script that runs the page's tests on a busy machine
# (three runs of them are longer than CI has): commands a person runs by hand, each with
# its script and the usage text it must hold for the arguments the documents give it.
BENCHMARKS = {
    "bench/run": "bench/run [--preset NAME] [ROUNDS]",
    "node bench/trace_checks.mjs": "node bench/trace_checks.mjs SITE [ROUNDS] [SECONDS]",
    "node bench/deep_calls.mjs": "node bench/deep_calls.mjs SITE [ROUNDS]",
    "node bench/live_trace.mjs": "node bench/live_trace.mjs SITE [ROUNDS]",
    "node bench/engines.mjs": "node bench/engines.mjs --site build/wasm/web --npm build/wasm/npm --python python3",
    "node bench/page.mjs": "node bench/page.mjs --site build/wasm/web --npm build/wasm/npm --python python3",
    "node bench/exercises.mjs": "node bench/exercises.mjs --site build/wasm/web --npm build/wasm/npm --python python3",
    "node bench/page_responses.mjs": "node bench/page_responses.mjs --site build/wasm/web --npm build/wasm/npm --python python3",
    "bench/cases.py": "bench/cases.py [--bin-dir build/default/bin]",
    "tests/under_load": "tests/under_load [BUILD_DIR [RUNS]]",
}


def words(command):
    return " ".join(command.split())


def blocks(text, language):
    """The bodies of the fenced blocks of one language, each with its first line's number."""
    found = []
    for match in re.finditer(r"^```" + language + r"\n(.*?)^```$", text, re.M | re.S):
        found.append((text.count("\n", 0, match.start()) + 2, match.group(1)))
    return found


def shell_lines(body):
    """A block's commands: continuation lines joined, comments and blank lines dropped."""
    lines = []
    for line in body.replace("\\\n", " ").splitlines():
        line = re.sub(r"(^|\s)#.*$", "", line).strip()
        if line:
            lines.append(line)
    return lines


def unfresh(command):
    return words(" ".join(word for word in command.split() if word != "--fresh"))


def ci_commands(source):
    """What .ci/run runs, as commands with their words normalised, its preset loop
    unrolled; and the packages it installs."""
    with open(os.path.join(source, ".ci", "run"), encoding="utf-8") as f:
        script = f.read()
    packages = set()
    for listed in re.findall(r"packages\+?=\((.*?)\)", script, re.S):
        packages.update(re.sub(r"#.*", "", listed).split())
    script = script.replace("\\\n", " ")
    commands = set()
    loop = re.compile(r"^for (\w+) in ([^;]+); do\n(.*?)\ndone$", re.M | re.S)
    for match in loop.finditer(script):
        for value in match.group(2).split():
            for line in shell_lines(match.group(3)):
                commands.add(unfresh(line.replace(f'"${match.group(1)}"', value).replace(f"${match.group(1)}", value)))
    for line in shell_lines(loop.sub("", script)):
        commands.add(unfresh(line))
    return commands, packages


def workflow_steps(source, commands):
    """The configure, build and test commands that the workflows .ci/run runs amount to."""
    with open(os.path.join(source, "CMakePresets.json"), encoding="utf-8") as f:
        presets = json.load(f)
    form = {"configure": "cmake --preset {}", "build": "cmake --build --preset {}", "test": "ctest --preset {}"}
    steps = set()
    for workflow in presets.get("workflowPresets", []):
        if f"cmake --workflow --preset {workflow['name']}" in commands:
            for step in workflow["steps"]:
                if step["type"] in form:
                    steps.add(form[step["type"]].format(step["name"]))
    return steps


def sessions(text):
    """The sample sessions of a README: (command, transcript) in order."""
    found = []
    for _, body in blocks(text, "text"):
        if not body.startswith("$ "):
            continue
        for part in re.split(r"^(?=\$ )", body, flags=re.M):
            if part:
                command, _, transcript = part.partition("\n")
                found.append((command[2:], transcript.rstrip("\n") + "\n"))
    return found


def merge(transcript, output, answers):
    """Whether the transcript is the output with the first answers, each with its line
    feed, put in where the program waited for them; greedy, since no answer here begins
    with what the program writes next."""
    t = o = k = 0
    while t < len(transcript):
        if o < len(output) and transcript[t] == output[o]:
            t += 1
            o += 1
        elif k < len(answers) and transcript.startswith(answers[k] + "\n", t):
            t += len(answers[k]) + 1
            k += 1
        else:
            return False
    return o == len(output)


def run_session(source, bin_dir, command, transcript):
    """Runs a session's command with the answers of its transcript; a problem, or None."""
    program = command.split("#", 1)[0].strip()
    # Each answer follows a prompt ending in " : "; those past what the program reads
    # are never read, so offering every line's last field is harmless.
    answers = [line.rsplit(" : ", 1)[1] for line in transcript.splitlines() if " : " in line]
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], LC_ALL="C.UTF-8")
    done = subprocess.run(["sh", "-c", program], input="".join(a + "\n" for a in answers).encode(),
                          capture_output=True, env=env, cwd=source, timeout=GUARD)
    output = done.stdout.decode("utf-8", "replace").replace("\a", "")
    if done.returncode != 0 or done.stderr:
        return f"`{program}` ended with status {done.returncode}, stderr {done.stderr[:200]!r}"
    if not merge(transcript, output, answers):
        return f"`{program}` with the answers {answers} wrote {output!r}, not its session:\n{transcript}"
    return None


class Checker:
    def __init__(self, args):
        self.args = args
        self.source = args.source_dir
        self.ci, self.ci_packages = ci_commands(self.source)
        self.steps = workflow_steps(self.source, self.ci)
        self.scratch = args.scratch_dir
        self.sessions = {}
        self.checked = {}
        self.failures = []

    def shell(self, command):
        env = dict(os.environ, PATH=os.path.dirname(self.args.cmake) + os.pathsep + os.environ["PATH"])
        done = subprocess.run(["sh", "-c", command], cwd=self.source, env=env, capture_output=True,
                              timeout=GUARD, stdin=subprocess.DEVNULL)
        if done.returncode != 0:
            return f"`{command}` ended with status {done.returncode}: {done.stderr.decode(errors='replace')[-600:]}"
        return None

    def in_scratch(self, command, folder, product):
        """Runs a command with its build folder moved into the scratch folder, and checks
        that it made what it should."""
        own = os.path.join(self.scratch, os.path.basename(folder))
        problem = self.shell(command.replace(folder, shlex.quote(own)))
        if not problem and not os.path.exists(os.path.join(own, product)):
            problem = f"`{command}` made no {product}"
        return problem

    def run_itself(self, command):
        """A problem if the test runs the command itself and it fails; None if it passed;
        False if it is not one the test runs."""
        program = re.fullmatch(r"build/default/bin/(\w+)", command)
        if program:
            name = program.group(1)
            if name not in self.sessions:
                return f"`{command}` has no sample session to compare with"
            return run_session(self.source, self.args.bin_dir, command, self.sessions[name])
        if command == "cmake --install build/default --prefix DIR":
            own = os.path.join(self.scratch, "install")
            problem = self.shell(command.replace("DIR", shlex.quote(own)))
            if not problem and not os.path.exists(os.path.join(own, "bin", "height_sort")):
                problem = f"`{command}` put no bin/height_sort into DIR"
            return problem
        built = re.fullmatch(r"cmake (--preset default|-S \.) .*-B (build/[\w-]+)( .*)?", command.split(" && ")[0])
        if built:
            folder = built.group(2)
            if " && " in command and command.split(" && ")[1].startswith(f"cmake --build {folder}"):
                return self.in_scratch(command, folder, "bin/height_sort")
            if " && " not in command:
                return self.in_scratch(command, folder, "CMakeCache.txt")
        label = re.fullmatch(r"ctest --preset (\w+) -L (\w+)", command)
        if label:
            if f"ctest --preset {label.group(1)}" not in self.steps:
                return f"`{command}`: no workflow of .ci/run tests the preset {label.group(1)}"
            listed = subprocess.run([self.args.ctest, "--preset", label.group(1), "-N", "-L", label.group(2)],
                                    cwd=self.source, capture_output=True, text=True, timeout=GUARD)
            if not re.search(r"Total Tests: [1-9]", listed.stdout):
                return f"`{command}` lists no test: {listed.stdout[-300:]}{listed.stderr[-300:]}"
            return None
        return False

    def by_test(self, command):
        name, script, spelled = RUN_BY_TESTS[command]
        with open(os.path.join(self.source, "tests", "CMakeLists.txt"), encoding="utf-8") as f:
            if f"add_test(NAME {name}" not in f.read():
                return f"`{command}`: the test {name} is not in tests/CMakeLists.txt"
        with open(os.path.join(self.source, script), encoding="utf-8") as f:
            if spelled not in f.read():
                return f"`{command}`: {script} (test {name}) no longer runs {spelled}"
        return None

    def benchmark(self, command):
        for start, usage in BENCHMARKS.items():
            if command == start or command.startswith(start + " "):
                script = start.split()[-1]
                with open(os.path.join(self.source, script), encoding="utf-8") as f:
                    text = f.read()
                if usage not in text:
                    return f"`{command}`: {script} no longer says `{usage}`"
                options = [word for word in command.split()[len(start.split()):] if word.startswith("--")]
                missing = [option for option in options if option not in usage]
                return f"`{command}`: {script} takes no {missing}" if missing else None
        return False

    def check(self, command):
        """A problem, or None when something runs the command."""
        if unfresh(command) in self.ci or words(command) in self.steps:
            return None
        if command == "bash .ci/run":
            with open(os.path.join(self.source, ".ci", "run"), encoding="utf-8") as f:
                return None if f.readline().startswith("#!/usr/bin/env bash") else "`.ci/run` is not a bash script"
        if command in RUN_BY_TESTS:
            return self.by_test(command)
        install = re.fullmatch(r"apt-get install ([\w.+ -]+)", command)
        if install:
            missing = [p for p in install.group(1).split() if p not in self.ci_packages]
            return f"`{command}`: .ci/run installs no {missing}" if missing else None
        for checked in (self.run_itself, self.benchmark):
            problem = checked(command)
            if problem is not False:
                return problem
        if " && " in command:
            problems = [self.check(part) for part in command.split(" && ")]
            return "; ".join(p for p in problems if p) or None
        return f"`{command}`: nothing runs it (not in .ci/run, this test or a test it names)"

    def run(self):
        texts = {}
        for name in DOCUMENTS:
            with open(os.path.join(self.source, name), encoding="utf-8") as f:
                texts[name] = f.read()
        seen_sessions = set()
        for name, text in texts.items():
            for command, transcript in sessions(text):
                if (command, transcript) in seen_sessions:
                    continue
                seen_sessions.add((command, transcript))
                program = command.split()[0]
                self.sessions.setdefault(program, transcript)
                problem = run_session(self.source, self.args.bin_dir, command, transcript)
                same = re.search(r"#\s*(\w+)(?: writes the same|도 같은 내용을 씁니다)", command)
                if not problem and same:
                    problem = run_session(self.source, self.args.bin_dir, same.group(1), transcript)
                self.report(f"{name}: session `{command}`", problem)
        # The Korean README says what the English one says: the same commands, in order.
        twins = [[command for _, body in blocks(texts[name], "sh") for command in shell_lines(body)]
                 for name in ("README.md", "README.ko.md")]
        self.report("README.ko.md gives README.md's commands in its order",
                    None if twins[0] == twins[1] else f"README.md: {twins[0]}\nREADME.ko.md: {twins[1]}")
        for name, text in texts.items():
            for line, body in blocks(text, "sh"):
                for command in shell_lines(body):
                    if command not in self.checked:  # the READMEs share their commands
                        self.checked[command] = self.check(command)
                    self.report(f"{name}, block at line {line}: `{command}`", self.checked[command])
        return 1 if self.failures else 0

    def report(self, what, problem):
        if problem:
            self.failures.append(what)
            print(f"FAIL {what}: {problem}")
        else:
            print(f"ok   {what}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--bin-dir", required=True, help="the default build's programs")
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--scratch-dir", required=True, help="where the scratch builds go")
    args = parser.parse_args()
    shutil.rmtree(args.scratch_dir, ignore_errors=True)  # the last run's builds
    os.makedirs(args.scratch_dir)
    checker = Checker(args)
    status = checker.run()
    if checker.failures:
        print(f"{len(checker.failures)} of the documents' commands or sessions failed")
    sys.exit(status)


if __name__ == "__main__":
    main()
