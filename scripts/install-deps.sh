#!/usr/bin/env bash
# Installs what Corvane needs to build and test on Debian 12, then the pinned agent CLIs
# that the tests run. Safe to run again: it installs only what is missing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config git clang-format
    # LLVM's linker: a debug link of a test binary takes seconds where GNU ld takes most of a minute
    lld
    # Qt
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qt-labs-qmlmodels libgl-dev
    qt6-shadertools-dev qml6-module-qt5compat-graphicaleffects libqt6svg6 qt6-svg-dev
    qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qt6-image-formats-plugins
    # the transcript page (Qt WebEngine, its QML module and the web channel)
    qt6-webengine-dev qml6-module-qtwebengine qml6-module-qtwebengine-controlsdelegates
    qt6-webchannel-dev qml6-module-qtwebchannel
    # libraries (Qt Multimedia plays the synthesized sounds; libvterm keeps the terminal dock's screen)
    libsimdjson-dev qtkeychain-qt6-dev qt6-multimedia-dev libvterm-dev
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools
    # the window tests hand their window the keyboard focus on the shared display through xcb
    libxcb1-dev
    # the sound tests' null sink
    pulseaudio
    # the accessibility bus that the transcript page's accessibility test reads (AT-SPI), and the
    # computer-use helper: other applications' trees through libatspi, keys and clicks through XTest,
    # covered windows' pixels through XComposite
    at-spi2-core libatspi2.0-dev libx11-dev libxext-dev libxtst-dev libxcomposite-dev
    # the GTK 3 windows that the computer-use desktop tests operate (Debian's python3 runs them)
    python3-gi gir1.2-gtk-3.0
    # scripts/screenshot.sh
    imagemagick x11-utils
    # bench/app_turn_memory_bench types into the app's window
    xdotool
    python3 nodejs npm bubblewrap
    # the mocks' HTTPS proxy makes its test certificates with it
    openssl
)

# `make fuzz` builds libFuzzer targets with clang 16 (clang 14 lacks what std::expected needs).
if [ "${CORVANE_FUZZ_DEPS:-}" = 1 ]; then
    packages+=(clang-16 libclang-rt-16-dev)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# nodejs and npm may come from elsewhere (nodesource, nvm); a working node and npm is enough.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
    filtered=()
    for package in "${missing[@]}"; do
        case "$package" in nodejs|npm) ;; *) filtered+=("$package") ;; esac
    done
    missing=("${filtered[@]}")
fi
# python3 from pyenv or similar is as good as Debian's.
if command -v python3 >/dev/null 2>&1; then
    filtered=()
    for package in "${missing[@]}"; do
        [ "$package" = python3 ] || filtered+=("$package")
    done
    missing=("${filtered[@]}")
fi

if [ "${#missing[@]}" -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The first argument, when given, is the build folder that receives the agent CLIs.
if [ -x "$here/scripts/install-agent-clis.sh" ]; then
    "$here/scripts/install-agent-clis.sh" "$@"
fi
