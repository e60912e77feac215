#!/usr/bin/env python3
"""Runs the computer-use MCP server script as the agent's CLI does, against a fake helper that logs
its argument lists, and checks framing, protocol answers, helper calls and error texts."""

import base64
import importlib.util
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.environ.get("CORVANE_MCP_SCRIPT") or os.path.join(
    HERE, "..", "..", "..", "resources", "computeruse", "corvane_computer_use_mcp.py"
)
FAKE_HELPER = os.path.join(HERE, "fake_helper.py")

RUNNING = {"ok": True, "apps": [{"name": "Fixture", "bundle_id": "fixture", "pid": 4242, "active": True}]}


def frame(payload):
    return frame_bytes(json.dumps(payload, ensure_ascii=False).encode("utf-8"))


def frame_bytes(data):
    return b"Content-Length: " + str(len(data)).encode() + b"\r\n\r\n" + data


def line(payload):
    return json.dumps(payload, ensure_ascii=False).encode("utf-8") + b"\n"


def call(request_id, name, arguments):
    return {"jsonrpc": "2.0", "id": request_id, "method": "tools/call", "params": {"name": name, "arguments": arguments}}


def read_framed(data):
    """Splits Content-Length framed output into messages, trusting only the byte counts."""
    messages = []
    while data:
        header, rest = data.split(b"\r\n\r\n", 1)
        assert header.startswith(b"Content-Length: "), header
        length = int(header[len(b"Content-Length: ") :])
        messages.append(json.loads(rest[:length].decode("utf-8")))
        data = rest[length:]
    return messages


def read_lines(data):
    return [json.loads(text) for text in data.decode("utf-8").splitlines() if text.strip()]


class ServerCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="corvane-mcp-test-")
        self.runtime = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.helper = os.path.join(self.root, "helper")
        shutil.copy(FAKE_HELPER, self.helper)
        os.chmod(self.helper, 0o755)
        self.log = os.path.join(self.root, "helper.log")
        self.scenario_path = os.path.join(self.root, "scenario.json")
        self.scenario({})

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def fresh(self):
        """A new helper log and scenario, for each case of a table."""
        self.tearDown()
        self.setUp()

    def scenario(self, answers):
        with open(self.scenario_path, "w", encoding="utf-8") as handle:
            json.dump(answers, handle, ensure_ascii=False)

    def env(self, helper=True):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.root,
            "XDG_RUNTIME_DIR": self.runtime,
            "FAKE_HELPER_LOG": self.log,
            "FAKE_HELPER_SCENARIO": self.scenario_path,
        }
        if helper:
            env["CORVANE_COMPUTER_USE_HELPER_EXE"] = self.helper
        return env

    def run_server(self, data, args=(), helper=True, timeout=120):
        completed = subprocess.run(
            [sys.executable, SCRIPT, *args], input=data, capture_output=True, env=self.env(helper), timeout=timeout
        )
        return completed

    def exchange(self, data):
        completed = self.run_server(data)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        return completed.stdout

    def helper_calls(self, command=None):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as handle:
            calls = [json.loads(text) for text in handle if text.strip()]
        return [c for c in calls if command is None or c[1] == command]

    def tool(self, name, arguments):
        answers = read_lines(self.exchange(line(call(1, name, arguments))))
        self.assertEqual(len(answers), 1)
        return answers[0]["result"]


class FramingTest(ServerCase):
    def test_content_length_counts_utf8_bytes(self):
        name = "Café ✓ 日本"
        self.scenario({"list-apps": [{"out": {"ok": True, "apps": [{"name": name, "pid": 7}]}}]})
        out = self.exchange(frame(call(1, "list_apps", {})) + frame({"jsonrpc": "2.0", "id": 2, "method": "tools/list"}))
        first_header = out.split(b"\r\n\r\n", 1)[0]
        messages = read_framed(out)
        self.assertEqual([m["id"] for m in messages], [1, 2])
        body = json.dumps(messages[0], ensure_ascii=False, separators=(",", ":"))
        self.assertEqual(first_header, b"Content-Length: %d" % len(body.encode("utf-8")))
        self.assertNotEqual(len(body.encode("utf-8")), len(body))
        listing = json.loads(messages[0]["result"]["content"][0]["text"])
        self.assertEqual(listing["apps"][0]["name"], name)
        self.assertIn("timestamp", listing)

    def test_bare_json_line_switches_to_lines_for_good(self):
        data = b"\n\n" + line({"jsonrpc": "2.0", "id": 1, "method": "initialize"})
        data += frame({"jsonrpc": "2.0", "id": 2, "method": "tools/list"})
        data += b"content-length: 0\r\ncontent-type: x\r\n\r\n"
        out = self.exchange(data)
        self.assertFalse(out.startswith(b"Content-Length"))
        answers = read_lines(out)
        self.assertEqual([a["id"] for a in answers], [1, 2, None])
        self.assertEqual(
            answers[0]["result"],
            {
                "protocolVersion": "2024-11-05",
                "capabilities": {"tools": {"listChanged": False}},
                "serverInfo": {"name": "corvane-local-computer-use", "version": "__SERVER_VERSION__"},
            },
        )

    def test_lower_case_header_with_a_second_header_is_read(self):
        data = json.dumps({"jsonrpc": "2.0", "id": "a", "method": "initialize"}).encode()
        out = self.exchange(b"content-length: %d\r\nContent-Type: application/json\r\n\r\n" % len(data) + data)
        self.assertEqual(read_framed(out)[0]["id"], "a")

    def test_messages_that_are_not_json_are_skipped(self):
        cases = {
            "bad ndjson line": line({"jsonrpc": "2.0", "id": 1, "method": "initialize"})
            + b"{not json\n"
            + b"plain words\n"
            + line({"jsonrpc": "2.0", "id": 2, "method": "tools/list"}),
            "bad framed body": b"Content-Length: 9\r\n\r\n{nope!!!}" + frame({"jsonrpc": "2.0", "id": 2, "method": "tools/list"}),
            "garbage before a header": b"garbage\n" + frame({"jsonrpc": "2.0", "id": 2, "method": "tools/list"}),
        }
        for label, data in cases.items():
            with self.subTest(label):
                out = self.exchange(data)
                answers = read_lines(out) if out.startswith(b"{") else read_framed(out)
                self.assertEqual(answers[-1]["id"], 2)
                self.assertEqual(len(answers[-1]["result"]["tools"]), 10)

    def test_hostile_messages_are_answered_with_an_error_and_the_server_keeps_serving(self):
        """Each message is refused with a JSON-RPC error (id null), or answered, and the request after
        it is answered too; nothing ends the server or leaves a traceback."""
        big = 17 * 1024 * 1024
        deep = b"[" * 200000 + b"]" * 200000
        initialize = b'{"jsonrpc":"2.0","id":%s,"method":"initialize"}'
        framed_next = frame({"jsonrpc": "2.0", "id": 2, "method": "tools/list"})
        lined_next = line({"jsonrpc": "2.0", "id": 2, "method": "tools/list"})
        cases = [
            # (label, input, the error code of the refusal or None when the message is answered)
            ("framed body larger than the limit",
             b"Content-Length: %d\r\n\r\n" % big + b"x" * big + framed_next, -32600),
            ("framed value nested 200000 deep",
             b"Content-Length: %d\r\n\r\n" % len(deep) + deep + framed_next, -32600),
            ("framed header line of 100 KB", frame({"jsonrpc": "2.0", "id": 1, "method": "initialize"}).replace(
                b"\r\n\r\n", b"\r\nX-Junk: " + b"j" * 100000 + b"\r\n\r\n", 1) + framed_next, None),
            ("line value nested 200000 deep", deep.replace(b"[", b"{\"a\":[", 1) + b"\n" + lined_next, -32600),
            ("line larger than the limit", b'{"a":"' + b"y" * big + b'"}\n' + lined_next, -32600),
            ("NaN id", initialize % b"NaN" + b"\n" + lined_next, -32700),
            ("id beyond a float", initialize % b"1e999" + b"\n" + lined_next, -32700),
            ("lone surrogate id", initialize % b'"\\ud800"' + b"\n" + lined_next, None),
            ("bytes that are not UTF-8", initialize % b'"\xff\xfe"' + b"\n" + lined_next, None),
        ]
        for label, data, code in cases:
            with self.subTest(label):
                completed = self.run_server(data)
                self.assertEqual(completed.returncode, 0, completed.stderr[-2000:])
                self.assertNotIn(b"Traceback", completed.stderr)
                out = completed.stdout
                answers = read_lines(out) if out.startswith(b"{") else read_framed(out)
                self.assertEqual(len(answers), 2, out[:500])
                first, last = answers
                if code is None:
                    self.assertIn("result", first)
                else:
                    self.assertEqual((first["id"], first["error"]["code"]), (None, code))
                self.assertEqual(last["id"], 2)
                self.assertEqual(len(last["result"]["tools"]), 10)
        self.assertEqual(read_lines(self.exchange(initialize % b'"\\ud800"' + b"\n"))[0]["id"], "\ud800")

    def test_a_length_beyond_the_input_ends_cleanly(self):
        completed = self.run_server(b"Content-Length: 1000000000000\r\n\r\n{}" + frame({"jsonrpc": "2.0", "id": 2}))
        self.assertEqual((completed.returncode, completed.stdout), (0, b""))
        self.assertNotIn(b"Traceback", completed.stderr)

    def test_unknown_method_and_notifications(self):
        out = self.exchange(
            line({"jsonrpc": "2.0", "id": 5, "method": "ping"})
            + line({"jsonrpc": "2.0", "method": "no/such"})
            + line({"jsonrpc": "2.0", "id": None, "method": "initialize"})
        )
        answers = read_lines(out)
        self.assertEqual(len(answers), 2)
        self.assertEqual(answers[0], {"jsonrpc": "2.0", "id": 5, "error": {"code": -32601, "message": "Method not found: ping"}})
        self.assertIsNone(answers[1]["id"])

    def test_a_header_block_without_a_usable_length_is_one_bad_message(self):
        """The block is refused with an error, and the message after it answered; a usable length
        after any number of other header lines is read."""
        framed_next = frame({"jsonrpc": "2.0", "id": 2, "method": "tools/list"})
        refused = [
            (b"Content-Length: 0\r\n\r\n", "'0'"),
            (b"Content-Length: abc\r\n\r\n", "'abc'"),
            (b"Content-Length: -5\r\n\r\n", "'-5'"),
            (b"Content-Length: 1_0\r\n\r\n", "'1_0'"),
            (b"Content-Type: application/json\r\n\r\n", "missing"),
            (b"".join(b"X-Header-%d: v\r\n" % i for i in range(70)) + b"Content-Length\r\n\r\n", "''"),
        ]
        for block, shown in refused:
            with self.subTest(block[:40]):
                answers = read_framed(self.exchange(block + framed_next))
                self.assertEqual(
                    answers[0],
                    {"jsonrpc": "2.0", "id": None, "error": {
                        "code": -32600, "message": "Message header without a usable Content-Length (%s)" % shown}},
                )
                self.assertEqual([a["id"] for a in answers], [None, 2])
        first = frame({"jsonrpc": "2.0", "id": 1, "method": "initialize"})
        many = b"".join(b"X-Header-%d: v\r\n" % i for i in range(200)) + first
        answers = read_framed(self.exchange(many + framed_next))
        self.assertEqual([a["id"] for a in answers], [1, 2])
        self.assertIn("protocolVersion", answers[0]["result"])

    def test_nesting_is_measured_in_one_pass(self):
        """An unterminated string of escaped quotes costs one pass, however long it is; brackets
        inside strings never count."""
        body = b'{"a":"' + b'\\"' * (2 * 1024 * 1024)
        completed = self.run_server(
            frame_bytes(body) + frame({"jsonrpc": "2.0", "id": 2, "method": "tools/list"}), timeout=60)
        answers = read_framed(completed.stdout)
        self.assertEqual(answers[0]["error"]["code"], -32700)
        self.assertEqual(answers[1]["id"], 2)

        depth = load_script_module()._nesting_depth
        cases = [
            (b'{"a":[1,{"b":[]}]}', 4),
            (b'{"a":"[[[\\"]]]"}', 1),
            (b'["\\\\", ["x"]]', 2),
            (b'{"a":"' + b'\\"' * 50 + b'[[[', 1),
            (b'[["unterminated \\', 2),
            (b'"{"[', 1),
        ]
        for data, expected in cases:
            with self.subTest(data):
                self.assertEqual(depth(data), expected)


class CatalogueTest(ServerCase):
    def test_tools_list_is_the_fixed_catalogue(self):
        tools = read_lines(self.exchange(line({"jsonrpc": "2.0", "id": 1, "method": "tools/list"})))[0]["result"]["tools"]
        expected = [
            ("list_apps", []),
            ("get_app_state", ["app"]),
            ("click", ["app"]),
            ("drag", ["app", "from_x", "from_y", "to_x", "to_y"]),
            ("set_value", ["app", "element_index", "value"]),
            ("type_text", ["app", "text"]),
            ("press_key", ["app", "key"]),
            ("post_app_key_event", ["app", "key"]),
            ("scroll", ["app", "direction", "element_index"]),
            ("perform_secondary_action", ["action", "app", "element_index"]),
        ]
        self.assertEqual([(t["name"], t["inputSchema"].get("required", [])) for t in tools], expected)
        for tool in tools:
            self.assertFalse(tool["inputSchema"]["additionalProperties"])
            self.assertNotIn("Mac", tool["description"])
        click = tools[2]["inputSchema"]["properties"]
        self.assertEqual(click["mouse_button"]["enum"], ["left", "right", "middle"])
        self.assertEqual(list(tools[9]["inputSchema"]["properties"]), ["action", "app", "element_index"])


class HelperCallTest(ServerCase):
    def test_double_click_runs_exactly_two_clicks_with_key_value_options(self):
        self.scenario(
            {
                "list-apps": [{"out": RUNNING}],
                "element-center": [{"out": {"ok": True, "clicked_x": 10, "clicked_y": 20}}],
                "click-index": [{"out": {"ok": True, "clicked_x": 10, "clicked_y": 20, "mode": "ax-press", "tree_text": "0 window"}}],
            }
        )
        result = self.tool("click", {"app": "Fixture", "element_index": "--12", "click_count": 2, "mouse_button": "middle"})
        self.assertNotIn("isError", result)
        self.assertEqual(result["content"][0]["text"], "Clicked middle using ax-press x2. Target: (10, 20).")
        self.assertEqual(result["content"][1]["text"], "0 window")
        clicks = self.helper_calls("click-index")
        self.assertEqual(len(clicks), 2)
        self.assertEqual(clicks[0], [
            "--corvane-computer-use-helper", "click-index", "--app=Fixture", "--index=--12", "--button=middle"])

    def test_counts_beyond_their_limits_act_no_more_than_the_limit(self):
        self.scenario({"list-apps": [{"out": RUNNING}],
                       "scroll": [{"out": {"ok": True, "direction": "down", "lines": 500, "pages": 50}}]})
        result = self.tool("click", {"app": "Fixture", "element_index": "3", "click_count": 1000000000})
        self.assertEqual(result, {"content": [{"type": "text", "text": "click_count must be at most 3."}], "isError": True})
        self.assertEqual(self.helper_calls("click-index"), [])
        result = self.tool("scroll", {"app": "Fixture", "direction": "down", "element_index": "1", "pages": 10 ** 12})
        self.assertEqual(result["content"][0]["text"], "Scrolled down 50 page(s).")

    def test_timed_out_action_is_not_repeated_but_a_timed_out_read_is(self):
        timed_out = {"out": {"ok": False, "error": "Timed out running: helper click-index"}, "exit": 1}
        self.scenario({"list-apps": [{"out": RUNNING}], "click-index": [timed_out], "set-value": [timed_out],
                       "get-app-state": [timed_out]})
        result = self.tool("click", {"app": "Fixture", "element_index": "3", "click_count": 2})
        self.assertTrue(result["isError"])
        self.assertEqual(result["content"][0]["text"], "Click failed: Timed out running: helper click-index")
        self.assertEqual(len(self.helper_calls("click-index")), 1)

        result = self.tool("set_value", {"app": "Fixture", "element_index": "3", "value": "x"})
        self.assertTrue(result["isError"])
        self.assertEqual(len(self.helper_calls("set-value")), 1)

        result = self.tool("get_app_state", {"app": "Fixture"})
        self.assertTrue(result["isError"])
        self.assertEqual(len(self.helper_calls("get-app-state")), 4)

    def test_action_that_found_no_window_is_retried(self):
        self.scenario({
            "list-apps": [{"out": RUNNING}],
            "set-value": [{"out": {"ok": False, "error": "No accessible window"}, "exit": 1},
                          {"out": {"ok": True, "mode": "ax-set-value"}}],
        })
        result = self.tool("set_value", {"app": "Fixture", "element_index": "4", "value": "héllo"})
        self.assertEqual(result["content"][0]["text"], "Set value using ax-set-value (length=5).")
        self.assertEqual(self.helper_calls("set-value")[-1][-2:], ["--value-stdin=1", "<stdin>héllo"])
        self.assertEqual(len(self.helper_calls("set-value")), 2)

    def test_a_value_of_any_size_reaches_the_helper_on_its_input(self):
        self.scenario({"list-apps": [{"out": RUNNING}], "set-value": [{"out": {"ok": True, "mode": "ax-set-value"}}]})
        value = "--x\n" + "é" * 200000
        result = self.tool("set_value", {"app": "Fixture", "element_index": "4", "value": value})
        self.assertEqual(result["content"][0]["text"], "Set value using ax-set-value (length=%d)." % len(value))
        self.assertEqual(self.helper_calls("set-value"), [[
            "--corvane-computer-use-helper", "set-value", "--app=Fixture", "--index=4", "--value-stdin=1",
            "<stdin>" + value]])

    def test_return_commit_stops_after_an_action_that_may_have_acted(self):
        stopped = {
            "its deadline": {"out": {"ok": False, "error": "Timed out while secondary-action was acting"}, "exit": 1},
            "a kill": {"killed": True},
            "no answer": {"out": "", "exit": 1},
        }
        for label, answer in stopped.items():
            with self.subTest(label):
                self.fresh()
                self.scenario({
                    "list-apps": [{"out": RUNNING}],
                    "get-app-state": [{"out": {"ok": True, "tree_text": "before"}}],
                    "secondary-action": [
                        {"out": {"ok": False, "error": "Action Confirm not available for element index 2"}, "exit": 1},
                        answer,
                    ],
                    "post-key": [{"out": {"ok": True}}],
                })
                result = self.tool("press_key", {"app": "Fixture", "key": "Enter", "element_index": "2"})
                self.assertTrue(result["isError"])
                actions = [c[-1] for c in self.helper_calls("secondary-action")]
                self.assertEqual(actions, ["--action=Confirm", "--action=Press"])
                self.assertEqual(self.helper_calls("post-key"), [])
                self.assertEqual(self.helper_calls("click-index"), [])

    def test_app_not_running_is_started_through_launch_app_only(self):
        self.scenario({
            "list-apps": [{"out": {"ok": True, "apps": []}}, {"out": {"ok": True, "apps": []}}, {"out": RUNNING}],
            "launch-app": [{"out": {"ok": True, "pid": 4242}}],
            "click-point": [{"out": {"ok": True, "mode": "ax-point"}}],
        })
        result = self.tool("click", {"app": " fixture ", "x": 5.7, "y": 6})
        self.assertEqual(result["content"][0]["text"], "Clicked left using ax-point x1. Target: (5, 6).")
        self.assertEqual(self.helper_calls("launch-app"), [["--corvane-computer-use-helper", "launch-app", "--app=fixture"]])
        self.assertEqual(self.helper_calls("click-point")[0][3:5], ["--x=5", "--y=6"])

    def test_a_failed_listing_launches_nothing(self):
        failed = {"out": {"ok": False, "error": "The accessibility registry did not answer: timeout"}}
        for exit_code in (1, 0):
            for tool, arguments in (("get_app_state", {"app": "Fixture"}), ("click", {"app": "Fixture", "x": 1, "y": 2})):
                with self.subTest(tool=tool, exit=exit_code):
                    self.fresh()
                    self.scenario({"list-apps": [dict(failed, exit=exit_code)],
                                   "launch-app": [{"out": {"ok": True, "pid": 4242}}]})
                    result = self.tool(tool, arguments)
                    self.assertTrue(result["isError"])
                    self.assertIn("The accessibility registry did not answer: timeout", result["content"][0]["text"])
                    self.assertEqual(self.helper_calls("launch-app"), [])

    def test_get_app_state_sends_the_image_and_removes_its_file(self):
        jpeg = "\xff\xd8 not really a jpeg \xff\xd9"
        self.scenario({
            "list-apps": [{"out": RUNNING}],
            "get-app-state": [{"out": {"ok": True, "pid": 4242, "window_title": "Fixture", "tree_text": "",
                                       "app_name": "Fixture", "node_count": 3}}],
            "capture-window": [{"out": {"ok": True, "width": 320, "height": 200}, "jpeg": jpeg}],
        })
        result = self.tool("get_app_state", {"app": "Fixture"})
        self.assertNotIn("isError", result)
        text, payload, image = result["content"]
        self.assertIn("<app_state>\nNo accessibility tree available.\n</app_state>", text["text"])
        payload = json.loads(payload["text"])
        self.assertEqual((payload["screenshot"]["width"], payload["screenshot"]["height"]), (320, 200))
        self.assertEqual((payload["pid"], payload["node_count"], payload["app"]), (4242, 3, "Fixture"))
        self.assertEqual(image["mimeType"], "image/jpeg")
        self.assertEqual(base64.b64decode(image["data"]), jpeg.encode("latin-1"))

        folder = os.path.join(self.runtime, "corvane-computer-use")
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        paths = [arg.split("=", 1)[1] for c in self.helper_calls("capture-window") for arg in c if arg.startswith("--path=")]
        self.assertTrue(paths)
        for path in paths:
            self.assertEqual(os.path.dirname(path), folder)
            self.assertFalse(os.path.exists(path))

    def test_shared_temporary_folder_is_refused(self):
        folder = os.path.join(self.runtime, "corvane-computer-use")
        os.mkdir(folder)
        os.chmod(folder, 0o777)
        self.scenario({"list-apps": [{"out": RUNNING}],
                       "get-app-state": [{"out": {"ok": True, "pid": 4242, "tree_text": "x"}}],
                       "capture-window": [{"out": {"ok": True}, "jpeg": "data"}]})
        result = self.tool("get_app_state", {"app": "Fixture"})
        self.assertTrue(result["isError"])
        self.assertIn("Unsafe temporary folder", result["content"][0]["text"])
        self.assertEqual(self.helper_calls("capture-window"), [])

    def test_without_the_helper_nothing_runs(self):
        completed = self.run_server(line(call(1, "list_apps", {})), helper=False)
        result = read_lines(completed.stdout)[0]["result"]
        self.assertTrue(result["isError"])
        self.assertIn("CORVANE_COMPUTER_USE_HELPER_EXE", result["content"][0]["text"])
        self.assertEqual(self.helper_calls(), [])


class ClassificationTest(ServerCase):
    def test_helper_error_texts_reach_the_agent_classified(self):
        accessibility = "Accessibility access is required."
        screen = "Screen capture is required."
        cases = [
            ("Element index 9 not found", "Element index 9 not found"),
            ("AX action failed at point", "AX action failed at point"),
            ("Point does not map to requested app", "Point does not map to requested app"),
            ("Accessibility permission is required", accessibility),
            ("kAXErrorNotAuthorized while reading", accessibility),
            ("Screen Recording permission is required", screen),
            ("Unable to capture target app window: no X display", screen),
            ("No installed application matches: foo", "No installed application matches: foo"),
        ]
        for error, expected in cases:
            with self.subTest(error):
                self.scenario({"list-apps": [{"out": RUNNING}],
                               "click-point": [{"out": {"ok": False, "error": error}, "exit": 1}]})
                text = self.tool("click", {"app": "Fixture", "x": 1, "y": 2})["content"][0]["text"]
                self.assertTrue(text.startswith("Click failed: " + expected), text)
                if expected != error:
                    self.assertTrue(text.endswith("(%s)" % error), text)

    def test_helper_output_forms(self):
        cases = [
            ("log line\nanother\n" + json.dumps({"ok": True, "apps": []}), 0, None),
            ("", 0, "Computer Use helper returned no output for `list-apps`."),
            ("plain failure text", 1, "plain failure text"),
            (json.dumps({"ok": False}), 0, "Helper command `list-apps` was not successful."),
            (json.dumps({"ok": False}), 3, '{"ok": false}'),
        ]
        for out, code, expected in cases:
            with self.subTest(out=out, code=code):
                self.scenario({"list-apps": [{"out": out, "exit": code}]})
                result = self.tool("list_apps", {})
                if expected is None:
                    self.assertNotIn("isError", result)
                else:
                    self.assertEqual(result["content"][0]["text"], "Tool list_apps failed: " + expected)


class PermissionModeTest(ServerCase):
    def test_exit_codes(self):
        cases = [
            ({"out": {"ok": True, "accessibility": True, "screen_recording": True}}, 0),
            ({"out": {"ok": False, "accessibility": False, "screen_recording": True}}, 2),
            ({"out": "", "exit": 1}, 1),
        ]
        for answer, code in cases:
            with self.subTest(code=code):
                self.scenario({"ensure-access": [answer]})
                completed = self.run_server(b"", args=["--prompt-permissions"])
                self.assertEqual(completed.returncode, code)
                printed = completed.stdout.decode().splitlines()
                self.assertEqual(len(printed), 1)
                self.assertEqual(json.loads(printed[0])["ok"], code == 0)
        self.assertEqual(self.helper_calls("ensure-access")[0][2], "--prompt=1")
        completed = self.run_server(b"", args=["--check-permissions"], helper=False)
        self.assertEqual(completed.returncode, 1)
        self.assertIn("error", json.loads(completed.stdout))


def load_script_module():
    """The script as a module, for its pure rules."""
    spec = importlib.util.spec_from_file_location("corvane_computer_use_mcp", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class CursorTest(ServerCase):
    BOUNDS = {"ok": True, "min_x": 0, "min_y": 0, "max_x": 1600, "max_y": 1000}

    def cursor_commands(self):
        path = self.log + ".cursor"
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as handle:
            return [json.loads(text) for text in handle if text.strip()]

    def test_first_click_glides_from_the_spawn_point_pulses_and_waits(self):
        self.scenario({
            "list-apps": [{"out": RUNNING}],
            "screen-bounds": [{"out": self.BOUNDS}],
            "element-center": [{"out": {"ok": True, "clicked_x": 200, "clicked_y": 140}}],
            "click-index": [{"out": {"ok": True, "clicked_x": 200, "clicked_y": 140, "mode": "ax-index"}}],
        })
        result = self.tool("click", {"app": "Fixture", "element_index": "3"})
        self.assertNotIn("isError", result)
        commands = self.cursor_commands()
        self.assertEqual(commands.pop(), {"command": "close"}, "the server closes the cursor as it ends")
        self.assertEqual([(c["command"], c["start_x"], c["start_y"], c["end_x"], c["end_y"], c["pulse"]) for c in commands], [
            ("move", 24, 976, 200, 140, False),
            ("move", 200, 140, 200, 140, True),
            ("wait", 200, 140, 200, 140, False),
        ])
        glide, pulse, wait = commands
        self.assertAlmostEqual(glide["duration"], 0.18 + ((176 ** 2 + 836 ** 2) ** 0.5) / 1300, places=6)
        self.assertEqual((pulse["duration"], pulse["post_delay"]), (0, 0.03))
        self.assertEqual((wait["wiggle_degrees"], wait["wiggle_period"]), (20, 1.6))
        for command in commands:
            self.assertEqual(command["target_pid"], 4242)
            self.assertEqual((command["kind"], command["size"], command["pulse_color"]), ("arrow", 34, "#14B8A6"))
        # The cursor came before the click, and the click happened once.
        self.assertEqual(len(self.helper_calls("click-index")), 1)

        folder = os.path.join(self.runtime, "corvane-computer-use")
        state = os.path.join(folder, "fake-cursor-state.json")
        with open(state, encoding="utf-8") as handle:
            saved = json.load(handle)
        self.assertEqual((saved["x"], saved["y"]), (200, 140))
        self.assertEqual(stat.S_IMODE(os.stat(state).st_mode), 0o600)
        self.assertEqual(sorted(os.listdir(folder)), ["fake-cursor-state.json"], "no temporary file is left")

    def test_a_failed_observation_does_not_rock_and_tools_outside_the_list_never_do(self):
        self.scenario({
            "list-apps": [{"out": RUNNING}],
            "get-app-state": [{"out": {"ok": False, "error": "Requested app is not running: Fixture"}, "exit": 1}],
        })
        exchange = line(call(1, "get_app_state", {"app": "Fixture"})) + line(call(2, "type_text", {"app": "Fixture", "text": "x"}))
        answers = read_lines(self.exchange(exchange))
        self.assertTrue(all(answer["result"].get("isError") for answer in answers))
        self.assertEqual(self.cursor_commands(), [])

    def test_style_and_pacing_rules(self):
        module = load_script_module()
        self.assertAlmostEqual(module.movement_duration((100, 100), (1400, 100)), 0.85)
        self.assertAlmostEqual(module.movement_duration((100, 100), (230, 100)), 0.28)
        self.assertAlmostEqual(module.movement_duration((0, 0), (0, 0)), 0.18)

        style_path = os.path.join(self.root, "cursor-style.json")
        module.CURSOR_STYLE_PATH = style_path
        saved = dict(os.environ)
        try:
            for name in [n for n in os.environ if n.startswith("CORVANE_COMPUTER_USE_CURSOR_")]:
                del os.environ[name]
            with open(style_path, "w", encoding="utf-8") as handle:
                json.dump({"size": 500, "kind": "sparkle", "idle_timeout_seconds": 1, "tint": "  ", "unknown": 1}, handle)
            style = module.load_cursor_style()
            self.assertEqual((style["size"], style["kind"], style["idle_timeout_seconds"], style["tint"]), (128, "arrow", 5.0, "#FFFFFF"))

            with open(style_path, "w", encoding="utf-8") as handle:
                handle.write("{not json")
            os.environ["CORVANE_COMPUTER_USE_CURSOR_SYMBOL"] = "scope"
            os.environ["CORVANE_COMPUTER_USE_CURSOR_EMOJI"] = "*"
            os.environ["CORVANE_COMPUTER_USE_CURSOR_SIZE"] = "40.9"
            style = module.load_cursor_style()
            self.assertEqual((style["kind"], style["emoji"], style["size"]), ("emoji", "*", 40))
        finally:
            os.environ.clear()
            os.environ.update(saved)


if __name__ == "__main__":
    unittest.main()
