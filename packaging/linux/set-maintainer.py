#!/usr/bin/env python3
"""Puts a vendor's maintainer and home page into a copy of debian/, in every place that names them.

    TOBRIN_MAINTAINER="NAME <ADDRESS>" TOBRIN_HOMEPAGE=URL set-maintainer.py DEBIAN_FOLDER

The maintainer goes into control's Maintainer, copyright's Upstream-Contact and the signature of
the changelog's newest entry; the home page into control's source stanza (without one the
package names none). An empty variable keeps debian/'s default.
"""
import os
import re
import sys


def rewrite(path, change):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    changed = change(text)
    if changed == text:
        sys.exit(f"set-maintainer.py: nothing to change in {path}")
    with open(path, "w", encoding="utf-8") as f:
        f.write(changed)


def main(debian):
    maintainer = os.environ.get("TOBRIN_MAINTAINER", "")
    homepage = os.environ.get("TOBRIN_HOMEPAGE", "")
    if maintainer:
        rewrite(f"{debian}/control",
                lambda t: re.sub(r"^Maintainer: .*$", lambda m: "Maintainer: " + maintainer, t,
                                 count=1, flags=re.M))
        rewrite(f"{debian}/copyright",
                lambda t: re.sub(r"^Upstream-Contact: .*$",
                                 lambda m: "Upstream-Contact: " + maintainer, t, count=1, flags=re.M))
        rewrite(f"{debian}/changelog",
                lambda t: re.sub(r"^ -- .*?  ", lambda m: f" -- {maintainer}  ", t, count=1,
                                 flags=re.M))
    if homepage:
        rewrite(f"{debian}/control",
                lambda t: re.sub(r"^(Standards-Version: .*)$",
                                 lambda m: m.group(1) + "\nHomepage: " + homepage, t, count=1,
                                 flags=re.M))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: set-maintainer.py DEBIAN_FOLDER")
    main(sys.argv[1])
