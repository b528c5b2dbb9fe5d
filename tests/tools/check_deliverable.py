#!/usr/bin/env python3
"""Checks the built tobrin.exe itself: a 32-bit Windows GUI program (PE32) for Windows 6.0 or
later, aware of terminal servers, that imports only system DLLs, whose resources are the string
table, icon groups 101 and 103 with their images, a version block of the given version (four
numbers) and maker's fields, and the application manifest (supported Windows versions, DPI
awareness, Common Controls 6, no execution level).

Usage: check_deliverable.py TOBRIN_EXE OBJDUMP WINDRES STRING_ROWS_HEADER VERSION COMPANY COPYRIGHT
"""
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll", "gdi32.dll", "advapi32.dll",
               "ntdll.dll", "shell32.dll"}
RT_ICON, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 6, 14, 16, 24
# Windows Vista, 7, 8, 8.1 and 10/11, as the compatibility section names them.
SUPPORTED_OS = {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read_res(path):
    """Yields (type, name, language, data) for each entry of a .res file."""
    blob = open(path, "rb").read()
    offset = 0

    def ident(at):
        if struct.unpack_from("<H", blob, at)[0] == 0xFFFF:
            return struct.unpack_from("<H", blob, at + 2)[0], at + 4
        end = at
        while struct.unpack_from("<H", blob, end)[0] != 0:
            end += 2
        return blob[at:end].decode("utf-16-le"), end + 2

    while offset + 8 <= len(blob):
        data_size, header_size = struct.unpack_from("<II", blob, offset)
        rtype, at = ident(offset + 8)
        name, at = ident(at)
        at = (at + 3) & ~3
        _version, _flags, language = struct.unpack_from("<IHH", blob, at)
        data = blob[offset + header_size: offset + header_size + data_size]
        if data_size:
            yield rtype, name, language, data
        offset = (offset + header_size + data_size + 3) & ~3


def string_rows(header):
    """The rows of the string table source, by number."""
    text = open(header).read()
    numbers = dict(re.findall(r"#define (IDS_\w+) (\d+)",
                              open(header.replace("string_rows.h", "resource.h")).read()))
    return {int(numbers[name]): value.replace("\\\\", "\\")
            for name, value in re.findall(r'ROW\((IDS_\w+), "((?:[^"\\]|\\.)*)"\)', text)}


def version_string(block, key):
    """The value of one string of a version block, or None."""
    pattern = (key + "\0").encode("utf-16-le")
    at = block.find(pattern)
    if at < 0:
        return None
    value_at = (at + len(pattern) + 3) & ~3
    end = value_at
    while block[end:end + 2] != b"\0\0":
        end += 2
    return block[value_at:end].decode("utf-16-le")


def check_manifest(text, version):
    """The manifest as modern Windows reads it; text is its XML."""
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        check(False, f"the manifest is not well-formed XML: {error}")
        return
    names = {element.tag.split("}")[-1]: element for element in root.iter()}
    identities = [element.attrib for element in root.iter() if element.tag.endswith("assemblyIdentity")]
    check(any(i.get("name") == "tobrin" and i.get("version") == version for i in identities),
          f"the manifest does not name tobrin {version}")
    check(any(i.get("name") == "Microsoft.Windows.Common-Controls" and i.get("version") == "6.0.0.0"
              for i in identities), "the manifest does not ask for Common Controls 6")
    oses = {element.get("Id") for element in root.iter() if element.tag.endswith("supportedOS")}
    check(oses == SUPPORTED_OS, f"supported Windows versions {sorted(oses)}")
    aware = names.get("dpiAware")
    check(aware is not None and aware.text.strip().lower().startswith("true"),
          "the manifest does not declare DPI awareness (dpiAware)")
    awareness = names.get("dpiAwareness")
    check(awareness is not None and awareness.text.split(",")[0].strip() == "PerMonitorV2",
          "the manifest does not declare per-monitor DPI awareness (dpiAwareness)")
    # A requested level would take Windows' own fix for elevated bonus programs away.
    check("requestedExecutionLevel" not in names, "the manifest requests an execution level")


def main():
    exe, objdump, windres, header, version, company, copyright_text = sys.argv[1:8]

    headers = subprocess.run([objdump, "-p", exe], capture_output=True, text=True,
                             check=True).stdout
    check(re.search(r"Magic\s+010b", headers), "the image is not PE32 (magic 010b)")
    check(re.search(r"Subsystem\s+00000002", headers), "not a Windows GUI program")
    for field in ("MajorSubsystemVersion", "MajorOSystemVersion"):
        check(re.search(rf"^{field}\s+6$", headers, re.M), f"{field} is not 6 (Windows Vista)")
    characteristics = re.search(r"DllCharacteristics\s+([0-9a-f]+)", headers)
    check(characteristics and int(characteristics.group(1), 16) & 0x8000,
          "not marked aware of terminal servers (IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE)")
    dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", headers)}
    check(dlls and dlls <= SYSTEM_DLLS, f"imports beyond the system DLLs: {sorted(dlls)}")

    with tempfile.NamedTemporaryFile(suffix=".res") as res:
        subprocess.run([windres, "-i", exe, "-O", "res", "-o", res.name], check=True)
        entries = list(read_res(res.name))

    # The .res form does not keep languages; the script form does.
    script = subprocess.run([windres, "-i", exe, "-O", "rc"], capture_output=True, text=True,
                            check=True).stdout
    languages = set(re.findall(r"^LANGUAGE (\d+), (\d+)", script, re.M))
    check(languages == {("9", "1")}, f"resource languages {languages}, not English (United States)")

    icons = {name: data for rtype, name, _, data in entries if rtype == RT_ICON}
    groups = {name: data for rtype, name, _, data in entries if rtype == RT_GROUP_ICON}
    check(set(groups) == {101, 103}, f"icon groups {sorted(groups)} instead of 101 and 103")
    expected_sizes = {101: [16, 32], 103: [32]}
    for group, sizes in expected_sizes.items():
        data = groups.get(group)
        if data is None:
            continue
        count = struct.unpack_from("<HHH", data, 0)[2]
        seen = []
        for i in range(count):
            width, height, colours, _, planes, bits, _size, icon_id = struct.unpack_from(
                "<BBBBHHIH", data, 6 + 14 * i)
            seen.append(width)
            image = icons.get(icon_id, b"")
            header_size, w, h2, _planes, bitcount = struct.unpack_from("<IiiHH", image, 0)
            check(width == height == w and h2 == 2 * w,
                  f"icon {group}: image {icon_id} is {w}x{h2 // 2}, not square {width}")
            check(bits == 4 and bitcount == 4 and colours == 16,
                  f"icon {group}: image {icon_id} has {bitcount} bits a pixel, not 4 (16 colours)")
        check(sorted(seen) == sizes, f"icon {group} has sizes {seen}, not {sizes}")

    rows = string_rows(header)
    found = {}
    for rtype, name, _, data in entries:
        if rtype != RT_STRING:
            continue
        at = 0
        for index in range(16):
            length = struct.unpack_from("<H", data, at)[0]
            at += 2
            if length:
                found[(name - 1) * 16 + index] = data[at:at + 2 * length].decode("utf-16-le")
            at += 2 * length
    check(found == rows, f"string table {found} differs from the rows {rows}")

    versions = [data for rtype, _, _, data in entries if rtype == RT_VERSION]
    check(len(versions) == 1, "no version block")
    if versions:
        data = versions[0]
        fixed = data.find(struct.pack("<I", 0xFEEF04BD))
        check(fixed >= 0, "version block without fixed file info")
        if fixed >= 0:
            fv_ms, fv_ls, pv_ms, pv_ls = struct.unpack_from("<IIII", data, fixed + 8)
            parts = [int(part) for part in version.split(".")]
            wanted = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
            check((fv_ms, fv_ls, pv_ms, pv_ls) == wanted * 2,
                  f"file or product version is not {version}")
        wanted_strings = {"FileVersion": version, "ProductVersion": version,
                          "CompanyName": company, "LegalCopyright": copyright_text}
        for key, wanted_value in wanted_strings.items():
            value = version_string(data, key)
            check(value == wanted_value, f"{key} is {value!r}, not {wanted_value!r}")

    manifests = [data for rtype, name, _, data in entries if rtype == RT_MANIFEST and name == 1]
    check(len(manifests) == 1, "no application manifest (RT_MANIFEST 1)")
    if manifests:
        check_manifest(manifests[0].decode("utf-8"), version)

    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(f"{exe}: {len(entries)} resources, imports {sorted(dlls)}: as required")


if __name__ == "__main__":
    main()
