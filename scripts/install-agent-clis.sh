#!/usr/bin/env bash
# Installs the pinned agent CLIs that the tests run (`claude`, `codex`) from the npm registry into
# <build folder>/agent-clis (default build/agent-clis), never globally. Safe to run again: when the
# pinned versions are already there it only checks a few files and returns.
#
# Moving a pin is a deliberate change: the fixture corpus in tests/fixtures/corpus names the
# versions that wrote it, and tests/peers/make_corpus.py regenerates it with these.
set -euo pipefail

claude_version=2.1.348
codex_version=0.177.3

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$here/build}
mkdir -p "$build_dir"
dest=$(cd "$build_dir" && pwd)/agent-clis
modules=$dest/node_modules

installed_version() {
    local manifest=$modules/$1/package.json
    [ -f "$manifest" ] && sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$manifest" | head -n 1
}

is_elf() {
    [ -f "$1" ] && [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]
}

# The claude package's postinstall puts the native build of the platform package over
# bin/claude.exe. An npm that skips install scripts leaves a placeholder there; link the native
# binary ourselves in that case.
claude_native_in_place() {
    is_elf "$modules/@anthropic-ai/claude-code/bin/claude.exe"
}

place_claude_native() {
    local native
    for native in "$modules"/@anthropic-ai/claude-code-linux-*/claude; do
        if is_elf "$native"; then
            ln -f "$native" "$modules/@anthropic-ai/claude-code/bin/claude.exe" 2>/dev/null ||
                cp -f "$native" "$modules/@anthropic-ai/claude-code/bin/claude.exe"
            chmod +x "$modules/@anthropic-ai/claude-code/bin/claude.exe"
            return 0
        fi
    done
    return 1
}

up_to_date() {
    [ "$(installed_version @anthropic-ai/claude-code)" = "$claude_version" ] &&
        [ "$(installed_version @openai/codex)" = "$codex_version" ] &&
        claude_native_in_place &&
        [ -x "$modules/.bin/claude" ] && [ -x "$modules/.bin/codex" ]
}

if up_to_date; then
    exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
    echo "install-agent-clis: npm is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

echo "install-agent-clis: installing claude $claude_version and codex $codex_version into $dest"
mkdir -p "$dest"
if [ ! -f "$dest/package.json" ]; then
    printf '{\n  "name": "corvane-agent-clis",\n  "version": "1.0.0",\n  "private": true\n}\n' >"$dest/package.json"
fi
(cd "$dest" && npm install --no-audit --no-fund --loglevel=error \
    "@anthropic-ai/claude-code@$claude_version" "@openai/codex@$codex_version")

if ! claude_native_in_place && ! place_claude_native; then
    echo "install-agent-clis: no native claude binary for this platform under $modules/@anthropic-ai" >&2
    exit 1
fi

if ! up_to_date; then
    echo "install-agent-clis: the pinned CLIs are not in place under $modules after npm install" >&2
    exit 1
fi
echo "install-agent-clis: claude $(installed_version @anthropic-ai/claude-code), codex $(installed_version @openai/codex)"
