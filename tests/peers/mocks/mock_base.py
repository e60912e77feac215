"""What both mock model servers share: the loopback-only HTTP server that stops by itself, the
request log without secrets, request bodies, chunked SSE replies and the ids they hand out.

Python 3 standard library only.
"""
import argparse
import hashlib
import ipaddress
import json
import os
import random
import re
import sys
import threading
import time
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

import https_intercept  # beside this file, on the path of the mock that imports this one

# Header values that may be logged; any other header is logged by name only. A name that hints at
# a credential is never logged with its value, even if it were listed here.
SAFE_HEADERS = {
    "accept", "accept-encoding", "anthropic-beta", "anthropic-version", "connection", "content-encoding",
    "content-length", "content-type", "originator", "session-id", "session_id", "thread-id", "user-agent",
    "version", "x-app", "x-claude-code-session-id", "x-codex-beta-features", "x-openai-subagent",
    "x-stainless-lang", "x-stainless-package-version", "x-stainless-retry-count", "x-stainless-runtime",
}
SECRET_HINTS = ("auth", "key", "token", "cookie", "secret", "password", "account", "credential")


def header_summary(headers):
    """Header names in order, and the values of the harmless ones."""
    names, values = [], {}
    for name, value in headers.items():
        low = name.lower()
        names.append(low)
        if low in SAFE_HEADERS and not any(hint in low for hint in SECRET_HINTS):
            values[low] = value
    return names, values


def credential_fingerprint(headers):
    """The first 16 hexadecimal digits of the SHA-256 of the credential a request carried (its
    x-api-key, else its bearer token), so a test can tell which key a CLI used while the log never
    holds the key itself. None when the request carried neither."""
    value = (headers.get("x-api-key") or "").strip()
    if not value:
        auth = (headers.get("authorization") or "").strip()
        if auth.lower().startswith("bearer "):
            value = auth[7:].strip()
    return hashlib.sha256(value.encode()).hexdigest()[:16] if value else None


class Ids:
    """Ids for messages, tool calls and responses. With a seed the sequence repeats from run to
    run, so transcripts written against the mock differ only where the CLI itself chose."""

    def __init__(self, seed):
        self.lock = threading.Lock()
        self.rng = random.Random(seed) if seed is not None else None

    def make(self, prefix, length=24):
        with self.lock:
            if self.rng is None:
                return prefix + uuid.uuid4().hex[:length]
            return prefix + "".join(self.rng.choice("0123456789abcdef") for _ in range(length))


def substitute(value, replacements):
    """A copy of a JSON value with every {name} in its strings replaced."""
    if isinstance(value, str):
        for key, text in replacements.items():
            value = value.replace("{" + key + "}", text)
        return value
    if isinstance(value, list):
        return [substitute(v, replacements) for v in value]
    if isinstance(value, dict):
        return {k: substitute(v, replacements) for k, v in value.items()}
    return value


class Script:
    """Scripted replies: {"replies": [...], "prompts": [{"contains": "...", "replies": [...]}]}.

    The reply list is the first "prompts" entry whose text occurs in the turn's user prompt (and,
    when the entry says "resumed": true or false, whose conversation does or does not already hold
    an earlier answer), else "replies". Within a list the reply is chosen by the number of tool results since that prompt
    (the last one repeats), so the mock keeps no state per conversation."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self.replies = data.get("replies") or []
        self.prompts = data.get("prompts") or []
        if not self.replies and not self.prompts:
            raise ValueError("script %s has no replies" % path)

    def pick(self, prompt, step, resumed=False, credential=None):
        replies = self.replies
        for entry in self.prompts:
            if entry.get("resumed", resumed) != resumed:
                continue
            if entry.get("credential_sha256", credential) != credential:
                continue
            if entry.get("contains", "") in (prompt or ""):
                replies = entry["replies"]
                break
        if not replies:
            return None
        return replies[min(step, len(replies) - 1)]


def common_arguments(description, scenarios, default_model):
    p = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--host", default="127.0.0.1", help="a loopback address (others are refused)")
    p.add_argument("--port", type=int, default=0, help="0 lets the system pick a free port")
    p.add_argument("--port-file", help="write the port here once listening")
    p.add_argument("--log", help="append one JSON line per request here (no secrets)")
    p.add_argument("--dump-dir", help="keep every request body as a file here")
    p.add_argument("--scenario", default="text", choices=scenarios)
    p.add_argument("--script", help="JSON file of replies for --scenario script")
    p.add_argument("--text", default="hi from the mock", help="the reply of --scenario text")
    p.add_argument("--cwd", help="working folder for tool paths (default: read from the request)")
    p.add_argument("--model", default=default_model, help="model named when the request names none")
    p.add_argument("--error-status", type=int, default=None, help="HTTP status of --scenario error")
    p.add_argument("--chunk", type=int, default=16, help="characters per streamed delta")
    p.add_argument("--delay-ms", type=int, default=0, help="pause before every streamed delta")
    p.add_argument("--hold-file", help="after --hold-after-pieces deltas of a text block, wait until this file exists")
    p.add_argument("--hold-after-pieces", type=int, default=0)
    p.add_argument("--seed", type=int, help="make the ids the mock hands out repeat from run to run")
    p.add_argument("--lifetime", type=float, default=600, help="stop after this many seconds")
    p.add_argument("--idle", type=float, default=120, help="stop after this many seconds without a request")
    p.add_argument("--max-requests", type=int, default=500, help="stop after this many requests")
    p.add_argument("--verbose", action="store_true", help="also print the log lines on stderr")
    p.add_argument("--intercept-dir", help="also run an HTTPS proxy that ends every CONNECT at this mock "
                   "(https_intercept.py); its port goes to DIR/proxy-port, its certificate authority to DIR/ca.pem")
    return p


class Mock:
    """State shared by the request threads: the log, the counters and the reply source."""

    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.count = 0
        self.started = time.time()
        self.last_request = self.started
        self.ids = Ids(args.seed)
        self.script = Script(args.script) if args.scenario == "script" else None
        self.log_file = open(args.log, "a", encoding="utf-8") if args.log else None

    def log(self, record):
        line = json.dumps(record, ensure_ascii=False)
        with self.lock:
            if self.log_file:
                self.log_file.write(line + "\n")
                self.log_file.flush()
            if self.args.verbose:
                print(line, file=sys.stderr, flush=True)

    def next_request(self):
        with self.lock:
            self.count += 1
            self.last_request = time.time()
            return self.count


class Handler(BaseHTTPRequestHandler):
    """Request plumbing; an API mock subclasses it and implements handle_get/handle_post."""

    protocol_version = "HTTP/1.1"
    mock = None  # set by serve()

    def log_message(self, fmt, *args):
        pass

    def read_body(self):
        if self.headers.get("transfer-encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    break
                data += self.rfile.read(size)
                self.rfile.readline()
        else:
            length = int(self.headers.get("content-length") or 0)
            data = self.rfile.read(length) if length else b""
        encoding = (self.headers.get("content-encoding") or "").lower()
        if encoding in ("gzip", "deflate"):
            import zlib
            data = zlib.decompress(data, 16 + zlib.MAX_WBITS if encoding == "gzip" else zlib.MAX_WBITS)
        elif encoding:
            return data, None  # an encoding the standard library cannot read (zstd)
        try:
            body = json.loads(data) if data else None
        except ValueError:
            body = None
        return data, body

    def record(self, n, raw, body, summary):
        split = urlsplit(self.path)
        names, values = header_summary(self.headers)
        rec = {"n": n, "t": round(time.time() - self.mock.started, 3), "method": self.command,
               "path": split.path, "query": parse_qs(split.query), "header_names": names, "headers": values,
               "credential_sha256": credential_fingerprint(self.headers)}
        if isinstance(body, dict):
            rec["body"] = summary(body)
        elif raw:
            rec["body_len"] = len(raw)
        self.mock.log(rec)
        if self.mock.args.dump_dir and raw:
            os.makedirs(self.mock.args.dump_dir, exist_ok=True)
            with open(os.path.join(self.mock.args.dump_dir, "req-%04d.json" % n), "wb") as f:
                f.write(raw)

    def send_json(self, status, obj, headers=None):
        data = json.dumps(obj).encode()
        self.send_response(status)
        self.send_header("content-type", "application/json")
        self.send_header("content-length", str(len(data)))
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def start_stream(self, headers=None):
        self.send_response(200)
        self.send_header("content-type", "text/event-stream; charset=utf-8")
        self.send_header("cache-control", "no-cache")
        self.send_header("transfer-encoding", "chunked")
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()

    def chunk(self, data):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        self.wfile.flush()

    def sse(self, event, obj):
        self.chunk(("event: %s\ndata: %s\n\n" % (event, json.dumps(obj))).encode())

    def end_stream(self):
        self.chunk(b"")

    def pause(self, delay_ms):
        if delay_ms:
            time.sleep(delay_ms / 1000.0)

    def hold_until(self, path):
        """Waits until the file exists: a test releases what it holds once it has seen its state."""
        while path and not os.path.exists(path):
            time.sleep(0.02)

    def pieces(self, text):
        size = max(1, self.mock.args.chunk)
        return [text[i:i + size] for i in range(0, len(text), size)] or [""]

    def do_GET(self):
        n = self.mock.next_request()
        self.record(n, b"", None, None)
        if self.headers.get("upgrade", "").lower() == "websocket":
            # No WebSocket transport here: a client that tries one falls back to plain HTTP.
            self.send_response(426)
            self.send_header("content-length", "0")
            self.end_headers()
            return
        self.handle_get(n, urlsplit(self.path).path)

    def do_HEAD(self):
        n = self.mock.next_request()
        self.record(n, b"", None, None)
        self.send_response(200)
        self.send_header("content-length", "0")
        self.end_headers()

    def do_POST(self):
        n = self.mock.next_request()
        raw, body = self.read_body()
        self.record(n, raw, body, self.summarize)
        try:
            self.handle_post(n, urlsplit(self.path).path, raw, body)
        except (BrokenPipeError, ConnectionResetError):
            self.mock.log({"n": n, "note": "the client closed the connection"})

    def summarize(self, body):
        return {"keys": sorted(body)}


SHELL_TOOLS = ("exec_command", "shell_command", "shell")


def shell_arguments(parameters, command, cwd, escalate):
    """The arguments of a call running `command` with a shell tool of the given parameter schema;
    with `escalate` the call asks to run outside the sandbox, which makes codex ask for approval."""
    props = (parameters or {}).get("properties") or {}
    if "cmd" in props:
        arguments = {"cmd": command}
    elif (props.get("command") or {}).get("type") == "array":
        arguments = {"command": ["bash", "-lc", command]}
    else:
        arguments = {"command": command}
    if cwd and "workdir" in props:
        arguments["workdir"] = cwd
    if escalate and "sandbox_permissions" in props:
        arguments["sandbox_permissions"] = "require_escalated"
        arguments["justification"] = "the mock asks to run outside the sandbox"
    return arguments


def working_folder(texts):
    """The CLI's working folder as it states it in its prompt text."""
    for text in texts:
        m = re.search(r"<cwd>([^<]+)</cwd>", text) or re.search(
            r"(?:Primary working directory|Working directory|cwd)[ \t]*:[ \t]*(/[^\n<]+)", text)
        if m:
            return m.group(1).strip()
    return None


def plan_file(texts):
    """The plan file a CLI in plan mode names in its prompt text, where it asks for the plan."""
    for text in texts:
        # The path may hold spaces: it runs to the first ".md" that ends a word.
        m = re.search(r"(?:create your plan at|plan file (?:already )?exists at:?)\s+(/[^\n]*?\.md)(?![\w-])", text)
        if m:
            return m.group(1)
    return None


def write_atomically(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def serve(args, handler_class, mock):
    """Listens on the loopback address of args until a limit of args stops it."""
    if not ipaddress.ip_address(args.host).is_loopback:
        sys.exit("refusing to listen on %s: the mock serves the loopback address only" % args.host)
    handler_class.mock = mock
    server = ThreadingHTTPServer((args.host, args.port), handler_class)
    server.daemon_threads = True
    port = server.server_address[1]
    if args.intercept_dir:
        interceptor = https_intercept.Interceptor(args.intercept_dir, port, mock.log)
        interceptor.start()
        write_atomically(os.path.join(args.intercept_dir, "proxy-port"), str(interceptor.port))
    if args.port_file:
        write_atomically(args.port_file, str(port))
    print("listening on http://%s:%d" % (args.host, port), flush=True)

    def watchdog():
        while True:
            time.sleep(0.2)
            now = time.time()
            if (now - mock.started > args.lifetime or now - mock.last_request > args.idle
                    or mock.count >= args.max_requests):
                server.shutdown()
                return

    threading.Thread(target=watchdog, daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    finally:
        time.sleep(0.3)  # let a reply in flight finish
        server.server_close()
