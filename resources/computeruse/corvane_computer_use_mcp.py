#!/usr/bin/env python3
"""Corvane's local computer-use MCP server.

The agent's CLI starts this script with python3 and talks MCP (JSON-RPC 2.0) to it over standard input
and output, framed with Content-Length headers or as one JSON object per line. Every observation and
action is one run of Corvane's helper executable (CORVANE_COMPUTER_USE_HELPER_EXE), which prints one
JSON object. Nothing is compiled or run from the agent's text: applications are found and started
only through the helper's list-apps and launch-app.
"""

import atexit
import base64
import concurrent.futures
import datetime
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import time
import traceback

SERVER_NAME = "corvane-local-computer-use"
SERVER_VERSION = "__SERVER_VERSION__"
PROTOCOL_VERSION = "2024-11-05"
TRANSPORT_MODE = "headers"
DEBUG = os.environ.get("CORVANE_COMPUTER_USE_DEBUG", "").strip() not in ("", "0", "false", "False")
RUNTIME_DIR = os.path.dirname(os.path.abspath(__file__))

HELPER_ENV = "CORVANE_COMPUTER_USE_HELPER_EXE"
HELPER_FLAG = "--corvane-computer-use-helper"
HELPER_MISSING_TEXT = (
    "Computer Use helper executable is unavailable: CORVANE_COMPUTER_USE_HELPER_EXE must name Corvane's "
    "executable. Turn on computer use in Corvane's settings and start the run again."
)

# Commands that change the target application. Once one of them may have acted (it ran and timed
# out), running it again could act twice, so only a failure that happened before acting is retried.
ACTING_COMMANDS = frozenset(["click-index", "click-point", "set-value", "secondary-action", "post-key", "scroll", "launch-app"])

ACCESSIBILITY_GUIDANCE = (
    "Accessibility access is required. Turn on computer use in Corvane's settings so that the "
    "session's accessibility bus is enabled, then retry."
)
SCREEN_GUIDANCE = (
    "Screen capture is required. Corvane reads windows through an X display (X11 or Xwayland); "
    "start the session with one, then retry."
)

_LAST_AX_INDEX_BY_APP = {}


def log(message):
    if DEBUG:
        sys.stderr.write("[%s] %s\n" % (SERVER_NAME, message))
        sys.stderr.flush()


def _now_iso():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


# Tool catalogue --------------------------------------------------------------------------------------


def _schema(properties, required):
    schema = {"type": "object", "properties": properties, "additionalProperties": False}
    if required:
        schema["required"] = required
    return schema


_STRING = {"type": "string"}
_NUMBER = {"type": "number"}

TOOLS = [
    {
        "name": "list_apps",
        "description": "List apps on this desktop, including currently running app metadata.",
        "inputSchema": _schema({}, []),
    },
    {
        "name": "get_app_state",
        "description": "Read AX state for the requested app and capture a screenshot without activating/unhiding the app. Tree output includes secondary actions, settable attributes, and parameterized attributes when available.",
        "inputSchema": _schema({"app": _STRING}, ["app"]),
    },
    {
        "name": "click",
        "description": "Click using AX element index or AX point lookup, with fake-cursor pre-move synchronization before action and a narrow point-injection fallback for supported spatial apps (currently Chess when frontmost).",
        "inputSchema": _schema(
            {
                "app": _STRING,
                "x": _NUMBER,
                "y": _NUMBER,
                "click_count": {"type": "integer", "minimum": 1, "maximum": 3},
                "mouse_button": {"type": "string", "enum": ["left", "right", "middle"]},
                "element_index": _STRING,
            },
            ["app"],
        ),
    },
    {
        "name": "drag",
        "description": "Drag emulation via source-point click then destination-point click, with fake cursor UX and without real-pointer movement; use only on validated surfaces.",
        "inputSchema": _schema(
            {"app": _STRING, "from_x": _NUMBER, "from_y": _NUMBER, "to_x": _NUMBER, "to_y": _NUMBER},
            ["app", "from_x", "from_y", "to_x", "to_y"],
        ),
    },
    {
        "name": "set_value",
        "description": "Set value of a settable accessibility element (background-safe).",
        "inputSchema": _schema(
            {"app": _STRING, "element_index": _STRING, "value": _STRING}, ["app", "element_index", "value"]
        ),
    },
    {
        "name": "type_text",
        "description": "Global keyboard text injection is disabled in background-safe mode; use set_value instead.",
        "inputSchema": _schema({"app": _STRING, "text": _STRING}, ["app", "text"]),
    },
    {
        "name": "press_key",
        "description": "Background-safe key handling. Enter/Return is bridged to app-scoped post_app_key_event; other global keys remain disabled.",
        "inputSchema": _schema({"app": _STRING, "key": _STRING}, ["app", "key"]),
    },
    {
        "name": "post_app_key_event",
        "description": "Post an app-scoped keyboard event to the target app (for example Return) without sending a global key event.",
        "inputSchema": _schema({"app": _STRING, "key": _STRING, "element_index": _STRING}, ["app", "key"]),
    },
    {
        "name": "scroll",
        "description": "Scroll in a direction by pages (foreground app only).",
        "inputSchema": _schema(
            {
                "app": _STRING,
                "direction": {"type": "string", "enum": ["up", "down", "left", "right"]},
                "element_index": _STRING,
                "pages": {"type": "integer", "minimum": 1, "maximum": 50},
            },
            ["app", "direction", "element_index"],
        ),
    },
    {
        "name": "perform_secondary_action",
        "description": "Invoke a secondary accessibility action exposed by an element.",
        "inputSchema": _schema(
            {"action": _STRING, "app": _STRING, "element_index": _STRING}, ["action", "app", "element_index"]
        ),
    },
]

# Key names the app-scoped key tool lets through (the helper's post-key decides which it can post).
KEY_NAMES = frozenset(
    [
        "a", "s", "d", "f", "h", "g", "z", "x", "c", "v", "b", "q", "w", "e", "r", "y", "t",
        "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "equal", "=", "minus", "-",
        "right_bracket", "]", "o", "u", "left_bracket", "[", "i", "p", "return", "enter", "l", "j",
        "quote", "'", "k", "semicolon", ";", "backslash", "\\", "comma", ",", "slash", "/", "n", "m",
        "period", ".", "tab", "space", "grave", "`", "delete", "backspace", "escape", "esc",
        "left", "right", "down", "up",
    ]
)


# Child processes and the helper ----------------------------------------------------------------------


class HelperError(Exception):
    """A failure to report. `may_have_acted`: the command was one that acts, and nothing tells
    that it did not (it timed out, or ended without its answer): it must not run again."""

    def __init__(self, message, may_have_acted=False):
        super().__init__(message)
        self.may_have_acted = may_have_acted


def run_cmd(args, input_text=None, timeout=20, check=True):
    try:
        completed = subprocess.run(
            args,
            input=input_text,
            capture_output=True,
            text=True,
            encoding="utf-8",
            errors="replace",
            timeout=timeout,
            stdin=None if input_text is not None else subprocess.DEVNULL,
        )
    except FileNotFoundError as error:
        return 127, "", str(error)
    except PermissionError as error:
        return 126, "", str(error)
    except subprocess.TimeoutExpired:
        return 124, "", "Timed out running: " + " ".join(args)
    code, out, err = completed.returncode, completed.stdout.strip(), completed.stderr.strip()
    if check and code != 0:
        raise HelperError(err or out or "Command failed (%d): %s" % (code, " ".join(args)))
    return code, out, err


def helper_executable():
    path = os.environ.get(HELPER_ENV, "").strip()
    if path and os.path.isfile(path) and os.access(path, os.X_OK):
        return path
    return None


def helper_command_line(command, options=None):
    executable = helper_executable()
    if executable is None:
        raise HelperError(HELPER_MISSING_TEXT)
    args = [executable, HELPER_FLAG, command]
    for key, value in (options or {}).items():
        if value is None:
            continue
        # One token per option, so a value that begins with "--" stays a value.
        args.append("--%s=%s" % (key, value))
    return args


def _parse_helper_output(command, out, err):
    text = out or err
    if not text:
        raise HelperError("Computer Use helper returned no output for `%s`." % command)
    try:
        return json.loads(text.splitlines()[-1])
    except ValueError:
        pass
    brace = text.rfind("{")
    if brace < 0:
        raise HelperError(err or out or "Invalid helper response for `%s`." % command)
    try:
        return json.loads(text[brace:])
    except ValueError:
        raise HelperError("Invalid helper response for `%s`." % command)


def run_helper_json(command, options=None, timeout=30, require_ok=True):
    # A value goes on the helper's standard input, whatever its size: an argument has a limit.
    options = dict(options or {})
    value = options.pop("value", None)
    if value is not None:
        options["value-stdin"] = "1"
    args = helper_command_line(command, options)
    acts = command in ACTING_COMMANDS
    code, out, err = run_cmd(args, input_text=None if value is None else str(value), timeout=timeout, check=False)
    if code == 124 and not out:
        raise HelperError(err, may_have_acted=acts)
    try:
        answer = _parse_helper_output(command, out, err)
    except HelperError as error:
        raise HelperError(str(error), may_have_acted=acts)
    if not isinstance(answer, dict):
        raise HelperError("Invalid helper response for `%s`." % command, may_have_acted=acts)
    if code != 0:
        message = str(answer.get("error") or err or out or "Helper command `%s` failed." % command)
        # The helper's own deadline says "Timed out"; a helper killed by a signal said nothing of it.
        raise HelperError(message, may_have_acted=acts and (code < 0 or "timed out" in message.lower()))
    if require_ok and answer.get("ok") is not True:
        raise HelperError(str(answer.get("error") or "Helper command `%s` was not successful." % command))
    return answer


def _may_have_acted(error):
    return getattr(error, "may_have_acted", False) or "timed out" in str(error).lower()


def _retryable(command, error):
    # A command that acts is never run again once it may have acted.
    if command in ACTING_COMMANDS and _may_have_acted(error):
        return False
    low = str(error).lower()
    # An application that did not answer until the helper's deadline would not answer a second run.
    if "is not responding" in low:
        return False
    return "no accessible window" in low or "timed out" in low


def run_helper_window_retry(command, options=None, timeout=45, attempts=4):
    attempts = max(1, int(attempts))
    for attempt in range(1, attempts + 1):
        try:
            return run_helper_json(command, options, timeout=timeout, require_ok=True)
        except HelperError as error:
            if attempt >= attempts or not _retryable(command, error):
                raise
            log("retrying %s after: %s" % (command, error))
            time.sleep(0.15 * attempt)
    raise HelperError("Helper command `%s` failed." % command)


def helper_access_status(prompt):
    return run_helper_json("ensure-access", {"prompt": "1" if prompt else "0"}, timeout=30, require_ok=False)


def permission_guidance_text(kind):
    return SCREEN_GUIDANCE if kind == "screen" else ACCESSIBILITY_GUIDANCE


ACTION_FAILURE_MARKERS = (
    "ax action failed",
    "action failed for element index",
    "action failed at point",
    "does not accept axvalue updates",
    "element index",
    "no ax element at point",
    "point does not map to requested app",
)
ACCESSIBILITY_MARKERS = (
    "accessibility permission is required",
    "axisprocesstrusted",
    "kaxerrornotauthorized",
    "not trusted for accessibility",
    "not authorized for accessibility",
    "accessibility api disabled",
    "accessibility bus is disabled",
)


def classify_helper_error(error, default_kind="accessibility"):
    raw = str(error).strip()
    low = raw.lower()
    if raw.startswith(SCREEN_GUIDANCE) or raw.startswith(ACCESSIBILITY_GUIDANCE):
        return raw
    if any(marker in low for marker in ACTION_FAILURE_MARKERS):
        return raw
    if (
        "screen recording permission is required" in low
        or ("screen recording" in low and "required" in low)
        or "no x display" in low
    ):
        return "%s (%s)" % (SCREEN_GUIDANCE, raw)
    if any(marker in low for marker in ACCESSIBILITY_MARKERS):
        return "%s (%s)" % (ACCESSIBILITY_GUIDANCE, raw)
    if raw:
        return raw
    return permission_guidance_text(default_kind)


# Applications ----------------------------------------------------------------------------------------


def normalize_app_token(app):
    return str(app or "").strip().lower()


def find_running_app_entry(app, listing):
    needle = normalize_app_token(app)
    if not needle or not isinstance(listing, dict):
        return None
    apps = listing.get("apps")
    if not isinstance(apps, list):
        return None
    for entry in apps:
        if not isinstance(entry, dict):
            continue
        if normalize_app_token(entry.get("name")) == needle or normalize_app_token(entry.get("bundle_id")) == needle:
            return entry
        # An application named by its process identifier, as the helper takes it.
        pid = entry.get("pid")
        if isinstance(pid, int) and not isinstance(pid, bool) and pid > 0 and needle == str(pid):
            return entry
    return None


def _list_apps_quietly():
    listing = run_helper_json("list-apps", timeout=20, require_ok=False)
    return listing if listing.get("ok") is True else None


def app_entry(app):
    listing = _list_apps_quietly()
    return find_running_app_entry(app, listing) if listing else None


def is_app_active(app):
    try:
        entry = app_entry(app)
    except HelperError:
        return False
    return bool(entry and entry.get("active") is True)


def launch_app_background(app):
    # The helper starts only an installed application's own launcher entry, found by id or name.
    query = str(app or "").strip()
    run_helper_json("launch-app", {"app": query}, timeout=20, require_ok=True)


def ensure_app_running(app):
    query = str(app or "").strip()
    if not query:
        return
    # A listing that failed tells nothing of what runs: the failure is reported and nothing is
    # launched, so an application that is running is never started a second time.
    listing = run_helper_json("list-apps", timeout=20, require_ok=True)
    if find_running_app_entry(query, listing):
        return
    launch_app_background(query)
    deadline = time.monotonic() + 10.0
    while time.monotonic() < deadline:
        try:
            listing = _list_apps_quietly()
        except HelperError:
            listing = None
        if listing and find_running_app_entry(query, listing):
            return
        time.sleep(0.25)
    raise HelperError("Requested app is not running: %s" % query)


def remember_element_index_for_app(app, element_index):
    token = normalize_app_token(app)
    index = str(element_index or "").strip()
    if token and index:
        _LAST_AX_INDEX_BY_APP[token] = index


def last_element_index_for_app(app):
    token = normalize_app_token(app)
    return _LAST_AX_INDEX_BY_APP.get(token) if token else None


def read_app_tree_text(app):
    if not str(app or "").strip():
        return ""
    try:
        answer = run_helper_window_retry("get-app-state", {"app": app}, timeout=30)
    except Exception:
        return ""
    return str(answer.get("tree_text") or "").strip()


# Temporary files -------------------------------------------------------------------------------------


def private_temp_dir():
    """A folder only this user can enter, for window screenshots."""
    base = os.environ.get("XDG_RUNTIME_DIR", "").strip()
    if base and os.path.isabs(base) and os.path.isdir(base):
        folder = os.path.join(base, "corvane-computer-use")
    else:
        folder = os.path.join(tempfile.gettempdir(), "corvane-computer-use-%d" % os.getuid())
    try:
        os.mkdir(folder, 0o700)
    except FileExistsError:
        pass
    info = os.lstat(folder)
    if not stat.S_ISDIR(info.st_mode) or info.st_uid != os.getuid() or stat.S_IMODE(info.st_mode) & 0o077:
        raise HelperError("Unsafe temporary folder for screenshots: %s" % folder)
    return folder


def _remove_quietly(path):
    try:
        os.unlink(path)
    except OSError:
        pass


# The drawn cursor --------------------------------------------------------------------------------------
#
# While the agent acts, a cursor drawn by the helper's cursor-overlay mode glides to where the action
# happens, pulses where a click lands and rocks beside the target between tool calls. It is only a
# picture: the real pointer never moves and every action still goes through the helper. A failure
# here never fails a tool.

CURSOR_OVERLAY_COMMAND = "cursor-overlay"
CURSOR_STYLE_PATH = os.path.join(RUNTIME_DIR, "cursor-style.json")
CURSOR_STATE_NAME = "fake-cursor-state.json"
CURSOR_ACTION_SETTLE_SECONDS = 0.02
DEFAULT_CURSOR_IMAGE_PATH = ""
DEFAULT_CURSOR_SPAWN_X = 24
DEFAULT_CURSOR_SPAWN_Y = 24
WAITING_CURSOR_TOOLS = frozenset(
    ["get_app_state", "click", "drag", "set_value", "perform_secondary_action", "post_app_key_event", "scroll"]
)
CURSOR_KINDS = ("arrow", "image", "symbol", "emoji")

_CURSOR_OVERLAY_PROCESS = None
_CURSOR_OVERLAY_REGISTERED_EXIT = False
_CURSOR_SESSION_STARTED = False
_CURSOR_SESSION_POINT = None
_DESKTOP_BOUNDS_CACHE = None


def cursor_style_path():
    return CURSOR_STYLE_PATH


def cursor_state_path():
    return os.path.join(private_temp_dir(), CURSOR_STATE_NAME)


def _number_or_none(value):
    if isinstance(value, bool):
        return None
    try:
        number = float(value)
    except (TypeError, ValueError):
        return None
    return number if number == number and number not in (float("inf"), float("-inf")) else None


def load_cursor_style():
    default_image = os.environ.get("CORVANE_COMPUTER_USE_CURSOR_DEFAULT_IMAGE", "").strip() or DEFAULT_CURSOR_IMAGE_PATH
    style = {
        "kind": "arrow",
        "size": 34,
        "image_path": "",
        "symbol_name": "",
        "emoji": "",
        "tint": "#FFFFFF",
        "pulse_color": "#14B8A6",
        "idle_timeout_seconds": 900.0,
        "hotspot_x": None,
        "hotspot_y": None,
    }
    if default_image and os.path.isfile(default_image):
        style["kind"] = "image"
        style["image_path"] = default_image
    try:
        with open(cursor_style_path(), encoding="utf-8") as handle:
            given = json.load(handle)
        if isinstance(given, dict):
            for key in style:
                if key in given:
                    style[key] = given[key]
    except (OSError, ValueError):
        pass

    def env(name):
        return os.environ.get(name, "").strip()

    if env("CORVANE_COMPUTER_USE_CURSOR_KIND"):
        style["kind"] = env("CORVANE_COMPUTER_USE_CURSOR_KIND")
    for name, key in (
        ("CORVANE_COMPUTER_USE_CURSOR_IMAGE", "image_path"),
        ("CORVANE_COMPUTER_USE_CURSOR_SYMBOL", "symbol_name"),
        ("CORVANE_COMPUTER_USE_CURSOR_EMOJI", "emoji"),
    ):
        if env(name):
            style[key] = env(name)
            style["kind"] = {"image_path": "image", "symbol_name": "symbol", "emoji": "emoji"}[key]
    if env("CORVANE_COMPUTER_USE_CURSOR_TINT"):
        style["tint"] = env("CORVANE_COMPUTER_USE_CURSOR_TINT")
    if env("CORVANE_COMPUTER_USE_CURSOR_PULSE_COLOR"):
        style["pulse_color"] = env("CORVANE_COMPUTER_USE_CURSOR_PULSE_COLOR")
    size = _number_or_none(env("CORVANE_COMPUTER_USE_CURSOR_SIZE"))
    if size is not None:
        style["size"] = int(size)
    idle = _number_or_none(env("CORVANE_COMPUTER_USE_CURSOR_IDLE_TIMEOUT"))
    if idle is not None:
        style["idle_timeout_seconds"] = idle

    kind = str(style["kind"] or "").strip().lower()
    style["kind"] = kind if kind in CURSOR_KINDS else "arrow"
    size = _number_or_none(style["size"])
    style["size"] = int(min(128, max(12, 28 if size is None else size)))
    idle = _number_or_none(style["idle_timeout_seconds"])
    style["idle_timeout_seconds"] = min(900.0, max(5.0, 900.0 if idle is None else idle))
    for key in ("image_path", "symbol_name", "emoji", "tint", "pulse_color"):
        style[key] = str(style[key] or "").strip() if isinstance(style[key], str) else ""
    style["tint"] = style["tint"] or "#FFFFFF"
    style["pulse_color"] = style["pulse_color"] or "#14B8A6"
    for key in ("hotspot_x", "hotspot_y"):
        style[key] = _number_or_none(style[key])
    return style


def desktop_bounds():
    """The desktop as (min x, min y, max x, max y) in screen coordinates, or None."""
    global _DESKTOP_BOUNDS_CACHE
    if _DESKTOP_BOUNDS_CACHE is not None:
        return _DESKTOP_BOUNDS_CACHE
    try:
        answer = run_helper_json("screen-bounds", timeout=8, require_ok=True)
        bounds = tuple(float(answer[key]) for key in ("min_x", "min_y", "max_x", "max_y"))
    except Exception:
        return None
    _DESKTOP_BOUNDS_CACHE = bounds
    return bounds


def overlay_point_from_ax_space(point):
    # The helper's element frames and the overlay both use the root window's top-left origin.
    return (int(round(point[0])), int(round(point[1])))


def default_cursor_spawn_point():
    bounds = desktop_bounds()
    if bounds is None:
        return (DEFAULT_CURSOR_SPAWN_X, DEFAULT_CURSOR_SPAWN_Y)
    height = max(1.0, bounds[3] - bounds[1])
    return (DEFAULT_CURSOR_SPAWN_X, max(0, int(round(height - DEFAULT_CURSOR_SPAWN_Y))))


def save_cursor_state(point):
    """Rewrites the state file: a new file of this user's private folder, put in place whole."""
    try:
        folder = private_temp_dir()
        handle, temporary = tempfile.mkstemp(prefix=".cursor-", suffix=".json", dir=folder)
        try:
            with os.fdopen(handle, "w", encoding="utf-8") as stream:
                json.dump({"x": int(point[0]), "y": int(point[1]), "ts": int(time.time())}, stream)
            os.replace(temporary, os.path.join(folder, CURSOR_STATE_NAME))
        except Exception:
            _remove_quietly(temporary)
            raise
    except Exception as error:
        log("cursor state not saved: %s" % error)


def remember_cursor_state(point):
    global _CURSOR_SESSION_POINT, _CURSOR_SESSION_STARTED
    _CURSOR_SESSION_POINT = (int(point[0]), int(point[1]))
    _CURSOR_SESSION_STARTED = True
    save_cursor_state(_CURSOR_SESSION_POINT)


def current_cursor_start_point():
    global _CURSOR_SESSION_POINT, _CURSOR_SESSION_STARTED
    if _CURSOR_SESSION_POINT is None:
        _CURSOR_SESSION_STARTED = True
        _CURSOR_SESSION_POINT = default_cursor_spawn_point()
    return _CURSOR_SESSION_POINT


def movement_duration(start, end):
    distance = ((end[0] - start[0]) ** 2 + (end[1] - start[1]) ** 2) ** 0.5
    return min(0.85, max(0.16, 0.18 + distance / 1300.0))


def wait_for_fake_cursor_settle(seconds=CURSOR_ACTION_SETTLE_SECONDS):
    if seconds > 0:
        time.sleep(seconds)


def should_show_fake_cursor_for_app(app):
    return True


def target_pid_for_app(app):
    try:
        entry = app_entry(app)
    except Exception:
        return 0
    pid = _int_or_zero(entry.get("pid")) if entry else 0
    return pid if pid > 0 else 0


def _cleanup_fake_cursor_overlay():
    global _CURSOR_OVERLAY_PROCESS
    process, _CURSOR_OVERLAY_PROCESS = _CURSOR_OVERLAY_PROCESS, None
    if process is None:
        return
    try:
        process.stdin.write(json.dumps({"command": "close"}) + "\n")
        process.stdin.flush()
    except Exception:
        pass
    try:
        process.stdin.close()
    except Exception:
        pass
    # "close" and the end of its input both end it; only one that does not is terminated.
    try:
        process.wait(timeout=0.8)
        return
    except Exception:
        pass
    try:
        process.terminate()
        process.wait(timeout=0.8)
    except Exception:
        try:
            process.kill()
            process.wait(timeout=0.8)
        except Exception:
            pass


def _ensure_fake_cursor_overlay():
    global _CURSOR_OVERLAY_PROCESS, _CURSOR_OVERLAY_REGISTERED_EXIT
    if _CURSOR_OVERLAY_PROCESS is not None and _CURSOR_OVERLAY_PROCESS.poll() is None:
        return _CURSOR_OVERLAY_PROCESS
    _CURSOR_OVERLAY_PROCESS = None
    try:
        process = subprocess.Popen(
            helper_command_line(CURSOR_OVERLAY_COMMAND),
            stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            text=True,
            encoding="utf-8",
            errors="replace",
            bufsize=1,
        )
    except Exception as error:
        log("cursor overlay not started: %s" % error)
        return None
    _CURSOR_OVERLAY_PROCESS = process
    if not _CURSOR_OVERLAY_REGISTERED_EXIT:
        atexit.register(_cleanup_fake_cursor_overlay)
        _CURSOR_OVERLAY_REGISTERED_EXIT = True
    return process


def _send_fake_cursor_command(command):
    line = json.dumps(command, ensure_ascii=False) + "\n"
    for _ in range(2):
        process = _ensure_fake_cursor_overlay()
        if process is None:
            return False
        try:
            process.stdin.write(line)
            process.stdin.flush()
            return True
        except Exception:
            _cleanup_fake_cursor_overlay()
    return False


def show_fake_cursor(
    start_x, start_y, end_x, end_y, app, command="move", duration=0.20, pulse=True, post_delay=0.05,
    wiggle_degrees=20.0, wiggle_period=1.6,
):
    style = load_cursor_style()
    name = str(command or "").strip().lower() or "move"
    duration = max(0.0, float(duration))
    if name == "move" and duration == 0.20:
        duration = movement_duration((start_x, start_y), (end_x, end_y))
    post_delay = max(0.0, float(post_delay))
    start = overlay_point_from_ax_space((start_x, start_y))
    end = overlay_point_from_ax_space((end_x, end_y))
    payload = {
        "command": name,
        "start_x": start[0],
        "start_y": start[1],
        "end_x": end[0],
        "end_y": end[1],
        "duration": duration,
        "pulse": bool(pulse),
        "post_delay": post_delay,
        "idle_timeout": style["idle_timeout_seconds"],
    }
    for key in ("kind", "size", "image_path", "symbol_name", "emoji", "tint", "pulse_color"):
        payload[key] = style[key]
    for key in ("hotspot_x", "hotspot_y"):
        if style[key] is not None:
            payload[key] = style[key]
    pid = target_pid_for_app(app)
    if pid > 0:
        payload["target_pid"] = pid
    if name == "wait":
        payload["wiggle_degrees"] = min(45.0, max(0.0, float(wiggle_degrees)))
        payload["wiggle_period"] = min(6.0, max(0.6, float(wiggle_period)))
    _send_fake_cursor_command(payload)
    if name == "move":
        # The overlay spends about this long on the move: the action starts once the cursor is there.
        time.sleep(duration + (0.16 if pulse else 0.0) + post_delay)


def move_fake_cursor_for_action(start, end, app, duration=0.20):
    try:
        show_fake_cursor(start[0], start[1], end[0], end[1], app, "move", duration, False, 0.0)
    except Exception as error:
        log("cursor move failed: %s" % error)
    remember_cursor_state(end)
    wait_for_fake_cursor_settle()


def pulse_fake_cursor_at(point, app):
    try:
        show_fake_cursor(point[0], point[1], point[0], point[1], app, "move", 0.0, True, 0.03)
    except Exception as error:
        log("cursor pulse failed: %s" % error)
    remember_cursor_state(point)


def set_fake_cursor_waiting(app):
    point = current_cursor_start_point()
    show_fake_cursor(point[0], point[1], point[0], point[1], app, "wait", 0.0, False, 0.0, 20.0, 1.6)
    remember_cursor_state(point)


def maybe_enter_fake_cursor_wait_mode(tool_name, arguments, result):
    try:
        if tool_name not in WAITING_CURSOR_TOOLS or (result or {}).get("isError"):
            return
        app = _arg_text(arguments or {}, "app")
        if app:
            set_fake_cursor_waiting(app)
    except Exception as error:
        log("cursor wait failed: %s" % error)


def glide_cursor_to(point, app):
    """Glides from where the cursor is to the point (when it is elsewhere); the point is then where it is."""
    start = current_cursor_start_point()
    if point is not None and tuple(point) != tuple(start):
        move_fake_cursor_for_action(start, point, app)
        return tuple(point)
    return start


def prefetch_element_center(app, element_index):
    try:
        answer = run_helper_window_retry("element-center", {"app": app, "index": element_index}, 20, 2)
        return (int(answer["clicked_x"]), int(answer["clicked_y"]))
    except Exception:
        return None


def finish_cursor_at(answer, app):
    """Glides to the point the helper reports and pulses there; without one the cursor stays."""
    try:
        point = (int(answer["clicked_x"]), int(answer["clicked_y"]))
    except Exception:
        return
    glide_cursor_to(point, app)
    pulse_fake_cursor_at(point, app)


# Observation tools -----------------------------------------------------------------------------------


def text_item(text):
    return {"type": "text", "text": text}


def error_result(text):
    return {"content": [text_item(text)], "isError": True}


def _arg_text(arguments, key):
    value = arguments.get(key)
    return "" if value is None else str(value).strip()


def list_apps_tool(arguments):
    answer = run_helper_json("list-apps", timeout=30, require_ok=True)
    answer["timestamp"] = _now_iso()
    return {"content": [text_item(json.dumps(answer, ensure_ascii=False))]}


def read_jpeg_payload(path):
    try:
        size = os.path.getsize(path)
    except OSError:
        size = 0
    if size <= 0:
        raise HelperError(permission_guidance_text("screen"))
    with open(path, "rb") as handle:
        data = handle.read()
    return base64.b64encode(data).decode("ascii")


def screenshot_window_sckit_jpeg(pid, window_title, path):
    answer = run_helper_json(
        "capture-window", {"pid": pid, "window_title": window_title or "", "path": path}, timeout=22, require_ok=True
    )
    if not (os.path.isfile(path) and os.path.getsize(path) > 0):
        raise HelperError("Window screenshot file was not created")
    return answer


def screenshot_window_jpeg(pid, window_title):
    """Captures the window into a private file, encodes it, and removes the file."""
    try:
        pid = int(pid)
    except (TypeError, ValueError):
        return None
    if pid <= 0:
        return None
    # The name is claimed exclusively before the helper writes into it.
    handle, path = tempfile.mkstemp(prefix="window-%d-" % pid, suffix=".jpg", dir=private_temp_dir())
    os.close(handle)
    try:
        try:
            answer = screenshot_window_sckit_jpeg(pid, window_title, path)
        except Exception as error:
            raise HelperError("Unable to capture target app window from Corvane helper. %s" % error)
        try:
            data = read_jpeg_payload(path)
        except Exception as error:
            raise HelperError("Unable to read target app window screenshot. %s" % error)
        return {
            "data": data,
            "width": _int_or_zero(answer.get("width")),
            "height": _int_or_zero(answer.get("height")),
            "mode": "window-sckit-helper",
            "window_title": str(answer.get("window_title") or ""),
        }
    finally:
        _remove_quietly(path)


def _int_or(value, fallback):
    try:
        return int(value)
    except (TypeError, ValueError):
        return fallback


def _int_or_zero(value):
    return _int_or(value, 0)


def get_app_state_tool(arguments):
    app = _arg_text(arguments, "app")
    options = None
    early = None
    pool = None
    if app:
        try:
            ensure_app_running(app)
        except Exception as error:
            return error_result(classify_helper_error(error, "accessibility"))
        options = {"app": app}
        try:
            entry = app_entry(app)
            early_pid = _int_or_zero(entry.get("pid")) if entry else 0
        except Exception:
            early_pid = 0
        pool = concurrent.futures.ThreadPoolExecutor(max_workers=2)
        state_future = pool.submit(run_helper_window_retry, "get-app-state", options, 45, 4)
        if early_pid > 0:
            early = pool.submit(screenshot_window_jpeg, early_pid, "")
        try:
            state = state_future.result()
        except Exception as error:
            pool.shutdown(wait=False)
            return error_result(classify_helper_error(error, "accessibility"))
        capture = None
        if early is not None:
            try:
                capture = early.result(timeout=3)
            except Exception:
                capture = None
        pool.shutdown(wait=False)
    else:
        try:
            state = run_helper_window_retry("get-app-state", None, 45, 4)
        except Exception as error:
            return error_result(classify_helper_error(error, "accessibility"))
        capture = None

    pid = state.get("pid")
    pid = pid if isinstance(pid, int) and not isinstance(pid, bool) else 0
    window_title = str(state.get("window_title") or "")
    # The picture shows the window the tree lists first (a dialog before the window behind it).
    if capture is not None and window_title and capture.get("window_title") != window_title:
        capture = None
    try:
        if pid <= 0:
            raise HelperError("Unable to resolve target app window for screenshot capture.")
        if capture is None:
            capture = screenshot_window_jpeg(pid, window_title)
            if capture is None:
                raise HelperError("Unable to capture target app window.")
    except Exception as error:
        return error_result(classify_helper_error(error, "screen"))

    tree = str(state.get("tree_text") or "").strip() or "No accessibility tree available."
    header = "Computer Use state (CUA App Version: 750, passive-observation)\n<app_state>\n%s\n</app_state>" % tree
    payload = {
        "timestamp": _now_iso(),
        "app": app,
        "bundle_id": state.get("bundle_id"),
        "app_name": state.get("app_name"),
        "pid": state.get("pid"),
        "window_title": state.get("window_title"),
        "node_count": state.get("node_count"),
        "passive_observation": True,
        "changed_foreground_app": False,
        # The image travels inline; its file is gone once encoded.
        "screenshot": {
            "path": None,
            "mimeType": "image/jpeg",
            "width": capture["width"],
            "height": capture["height"],
            "captureMode": capture["mode"],
        },
    }
    return {
        "content": [
            text_item(header),
            text_item(json.dumps(payload, ensure_ascii=False)),
            {"type": "image", "mimeType": "image/jpeg", "data": capture["data"]},
        ]
    }


# Action tools ----------------------------------------------------------------------------------------


def _with_tree(text, answer):
    content = [text_item(text)]
    tree = str((answer or {}).get("tree_text") or "").strip()
    if tree:
        content.append(text_item(tree))
    return {"content": content}


def _running_target(arguments, failure_prefix):
    """The trimmed app argument, started if needed, or the failure to answer with."""
    app = _arg_text(arguments, "app")
    if not app:
        return app, error_result("Missing required app.")
    try:
        ensure_app_running(app)
    except Exception as error:
        return app, error_result(failure_prefix + classify_helper_error(error, "accessibility"))
    return app, None


def _at_least_one(value):
    if value is None:
        return 1
    return max(1, int(value))


MAX_CLICK_COUNT = 3
# The helper scrolls at most this many pages at once.
MAX_SCROLL_PAGES = 50

# The presses of one click are this far apart: a button shows its press for a while (Qt's for 100 ms)
# and takes a second press within that time for the same one.
CLICK_REPEAT_GAP_SECONDS = 0.15


def _clicked_repeatedly(click_count, click):
    answer = None
    for number in range(click_count):
        if number:
            time.sleep(CLICK_REPEAT_GAP_SECONDS)
        answer = click()
    return answer


def click_tool(arguments):
    # A single, double or triple click: each press is a helper run of its own.
    click_count = _at_least_one(arguments.get("click_count"))
    if click_count > MAX_CLICK_COUNT:
        return error_result("click_count must be at most %d." % MAX_CLICK_COUNT)
    app, failure = _running_target(arguments, "Click failed: ")
    if failure:
        return failure
    button = _arg_text(arguments, "mouse_button").lower() or "left"
    if button not in ("left", "right", "middle"):
        button = "left"
    element_index = _arg_text(arguments, "element_index")
    answer = None
    if element_index:
        glide_cursor_to(prefetch_element_center(app, element_index), app)
        try:
            answer = _clicked_repeatedly(
                click_count,
                lambda: run_helper_window_retry(
                    "click-index", {"app": app, "index": element_index, "button": button}, 45, 4
                ),
            )
            point = (int(answer["clicked_x"]), int(answer["clicked_y"]))
            remember_element_index_for_app(app, element_index)
        except Exception as error:
            return error_result("Click failed: " + classify_helper_error(error, "accessibility"))
    else:
        if arguments.get("x") is None or arguments.get("y") is None:
            return error_result("click requires either element_index or x/y coordinates.")
        x, y = int(float(arguments["x"])), int(float(arguments["y"]))
        glide_cursor_to((x, y), app)
        try:
            answer = _clicked_repeatedly(
                click_count,
                lambda: run_helper_json("click-point", {"app": app, "x": x, "y": y, "button": button}, timeout=45),
            )
        except Exception as error:
            return error_result("Click failed: " + classify_helper_error(error, "accessibility"))
        point = (_int_or(answer.get("clicked_x"), x), _int_or(answer.get("clicked_y"), y))
    glide_cursor_to(point, app)
    pulse_fake_cursor_at(point, app)
    mode = answer.get("mode") or "ax"
    text = "Clicked %s using %s x%d. Target: (%d, %d)." % (button, mode, click_count, point[0], point[1])
    return _with_tree(text, answer)


def drag_tool(arguments):
    app, failure = _running_target(arguments, "AX drag emulation failed: ")
    if failure:
        return failure
    source = (int(float(arguments["from_x"])), int(float(arguments["from_y"])))
    destination = (int(float(arguments["to_x"])), int(float(arguments["to_y"])))
    try:
        for x, y in (source, destination):
            glide_cursor_to((x, y), app)
            run_helper_json("click-point", {"app": app, "x": x, "y": y, "button": "left"}, timeout=45)
            pulse_fake_cursor_at((x, y), app)
    except Exception as error:
        return error_result("AX drag emulation failed: " + classify_helper_error(error, "accessibility"))
    remember_cursor_state(destination)
    return {
        "content": [
            text_item(
                "AX drag emulation completed: source (%d, %d) then destination (%d, %d)."
                % (source[0], source[1], destination[0], destination[1])
            )
        ]
    }


def _element_command(arguments, checks, command, options, failure_prefix):
    """Checks the text arguments in order, then runs one element command on the running app."""
    texts = {}
    for key, missing in checks:
        texts[key] = _arg_text(arguments, key)
        if not texts[key]:
            return None, error_result(missing)
    app, element_index = texts["app"], texts["element_index"]
    options = dict({"app": app, "index": element_index}, **{k: texts.get(k, v) for k, v in options.items()})
    try:
        ensure_app_running(app)
    except Exception as error:
        return None, error_result(failure_prefix + classify_helper_error(error, "accessibility"))
    glide_cursor_to(prefetch_element_center(app, element_index), app)
    try:
        answer = run_helper_window_retry(command, options, 45, 4)
        remember_element_index_for_app(app, element_index)
    except Exception as error:
        return None, error_result(failure_prefix + classify_helper_error(error, "accessibility"))
    finish_cursor_at(answer, app)
    return answer, None


_APP_AND_INDEX = [("app", "Missing required app."), ("element_index", "Missing element_index.")]


def set_value_tool(arguments):
    value = arguments.get("value")
    value = "" if value is None else str(value)
    answer, failure = _element_command(arguments, _APP_AND_INDEX, "set-value", {"value": value}, "AX set_value failed: ")
    if failure:
        return failure
    mode = answer.get("mode") or "ax-set-value"
    return _with_tree("Set value using %s (length=%d)." % (mode, len(value)), answer)


def perform_secondary_action_tool(arguments):
    checks = _APP_AND_INDEX + [("action", "Missing action.")]
    answer, failure = _element_command(
        arguments, checks, "secondary-action", {"action": None}, "AX secondary action failed: "
    )
    if failure:
        return failure
    resolved = answer.get("action") or _arg_text(arguments, "action")
    mode = answer.get("mode") or "ax-secondary-action"
    return _with_tree("Performed %s using %s." % (resolved, mode), answer)


def type_text_tool(arguments):
    if not _arg_text(arguments, "app"):
        return error_result("Missing required app.")
    return error_result(
        "Global keyboard text injection is disabled in background-safe mode. Use set_value, "
        "perform_secondary_action, and post_app_key_event instead."
    )


def press_key_tool(arguments):
    if not _arg_text(arguments, "app"):
        return error_result("Missing required app.")
    key = _arg_text(arguments, "key").lower()
    if key in ("return", "enter"):
        bridged = {"app": arguments.get("app"), "key": key}
        if arguments.get("element_index") is not None:
            bridged["element_index"] = arguments.get("element_index")
        result = post_app_key_event_tool(bridged)
        if not result.get("isError"):
            first = result["content"][0]
            first["text"] = "press_key bridged to post_app_key_event. " + first["text"]
        return result
    return error_result(
        "Global key events are disabled in background-safe mode. For Enter/Return, use press_key or "
        "post_app_key_event. For other keys, use set_value, perform_secondary_action, and post_app_key_event."
    )


def post_app_key_event_tool(arguments):
    app = _arg_text(arguments, "app")
    if not app:
        return error_result("Missing required app.")
    key = _arg_text(arguments, "key").lower()
    if not key:
        return error_result("Missing key.")
    if key not in KEY_NAMES:
        return error_result(
            "Unsupported key for post_app_key_event. Use return/enter/tab/escape/arrow keys or mapped alphanumerics."
        )
    try:
        ensure_app_running(app)
    except Exception as error:
        return error_result("post_app_key_event failed: " + classify_helper_error(error, "accessibility"))
    given = _arg_text(arguments, "element_index")
    if given:
        remember_element_index_for_app(app, given)
    target = given or last_element_index_for_app(app)
    before = read_app_tree_text(app)

    if key in ("return", "enter") and target:
        for action in ("Confirm", "Press", "ShowDefaultUI", "Open", "Pick"):
            try:
                answer = run_helper_window_retry(
                    "secondary-action", {"app": app, "index": target, "action": action}, 20, 2
                )
            except Exception as error:
                if _may_have_acted(error):
                    # The action may have been taken: neither another action nor the key follows it.
                    return error_result("post_app_key_event failed: " + classify_helper_error(error, "accessibility"))
                continue
            remember_element_index_for_app(app, target)
            after = str(answer.get("tree_text") or "").strip()
            verified = bool(before and after and before != after)
            mode = answer.get("mode") or "ax-secondary-action"
            resolved = answer.get("action") or action
            text = "Committed key `%s` via %s (%s) on element %s. effect_verified=%s" % (
                key,
                mode,
                resolved,
                target,
                "true" if verified else "false",
            )
            content = [text_item(text)]
            if after:
                content.append(text_item(after))
            return {"content": content}
        try:
            run_helper_window_retry("click-index", {"app": app, "index": target, "button": "left"}, 20, 2)
        except Exception as error:
            if _may_have_acted(error):
                return error_result("post_app_key_event failed: " + classify_helper_error(error, "accessibility"))

    options = {"app": app, "key": key}
    if target:
        options["index"] = target
    try:
        answer = run_helper_json("post-key", options, timeout=20)
    except Exception as error:
        return error_result("post_app_key_event failed: " + classify_helper_error(error, "accessibility"))
    mode = answer.get("mode") or "pid-post-key"
    after = read_app_tree_text(app)
    verified = bool(before and after and before != after)
    return {
        "content": [
            text_item(
                "Posted app-scoped key `%s` using %s. effect_verified=%s" % (key, mode, "true" if verified else "false")
            )
        ]
    }


def scroll_tool(arguments):
    app = _arg_text(arguments, "app")
    if not app:
        return error_result("Missing required app.")
    if not is_app_active(app):
        return error_result("Refusing to send global scroll events while the target app is in background.")
    direction = _arg_text(arguments, "direction").lower() or "down"
    pages = _at_least_one(arguments.get("pages"))
    if direction not in ("up", "down", "left", "right"):
        return error_result("scroll direction must be one of up/down/left/right.")
    try:
        answer = run_helper_json("scroll", {"app": app, "direction": direction, "pages": pages}, timeout=10)
    except Exception as error:
        return error_result(classify_helper_error(error, "accessibility"))
    # What the helper scrolled: it takes at most MAX_SCROLL_PAGES.
    scrolled = _int_or(answer.get("pages"), min(pages, MAX_SCROLL_PAGES))
    return {"content": [text_item("Scrolled %s %d page(s)." % (direction, scrolled))]}


TOOL_FUNCTIONS = {
    "list_apps": list_apps_tool,
    "get_app_state": get_app_state_tool,
    "click": click_tool,
    "drag": drag_tool,
    "set_value": set_value_tool,
    "type_text": type_text_tool,
    "press_key": press_key_tool,
    "post_app_key_event": post_app_key_event_tool,
    "scroll": scroll_tool,
    "perform_secondary_action": perform_secondary_action_tool,
}


def call_tool(name, arguments):
    tool = TOOL_FUNCTIONS.get(name)
    if tool is None:
        return error_result("Unknown tool: %s" % name)
    return tool(arguments)


# Transport and protocol ------------------------------------------------------------------------------


class _Unreadable(Exception):
    """A message that is skipped: it is answered with this JSON-RPC error, and the next one read."""

    def __init__(self, code, message):
        super().__init__(message)
        self.code = code


# What one message may be. Far above anything a client sends, far below what would exhaust the
# memory or the parser's recursion.
MAX_MESSAGE_BYTES = 16 * 1024 * 1024
MAX_NESTING = 64
MAX_HEADER_LINE_BYTES = 8192
_DISCARD_CHUNK_BYTES = 1024 * 1024

PARSE_ERROR = -32700
INVALID_REQUEST = -32600

_HEADER_LINE = re.compile(r"^[A-Za-z0-9-]+[ \t]*:")
_CONTENT_LENGTH = re.compile(r"^[0-9]+$")
# A string runs to its closing quote, or to the end of the text when it has none: a match that
# starts at a quote never fails, so each byte is looked at once (a string that could fail would be
# tried again from every quote inside it).
_JSON_STRING = re.compile(rb'"[^"\\]*(?:\\.[^"\\]*)*(?:"|\\?\Z)', re.DOTALL)
_NOT_A_BRACKET = bytes(b for b in range(256) if b not in b"[]{}")


def _nesting_depth(data):
    """How deep the arrays and objects of a JSON text nest (brackets inside strings do not count),
    in one pass over the text."""
    depth = deepest = 0
    for byte in _JSON_STRING.sub(b"", data).translate(None, _NOT_A_BRACKET):
        if byte in b"[{":
            depth += 1
            deepest = max(deepest, depth)
        else:
            depth -= 1
    return deepest


def _non_finite(text):
    raise ValueError("not a finite number: %s" % text)


def _finite_float(text):
    number = float(text)
    if number != number or number in (float("inf"), float("-inf")):
        _non_finite(text)
    return number


def _parse_json(data):
    if _nesting_depth(data) > MAX_NESTING:
        raise _Unreadable(INVALID_REQUEST, "Message nests deeper than %d levels" % MAX_NESTING)
    try:
        # NaN, Infinity and numbers too large for a float are not JSON, and could not be written back.
        return json.loads(data.decode("utf-8", errors="replace"), parse_constant=_non_finite, parse_float=_finite_float)
    except (ValueError, RecursionError) as error:
        raise _Unreadable(PARSE_ERROR, "Parse error: %s" % error)


def _read_line(stream, limit):
    """One line of at most `limit` bytes, and False; a longer one is read to its end and dropped:
    its first `limit` bytes, and True."""
    raw = stream.readline(limit + 1)
    if len(raw) <= limit or raw.endswith(b"\n"):
        return raw, False
    rest = raw
    while rest and not rest.endswith(b"\n"):
        rest = stream.readline(_DISCARD_CHUNK_BYTES)
    return raw[:limit], True


def _discard(stream, length):
    """Reads `length` bytes without keeping them; False when the input ends first."""
    while length > 0:
        chunk = stream.read(min(length, _DISCARD_CHUNK_BYTES))
        if not chunk:
            return False
        length -= len(chunk)
    return True


def read_message(stream=None):
    """The next message, None at end of input, or raises _Unreadable."""
    global TRANSPORT_MODE
    stream = stream or sys.stdin.buffer
    while True:
        raw, overlong = _read_line(stream, MAX_MESSAGE_BYTES)
        if not raw:
            return None
        if raw.strip():
            break
    if raw.lstrip().startswith(b"{"):
        TRANSPORT_MODE = "ndjson"
        if overlong:
            raise _Unreadable(INVALID_REQUEST, "Message is larger than %d bytes" % MAX_MESSAGE_BYTES)
        return _parse_json(raw.strip())
    if overlong:
        raise _Unreadable(PARSE_ERROR, "Parse error: not a JSON message or a header")
    line = raw.decode("utf-8", errors="replace").strip()
    if not _HEADER_LINE.match(line):
        # Neither a JSON line nor a header: dropped, so it cannot swallow the messages after it.
        raise _Unreadable(PARSE_ERROR, "Parse error: not a JSON message or a header")
    # Only the length is read of the block; every line up to the blank one belongs to it, however
    # many there are.
    length_text = None
    while True:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            length_text = value.strip()
        raw, overlong = _read_line(stream, MAX_HEADER_LINE_BYTES)
        if not raw:
            return None
        if raw in (b"\n", b"\r\n"):
            break
        # An overlong header line says nothing this server reads.
        line = "" if overlong else raw.decode("utf-8", errors="replace").strip()
    # Without a usable length the block is one bad message: its body, if any, cannot be told apart
    # from what follows, which is read as the next message.
    if length_text is None or not _CONTENT_LENGTH.match(length_text) or int(length_text) == 0:
        shown = "missing" if length_text is None else repr(length_text[:40])
        raise _Unreadable(INVALID_REQUEST, "Message header without a usable Content-Length (%s)" % shown)
    length = int(length_text)
    if length > MAX_MESSAGE_BYTES:
        if not _discard(stream, length):
            return None
        raise _Unreadable(INVALID_REQUEST, "Message of %d bytes is larger than %d bytes" % (length, MAX_MESSAGE_BYTES))
    body = stream.read(length)
    if not body:
        return None
    return _parse_json(body)


def write_message(payload, stream=None):
    stream = stream or sys.stdout.buffer
    try:
        data = json.dumps(payload, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    except UnicodeEncodeError:
        # A lone surrogate (a JSON escape such as \ud800 echoed in an id) has no UTF-8 form: escaped.
        data = json.dumps(payload, ensure_ascii=True, separators=(",", ":")).encode("ascii")
    if TRANSPORT_MODE == "ndjson":
        stream.write(data + b"\n")
    else:
        stream.write(b"Content-Length: " + str(len(data)).encode("ascii") + b"\r\n\r\n" + data)
    stream.flush()


def handle_request(message):
    method = message.get("method")
    params = message.get("params")
    if not isinstance(params, dict):
        params = {}
    request_id = message.get("id")
    if method == "initialize":
        result = {
            "protocolVersion": PROTOCOL_VERSION,
            "capabilities": {"tools": {"listChanged": False}},
            "serverInfo": {"name": SERVER_NAME, "version": SERVER_VERSION},
        }
        return {"jsonrpc": "2.0", "id": request_id, "result": result}
    if method == "notifications/initialized":
        return None
    if method == "tools/list":
        return {"jsonrpc": "2.0", "id": request_id, "result": {"tools": TOOLS}}
    if method == "tools/call":
        name = params.get("name")
        name = "" if name is None else str(name)
        arguments = params.get("arguments")
        if not isinstance(arguments, dict):
            arguments = {}
        try:
            result = call_tool(name, arguments)
            maybe_enter_fake_cursor_wait_mode(name, arguments, result)
        except Exception as error:
            log("Tool %s failed: %s" % (name, error))
            if DEBUG:
                log(traceback.format_exc())
            result = error_result("Tool %s failed: %s" % (name, error))
        return {"jsonrpc": "2.0", "id": request_id, "result": result}
    return {"jsonrpc": "2.0", "id": request_id, "error": {"code": -32601, "message": "Method not found: %s" % method}}


def main():
    while True:
        try:
            message = read_message()
        except _Unreadable as bad:
            # Its id cannot be known: the error answers with a null one, and the next message is read.
            log("Skipped a message: %s" % bad)
            write_message({"jsonrpc": "2.0", "id": None, "error": {"code": bad.code, "message": str(bad)}})
            continue
        if message is None:
            return 0
        if not isinstance(message, dict):
            continue
        if "id" not in message:
            try:
                handle_request(message)
            except Exception as error:
                log("Notification failed: %s" % error)
            continue
        answer = handle_request(message)
        if answer is not None:
            write_message(answer)


def run_permission_cli(prompt):
    try:
        status = helper_access_status(prompt)
    except Exception as error:
        sys.stdout.write(json.dumps({"ok": False, "error": str(error)}, ensure_ascii=False) + "\n")
        sys.stdout.flush()
        return 1
    sys.stdout.write(json.dumps(status, ensure_ascii=False) + "\n")
    sys.stdout.flush()
    return 0 if status.get("ok") is True else 2


if __name__ == "__main__":
    first = sys.argv[1] if len(sys.argv) > 1 else ""
    try:
        if first == "--check-permissions":
            sys.exit(run_permission_cli(False))
        if first == "--prompt-permissions":
            sys.exit(run_permission_cli(True))
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(0)
