#!/usr/bin/env python3
"""OpenAI Responses API mock that the real `codex` CLI talks to in tests.

Endpoints:
  POST /v1/responses   an SSE stream (response.created ... response.completed), or one JSON
                       response when the body says "stream": false
  GET  /v1/models      a one-model list
  GET  .../wham/usage  the account's rate limits as the ChatGPT backend reports them: the JSON of
                       --usage FILE; --usage-reply refuse answers 403 instead, hold never answers
                       (the request waits until the client goes away); without --usage a 404
  anything else        404 with an OpenAI error body

Scenarios (--scenario):
  text    one assistant message (--text)
  shell   a call to the shell tool the request offers (name and argument shape taken from its
          tool list) running --shell-command, then --final-text; with --escalate the call asks to
          run outside the sandbox, which makes codex ask its client for approval
  patch   an apply_patch call adding --patch-file with --patch-line, then --final-text
  script  replies from --script FILE (see below)
  error   HTTP --error-status (default 500) with an OpenAI error body

Script file: {"replies": [REPLY, ...], "prompts": [{"contains": TEXT, "replies": [REPLY, ...]}]}.
The list used is the first "prompts" entry whose text occurs in the last user message, else
"replies"; the reply is picked by the number of tool outputs after that message (the last repeats).
A REPLY is {"output": [items as in a Responses API output], "delay_ms": optional}: messages
({"type": "message", "content": [{"type": "output_text", "text": "..."}]}), function calls
({"type": "function_call", "name": "exec_command", "arguments": "{...}"}) and custom tool calls
({"type": "custom_tool_call", "name": "apply_patch", "input": "..."}), with ids made up when
missing; or {"error": {"status": 500, "message": "..."}}. Strings may hold {cwd}: the CLI's
working folder, read from the request or given by --cwd.

Each request is logged as one JSON line: method, path, header names, values of harmless headers
only, and a summary of the body. The server listens on loopback only and stops by itself after
--lifetime seconds, --idle seconds without a request, or --max-requests requests.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mock_base  # noqa: E402

TOOL_OUTPUTS = ("function_call_output", "custom_tool_call_output", "local_shell_call_output")
# How a tool call's text streams: the item's field and the prefix of its delta and done events.
TOOL_CALL_STREAMS = {"function_call": ("arguments", "response.function_call_arguments"),
                     "custom_tool_call": ("input", "response.custom_tool_call_input")}


def input_items(body):
    items = body.get("input")
    if isinstance(items, str):
        return [{"type": "message", "role": "user", "content": [{"type": "input_text", "text": items}]}]
    return items if isinstance(items, list) else []


def item_text(item):
    content = item.get("content")
    if isinstance(content, str):
        return content
    return "\n".join(c["text"] for c in content or [] if isinstance(c, dict) and isinstance(c.get("text"), str))


def is_prompt(item):
    """A user message that the user typed, not the environment context codex adds."""
    if item.get("type") != "message" or item.get("role") != "user":
        return False
    return not item_text(item).lstrip().startswith("<environment_context>")


def turn_position(body):
    """(text of the last user prompt, number of tool outputs after it)."""
    step = 0
    for item in reversed(input_items(body)):
        if item.get("type") in TOOL_OUTPUTS:
            step += 1
        elif is_prompt(item):
            return item_text(item), step
    return "", step


def tool_names(body):
    return [t.get("name") or (t.get("function") or {}).get("name") or t.get("type")
            for t in body.get("tools") or [] if isinstance(t, dict)]


def summarize(body):
    items = input_items(body)
    prompt, step = turn_position(body)
    return {
        "model": body.get("model"),
        "stream": body.get("stream"),
        "keys": sorted(body),
        "n_input": len(items),
        "input_types": [[i.get("type"), i.get("role")] for i in items],
        "prompt_head": prompt[-200:],
        "tools": tool_names(body),
        "instructions_len": len(body.get("instructions") or ""),
        "reasoning": body.get("reasoning"),
        "tool_step": step,
        "previous_response_id": body.get("previous_response_id"),
        "store": body.get("store"),
    }


class OpenAiHandler(mock_base.Handler):
    server_version = "openai-mock/1"

    def summarize(self, body):
        return summarize(body) if self.path.split("?", 1)[0].endswith("/responses") else {"keys": sorted(body)}

    def error(self, n, status, message="mock error", etype="server_error"):
        self.send_json(status, {"error": {"message": message, "type": etype, "code": etype}},
                       {"x-request-id": "req_mock_%d" % n})

    def handle_get(self, n, path):
        if path.endswith("/wham/usage") and self.mock.args.usage:
            self.usage(n)
            return
        if path.endswith("/models"):
            self.send_json(200, {"object": "list", "data": [{"id": self.mock.args.model, "object": "model",
                                                             "created": 1700000000, "owned_by": "mock"}]})
            return
        self.error(n, 404, "mock: no such endpoint", "not_found")

    def handle_post(self, n, path, raw, body):
        if not path.endswith("/responses") or not isinstance(body, dict):
            self.error(n, 404, "mock: no such endpoint or body", "not_found")
            return
        reply = self.reply_for(body)
        if "error" in reply:
            err = reply["error"]
            self.error(n, int(err.get("status", 500)), err.get("message", "mock error"),
                       err.get("type", "server_error"))
            return
        self.respond(n, body, raw, reply)

    def usage(self, n):
        reply = self.mock.args.usage_reply
        if reply == "hold":
            self.mock.log({"n": n, "note": "holding the usage request"})
            try:
                self.connection.recv(1)  # returns once the client closes the connection
            except OSError:
                pass
            self.close_connection = True
            return
        if reply == "refuse":
            self.error(n, 403, "mock: usage refused", "forbidden")
            return
        with open(self.mock.args.usage, encoding="utf-8") as f:
            self.send_json(200, json.load(f))

    # ---- replies ---------------------------------------------------------------------------
    def message(self, text):
        return {"type": "message", "role": "assistant", "content": [{"type": "output_text", "text": text,
                                                                      "annotations": []}]}

    def tool(self, body, name):
        for t in body.get("tools") or []:
            if isinstance(t, dict) and t.get("name") == name:
                return t
        return None

    def shell_call(self, body, cwd):
        a = self.mock.args
        for name in mock_base.SHELL_TOOLS:
            tool = self.tool(body, name)
            if tool is None:
                continue
            arguments = mock_base.shell_arguments(tool.get("parameters"), a.shell_command, cwd, a.escalate)
            return {"type": "function_call", "name": name, "arguments": json.dumps(arguments)}
        return self.message("mock: the request offers no shell tool (%s)" % ", ".join(map(str, tool_names(body))))

    def patch_call(self, body):
        a = self.mock.args
        patch = "*** Begin Patch\n*** Add File: %s\n+%s\n*** End Patch\n" % (a.patch_file, a.patch_line)
        tool = self.tool(body, "apply_patch")
        if tool is None:
            return self.message("mock: the request offers no apply_patch tool")
        if tool.get("type") == "custom":
            return {"type": "custom_tool_call", "name": "apply_patch", "input": patch}
        return {"type": "function_call", "name": "apply_patch", "arguments": json.dumps({"input": patch})}

    def reply_for(self, body):
        a = self.mock.args
        if a.scenario == "error":
            return {"error": {"status": a.error_status or 500}}
        prompt, step = turn_position(body)
        cwd = a.cwd or mock_base.working_folder(item_text(i) for i in input_items(body))
        if a.scenario == "script":
            reply = self.mock.script.pick(prompt, step)
            if reply is None:
                return {"output": [self.message("mock: the script has no reply for this prompt")]}
            return mock_base.substitute(reply, {"cwd": cwd or os.getcwd()})
        if a.scenario == "shell":
            return {"output": [self.shell_call(body, cwd) if step == 0 else self.message(a.final_text)]}
        if a.scenario == "patch":
            return {"output": [self.patch_call(body) if step == 0 else self.message(a.final_text)]}
        return {"output": [self.message(a.text)]}

    def complete_items(self, output):
        ids = self.mock.ids
        items = []
        for item in output:
            item = dict(item)
            kind = item.get("type")
            prefix = {"message": "msg_mock_", "function_call": "fc_mock_", "custom_tool_call": "ctc_mock_"}
            item.setdefault("id", ids.make(prefix.get(kind, "item_mock_"), 20))
            if kind in TOOL_CALL_STREAMS:
                item.setdefault("call_id", ids.make("call_mock_", 16))
            if kind == "message":
                item.setdefault("role", "assistant")
            item.setdefault("status", "completed")
            items.append(item)
        return items

    def respond(self, n, body, raw, reply):
        a = self.mock.args
        output = self.complete_items(reply.get("output") or [])
        base = {"id": self.mock.ids.make("resp_mock_", 20), "object": "response", "created_at": int(time.time()),
                "model": body.get("model") or a.model}
        input_tokens = max(1, len(raw) // 4)
        output_tokens = sum(len(json.dumps(i)) // 4 + 1 for i in output)
        usage = {"input_tokens": input_tokens, "input_tokens_details": {"cached_tokens": 0},
                 "output_tokens": output_tokens, "output_tokens_details": {"reasoning_tokens": 0},
                 "total_tokens": input_tokens + output_tokens}
        headers = {"x-request-id": "req_mock_%d" % n}
        if body.get("stream") is False:
            self.send_json(200, dict(base, status="completed", output=output, usage=usage), headers)
            return
        delay = reply.get("delay_ms", a.delay_ms)
        self.sequence = 0
        self.start_stream(headers)
        self.event({"type": "response.created", "response": dict(base, status="in_progress", output=[])})
        self.event({"type": "response.in_progress", "response": dict(base, status="in_progress", output=[])})
        for index, item in enumerate(output):
            kind = item["type"]
            at = {"item_id": item["id"], "output_index": index}
            if kind == "message":
                text = item_text(item)
                self.event({"type": "response.output_item.added", "output_index": index,
                            "item": dict(item, status="in_progress", content=[])})
                part = {"type": "output_text", "text": "", "annotations": []}
                self.event(dict(at, type="response.content_part.added", content_index=0, part=part))
                for piece in self.pieces(text):
                    self.pause(delay)
                    self.event(dict(at, type="response.output_text.delta", content_index=0, delta=piece))
                self.event(dict(at, type="response.output_text.done", content_index=0, text=text))
                self.event(dict(at, type="response.content_part.done", content_index=0, part=dict(part, text=text)))
            elif kind in TOOL_CALL_STREAMS:
                field, prefix = TOOL_CALL_STREAMS[kind]
                self.event({"type": "response.output_item.added", "output_index": index,
                            "item": dict(item, status="in_progress", **{field: ""})})
                for piece in self.pieces(item[field]):
                    self.pause(delay)
                    self.event(dict(at, type=prefix + ".delta", delta=piece))
                self.event(dict(at, type=prefix + ".done", **{field: item[field]}))
            else:
                self.event({"type": "response.output_item.added", "output_index": index, "item": item})
            self.event({"type": "response.output_item.done", "output_index": index, "item": item})
        self.event({"type": "response.completed", "response": dict(base, status="completed", output=output,
                                                                   usage=usage)})
        self.end_stream()

    def event(self, obj):
        obj["sequence_number"] = self.sequence
        self.sequence += 1
        self.sse(obj["type"], obj)


def main():
    p = mock_base.common_arguments(__doc__, ["text", "shell", "patch", "script", "error"], "gpt-5.5")
    p.add_argument("--final-text", default="Done: the command ran.", help="the reply after a tool call")
    p.add_argument("--shell-command", default="echo mock-shell > shell.txt && cat shell.txt")
    p.add_argument("--escalate", action="store_true", help="shell calls ask to run outside the sandbox")
    p.add_argument("--patch-file", default="hello.txt")
    p.add_argument("--patch-line", default="hello from the mock")
    p.add_argument("--usage", help="JSON file served as the account's rate limits (GET .../wham/usage)")
    p.add_argument("--usage-reply", default="answer", choices=["answer", "refuse", "hold"])
    args = p.parse_args()
    if args.scenario == "script" and not args.script:
        p.error("--scenario script needs --script FILE")
    mock_base.serve(args, OpenAiHandler, mock_base.Mock(args))


if __name__ == "__main__":
    main()
