#!/usr/bin/env bash
# Installs the Debian 12 packages Finger Wumble needs, and only those that are missing.
#   scripts/install-deps.sh              building, running and every test (./test.sh)
#   scripts/install-deps.sh build        only what configuring, building and packaging need
#                                        (scripts/build-package.sh)
#   scripts/install-deps.sh build run    that, and what the program loads when it runs (./run.sh)
#   scripts/install-deps.sh fuzz         everything, and the libFuzzer build of the fuzz harnesses
#   scripts/install-deps.sh format       Debian's clang-format 14 alone, which checks the layout
#   scripts/install-deps.sh --list SET.. prints the packages of those sets, one a line, and
#                                        installs nothing
set -euo pipefail

build=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-private-dev libcurl4-openssl-dev libcups2-dev libxcb1-dev
    # the translations: lupdate and lrelease for the program's own
    qt6-tools-dev qt6-l10n-tools
    # the Debian package: cpack reads the type of each file with file, and what its programs
    # link with dpkg-shlibdeps
    dpkg-dev file
)
run=(
    # what Qt loads at run time, as the package depends on and recommends it: the platform
    # plugins (X11; Wayland), the SVG plugin for the icon, Qt's own translations; and the fonts
    # the window is designed with
    qt6-qpa-plugins qt6-wayland libqt6svg6 qt6-translations-l10n fonts-liberation
)
test=(
    fonts-dejavu-core xvfb xauth
    python3-aiosmtpd openssl poppler-utils desktop-file-utils
    cups-daemon cups-client cups-filters finger
    # the process and desktop suites: a window manager, real X input, the X selections, the
    # screen read over the accessibility bus, links opened as a desktop opens them, and a
    # private network for port 79, and a notification service on the session bus
    openbox xdotool xclip x11-utils xdg-utils iproute2
    dbus-daemon dbus-session-bus-common at-spi2-core python3-pyatspi python3-gi
    # the Wayland suite: a compositor without a screen, keys through its virtual keyboard,
    # screenshots and the clipboards
    sway wtype grim wl-clipboard
    # the Debian package: checked by lintian, and installed by its test without a download, so
    # what it depends on and recommends is here already (the rest of it is in the run set)
    lintian libcap2-bin
    # the package's files checked as Debian checks them: the AppStream file and the manual page
    appstream man-db groff-base
)
fuzz=(
    # clang 14 with libFuzzer and its sanitizer runtimes
    clang-14 libclang-rt-14-dev libfuzzer-14-dev
)
format=(clang-format-14 git)

list=false
if [ "${1:-}" = "--list" ]; then
    list=true
    shift
fi
sets=("$@")
if [ ${#sets[@]} -eq 0 ]; then
    sets=(build run test)
elif [ "${sets[*]}" = "fuzz" ]; then
    sets=(build run test fuzz)
fi

packages=()
for set in "${sets[@]}"; do
    case "$set" in
    build) packages+=("${build[@]}") ;;
    run) packages+=("${run[@]}") ;;
    test) packages+=("${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    format) packages+=("${format[@]}") ;;
    *)
        echo "install-deps.sh: no set \"$set\"; there are build, run, test, fuzz and format" >&2
        exit 2
        ;;
    esac
done

if $list; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo DEBIAN_FRONTEND=noninteractive apt-get update -q
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "These packages are missing and this user cannot install them. Run as root:" >&2
    echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
