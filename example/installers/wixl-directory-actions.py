#!/usr/bin/env python3
"""Adds to an MSI that wixl built the custom actions that run a command in a folder (WiX's
CustomAction with Directory and ExeCommand: type 34), which wixl drops with a warning.

    wixl-directory-actions.py SOURCE.wxs PACKAGE.msi

WiX's own compiler writes these rows itself; wixl (msitools 0.101) does not. Each such action of
the source becomes its CustomAction row: type 34, the folder's Directory id as its source, the
command as its target, plus the flags of its Return attribute. msibuild writes the rows.
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

WIX = "{http://schemas.microsoft.com/wix/2006/wi}"
TYPE_EXE_IN_DIRECTORY = 34
RETURN_FLAGS = {"check": 0, "ignore": 64, "asyncWait": 128, "asyncNoWait": 192}


def sql_text(value):
    return "'" + value.replace("'", "''") + "'"


def main(source, package):
    queries = []
    for action in ElementTree.parse(source).iter(WIX + "CustomAction"):
        if "Directory" not in action.attrib or "ExeCommand" not in action.attrib:
            continue
        if action.get("Execute", "immediate") != "immediate":
            sys.exit(f"{action.get('Id')}: only immediate actions are written here")
        kind = TYPE_EXE_IN_DIRECTORY + RETURN_FLAGS[action.get("Return", "check")]
        queries.append(
            "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ("
            f"{sql_text(action.get('Id'))}, {kind}, {sql_text(action.get('Directory'))}, "
            f"{sql_text(action.get('ExeCommand'))})")
    for query in queries:
        subprocess.run(["msibuild", package, "-q", query], check=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: wixl-directory-actions.py SOURCE.wxs PACKAGE.msi")
    main(*sys.argv[1:])
