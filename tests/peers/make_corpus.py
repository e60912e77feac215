#!/usr/bin/env python3
"""Regenerates the fixture corpus in tests/fixtures/corpus from the real agent CLIs.

  python3 tests/peers/make_corpus.py [--clis DIR] [--out DIR]
  python3 tests/peers/make_corpus.py --check      # regenerate elsewhere and compare

The pinned `claude` and `codex` (scripts/install-agent-clis.sh, default build/agent-clis) run
against the mocks in tests/peers/mocks, each case in a working folder under /home/dev/projects
with HOME=/home/dev. So that what the CLIs record says nothing about this machine, the whole run
happens in private namespaces (util-linux `unshare`; as root, or as a user where user namespaces
are allowed): /home and /tmp are fresh, empty file systems, the host is named devbox, and the
network is a loopback of its own. Nothing outside sees /home/dev, and the files are kept exactly
as the CLIs wrote them.

What comes out (see the README written beside it):
  .claude/projects/<folder>/<session>.jsonl   Claude Code transcripts (+ subagents/ of a session)
  .codex/sessions/YYYY/MM/DD/rollout-*.jsonl  Codex rollouts
  streams/<case>.jsonl                        what each CLI printed (stream-json, exec --json,
                                              app-server messages)
  manifest.json                               the CLI versions; case name -> id, files, streams

The mocks hand out ids from a fixed seed, so a second run differs from the first only in the ids
and times the CLIs make themselves; --check shows every other difference.
"""
import argparse
import glob
import json
import os
import queue
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MOCKS = os.path.join(HERE, "mocks")
HOME = "/home/dev"
PROJECTS = HOME + "/projects"
CLI_TIMEOUT = 120
SEED = 3
MOCK_PORT = 4010  # one mock at a time, in a network namespace of our own


class Failure(Exception):
    pass


# ------------------------------------------------------------------------------------ namespace
def enter_namespace(args):
    """Runs this script again inside private namespaces (see the module text)."""
    for tool, package in (("unshare", "util-linux"), ("ip", "iproute2")):
        if not shutil.which(tool):
            sys.exit("make_corpus: `%s` (%s) is needed" % (tool, package))
    # Mount: a fresh /home and /tmp. PID: the process ids in the files (socket names) stay small
    # and nearly repeat. UTS: the host name the CLIs record is ours. Network: nothing but a
    # loopback of its own, so no other host can be reached and the mocks can listen on a fixed
    # port, which the CLIs write into their error texts.
    command = ["unshare", "--mount", "--propagation", "private", "--uts", "--pid", "--fork", "--mount-proc",
               "--net"]
    if os.geteuid() != 0:
        command[1:1] = ["--user", "--map-root-user"]
    command += [sys.executable, os.path.abspath(__file__), "--inside", "--clis", args.clis, "--out", args.out]
    return subprocess.call(command)


def isolate_home_and_tmp(keep):
    """Mounts empty file systems on /home and /tmp, binding back the folders in `keep` that lie
    below them (the repository, the CLIs, the interpreters) at their own paths."""
    def run(*command):
        subprocess.check_call(list(command))

    hidden = [p for p in sorted(set(map(os.path.realpath, keep)))
              if p == "/home" or p.startswith("/home/") or p == "/tmp" or p.startswith("/tmp/")]
    stash = "/mnt" if os.path.isdir("/mnt") else "/media"
    run("mount", "-t", "tmpfs", "corpus-stash", stash)
    for i, path in enumerate(hidden):
        os.makedirs("%s/%d" % (stash, i))
        run("mount", "--rbind", path, "%s/%d" % (stash, i))
    run("mount", "-t", "tmpfs", "corpus-home", "/home")
    run("mount", "-t", "tmpfs", "-o", "mode=1777", "corpus-tmp", "/tmp")
    for i, path in enumerate(hidden):
        os.makedirs(path, exist_ok=True)
        run("mount", "--rbind", "%s/%d" % (stash, i), path)


# ------------------------------------------------------------------------------------ processes
class Mock:
    """A mock server started for one case and stopped by its pid."""

    def __init__(self, name, case, *arguments, script=None):
        folder = os.path.join(HOME, ".mock", case)
        os.makedirs(folder, exist_ok=True)
        self.port_file = os.path.join(folder, "port")
        command = [sys.executable, os.path.join(MOCKS, name), "--port-file", self.port_file, "--port", str(MOCK_PORT),
                   "--log", os.path.join(folder, "requests.jsonl"), "--seed", str(SEED), "--idle", "60"]
        if script is not None:
            path = os.path.join(folder, "script.json")
            with open(path, "w") as f:
                json.dump(script, f)
            command += ["--scenario", "script", "--script", path]
        self.proc = subprocess.Popen(command + list(arguments), stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(folder, "output.txt"), "w"))
        deadline = time.time() + 15
        while not os.path.exists(self.port_file):
            if time.time() > deadline or self.proc.poll() is not None:
                self.stop()
                raise Failure("the mock %s did not start" % name)
            time.sleep(0.02)
        self.port = int(open(self.port_file).read())

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def base_env():
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": HOME, "TMPDIR": "/tmp",
            "LANG": "C.UTF-8", "TERM": "dumb", "USER": "dev", "LOGNAME": "dev"}


def claude_env(port):
    env = base_env()
    env.update({"ANTHROPIC_BASE_URL": "http://127.0.0.1:%d" % port, "ANTHROPIC_API_KEY": "sk-ant-corpus-not-a-key",
                "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC": "1", "DISABLE_AUTOUPDATER": "1",
                "DISABLE_TELEMETRY": "1", "DISABLE_ERROR_REPORTING": "1", "CLAUDE_CODE_MAX_RETRIES": "1"})
    return env


# codex copies its base instructions (about 22 KB) into every rollout; a one-line file in their
# place keeps the rollouts small with the same kinds of records.
CODEX_INSTRUCTIONS = "You are a coding agent working in the user's project.\n"


def codex_config(port):
    with open(os.path.join(MOCKS, "codex_config.toml")) as f:
        text = f.read()
    for key, value in (("model", "gpt-5.5"), ("approval_policy", "never"), ("sandbox_mode", "workspace-write"),
                       ("base_url", "http://127.0.0.1:%d/v1" % port)):
        text = text.replace("{%s}" % key, value)
    # Before the first table, where a top-level key belongs.
    return 'model_instructions_file = "%s/.codex/instructions.md"\n' % HOME + text


def codex_env(port):
    os.makedirs(HOME + "/.codex", exist_ok=True)
    with open(HOME + "/.codex/config.toml", "w") as f:
        f.write(codex_config(port))
    with open(HOME + "/.codex/instructions.md", "w") as f:
        f.write(CODEX_INSTRUCTIONS)
    env = base_env()
    env["MOCK_API_KEY"] = "corpus-not-a-key"
    return env


def run_cli(command, cwd, env):
    """Runs a CLI to its end with an empty stdin; returns (exit code, stdout lines, stderr)."""
    proc = subprocess.run(command, cwd=cwd, env=env, input="", capture_output=True, text=True,
                          timeout=CLI_TIMEOUT)
    return proc.returncode, proc.stdout.splitlines(), proc.stderr


class AppServer:
    """codex app-server driven over its stdin and stdout (JSON-RPC lines)."""

    def __init__(self, codex, cwd, env):
        self.proc = subprocess.Popen([codex, "app-server"], cwd=cwd, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = []
        self.inbox = queue.Queue()
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))
            try:
                self.inbox.put(json.loads(line))
            except ValueError:
                pass
        self.inbox.put(None)

    def send(self, message):
        self.proc.stdin.write(json.dumps(message) + "\n")
        self.proc.stdin.flush()

    def receive(self, wanted):
        deadline = time.time() + 60
        while True:
            try:
                message = self.inbox.get(timeout=max(0.1, deadline - time.time()))
            except queue.Empty:
                raise Failure("app-server: nothing within 60 s")
            if message is None:
                raise Failure("app-server ended early")
            if wanted(message):
                return message

    def request(self, method, params):
        rid = self.next_id
        self.next_id += 1
        self.send({"id": rid, "method": method, "params": params})
        reply = self.receive(lambda m: m.get("id") == rid and "method" not in m)
        if "error" in reply:
            raise Failure("app-server %s: %s" % (method, reply["error"]))
        return reply["result"]

    def close(self):
        self.proc.stdin.close()  # the server exits at the end of its input
        try:
            return self.proc.wait(30)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()


# ------------------------------------------------------------------------------------ cases
def project(name, files=None):
    path = os.path.join(PROJECTS, name)
    os.makedirs(path, exist_ok=True)
    for rel, text in (files or {}).items():
        os.makedirs(os.path.dirname(os.path.join(path, rel)), exist_ok=True)
        with open(os.path.join(path, rel), "w") as f:
            f.write(text)
    return path


def text_reply(text, thinking=None):
    content = [{"type": "thinking", "thinking": thinking}] if thinking else []
    return {"content": content + [{"type": "text", "text": text}]}


# claude records its whole system prompt and tool set in every session (prompt_snapshot,
# api-request-shape): about 140 KB with the defaults. A short system prompt, the tools a case
# uses and no skills keep each session near 25 KB with the same kinds of records.
CLAUDE_SIZE_FLAGS = ["--system-prompt", "You are a coding agent working in the user's project.",
                     "--disable-slash-commands"]


def claude_case(ctx, name, cwd, prompt, script=None, mock_args=(), cli_args=(), expect_exit=0,
                tools="Read,Write,Edit"):
    """Runs claude -p once; its output is kept as the stream `name`."""
    command = [ctx.claude, "-p", prompt, "--output-format", "stream-json", "--verbose", "--tools", tools]
    with Mock("anthropic_mock.py", name, *mock_args, script=script) as mock:
        code, lines, err = run_cli(command + CLAUDE_SIZE_FLAGS + list(cli_args), cwd, claude_env(mock.port))
    if code != expect_exit:
        raise Failure("%s: claude exit code %s (%s)" % (name, code, err.strip()[-300:]))
    ctx.streams[name] = lines
    return json.loads(lines[0])["session_id"]


def codex_exec_case(ctx, name, cwd, prompt, *mock_args):
    with Mock("openai_mock.py", name, *mock_args) as mock:
        code, lines, err = run_cli([ctx.codex, "exec", "--json", "--skip-git-repo-check", prompt], cwd,
                                   codex_env(mock.port))
    if code != 0:
        raise Failure("%s: codex exit code %s (%s)" % (name, code, err.strip()[-300:]))
    ctx.streams[name] = lines
    return json.loads(lines[0])["thread_id"]


def make_cases(ctx):
    """Every case; returns {case: (kind, session or thread id)}."""
    notes = project("notes", {"README.md": "# Notes\n\nPersonal notes, one file per topic.\n"})
    webapp = project("webapp", {"README.md": "# Webapp\n\nA small web front end.\n",
                                "src/app.js": "console.log('app');\n"})
    api = project("api-server", {"main.py": "print('api')\n"})
    odd = project("my_app.v2 beta", {"notes.txt": "dots, underscores and spaces\n"})
    cases = {}

    cases["claude-text"] = ("claude", claude_case(
        ctx, "claude-text", notes, "What is this project for?",
        script={"replies": [text_reply("It keeps **personal notes**, one Markdown file per topic.\n\n"
                                       "- `README.md` describes it.",
                                       thinking="The README says what the folder holds.")]}))

    cases["claude-write-edit"] = ("claude", claude_case(
        ctx, "claude-write-edit", webapp, "Add a greeting file, then make it friendlier",
        script={"replies": [
            {"content": [{"type": "text", "text": "I'll create the file first."},
                         {"type": "tool_use", "name": "Write",
                          "input": {"file_path": "{cwd}/src/greeting.txt", "content": "Hello.\nWelcome.\n"}}]},
            {"content": [{"type": "tool_use", "name": "Edit",
                          "input": {"file_path": "{cwd}/src/greeting.txt", "old_string": "Hello.",
                                    "new_string": "Hello there!"}}]},
            text_reply("Created `src/greeting.txt` and made the greeting friendlier.")]},
        cli_args=["--permission-mode", "acceptEdits"]))

    cases["claude-denied"] = ("claude", claude_case(
        ctx, "claude-denied", api, "Write a config file",
        script={"replies": [
            {"content": [{"type": "tool_use", "name": "Write",
                          "input": {"file_path": "{cwd}/config.toml", "content": "port = 8080\n"}}]},
            text_reply("I could not write config.toml: permission was denied.")]}))

    resume_script = {"replies": [text_reply("Noted: 42.")],
                     "prompts": [{"contains": "What was the number", "replies": [text_reply("It was 42.")]}]}
    first = claude_case(ctx, "claude-resumed-first", notes, "Remember the number 42", script=resume_script)
    second = claude_case(ctx, "claude-resumed-second", notes, "What was the number?", script=resume_script,
                         cli_args=["--resume", first])
    if second != first:
        raise Failure("the resumed session has a new id: %s -> %s" % (first, second))
    cases["claude-resumed"] = ("claude", first)

    cases["claude-api-error"] = ("claude", claude_case(
        ctx, "claude-api-error", api, "Say hi", mock_args=["--scenario", "error", "--error-status", "529"],
        expect_exit=1))

    cases["claude-odd-folder"] = ("claude", claude_case(
        ctx, "claude-odd-folder", odd, "What is in notes.txt?",
        script={"replies": [
            {"content": [{"type": "tool_use", "name": "Read", "input": {"file_path": "{cwd}/notes.txt"}}]},
            text_reply("It says: dots, underscores and spaces.")]}))

    cases["claude-subagent"] = ("claude", claude_case(
        ctx, "claude-subagent", webapp, "Ask a helper what the README says",
        script={"replies": [
            {"content": [{"type": "tool_use", "name": "Agent",
                          "input": {"description": "Read the README", "subagent_type": "general-purpose",
                                    "prompt": "Read README.md in {cwd} and say what it describes.",
                                    "run_in_background": False}}]},
            text_reply("The helper says the README describes a small web front end.")],
            "prompts": [{"contains": "say what it describes", "replies": [
                {"content": [{"type": "tool_use", "name": "Read", "input": {"file_path": "{cwd}/README.md"}}]},
                text_reply("README.md describes a small web front end.")]}]},
        cli_args=["--permission-mode", "acceptEdits"], tools="Read,Agent"))

    cases["codex-exec-text"] = ("codex", codex_exec_case(
        ctx, "codex-exec-text", notes, "What is this project for?", "--text",
        "It keeps personal notes, one Markdown file per topic."))
    cases["codex-exec-shell"] = ("codex", codex_exec_case(
        ctx, "codex-exec-shell", webapp, "List the source files", "--scenario", "shell", "--shell-command",
        "ls src", "--final-text", "There is one source file: src/app.js."))
    cases["codex-exec-patch"] = ("codex", codex_exec_case(
        ctx, "codex-exec-patch", webapp, "Add a CHANGELOG", "--scenario", "patch", "--patch-file", "CHANGELOG.md",
        "--patch-line", "# Changelog", "--final-text", "Added CHANGELOG.md."))
    cases["codex-app-server"] = ("codex", app_server_case(ctx, "codex-app-server", api))
    return cases


def app_server_case(ctx, name, cwd):
    script = {"replies": [{"output": [{"type": "message", "content": [
        {"type": "output_text", "text": "The entry point is main.py."}]}]}],
        "prompts": [{"contains": "it print", "replies": [{"output": [{"type": "message", "content": [
            {"type": "output_text", "text": "It prints api."}]}]}]}]}
    with Mock("openai_mock.py", name, script=script) as mock:
        server = AppServer(ctx.codex, cwd, codex_env(mock.port))
        try:
            server.request("initialize", {"clientInfo": {"name": "corvane", "title": "Corvane", "version": "0.1.0"}})
            server.send({"method": "initialized"})
            thread = server.request("thread/start", {"cwd": cwd})["thread"]["id"]
            for prompt in ("Where is the entry point?", "What does it print?"):
                server.request("turn/start", {"threadId": thread, "input": [{"type": "text", "text": prompt}]})
                server.receive(lambda m: m.get("method") == "turn/completed")
            code = server.close()
        finally:
            if server.proc.poll() is None:
                server.proc.kill()
    if code != 0:
        raise Failure("%s: app-server exit code %s" % (name, code))
    ctx.streams[name] = server.lines
    return thread


# ------------------------------------------------------------------------------------ output
def installed_version(clis, package):
    with open(os.path.join(clis, "node_modules", package, "package.json")) as f:
        return json.load(f)["version"]


def collect(cases, streams, out):
    """Copies the transcripts into out; returns the manifest entry of every case."""
    for sub in (".claude", ".codex", "streams"):
        shutil.rmtree(os.path.join(out, sub), ignore_errors=True)
    copied = []
    for path in glob.glob(HOME + "/.claude/projects/**/*", recursive=True):
        if path.endswith(".jsonl") or path.endswith(".meta.json"):
            copied.append(os.path.relpath(path, HOME))
    for path in glob.glob(HOME + "/.codex/sessions/**/*.jsonl", recursive=True):
        copied.append(os.path.relpath(path, HOME))
    for rel in copied:
        os.makedirs(os.path.dirname(os.path.join(out, rel)), exist_ok=True)
        shutil.copy2(os.path.join(HOME, rel), os.path.join(out, rel))
    manifest = {}
    for case, (kind, ident) in cases.items():
        files = sorted(rel for rel in copied if ident in rel)
        if not files:
            raise Failure("%s: the CLI wrote no transcript for %s" % (case, ident))
        manifest[case] = {"agent": kind, "id": ident, "files": files,
                          "streams": sorted("streams/%s.jsonl" % s for s in streams
                                            if s == case or s.startswith(case + "-"))}
    return manifest


def write_streams(streams, out):
    os.makedirs(os.path.join(out, "streams"), exist_ok=True)
    for case, lines in streams.items():
        with open(os.path.join(out, "streams", case + ".jsonl"), "w") as f:
            f.write("".join(line + "\n" for line in lines))


README = """# Fixture corpus written by the real agent CLIs

Written by `tests/peers/make_corpus.py` with claude {claude} (`@anthropic-ai/claude-code`) and
codex {codex} (`@openai/codex`) against the mock model servers in `tests/peers/mocks`. Do not edit
these files by hand: they are what the CLIs wrote, so readers are tested on the real formats.

The CLIs ran with `HOME=/home/dev`, in working folders under `/home/dev/projects/`, on a host
named devbox (in private namespaces, so the recorded paths and names say nothing of the machine
that made them).
Both CLIs copy their whole system text into every file (about 140 KB per claude session and
22 KB per codex rollout with the defaults), so to keep the corpus small claude ran with a
one-line `--system-prompt`, `--tools` limited to what each case uses and
`--disable-slash-commands`, and codex with a one-line `model_instructions_file`; the kinds of
records are the same.
Point `CLAUDE_CONFIG_DIR` at a copy of `.claude` and `CODEX_HOME` at a copy of `.codex` to list
them as a user's sessions.

| case | agent | what it holds |
| --- | --- | --- |
{table}

`manifest.json` names the CLI versions and maps each case to its session or thread id, its files
and its streams:
`streams/<case>.jsonl` holds what the CLI printed for it (`claude -p --output-format stream-json --verbose`,
`codex exec --json`, and `codex app-server`'s answers and notifications to `initialize`,
`thread/start` and two `turn/start`).

Regenerate with `python3 tests/peers/make_corpus.py` (it needs `unshare`, `ip`, and root or user
namespaces). The mocks hand out ids from a fixed seed and listen on a fixed port in a network
namespace of their own, so regenerating changes nothing but the ids, timestamps and measured
durations that the CLIs make themselves (session, thread, agent, message, request and process
ids; times; the dated rollout folders and file names; duration and time-to-first-token fields).
One exception: in the subagent session claude writes its bookkeeping records (`last-prompt`,
`atis-latch`, `api-request-route`) from two tasks at once, so where they land, and whether one is
written twice, depends on timing. `python3 tests/peers/make_corpus.py --check` regenerates into
a temporary folder and lists every other difference.
"""

DESCRIPTIONS = {
    "claude-text": "plain text answer with a thinking block",
    "claude-write-edit": "Write then Edit of `src/greeting.txt` (acceptEdits), then an answer",
    "claude-denied": "a Write denied in the default permission mode",
    "claude-resumed": "two turns in two processes: the second with `--resume`",
    "claude-api-error": "the API answers 529 overloaded (one retry, then an error result)",
    "claude-odd-folder": "a Read in the working folder `my_app.v2 beta` (dots, underscores, spaces)",
    "claude-subagent": "an Agent call whose subagent reads a file: the session and its `subagents/` transcript",
    "codex-exec-text": "`codex exec`: a text answer",
    "codex-exec-shell": "`codex exec`: a shell call (`exec_command`)",
    "codex-exec-patch": "`codex exec`: an `apply_patch` adding a file",
    "codex-app-server": "`codex app-server`: one thread, two turns",
}


def generate(args):
    ctx = argparse.Namespace(claude=os.path.join(args.clis, "node_modules", ".bin", "claude"),
                             codex=os.path.join(args.clis, "node_modules", ".bin", "codex"), streams={})
    node = shutil.which("node") or "/usr/bin/node"
    isolate_home_and_tmp([ROOT, args.clis, args.out, os.path.dirname(os.path.realpath(node)),
                          os.path.realpath(sys.prefix)])
    os.makedirs(HOME, exist_ok=True)
    socket.sethostname("devbox")
    subprocess.check_call(["ip", "link", "set", "lo", "up"])
    cases = make_cases(ctx)
    entries = collect(cases, ctx.streams, args.out)
    write_streams(ctx.streams, args.out)
    versions = {"claude": installed_version(args.clis, "@anthropic-ai/claude-code"),
                "codex": installed_version(args.clis, "@openai/codex")}
    with open(os.path.join(args.out, "manifest.json"), "w") as f:
        json.dump({"cli_versions": versions, "cases": entries}, f, indent=1, sort_keys=True)
        f.write("\n")
    table = "\n".join("| `%s` | %s | %s |" % (case, entry["agent"], DESCRIPTIONS[case])
                      for case, entry in entries.items())
    with open(os.path.join(args.out, "README.md"), "w") as f:
        f.write(README.format(claude=versions["claude"], codex=versions["codex"], table=table))


# ------------------------------------------------------------------------------------ --check
UUID = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}", re.I)
TIME = re.compile(r"\d{4}-\d\d-\d\dT\d\d[:-]\d\d[:-]\d\d(?:\.\d+)?(?:Z|[+-]\d\d:?\d\d)?")
DATE_FOLDER = re.compile(r"/\d{4}/\d\d/\d\d/")
# Ids and measurements that the CLIs write inside texts and names.
TEXT_MASKS = [(re.compile(p), r) for p, r in (
    (r"\bagent-a[0-9a-f]{16}\b", "agent-<id>"), (r"\ba[0-9a-f]{16}\b", "<agent-id>"),
    (r"Wall time: [0-9.]+ seconds", "Wall time: <measured>"), (r"Chunk ID: [0-9a-f]+", "Chunk ID: <id>"),
    (r"duration_ms: \d+", "duration_ms: <measured>"), (r"/cc-socks/\d+\.sock", "/cc-socks/<pid>.sock"),
    (r"\btoolu_(?!mock_)\w+", "toolu_<id>"), (r"\bmsg_(?!mock_)[0-9A-Za-z]{20,}", "msg_<id>"))]
# Keys whose numbers are times, durations or process ids.
MEASURED = re.compile(r"(?i:time|duration|ttft|elapsed|latency|process_id)|_at$|At$|_ms$|Ms$|^pid$")
# Keys whose values are ids made from the time, or digests of content that holds ids and times.
ID_KEYS = {"run_id", "requestDigest", "hash", "tail"}


def normalized(value, key=""):
    """A JSON value with ids, times and measured durations masked."""
    if key in ID_KEYS:
        return "<id>"
    if isinstance(value, dict):
        if MEASURED.search(key):
            return "<measured>"
        return {k: normalized(v, k) for k, v in value.items()}
    if isinstance(value, list):
        return [normalized(v, key) for v in value]
    if isinstance(value, (int, float)) and not isinstance(value, bool) and MEASURED.search(key):
        return "<measured>"
    if isinstance(value, str):
        if MEASURED.search(key) and re.fullmatch(r"[0-9.]+", value):
            return "<measured>"
        value = UUID.sub("<uuid>", value)
        value = TIME.sub("<time>", value)
        for pattern, replacement in TEXT_MASKS:
            value = pattern.sub(replacement, value)
        return DATE_FOLDER.sub("/<date>/", value)
    return value


# claude writes these bookkeeping records from more than one task; where a subagent runs, they
# land at places (and sometimes twice) that depend on timing. They are compared as a set.
BOOKKEEPING = {"last-prompt", "atis-latch", "api-request-route"}


def normalized_lines(path):
    """The file's lines with ids and times masked, and the set of its bookkeeping records."""
    lines, bookkeeping = [], set()
    for line in open(path, encoding="utf-8"):
        try:
            record = json.loads(line)
        except ValueError:
            lines.append(normalized(line.rstrip("\n")))
            continue
        text = json.dumps(normalized(record), sort_keys=True)
        if isinstance(record, dict) and record.get("type") in BOOKKEEPING:
            bookkeeping.add(text)
        else:
            lines.append(text)
    return lines, bookkeeping


def case_files(out):
    with open(os.path.join(out, "manifest.json")) as f:
        manifest = json.load(f)
    pairs = {}
    for case, entry in manifest["cases"].items():
        for i, rel in enumerate(entry["files"] + entry["streams"]):
            pairs["%s[%d]" % (case, i)] = os.path.join(out, rel)
    return pairs


def check(args):
    fresh = tempfile.mkdtemp(prefix="corvane-corpus-", dir=os.path.join(ROOT, "build"))
    try:
        code = enter_namespace(argparse.Namespace(clis=args.clis, out=fresh))
        if code != 0:
            return code
        old, new = case_files(args.out), case_files(fresh)
        differences = 0
        for name in sorted(set(old) | set(new)):
            if name not in old or name not in new:
                print("%s: only in the %s corpus" % (name, "committed" if name in old else "new"))
                differences += 1
                continue
            (a, kept_a), (b, kept_b) = normalized_lines(old[name]), normalized_lines(new[name])
            for text in kept_a ^ kept_b:
                print("%s: bookkeeping record only in the %s corpus:\n  %s"
                      % (name, "committed" if text in kept_a else "new", text[:400]))
                differences += 1
            if len(a) != len(b):
                print("%s: %d lines, now %d" % (name, len(a), len(b)))
                differences += 1
            for i, (x, y) in enumerate(zip(a, b)):
                if x != y:
                    at = next(k for k in range(min(len(x), len(y)) + 1) if k == min(len(x), len(y)) or x[k] != y[k])
                    start = max(0, at - 120)
                    print("%s line %d differs:\n  %s\n  %s" % (name, i + 1, x[start:at + 120], y[start:at + 120]))
                    differences += 1
        print("%d differences beyond ids and times" % differences)
        return 1 if differences else 0
    finally:
        shutil.rmtree(fresh, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--clis", default=os.path.join(ROOT, "build", "agent-clis"))
    p.add_argument("--out", default=os.path.join(ROOT, "tests", "fixtures", "corpus"))
    p.add_argument("--check", action="store_true")
    p.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    args = p.parse_args()
    args.clis, args.out = os.path.abspath(args.clis), os.path.abspath(args.out)
    for name in ("claude", "codex"):
        if not os.access(os.path.join(args.clis, "node_modules", ".bin", name), os.X_OK):
            sys.exit("make_corpus: %s is not installed under %s (scripts/install-agent-clis.sh)" % (name, args.clis))
    if args.check:
        return check(args)
    if not args.inside:
        os.makedirs(args.out, exist_ok=True)
        return enter_namespace(args)
    try:
        generate(args)
    except Failure as e:
        print("make_corpus: %s" % e, file=sys.stderr)
        return 1
    print("make_corpus: wrote %s" % args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
