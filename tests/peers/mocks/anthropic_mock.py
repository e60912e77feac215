#!/usr/bin/env python3
"""Anthropic Messages API mock that the real `claude` CLI talks to in tests.

Endpoints:
  POST /v1/messages[?beta=true]   an SSE stream when the body says "stream": true, else one JSON message
  POST /v1/messages/count_tokens  {"input_tokens": N}
  GET  /v1/models                 a one-model list
  anything else                   404 with an Anthropic error body

Scenarios (--scenario):
  text    one text reply (--text)
  write   a Write tool call creating <cwd>/--write-name with --write-content, then --final-text
  bash    a Bash tool call running --bash-command, then --final-text
  script  replies from --script FILE (see below)
  error   HTTP --error-status (default 529) with an Anthropic error body

Script file: {"replies": [REPLY, ...], "prompts": [{"contains": TEXT, "replies": [REPLY, ...]}]}.
The list used is the first "prompts" entry whose text occurs in the last plain user message (and,
when it says "resumed": true or false, whose request does or does not carry an earlier assistant
message, as a resumed session does; when it names a "credential_sha256", whose request carries that
credential, as the request log fingerprints it), else "replies"; the reply is picked by the number of tool results after that message (the last repeats).
A REPLY is {"content": [blocks], "stop_reason": optional, "delay_ms": optional, "hold_ms": optional (a pause
after the last block, before the message ends), "hold_until_file": optional (then a wait until that file
exists)} with text,
thinking ({"type": "thinking", "thinking": "..."}) and tool_use blocks (ids are made up when
missing), or {"error": {"status": 529, "type": "overloaded_error", "message": "..."}}.
Strings may hold {cwd}: the CLI's working folder, read from the request or given by --cwd; and
{planFile}: the plan file that the CLI in plan mode asks the model to write (empty when it names none).

Requests that offer no tools (side requests such as a title) get --side-text whatever the scenario.
Each request is logged as one JSON line: method, path, header names, values of harmless headers
only, and a summary of the body. The server listens on loopback only and stops by itself after
--lifetime seconds, --idle seconds without a request, or --max-requests requests.
"""
import json
import os
import sys
from urllib.parse import urlsplit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mock_base  # noqa: E402

ERROR_TYPES = {400: "invalid_request_error", 401: "authentication_error", 403: "permission_error",
               404: "not_found_error", 429: "rate_limit_error", 500: "api_error", 529: "overloaded_error"}


def text_of(content):
    if isinstance(content, str):
        return content
    return "\n".join(b.get("text", "") for b in content or [] if isinstance(b, dict) and b.get("type") == "text")


def system_text(body):
    system = body.get("system")
    if isinstance(system, list):
        return "\n".join(b.get("text", "") for b in system if isinstance(b, dict))
    return system if isinstance(system, str) else ""


def is_tool_result(message):
    content = message.get("content")
    return isinstance(content, list) and any(
        isinstance(b, dict) and b.get("type") == "tool_result" for b in content)


def turn_position(body):
    """(text of the last plain user message, number of tool results after it)."""
    step = 0
    for message in reversed(body.get("messages") or []):
        if message.get("role") != "user":
            continue
        if not is_tool_result(message):
            return text_of(message.get("content")), step
        step += 1
    return "", step


def has_earlier_turns(body):
    """Whether an assistant message comes before the last plain user message (a resumed session)."""
    messages = body.get("messages") or []
    last_prompt = max((i for i, m in enumerate(messages) if m.get("role") == "user" and not is_tool_result(m)),
                      default=0)
    return any(m.get("role") == "assistant" for m in messages[:last_prompt])


def summarize(body):
    messages = body.get("messages") or []
    last = messages[-1] if messages else {}
    content = last.get("content")
    prompt, step = turn_position(body)
    return {
        "model": body.get("model"),
        "stream": body.get("stream"),
        "max_tokens": body.get("max_tokens"),
        "n_messages": len(messages),
        "roles": [m.get("role") for m in messages],
        "last_content_types": ["string"] if isinstance(content, str) else
        [b.get("type") for b in content or [] if isinstance(b, dict)],
        "prompt_head": prompt[-200:],
        "tools": [t.get("name") for t in body.get("tools") or [] if isinstance(t, dict)],
        "system_len": len(system_text(body)),
        "thinking": body.get("thinking"),
        "keys": sorted(body),
        "tool_step": step,
    }


class AnthropicHandler(mock_base.Handler):
    server_version = "anthropic-mock/1"

    def summarize(self, body):
        return summarize(body) if urlsplit(self.path).path.startswith("/v1/messages") else {"keys": sorted(body)}

    def error(self, n, status, etype=None, message="mock error"):
        self.send_json(status, {"type": "error", "error": {"type": etype or ERROR_TYPES.get(status, "api_error"),
                                                           "message": message}},
                       {"request-id": "req_mock_%d" % n})

    def handle_get(self, n, path):
        if path == "/v1/models":
            model = self.mock.args.model
            self.send_json(200, {"data": [{"type": "model", "id": model, "display_name": "Mock",
                                           "created_at": "2025-01-01T00:00:00Z"}],
                                 "has_more": False, "first_id": model, "last_id": model})
            return
        self.error(n, 404, message="mock: no such endpoint")

    def handle_post(self, n, path, raw, body):
        if path == "/v1/messages/count_tokens":
            self.send_json(200, {"input_tokens": max(1, len(raw) // 4)})
            return
        if path != "/v1/messages" or not isinstance(body, dict):
            self.error(n, 404, message="mock: no such endpoint or body")
            return
        reply = self.reply_for(body)
        if "error" in reply:
            err = reply["error"]
            status = int(err.get("status", 529))
            self.error(n, status, err.get("type"), err.get("message", "mock error"))
            return
        self.respond(n, body, raw, reply)

    def reply_for(self, body):
        a = self.mock.args
        if a.scenario == "error":
            return {"error": {"status": a.error_status or 529}}
        if not body.get("tools"):
            return {"content": [{"type": "text", "text": a.side_text}]}
        prompt, step = turn_position(body)
        texts = [system_text(body)] + [text_of(m.get("content")) for m in body.get("messages") or []]
        cwd = a.cwd or mock_base.working_folder(texts) or os.getcwd()
        if a.scenario == "script":
            reply = self.mock.script.pick(prompt, step, has_earlier_turns(body),
                                          mock_base.credential_fingerprint(self.headers))
            if reply is None:
                return {"content": [{"type": "text", "text": "mock: the script has no reply for this prompt"}]}
            return mock_base.substitute(reply, {"cwd": cwd, "planFile": mock_base.plan_file(texts) or ""})
        if a.scenario in ("write", "bash") and step == 0:
            if a.scenario == "write":
                call = {"name": "Write", "input": {"file_path": os.path.join(cwd, a.write_name),
                                                   "content": a.write_content}}
                lead = [{"type": "text", "text": "I will create the file."}]
            else:
                call = {"name": "Bash", "input": {"command": a.bash_command, "description": "Run a command"}}
                lead = []
            return {"content": lead + [dict(call, type="tool_use")]}
        if a.scenario in ("write", "bash"):
            return {"content": [{"type": "text", "text": a.final_text}]}
        return {"content": [{"type": "text", "text": a.text}]}

    def respond(self, n, body, raw, reply):
        a = self.mock.args
        content = [dict(b) for b in reply.get("content") or []]
        for block in content:
            if block.get("type") == "tool_use" and not block.get("id"):
                block["id"] = self.mock.ids.make("toolu_mock_", 20)
        stop = reply.get("stop_reason") or (
            "tool_use" if any(b.get("type") == "tool_use" for b in content) else "end_turn")
        model = body.get("model") or a.model
        message_id = self.mock.ids.make("msg_mock_", 24)
        usage = {"input_tokens": max(1, len(raw) // 4), "cache_creation_input_tokens": 0,
                 "cache_read_input_tokens": 0, "output_tokens": sum(len(json.dumps(b)) // 4 + 1 for b in content)}
        headers = {"request-id": "req_mock_%d" % n}
        if not body.get("stream"):
            self.send_json(200, {"id": message_id, "type": "message", "role": "assistant", "model": model,
                                 "content": content, "stop_reason": stop, "stop_sequence": None, "usage": usage},
                           headers)
            return
        delay = reply.get("delay_ms", a.delay_ms)
        self.start_stream(headers)
        self.sse("message_start", {"type": "message_start", "message": {
            "id": message_id, "type": "message", "role": "assistant", "model": model, "content": [],
            "stop_reason": None, "stop_sequence": None, "usage": dict(usage, output_tokens=1)}})
        self.sse("ping", {"type": "ping"})
        for index, block in enumerate(content):
            kind = block.get("type")
            if kind == "text":
                self.sse("content_block_start", {"type": "content_block_start", "index": index,
                                                 "content_block": {"type": "text", "text": ""}})
                for sent, piece in enumerate(self.pieces(block.get("text", ""))):
                    if a.hold_file and sent == a.hold_after_pieces:
                        self.hold_until(a.hold_file)
                    self.pause(delay)
                    self.sse("content_block_delta", {"type": "content_block_delta", "index": index,
                                                     "delta": {"type": "text_delta", "text": piece}})
            elif kind == "thinking":
                self.sse("content_block_start", {"type": "content_block_start", "index": index,
                                                 "content_block": {"type": "thinking", "thinking": "",
                                                                   "signature": ""}})
                for piece in self.pieces(block.get("thinking", "")):
                    self.pause(delay)
                    self.sse("content_block_delta", {"type": "content_block_delta", "index": index,
                                                     "delta": {"type": "thinking_delta", "thinking": piece}})
                self.sse("content_block_delta", {"type": "content_block_delta", "index": index,
                                                 "delta": {"type": "signature_delta",
                                                           "signature": block.get("signature", "mock-signature")}})
            elif kind == "tool_use":
                self.sse("content_block_start", {"type": "content_block_start", "index": index,
                                                 "content_block": {"type": "tool_use", "id": block["id"],
                                                                   "name": block["name"], "input": {}}})
                for piece in self.pieces(json.dumps(block.get("input", {}))):
                    self.pause(delay)
                    self.sse("content_block_delta", {"type": "content_block_delta", "index": index,
                                                     "delta": {"type": "input_json_delta", "partial_json": piece}})
            self.sse("content_block_stop", {"type": "content_block_stop", "index": index})
        # The CLI has each finished block but runs no tool before the message ends.
        self.pause(reply.get("hold_ms", 0))
        self.hold_until(reply.get("hold_until_file"))
        self.sse("message_delta", {"type": "message_delta", "delta": {"stop_reason": stop, "stop_sequence": None},
                                   "usage": {"output_tokens": usage["output_tokens"]}})
        self.sse("message_stop", {"type": "message_stop"})
        self.end_stream()


def main():
    p = mock_base.common_arguments(__doc__, ["text", "write", "bash", "script", "error"], "claude-mock-1")
    p.add_argument("--final-text", default="Done: the file is written.", help="the reply after a tool call")
    p.add_argument("--side-text", default="Mock side reply", help="the reply to requests that offer no tools")
    p.add_argument("--write-name", default="hello.txt")
    p.add_argument("--write-content", default="hello from the mock\n")
    p.add_argument("--bash-command", default="echo mock-bash")
    args = p.parse_args()
    if args.scenario == "script" and not args.script:
        p.error("--scenario script needs --script FILE")
    mock_base.serve(args, AnthropicHandler, mock_base.Mock(args))


if __name__ == "__main__":
    main()
