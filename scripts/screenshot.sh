#!/usr/bin/env bash
# Starts Corvane under a private Xvfb display and D-Bus session with the given home folder, waits,
# and saves a PNG of what the window shows.
#
#   scripts/screenshot.sh [options] <home> <out.png>
#
# The app sees HOME=<home>, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME inside
# it, CLAUDE_CONFIG_DIR=<home>/.claude and CODEX_HOME=<home>/.codex, and a PATH that holds the agent
# CLIs of the build (<build>/agent-clis) unless --no-agent-clis is given.
#
# Options:
#   --build DIR         build folder holding src/app/corvane and agent-clis (default: build)
#   --delay SECONDS     wait before the picture is taken (default: 6)
#   --size WxH          the display, which the window fills (default: 1440x900)
#   --corpus            first copy the real-CLI fixture corpus (tests/fixtures/corpus) into <home>,
#                       with no thread visibility age (the corpus is as old as the day it was written)
#   --signed-in         first write <home>/.claude.json naming a signed-in account, as the CLI does
#                       after a login, and give the app a placeholder API key in its environment:
#                       the CLI itself says "not logged in" without a real login, and that wins over
#                       the account file, while a credential in the environment counts as signed in
#                       (nothing is sent anywhere: the picture is taken before any message)
#   --no-agent-clis     leave the build's agent CLIs off PATH, so that `claude` is not found
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=build
delay=6
size=1440x900
corpus=0
signed_in=0
agent_clis=1
inner=0

while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --corpus) corpus=1; shift ;;
    --signed-in) signed_in=1; shift ;;
    --no-agent-clis) agent_clis=0; shift ;;
    --inner) inner=1; shift ;;
    -h|--help) sed -n '2,23p' "${BASH_SOURCE[0]}"; exit 0 ;;
    --*) echo "screenshot: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done

home=${1:?usage: screenshot.sh [options] <home> <out.png>}
out=${2:?usage: screenshot.sh [options] <home> <out.png>}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
app="$build/src/app/corvane"

if [ "$inner" -eq 0 ]; then
    [ -x "$app" ] || { echo "screenshot: no $app; build first" >&2; exit 1; }
    command -v import >/dev/null || { echo "screenshot: needs imagemagick (scripts/install-deps.sh)" >&2; exit 1; }
    mkdir -p "$home"
    home=$(cd "$home" && pwd)
    mkdir -p "$(dirname "$out")"
    out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"

    if [ "$corpus" -eq 1 ]; then
        cp -a "$here/tests/fixtures/corpus/.claude" "$here/tests/fixtures/corpus/.codex" "$home/"
        # The corpus is as old as the day it was written: no visibility age, so that its threads
        # are listed whatever today is (unless the home already chose one).
        settings="$home/.config/qel/Corvane.conf"
        if ! grep -qs '^tarnwick.threadVisibility.maxAgeDays=' "$settings"; then
            mkdir -p "$(dirname "$settings")"
            if grep -qs '^\[General\]' "$settings"; then
                sed -i '/^\[General\]/a tarnwick.threadVisibility.maxAgeDays=0' "$settings"
            else
                printf '[General]\ntarnwick.threadVisibility.maxAgeDays=0\n' >>"$settings"
            fi
        fi
    fi
    if [ "$signed_in" -eq 1 ]; then
        printf '{\n  "oauthAccount": {\n    "accountUuid": "00000000-0000-4000-8000-000000000001",\n    "emailAddress": "dev@example.invalid"\n  }\n}\n' \
            >"$home/.claude.json"
    fi

    args=(--inner --build "$build" --delay "$delay" --size "$size")
    [ "$agent_clis" -eq 1 ] || args+=(--no-agent-clis)
    [ "$signed_in" -eq 1 ] && args+=(--signed-in)
    # The bus and the services it starts (a keyring, say) see the scratch home too.
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
    unset XDG_RUNTIME_DIR
    exec xvfb-run -a -s "-screen 0 ${size}x24" dbus-run-session -- "${BASH_SOURCE[0]}" "${args[@]}" "$home" "$out"
fi

# Inside the display and the bus.
env_args=(
    HOME="$home"
    XDG_CONFIG_HOME="$home/.config"
    XDG_DATA_HOME="$home/.local/share"
    XDG_CACHE_HOME="$home/.cache"
    XDG_STATE_HOME="$home/.local/state"
    CLAUDE_CONFIG_DIR="$home/.claude"
    CODEX_HOME="$home/.codex"
    TMPDIR="$home/.cache/tmp"
)
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache/tmp" "$home/.local/state"
path=/usr/local/bin:/usr/bin:/bin
[ "$agent_clis" -eq 1 ] && path="$build/agent-clis/node_modules/.bin:$path"
env_args+=(PATH="$path")
[ "$signed_in" -eq 1 ] && env_args+=(ANTHROPIC_API_KEY=corvane-screenshot-placeholder)
# The page's engine refuses to run as root with its sandbox on; pass the caller's choice through.
[ -n "${QTWEBENGINE_DISABLE_SANDBOX:-}" ] && env_args+=(QTWEBENGINE_DISABLE_SANDBOX="$QTWEBENGINE_DISABLE_SANDBOX")

env -i DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" LANG=C.UTF-8 \
    "${env_args[@]}" "$app" >"$home/.cache/corvane-screenshot.log" 2>&1 &
pid=$!
sleep "$delay"
if ! kill -0 "$pid" 2>/dev/null; then
    echo "screenshot: corvane ended early; its output:" >&2
    cat "$home/.cache/corvane-screenshot.log" >&2
    exit 1
fi
import -window root "$out"
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "screenshot: $out"
