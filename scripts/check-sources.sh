#!/usr/bin/env bash
# Source checks that ctest runs with every other test (so `make test` and CI run them):
#   check-sources.sh format <clang-format>
#       clang-format --dry-run -Werror over every C++ file under src/, tests/, bench/ and fuzz/ (the root
#       .clang-format);
#   check-sources.sh qml <qmllint> <build folder>
#       qmllint over every .qml file under src/, with the QML modules the build made on the import
#       path. Passes when there is no QML file.
#   check-sources.sh qmltext
#       every QML view shows text from outside as plain text (scripts/check-qml-text.py over src/):
#       no Text, Label, TextEdit or TextArea bound to anything but a literal without a plain format,
#       no rich format without a word on its escaping, no control or tool tip labelled with data
#       through the style's own label.
# Files are found when the check runs, so files added since the last configure are checked too.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

check=${1:?format, qml or qmltext}
case "$check" in
format)
    tool=${2:?clang-format}
    mapfile -d '' files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
    [ "${#files[@]}" -gt 0 ] || exit 0
    "$tool" --dry-run -Werror "${files[@]}"
    echo "format: ${#files[@]} files formatted as .clang-format says"
    ;;
qml)
    tool=${2:?qmllint}
    build=${3:?build folder}
    mapfile -d '' files < <(find src -type f -name '*.qml' -print0 | sort -z)
    if [ "${#files[@]}" -eq 0 ]; then
        echo "qml: no QML files"
        exit 0
    fi
    # A module's root is its qmldir's folder less the module URI's path ("Corvane.App" lives in
    # <root>/Corvane/App).
    imports=()
    while IFS= read -r -d '' qmldir; do
        uri=$(sed -n 's/^module[[:space:]]\+\([^[:space:]]\+\).*/\1/p' "$qmldir" | head -n 1)
        [ -n "$uri" ] || continue
        folder=$(dirname "$qmldir")
        root=${folder%/"${uri//.//}"}
        [ "$root" != "$folder" ] && imports+=(-I "$root")
    done < <(find "$build" -name qmldir -not -path '*/agent-clis/*' -print0)
    # Debian's Qt 6.4 ships QtWebChannel's type file with an export revision that qmllint rejects on
    # every import of QtWebEngine (which depends on it). A corrected copy stands before Qt's own
    # modules; it can go once the packaged file is fixed.
    fixed=$(mktemp -d)
    trap 'rm -rf "$fixed"' EXIT
    qt_qml=$(dirname "$(dirname "$(find /usr/lib -path '*/qt6/qml/QtWebChannel/qmldir' -print -quit)")")
    if [ -d "$qt_qml/QtWebChannel" ]; then
        mkdir -p "$fixed/QtWebChannel"
        cp "$qt_qml/QtWebChannel/qmldir" "$fixed/QtWebChannel/"
        sed 's/exportMetaObjectRevisions: \[0\]/exportMetaObjectRevisions: [256]/' \
            "$qt_qml/QtWebChannel/plugins.qmltypes" >"$fixed/QtWebChannel/plugins.qmltypes"
        imports=(--bare -I "$fixed" "${imports[@]}" -I "$qt_qml")
    fi
    "$tool" "${imports[@]}" "${files[@]}"
    echo "qml: ${#files[@]} files lint clean"
    ;;
qmltext)
    python3 scripts/check-qml-text.py src
    ;;
*)
    echo "unknown check: $check" >&2
    exit 2
    ;;
esac
