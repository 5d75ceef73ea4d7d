#!/usr/bin/env python3
"""clang-tidy over the given sources, in parallel, skipping those known clean.

    tidy-runner.py --root ROOT --build BUILD [--jobs N] FILE...

Reads BUILD/compile_commands.json. A file that clang-tidy found clean is
remembered under $XDG_CACHE_HOME/orvy/clang-tidy (~/.cache by default) by a
hash of what clang-tidy saw: the tool's version, .clang-tidy, the compile
flags and the preprocessed source, with the tree's folder taken out so
another clone (CI's) reuses it. Only clean results are kept: a file with
findings is checked again every time.

Preprocessing every file still costs a few tenths of a second each, so a
second, quicker key comes first: the same flags plus the contents of every
file the last preprocessing opened (and the list of the tree's files, so a
new header that would shadow an old one is noticed). When none of those has
changed the preprocessed hash is known without running the preprocessor.

Exits 1 when any file has findings (printed), 0 when all are clean.
"""
import argparse
import concurrent.futures
import dataclasses
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

# Flags that change nothing clang-tidy looks at, or that only the build needs:
# optimisation and debug info cost parse time for nothing, and the build's own
# warnings are enforced by the build (here they would only turn clang's
# extra warnings into errors that gcc does not give).
DROPPED = re.compile(r"^(-O.*|-g.*|-W.*|-fdiagnostics-color.*)$")
# g++ spells the coroutine flag differently from clang 14.
RENAMED = {"-fcoroutines": "-fcoroutines-ts"}
# Two settings that halve the time on our coroutine-heavy files and lose
# nothing we measured:
# - The analyzer's shallow mode inlines only small callees. In its deep mode
#   it walked into every QCoro and Qt function a coroutine calls, which was
#   half the time of a backend file, and its one extra finding over the tree
#   was a false alarm inside QWeakPointer; every finding in our own code was
#   found in both modes.
# - Template bodies are parsed only when instantiated. Most of the headers'
#   code is templates we never use; ours are all instantiated, so each is
#   still checked.
CLANG_TIDY_ARGS = ["-fdelayed-template-parsing", "-Xclang", "-analyzer-config",
                   "-Xclang", "mode=shallow"]
KEEP_DAYS = 30
# Headers nearly every one of our files includes, by their name under an
# -isystem folder; see Runner.precompile().
SHARED_HEADERS = ["QtCore/qobject.h", "QtCore/qvariant.h", "QtWidgets/qwidget.h"]
# Precompiling pays from this many files of the same flags on.
PCH_MIN_FILES = 4
GENERATED = re.compile(r"^\d+ warnings?( and \d+ errors?)? generated\.$")


@dataclasses.dataclass
class Job:
    """A file clang-tidy has to look at: no earlier run found it clean."""
    source: str
    args: list
    direct_key: str
    key: str  # None when it did not preprocess (clang-tidy will say why)
    deps: list


def sha256(*parts):
    h = hashlib.sha256()
    for part in parts:
        h.update(part if isinstance(part, bytes) else part.encode())
        h.update(b"\0")
    return h.hexdigest()


def compile_args(entry):
    """The compiler arguments of one compile_commands.json entry, without the
    compiler, the output and the source, adjusted for clang."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg in ("-c", "-MD", "-MMD") or arg == entry["file"] or DROPPED.match(arg):
            continue
        else:
            out.append(RENAMED.get(arg, arg))
    return out + CLANG_TIDY_ARGS


class Runner:
    def __init__(self, opts):
        self.root = opts.root.rstrip("/")
        self.build = opts.build.rstrip("/")
        self.tidy = opts.clang_tidy
        self.clang = opts.clang
        self.cache = opts.cache
        self.file_hashes = {}
        with open(os.path.join(self.build, "compile_commands.json")) as f:
            self.entries = {e["file"]: e for e in json.load(f)}
        version = subprocess.run([self.tidy, "--version"], capture_output=True, text=True).stdout
        with open(os.path.join(self.root, ".clang-tidy"), "rb") as f:
            config = f.read()
        tree = subprocess.run(
            ["git", "ls-files", "--cached", "--others", "--exclude-standard"],
            cwd=self.root, capture_output=True, text=True).stdout
        # Findings in our own headers count; those in the build's generated
        # ones (uic, moc, configured files) and in system headers do not.
        dirs = "|".join(re.escape(d) for d in opts.header_dirs.split(","))
        self.header_filter = f"^{re.escape(self.root)}/({dirs})/"
        self.tool_key = sha256(version, config, opts.header_dirs)
        self.tree_key = sha256(tree)

    def normalise(self, data):
        """Takes the tree's (and the build's) folder out of `data`."""
        data = data.replace(self.build.encode(), b"@BUILD@")
        return data.replace(self.root.encode(), b"@ROOT@")

    def localise(self, path):
        """The reverse of normalise() for one path."""
        return path.replace("@BUILD@", self.build, 1).replace("@ROOT@", self.root, 1)

    def content_hash(self, path):
        if path not in self.file_hashes:
            try:
                with open(path, "rb") as f:
                    self.file_hashes[path] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                self.file_hashes[path] = "missing"
        return self.file_hashes[path]

    def entry_path(self, kind, key):
        return os.path.join(self.cache, kind, key[:2], key)

    def remember(self, kind, key, text):
        path = self.entry_path(kind, key)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path))
        with os.fdopen(fd, "w") as f:
            f.write(text)
        os.replace(tmp, path)

    def recall(self, kind, key):
        path = self.entry_path(kind, key)
        try:
            with open(path) as f:
                text = f.read()
            os.utime(path)  # kept while in use; see prune()
            return text
        except OSError:
            return None

    def known_clean(self, direct_key):
        """True when the files the last preprocessing opened are unchanged and
        that preprocessed source was clean."""
        manifest = self.recall("deps", direct_key)
        if manifest is None:
            return False
        saved = json.loads(manifest)
        if any(self.content_hash(self.localise(p)) != h for p, h in saved["deps"]):
            return False
        return self.recall("clean", saved["key"]) is not None

    def preprocess(self, source, args):
        """The hash of the preprocessed source, and the files it opened."""
        with tempfile.TemporaryDirectory() as tmp:
            deps_file = os.path.join(tmp, "deps")
            pre = subprocess.run(
                [self.clang, *args, "-E", "-MD", "-MF", deps_file, "-o", "-", source],
                cwd=self.entries[source]["directory"], capture_output=True)
            if pre.returncode != 0:
                return None, []
            with open(deps_file) as f:
                deps = f.read().replace("\\\n", " ").split(":", 1)[1].split()
        deps = sorted({os.path.normpath(os.path.join(self.entries[source]["directory"], d))
                       for d in deps})
        return sha256(self.tool_key, self.normalise(" ".join(args).encode()),
                      self.normalise(pre.stdout)), deps

    def probe(self, source):
        """A Job for `source`, or None when it is known clean."""
        args = compile_args(self.entries[source])
        flags = self.normalise(" ".join(args).encode())
        direct_key = sha256(self.tool_key, self.tree_key, flags, self.normalise(source.encode()))
        if self.known_clean(direct_key):
            return None
        key, deps = self.preprocess(source, args)
        if key is not None and self.recall("clean", key) is not None:
            self.save_deps(direct_key, key, deps)
            return None
        return Job(source, args, direct_key, key, deps)

    def precompile(self, group, folder):
        """A precompiled header of the Qt headers that every file of `group`
        (jobs with the same flags) includes, or None. clang-tidy then reads
        them instead of parsing them again for each file: about a fifth of
        its time. Only headers all of them include go in, so no file sees
        declarations it would not have seen anyway."""
        args = group[0].args
        system_dirs = [a[len("-isystem"):] or args[i + 1]
                       for i, a in enumerate(args) if a.startswith("-isystem")]
        includes = []
        for header in SHARED_HEADERS:
            found = [d for d in group[0].deps if d.endswith("/" + header)]
            if not found or not all(found[0] in job.deps for job in group[1:]):
                continue
            names = [found[0][len(d) + 1:] for d in system_dirs if found[0].startswith(d + "/")]
            if names:
                includes.append(f"#include <{min(names, key=len)}>\n")
        if not includes:
            return None
        name = os.path.join(folder, sha256(" ".join(args)))
        with open(name + ".h", "w") as f:
            f.writelines(includes)
        built = subprocess.run([self.clang, *args, "-x", "c++-header", name + ".h",
                                "-o", name + ".pch"], cwd=self.entries[group[0].source]["directory"],
                               capture_output=True)
        return name + ".pch" if built.returncode == 0 else None

    def check(self, job, pch):
        """The findings of clang-tidy on `job`, or None when it is clean."""
        extra = ["-include-pch", pch] if pch else []
        tidy = subprocess.run(
            [self.tidy, "--quiet", "--header-filter", self.header_filter, job.source,
             "--", *extra, *job.args],
            cwd=self.entries[job.source]["directory"], capture_output=True, text=True)
        findings = "\n".join(line for line in (tidy.stdout + tidy.stderr).splitlines()
                             if not GENERATED.match(line))
        if tidy.returncode != 0 or re.search(r"(warning|error):", findings):
            return findings or f"clang-tidy exited with {tidy.returncode}"
        if job.key is not None:
            self.remember("clean", job.key, "")
            self.save_deps(job.direct_key, job.key, job.deps)
        return None

    def save_deps(self, direct_key, key, deps):
        pairs = [(self.normalise(d.encode()).decode(), self.content_hash(d)) for d in deps]
        self.remember("deps", direct_key, json.dumps({"key": key, "deps": pairs}))

    def prune(self):
        """Drops what no run has used for KEEP_DAYS days."""
        limit = time.time() - KEEP_DAYS * 86400
        for kind in ("clean", "deps"):
            for folder, _, names in os.walk(os.path.join(self.cache, kind)):
                for name in names:
                    path = os.path.join(folder, name)
                    try:
                        if os.path.getmtime(path) < limit:
                            os.remove(path)
                    except OSError:
                        pass


def main():
    cache_home = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--header-dirs", required=True,
                        help="comma-separated folders of ROOT whose headers are checked too")
    parser.add_argument("--clang-tidy", default="clang-tidy")
    parser.add_argument("--clang", default=None)
    parser.add_argument("--cache", default=os.path.join(cache_home, "orvy", "clang-tidy"))
    parser.add_argument("--no-pch", action="store_true",
                        help="parse every header for every file (to rule the shared headers out)")
    parser.add_argument("files", nargs="+")
    opts = parser.parse_args()
    if opts.clang is None:
        # The preprocessor must be the clang that clang-tidy is built on.
        out = subprocess.run([opts.clang_tidy, "--version"], capture_output=True, text=True).stdout
        major = re.search(r"version (\d+)", out)
        opts.clang = next((c for c in ([f"clang++-{major.group(1)}"] if major else []) + ["clang++"]
                           if shutil.which(c)), "clang++")

    runner = Runner(opts)
    sources = [os.path.join(runner.root, f) for f in opts.files]
    missing = [s for s in sources if s not in runner.entries]
    if missing:
        print("not in compile_commands.json (build first):", *missing, sep="\n  ", file=sys.stderr)
        return 2
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        jobs = [j for j in pool.map(runner.probe, sources) if j is not None]
        groups = {}
        for job in jobs:
            groups.setdefault(tuple(job.args), []).append(job)
        with tempfile.TemporaryDirectory(dir=runner.build, prefix="tidy-pch-") as folder:
            big = [g for g in groups.values() if len(g) >= PCH_MIN_FILES and not opts.no_pch]
            pchs = dict(zip(map(id, big), pool.map(lambda g: runner.precompile(g, folder), big)))
            pch_of = {j.source: pchs.get(id(g)) for g in groups.values() for j in g}
            # The largest first, so the run does not end on one big file alone.
            jobs.sort(key=lambda j: -os.path.getsize(j.source))
            for job, findings in zip(jobs, pool.map(lambda j: runner.check(j, pch_of[j.source]), jobs)):
                if findings is not None:
                    failed.append(job.source)
                    print(findings, flush=True)
    runner.prune()
    print(f"clang-tidy: {len(sources) - len(failed)} of {len(sources)} files clean "
          f"({len(sources) - len(jobs)} known clean from earlier runs)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
