#!/usr/bin/python3
"""Checks of the files a package of the program carries beside the executable.

Usage: package_files.py CHECK ARGUMENTS...
  metainfo METAINFO              appstreamcli validates the AppStream file without the network
  manual-lint MANUAL             the manual page formats without a warning, as lintian runs it
  manual-options MANUAL PROGRAM  the manual page's OPTIONS are the options PROGRAM --help lists
  versions SOURCE PROGRAM VERSION
                                 the program, the AppStream file, the changelog and the manual
                                 page all name VERSION, the project's version
  install SOURCE BUILD           a DESTDIR install of BUILD puts every file of SOURCE where a
                                 package wants it, the compressed ones as gzip -9n makes them

Exit status 0 when the check passes, 1 when it fails, 77 when a tool it needs is missing.
"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

SKIPPED = 77


class Failure(Exception):
    pass


def need(tool, package):
    path = shutil.which(tool)
    if path is None:
        print(f"SKIPPED: {tool} is missing (Debian package {package})")
        sys.exit(SKIPPED)
    return path


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **options)


def check_metainfo(metainfo):
    appstreamcli = need("appstreamcli", "appstream")
    result = run([appstreamcli, "validate", "--no-net", "--explain", metainfo])
    print(result.stdout + result.stderr)
    # Errors and warnings fail the validation; infos and pedantic hints do not.
    if result.returncode != 0:
        raise Failure("appstreamcli finds errors or warnings")


def program_environment():
    # The untranslated texts, whatever the language of the one who runs the tests.
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8", LANGUAGE="")


def manual_environment():
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    # man-db runs groff in a seccomp sandbox that some containers refuse.
    environment["MAN_DISABLE_SECCOMP"] = "1"
    return environment


def check_manual_lint(manual):
    man = need("man", "man-db")
    need("groff", "groff-base")
    # The command lintian's manual page check runs: every troff warning is an error there.
    result = subprocess.run([man, "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", manual],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            env=manual_environment(), timeout=120)
    if result.returncode != 0 or result.stderr.strip():
        raise Failure(f"man reports (status {result.returncode}):\n{result.stderr}")
    # apropos and lintian read the NAME section through lexgrog.
    result = run(["lexgrog", manual], env=manual_environment())
    print(result.stdout.strip())
    if result.returncode != 0 or " - " not in result.stdout:
        raise Failure(f"lexgrog cannot read the NAME section:\n{result.stdout}{result.stderr}")


def option_names(lines):
    """The option names of lines that begin with an option list such as "-h, --help"."""
    names = set()
    for line in lines:
        match = re.match(r"\s+(-[\w-]*(?:, -[\w-]*)*)(?=\s|$)", line)
        if match:
            names.update(match.group(1).split(", "))
    return names


def section(text, title):
    """The lines of a section that starts at a line `title` and ends at the next heading."""
    lines = text.splitlines()
    if title not in lines:
        raise Failure(f"no section {title}")
    start = lines.index(title) + 1
    end = next((i for i in range(start, len(lines)) if re.match(r"\S", lines[i])), len(lines))
    return lines[start:end]


def check_manual_options(manual, program):
    groff = need("groff", "groff-base")
    result = run([program, "--help"], env=program_environment())
    if result.returncode != 0:
        raise Failure(f"{program} --help ends with status {result.returncode}")
    offered = option_names(section(result.stdout, "Options:"))
    if not {"--help", "--version"} <= offered:
        raise Failure(f"no options read from the help:\n{result.stdout}")

    # Plain text, one paragraph a line, so that a tag is never broken.
    page = run([groff, "-man", "-Tascii", "-P-cbou", "-rLL=300n", manual]).stdout
    documented = option_names(line for line in section(page, "OPTIONS")
                              if re.match(r" {7}-", line))
    print(f"--help lists {sorted(offered)}; the manual page describes {sorted(documented)}")
    # "--", which ends the options, is QCommandLineParser's own and not in its help.
    if offered - documented or documented - offered - {"--"}:
        raise Failure(f"only in the help: {sorted(offered - documented)}; "
                      f"only in the manual page: {sorted(documented - offered - {'--'})}")


def check_versions(source, program, version):
    named = {}
    result = run([program, "--version"], env=program_environment())
    named["finger-wumble --version"] = result.stdout.split()[-1] if result.stdout else ""

    metainfo = os.path.join(source, "data", "example.vorpel.finger_wumble.metainfo.xml")
    component = ElementTree.parse(metainfo).getroot()
    releases = component.findall("releases/release")
    named["AppStream newest release"] = releases[0].get("version") if releases else ""

    with open(os.path.join(source, "data", "changelog.Debian"), encoding="utf-8") as changelog:
        top = re.match(r"finger-wumble \((.*)-[^-]*\) ", changelog.readline())
    named["changelog.Debian"] = top.group(1) if top else ""

    with open(os.path.join(source, "docs", "finger-wumble.1"), encoding="utf-8") as manual:
        heading = next((line for line in manual if line.startswith(".TH ")), "")
    footer = re.search(r'"Finger Wumble ([^"]*)"', heading)
    named["manual page footer"] = footer.group(1) if footer else ""

    for where, found in named.items():
        print(f"{where}: {found}")
    wrong = [where for where, found in named.items() if found != version]
    if wrong:
        raise Failure(f"the project is version {version}; these differ: {', '.join(wrong)}")

    # What the AppStream file says of the other files must hold too.
    launchable = component.findtext("launchable[@type='desktop-id']")
    if not os.path.isfile(os.path.join(source, "data", launchable or "-")):
        raise Failure(f"the AppStream launchable {launchable} is no desktop entry in data/")
    binary = component.findtext("provides/binary")
    if binary != os.path.basename(program):
        raise Failure(f"the AppStream file provides {binary}, the program is {program}")


def gzip_header_is_bare(path):
    """True when the file is gzip data without a file name or time stamp (gzip -n)."""
    with open(path, "rb") as data:
        header = data.read(10)
    name_flag = 0x08
    return header[:2] == b"\x1f\x8b" and not header[3] & name_flag and header[4:8] == bytes(4)


def check_install(source, build):
    cmake = need("cmake", "cmake")
    root = tempfile.mkdtemp(prefix="fw-destdir-")
    try:
        result = run([cmake, "--install", build, "--prefix", "/usr"],
                     env=dict(os.environ, DESTDIR=root))
        if result.returncode != 0:
            raise Failure(f"cmake --install fails:\n{result.stdout}{result.stderr}")
        usr = os.path.join(root, "usr")
        expected = {
            "bin/finger-wumble": None,
            "share/applications/finger-wumble.desktop": "data/finger-wumble.desktop",
            "share/icons/hicolor/scalable/apps/finger-wumble.svg": "data/finger-wumble.svg",
            "share/metainfo/example.vorpel.finger_wumble.metainfo.xml":
                "data/example.vorpel.finger_wumble.metainfo.xml",
            "share/man/man1/finger-wumble.1.gz": "docs/finger-wumble.1",
            "share/doc/finger-wumble/copyright": "data/copyright",
            "share/doc/finger-wumble/changelog.Debian.gz": "data/changelog.Debian",
        }
        for installed, original in expected.items():
            path = os.path.join(usr, installed)
            print(f"/usr/{installed}")
            if not os.path.isfile(path):
                raise Failure(f"/usr/{installed} is not installed")
            if original is None:
                continue
            with open(os.path.join(source, original), "rb") as text:
                wanted = text.read()
            if installed.endswith(".gz"):
                if not gzip_header_is_bare(path):
                    raise Failure(f"/usr/{installed} holds a name or time (not gzip -n)")
                with gzip.open(path, "rb") as data:
                    got = data.read()
            else:
                with open(path, "rb") as data:
                    got = data.read()
            if got != wanted:
                raise Failure(f"/usr/{installed} is not {original}")
        # Nothing lands outside the prefix, and nothing is left uncompressed that lintian wants
        # compressed.
        for folder, _, files in os.walk(root):
            for name in files:
                path = os.path.relpath(os.path.join(folder, name), root)
                if not path.startswith("usr/"):
                    raise Failure(f"{path} is installed outside the prefix")
                if path.startswith(("usr/share/man/", "usr/share/doc/finger-wumble/changelog")) \
                        and not name.endswith(".gz"):
                    raise Failure(f"{path} is not compressed")
    finally:
        shutil.rmtree(root, ignore_errors=True)


CHECKS = {
    "metainfo": (check_metainfo, 1),
    "manual-lint": (check_manual_lint, 1),
    "manual-options": (check_manual_options, 2),
    "versions": (check_versions, 3),
    "install": (check_install, 2),
}


def main(arguments):
    if not arguments or arguments[0] not in CHECKS \
            or len(arguments) - 1 != CHECKS[arguments[0]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    check, _ = CHECKS[arguments[0]]
    try:
        check(*arguments[1:])
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
