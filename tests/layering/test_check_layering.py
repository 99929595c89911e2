#!/usr/bin/env python3
"""The layering check itself: each kind of wrong-way include is caught, and the right ones pass.

Runs the check on a small tree of two libraries and a stand-in for Qt's include folders."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layering.py")

LINKS = textwrap.dedent("""\
    [qt]
    headers = {qt}

    [platform]
    folder = src/platform
    files = *.cpp *.h
    libraries =
    qt = Core Network
    system =

    [client]
    folder = src/client
    files = *.cpp *.h
    libraries = platform
    qt = Core Network
    system =

    [mail]
    folder = src/mail
    files = *.cpp *.h
    libraries = platform
    qt = Core Widgets
    system = curl
    """)


class LayeringCheck(unittest.TestCase):
    # (library, include line, what the failure must say; None where the include is allowed)
    CASES = [
        ("client", '#include "client/other.h"', None),
        ("client", '#include "other.h"', None),
        ("client", '#include "platform/socket.h"', None),
        ("client", "#include <QString>", None),
        ("client", "#include <QtCore/QString>", None),
        ("client", "#include <vector>", None),
        ("client", "#include <sys/socket.h>", None),
        ("mail", "#include <curl/curl.h>", None),
        ("mail", "#include <QWidget>", None),
        ("client", '#include "../mail/form.h"', "relative include out of src/client/"),
        ("client", '#include "../client/other.h"', "relative include out of src/client/"),
        ("client", '#include "mail/form.h"', "library mail, which client does not link"),
        ("platform", '#include "client/other.h"', "library client, which platform does not link"),
        ("client", "#include <QWidget>", "Qt Widgets, which client does not link"),
        ("client", "#include <QtWidgets/QWidget>", "Qt Widgets, which client does not link"),
        ("client", "#include <curl/curl.h>", "libcurl, which client does not link"),
        ("mail", "#include <cups/cups.h>", "libcups, which mail does not link"),
        ("client", "#include <zlib.h>", "no C, C++ or POSIX header"),
        ("client", '#include "missing.h"', "neither a file of src/client/"),
    ]

    def run_check(self, library, line):
        with tempfile.TemporaryDirectory() as top:
            for module, header in (("QtCore", "QString"), ("QtWidgets", "QWidget")):
                os.makedirs(os.path.join(top, "qt", module), exist_ok=True)
                open(os.path.join(top, "qt", module, header), "w").close()
            for folder in ("platform", "client", "mail"):
                os.makedirs(os.path.join(top, "src", folder))
            open(os.path.join(top, "src", "client", "other.h"), "w").close()
            with open(os.path.join(top, "src", library, "probe.cpp"), "w") as probe:
                probe.write(f"// a probe\n{line}\n")
            links = os.path.join(top, "layering.ini")
            with open(links, "w") as out:
                out.write(LINKS.format(qt=os.path.join(top, "qt")))
            return subprocess.run([sys.executable, CHECK, "--links", links, "--sources", top],
                                  capture_output=True, text=True)

    def test_includes(self):
        for library, line, failure in self.CASES:
            with self.subTest(library=library, line=line):
                done = self.run_check(library, line)
                if failure is None:
                    self.assertEqual(done.returncode, 0, done.stdout)
                else:
                    self.assertEqual(done.returncode, 1, done.stdout)
                    self.assertIn(f"src/{library}/probe.cpp:2: ", done.stdout)
                    self.assertIn(failure, done.stdout)


if __name__ == "__main__":
    unittest.main()
