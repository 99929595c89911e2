#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Finger Wumble need,
# and only those that are missing.
#   scripts/install-deps.sh        for the build and its tests
#   scripts/install-deps.sh fuzz   for the libFuzzer build of the fuzz harnesses as well
#   scripts/install-deps.sh format for Debian's clang-format 14 alone, which checks the layout
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libcurl4-openssl-dev
    # the translations: lupdate and lrelease for the program's own, and Qt's for its dialogs
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    fonts-liberation fonts-dejavu-core
    xvfb xauth
    python3-aiosmtpd openssl poppler-utils desktop-file-utils libqt6svg6
    qt6-base-private-dev libcups2-dev cups-daemon cups-client cups-filters finger
    # the process and desktop suites: a window manager, real X input, the X selections, the
    # screen read over the accessibility bus, links opened as a desktop opens them, and a
    # private network for port 79, and a notification service on the session bus
    openbox xdotool xclip x11-utils xdg-utils iproute2
    dbus-daemon dbus-session-bus-common at-spi2-core python3-pyatspi python3-gi
    # the Debian package: built by cpack with dpkg-shlibdeps, checked by lintian, and installed
    # by its test without a download, so what it depends on and recommends is here already
    dpkg-dev lintian libcap2-bin qt6-qpa-plugins qt6-translations-l10n qt6-wayland
    # the package's files checked as Debian checks them: the AppStream file and the manual page
    appstream man-db groff-base
)
if [ "${1:-}" = "format" ]; then
    packages=(clang-format-14 git)
elif [ "${1:-}" = "fuzz" ]; then
    # clang 14 with libFuzzer and its sanitizer runtimes
    packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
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
