#!/usr/bin/env bash
# Keymint's one entry point on a Debian 12 machine. Each command installs what
# is missing, builds incrementally, and then does its job:
#   ./keymint.sh run     build and start the window
#   ./keymint.sh test    build and run the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=build

# Debian packages the build, the window and the tests need.
PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev libgl-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    libssl-dev openssl
    clang libclang-rt-14-dev
    xvfb xauth
)

say() { printf 'keymint: %s\n' "$*" >&2; }

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
    cmake --build "$dir"
}

cmd_run() {
    ensure_packages
    configure_and_build "$BUILD_DIR"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        say "no display found; to run the window on a virtual one: xvfb-run -a ./keymint.sh run"
        exit 1
    fi
    exec "$BUILD_DIR/app/keymint"
}

cmd_test() {
    ensure_packages
    configure_and_build "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure
}

case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
