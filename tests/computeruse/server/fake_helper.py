#!/usr/bin/env python3
"""A stand-in for Corvane's helper executable in the server script's tests.

It appends its argument list as one JSON line to $FAKE_HELPER_LOG (with --value-stdin=1, its standard
input too, as a last item "<stdin>" + the text) and answers from the scenario in
$FAKE_HELPER_SCENARIO: an object mapping a command to a list of answers, used in turn (the last one
repeats). An answer is {"out": object or text, "exit": code, "jpeg": text written to --path,
"killed": true to end by SIGKILL without a word}.
In cursor-overlay mode it appends the lines of its standard input to $FAKE_HELPER_LOG.cursor.
"""

import json
import os
import signal
import sys


def main():
    args = sys.argv[1:]
    logged = list(args)
    if "--value-stdin=1" in args:
        logged.append("<stdin>" + sys.stdin.read())
    with open(os.environ["FAKE_HELPER_LOG"], "a", encoding="utf-8") as log:
        log.write(json.dumps(logged, ensure_ascii=False) + "\n")
    if not args or args[0] != "--corvane-computer-use-helper" or len(args) < 2:
        print(json.dumps({"ok": False, "error": "Missing command"}))
        return 1
    command = args[1]
    if command == "cursor-overlay":
        # The drawn cursor: its commands arrive on standard input, one JSON line each.
        with open(os.environ["FAKE_HELPER_LOG"] + ".cursor", "a", encoding="utf-8") as log:
            for text in sys.stdin:
                log.write(text)
                log.flush()
        return 0
    options = dict(arg[2:].split("=", 1) for arg in args[2:] if arg.startswith("--") and "=" in arg)

    with open(os.environ["FAKE_HELPER_SCENARIO"], encoding="utf-8") as handle:
        scenario = json.load(handle)
    answers = scenario.get(command)
    if not answers:
        print(json.dumps({"ok": False, "error": "Unknown command: " + command}))
        return 1
    counter_path = os.environ["FAKE_HELPER_LOG"] + "." + command + ".count"
    try:
        with open(counter_path, encoding="utf-8") as handle:
            calls = int(handle.read())
    except OSError:
        calls = 0
    with open(counter_path, "w", encoding="utf-8") as handle:
        handle.write(str(calls + 1))
    answer = answers[min(calls, len(answers) - 1)]

    if answer.get("killed"):
        os.kill(os.getpid(), signal.SIGKILL)
    if "jpeg" in answer and "path" in options:
        with open(options["path"], "wb") as image:
            image.write(answer["jpeg"].encode("latin-1"))
    out = answer.get("out", {"ok": True})
    print(out if isinstance(out, str) else json.dumps(out, ensure_ascii=False))
    return answer.get("exit", 0)


if __name__ == "__main__":
    sys.exit(main())
