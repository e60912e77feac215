#!/usr/bin/env python3
"""Chat-completions mock standing in for the hosted Kimi K3 endpoint that the loopback Responses
bridge forwards to.

Endpoints:
  POST /v1/chat/completions   an SSE stream of chat-completion chunks ("data: {...}" lines: content
                              deltas, tool-call deltas, a finish_reason, a usage chunk, "data: [DONE]")
  anything else               404 with an error body

Scenarios (--scenario):
  text    the answer --text
  echo    the text of the last user message repeated to --size characters (a distinct answer per
          request, for load tests)
  shell   a call to the shell tool the request offers (its function schema decides the arguments)
          running --shell-command, then --final-text once a tool result follows; with --escalate
          the call asks to run outside the sandbox
  error   HTTP --error-status (default 500) with --error-body as the body (default an error object)

With --credentials-file FILE ({"key": ..., "secret": ...}) a request whose Modal-Key or
Modal-Secret header differs gets 401 with an error object. --finish-reason changes the reason of
the last chunk ("none" sends none) and --no-done leaves out the "[DONE]" line.

Each request is logged as one JSON line: method, path, header names, values of harmless headers
only (never the credentials), and a summary of the body. The server listens on loopback only and
stops by itself after --lifetime seconds, --idle seconds without a request, or --max-requests
requests.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mock_base  # noqa: E402


def message_text(message):
    content = message.get("content")
    if isinstance(content, str):
        return content
    return "\n".join(p.get("text", "") for p in content or [] if isinstance(p, dict) and p.get("type") == "text")


def is_prompt(message):
    """A user message that the user typed, not the environment context codex adds."""
    return message.get("role") == "user" and not message_text(message).lstrip().startswith("<environment_context>")


def turn_position(body):
    """(text of the last user prompt, number of tool results after it)."""
    step = 0
    for message in reversed(body.get("messages") or []):
        if not isinstance(message, dict):
            continue
        if message.get("role") == "tool":
            step += 1
        elif is_prompt(message):
            return message_text(message), step
    return "", step


def function_tools(body):
    return {(t.get("function") or {}).get("name"): t.get("function") or {}
            for t in body.get("tools") or [] if isinstance(t, dict)}


def summarize(body):
    prompt, step = turn_position(body)
    return {
        "model": body.get("model"),
        "stream": body.get("stream"),
        "keys": sorted(body),
        "roles": [m.get("role") for m in body.get("messages") or [] if isinstance(m, dict)],
        "prompt_head": prompt[-200:],
        "tools": sorted(n for n in function_tools(body) if n),
        "tool_choice": body.get("tool_choice"),
        "max_tokens": body.get("max_tokens"),
        "reasoning": body.get("reasoning"),
        "reasoning_effort": body.get("reasoning_effort"),
        "tool_step": step,
    }


class ChatHandler(mock_base.Handler):
    server_version = "chat-completions-mock/1"

    def summarize(self, body):
        return summarize(body)

    def error(self, status, message):
        self.send_json(status, {"error": {"message": message, "type": "mock_error"}})

    def handle_get(self, n, path):
        self.error(404, "mock: no such endpoint")

    def handle_post(self, n, path, raw, body):
        a = self.mock.args
        if not path.endswith("/v1/chat/completions") or not isinstance(body, dict):
            self.error(404, "mock: no such endpoint or body")
            return
        if self.mock.credentials is not None and (
                self.headers.get("modal-key") != self.mock.credentials.get("key")
                or self.headers.get("modal-secret") != self.mock.credentials.get("secret")):
            self.error(401, "Invalid Modal credentials.")
            return
        if a.scenario == "error":
            data = (a.error_body if a.error_body is not None else json.dumps(
                {"error": {"message": "mock error", "type": "server_error"}})).encode()
            self.send_response(a.error_status or 500)
            self.send_header("content-type", "application/json")
            self.send_header("content-length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            return
        self.respond(body)

    def reply_for(self, body):
        """(text, tool call or None) of this request."""
        a = self.mock.args
        prompt, step = turn_position(body)
        if a.scenario == "echo":
            seed = prompt or "-"
            return (seed * (a.size // len(seed) + 1))[:a.size], None
        if a.scenario == "shell" and step == 0:
            cwd = a.cwd or mock_base.working_folder(message_text(m) for m in body.get("messages") or []
                                                    if isinstance(m, dict))
            tools = function_tools(body)
            for name in mock_base.SHELL_TOOLS:
                if name in tools:
                    arguments = mock_base.shell_arguments(tools[name].get("parameters"), a.shell_command, cwd,
                                                          a.escalate)
                    return "", {"name": name, "arguments": json.dumps(arguments)}
            return "mock: the request offers no shell tool", None
        if a.scenario == "shell":
            return a.final_text, None
        return a.text, None

    def chunk_event(self, base, delta=None, finish_reason=None, usage=None):
        chunk = dict(base, choices=[] if delta is None and finish_reason is None else [
            {"index": 0, "delta": delta or {}, "finish_reason": finish_reason}])
        if usage is not None:
            chunk["usage"] = usage
        self.chunk(("data: %s\n\n" % json.dumps(chunk)).encode())

    def respond(self, body):
        a = self.mock.args
        text, call = self.reply_for(body)
        base = {"id": self.mock.ids.make("chatcmpl-mock-", 20), "object": "chat.completion.chunk",
                "created": int(time.time()), "model": body.get("model")}
        self.start_stream()
        self.chunk_event(base, {"role": "assistant"})
        if text:
            for piece in self.pieces(text):
                self.pause(a.delay_ms)
                self.chunk_event(base, {"content": piece})
        if call:
            call_id = self.mock.ids.make("call_mock_", 16)
            self.chunk_event(base, {"tool_calls": [{"index": 0, "id": call_id, "type": "function",
                                                    "function": {"name": call["name"], "arguments": ""}}]})
            for piece in self.pieces(call["arguments"]):
                self.pause(a.delay_ms)
                self.chunk_event(base, {"tool_calls": [{"index": 0, "function": {"arguments": piece}}]})
        reason = a.finish_reason or ("tool_calls" if call else "stop")
        self.chunk_event(base, {}, None if reason == "none" else reason)
        prompt_tokens = max(1, len(json.dumps(body)) // 4)
        completion_tokens = max(1, (len(text) + len(json.dumps(call or {}))) // 4)
        self.chunk_event(base, usage={"prompt_tokens": prompt_tokens, "completion_tokens": completion_tokens,
                                      "total_tokens": prompt_tokens + completion_tokens,
                                      "prompt_tokens_details": {"cached_tokens": 0},
                                      "completion_tokens_details": {"reasoning_tokens": 0}})
        if not a.no_done:
            self.chunk(b"data: [DONE]\n\n")
        self.end_stream()


def main():
    p = mock_base.common_arguments(__doc__, ["text", "echo", "shell", "error"], "moonshotai/Kimi-K3")
    p.add_argument("--size", type=int, default=1024, help="answer length of --scenario echo")
    p.add_argument("--final-text", default="Done: the command ran.", help="the reply after a tool call")
    p.add_argument("--shell-command", default="echo mock-shell > shell.txt && cat shell.txt")
    p.add_argument("--escalate", action="store_true", help="shell calls ask to run outside the sandbox")
    p.add_argument("--error-body", help="the body of --scenario error, as it is")
    p.add_argument("--finish-reason", help='the last chunk\'s finish_reason ("none": no reason)')
    p.add_argument("--no-done", action="store_true", help='leave out the "data: [DONE]" line')
    p.add_argument("--credentials-file", help='JSON {"key": ..., "secret": ...} the requests must carry')
    args = p.parse_args()
    mock = mock_base.Mock(args)
    mock.credentials = None
    if args.credentials_file:
        with open(args.credentials_file, encoding="utf-8") as f:
            mock.credentials = json.load(f)
    mock_base.serve(args, ChatHandler, mock)


if __name__ == "__main__":
    main()
