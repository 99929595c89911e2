#!/usr/bin/env python3
"""Holds every library under src/ to the headers its links allow.

The build already keeps a library away from the include folders of libraries it does not link,
but three doors stay open: a relative path ("../server/x.h") reaches any folder, Qt's include
root comes with Qt Core (so <QtWidgets/QWidget> compiles anywhere, and so does <QWidget> once
any linked library hands on Qt Widgets), and the headers of libcurl, libcups and libxcb sit on
the default include path. This scan closes them. What each library may use is read from the file CMake
writes from the link lists (tests/layering/CMakeLists.txt), so the arrows are kept in one place.

A library may include:
  - its own headers, "own/file.h", or "file.h" beside the source;
  - "lib/file.h" of a library it links;
  - the headers of the Qt modules it links (<QString>, <QtCore/QString>);
  - <curl/...>, <cups/...> and <xcb/...> only where it links libcurl, libcups or libxcb;
  - C, C++ and POSIX system headers.
Every other include is reported with the file and line, and the scan fails.
"""

import argparse
import configparser
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

CXX_HEADERS = set("""
    algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
    climits clocale cmath condition_variable csetjmp csignal cstdarg cstddef cstdint cstdio
    cstdlib cstring ctime cwchar cwctype deque exception execution filesystem forward_list
    fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator
    limits list locale map memory memory_resource mutex new numeric optional ostream queue
    random ratio regex scoped_allocator set shared_mutex sstream stack stdexcept streambuf
    string string_view system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector
""".split())

# C and POSIX headers by name, and the POSIX and Linux folders.
C_POSIX_HEADERS = set("""
    assert.h ctype.h dirent.h dlfcn.h errno.h fcntl.h float.h grp.h ifaddrs.h inttypes.h
    limits.h locale.h malloc.h math.h netdb.h poll.h pthread.h pwd.h sched.h semaphore.h
    signal.h spawn.h stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h strings.h syslog.h
    termios.h time.h unistd.h wchar.h emmintrin.h immintrin.h
""".split())
SYSTEM_FOLDERS = ("sys/", "netinet/", "arpa/", "net/", "linux/")

# Libraries outside Qt whose headers sit on the default include path: folder -> link name.
SYSTEM_LIBRARIES = {"curl": "libcurl", "cups": "libcups", "xcb": "libxcb"}


class Library:
    def __init__(self, name, section):
        self.name = name
        self.folder = section["folder"]
        self.patterns = section["files"].split()
        self.libraries = set(section["libraries"].split())
        self.qt = set(section["qt"].split())
        self.system = set(section["system"].split())

    def reaches(self):
        parts = sorted(self.libraries) + ["Qt " + m for m in sorted(self.qt - {"Platform"})]
        parts += [SYSTEM_LIBRARIES[s] for s in sorted(self.system)]
        return ", ".join(parts) or "nothing"


class QtHeaders:
    """Which Qt module a header such as <QWidget> belongs to, from Qt's own folders."""

    def __init__(self, root):
        self.modules = {}
        for folder in sorted(os.listdir(root)):
            path = os.path.join(root, folder)
            if folder.startswith("Qt") and os.path.isdir(path):
                for header in os.listdir(path):
                    self.modules.setdefault(header, folder[2:])

    def module_of(self, header):
        first, _, rest = header.partition("/")
        if rest and first.startswith("Qt"):
            return first[2:]
        return self.modules.get(header)


def library_files(sources, library):
    folder = os.path.join(sources, library.folder)
    names = []
    for name in sorted(os.listdir(folder)):
        if any(re.fullmatch(p.replace(".", r"\.").replace("*", ".*"), name)
               for p in library.patterns):
            names.append(name)
    return folder, names


def problem(include, quoted, library, folder, everyone, qt):
    """Why `include` may not stand in `library`, or None when it may."""
    spelled = f'"{include}"' if quoted else f"<{include}>"
    if ".." in include.split("/"):
        return (f"{spelled} is a relative include out of {library.folder}/; "
                f"include another library as \"lib/file.h\", and only one it links")
    first, slash, _ = include.partition("/")
    if slash and first in everyone:
        if first == library.name or first in library.libraries:
            return None
        return (f"{spelled} is a header of the library {first}, which {library.name} does not "
                f"link (it reaches {library.reaches()})")
    if quoted:
        if not slash and (os.path.exists(os.path.join(folder, include))
                          or os.path.exists(os.path.join(folder, include + ".in"))):
            return None
        return f"{spelled} is neither a file of {library.folder}/ nor \"lib/file.h\" of a library"
    if slash and first in SYSTEM_LIBRARIES:
        if first in library.system:
            return None
        return (f"{spelled} is a header of {SYSTEM_LIBRARIES[first]}, which {library.name} does "
                f"not link (it reaches {library.reaches()})")
    if include in CXX_HEADERS or include in C_POSIX_HEADERS or include.startswith(SYSTEM_FOLDERS):
        return None
    module = qt.module_of(include)
    if module is not None:
        if module in library.qt:
            return None
        return (f"{spelled} is a header of Qt {module}, which {library.name} does not link "
                f"(it reaches {library.reaches()})")
    return (f"{spelled} is no C, C++ or POSIX header, nor one of a library {library.name} links; "
            f"link its library, then add it to tests/layering/check_layering.py")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--links", required=True, help="layering.ini written by CMake")
    parser.add_argument("--sources", required=True, help="the source tree's top folder")
    args = parser.parse_args()

    config = configparser.ConfigParser(interpolation=None)
    config.read(args.links)
    qt = QtHeaders(config["qt"]["headers"])
    libraries = [Library(name, config[name]) for name in config.sections() if name != "qt"]
    everyone = {lib.name for lib in libraries}

    failures = []
    scanned = 0
    for library in libraries:
        folder, names = library_files(args.sources, library)
        for name in names:
            scanned += 1
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    why = problem(match.group(2), match.group(1) == '"', library, folder,
                                  everyone, qt)
                    if why:
                        shown = os.path.relpath(path, args.sources)
                        failures.append(f"{shown}:{number}: {why}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} include(s) break the layering of src/")
        return 1
    print(f"{scanned} files of {len(libraries)} libraries keep to their links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
