#!/usr/bin/env bash
# Starts the application built in <build folder> (default build-release), as `make run` does, with
# any further arguments passed on.
#
# The application looks for `claude` and `codex` on PATH and in the usual install folders
# (~/.local/bin, ~/.claude/local, npm's global prefix, ~/.volta/bin, nvm and fnm versions,
# /usr/local/bin, ...). The pinned CLIs that scripts/install-agent-clis.sh put into
# <build folder>/agent-clis are added at the end of PATH, so a CLI of the user's own on PATH wins.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$here/build-release}
[ "$#" -gt 0 ] && shift
app=$build_dir/src/app/corvane
if [ ! -x "$app" ]; then
    echo "run-app: no application at $app (build it first: make run)" >&2
    exit 1
fi

clis=$(cd "$build_dir" && pwd)/agent-clis/node_modules/.bin
if [ -x "$clis/claude" ] && [ -x "$clis/codex" ]; then
    echo "run-app: the pinned claude and codex in $clis come after the folders on PATH"
    PATH=${PATH:+$PATH:}$clis
    export PATH
else
    echo "run-app: no pinned CLIs in $clis; put claude and codex on PATH or in ~/.local/bin" >&2
fi
exec "$app" "$@"
