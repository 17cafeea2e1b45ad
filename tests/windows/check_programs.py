"""Checks the Windows build's programs as built, reading their PE images:

- nimbradock.exe is a GUI program (no console window beside the dock), nimbradock.com a console
  program (scripts read and wait on `invoke`);
- both carry the application manifest: per-monitor DPI awareness v2 (with per-monitor as the
  fallback), the supported-OS entry of Windows 10 and 11, common controls 6, run as the invoker;
- both carry the application icon;
- both import only the KnownDLLs of Windows: everything else (zlib, the C++ runtime, threads) is
  linked in, and the other system DLLs they use are loaded at run time from the system folder; a
  DLL found through the search path would be loaded from wherever a planted copy waits.

Usage: check_programs.py BUILD_DIR     exit 0 when all hold, 1 otherwise, 77 when not built."""

import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe_image import (IMAGE_SUBSYSTEM_WINDOWS_CUI, IMAGE_SUBSYSTEM_WINDOWS_GUI, RT_ICON_GROUP,  # noqa: E402
                      RT_MANIFEST, PeImage)

SKIPPED = 77
ICON_RESOURCE = 101  # NIMBRADOCK_ICON_RESOURCE, src/app/resources/app_resources.h
MANIFEST_RESOURCE = 1  # CREATEPROCESS_MANIFEST_RESOURCE_ID

# The KnownDLLs of Windows 10 and 11 (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs):
# the loader maps these from the system's own section, never through the search path. Any other
# import, even of a system DLL such as dwmapi.dll or bcrypt.dll, is looked up through the search
# path (the program's folder first) before main can restrict it, so a planted copy would load;
# the program loads those at run time from the system folder instead.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll", "gdi32.dll",
    "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll",
    "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}

WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
NS = {
    "asm1": "urn:schemas-microsoft-com:asm.v1",
    "asm3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
}


def manifest_problems(text):
    problems = []
    root = ElementTree.fromstring(text)
    awareness = root.findtext(".//asm3:windowsSettings/ws2016:dpiAwareness", namespaces=NS)
    if not awareness or [v.strip() for v in awareness.split(",")][0] != "PerMonitorV2":
        problems.append(f"dpiAwareness is {awareness!r}, expected PerMonitorV2 first")
    legacy = root.findtext(".//asm3:windowsSettings/ws2005:dpiAware", namespaces=NS)
    if (legacy or "").strip().lower() != "true/pm":
        problems.append(f"dpiAware is {legacy!r}, expected true/pm")
    systems = [e.get("Id", "").lower() for e in root.findall(".//compat:application/compat:supportedOS", NS)]
    if WINDOWS_10_AND_11 not in systems:
        problems.append(f"no supportedOS entry for Windows 10/11 (found {systems})")
    controls = [e for e in root.findall(".//asm1:dependentAssembly/asm1:assemblyIdentity", NS)
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    if not controls or controls[0].get("version") != "6.0.0.0":
        problems.append("no dependency on common controls 6.0.0.0")
    level = root.find(".//asm3:requestedExecutionLevel", NS)
    if level is None or level.get("level") != "asInvoker":
        problems.append("the requested execution level is not asInvoker")
    return problems


def check(path, subsystem):
    problems = []
    image = PeImage(path)
    if image.subsystem != subsystem:
        problems.append(f"subsystem {image.subsystem}, expected {subsystem}")
    manifest = image.resource(RT_MANIFEST, MANIFEST_RESOURCE)
    if manifest is None:
        problems.append("no application manifest")
    else:
        problems += manifest_problems(manifest)
    if image.resource(RT_ICON_GROUP, ICON_RESOURCE) is None:
        problems.append(f"no icon resource {ICON_RESOURCE}")
    foreign = sorted(name for name in image.imported_dlls() if name.lower() not in KNOWN_DLLS)
    if foreign:
        problems.append(f"imports DLLs that are not KnownDLLs of Windows: {', '.join(foreign)}")
    return problems


def main():
    build = sys.argv[1]
    programs = [(os.path.join(build, "src", "main", "nimbradock.exe"), IMAGE_SUBSYSTEM_WINDOWS_GUI),
                (os.path.join(build, "src", "main", "nimbradock.com"), IMAGE_SUBSYSTEM_WINDOWS_CUI)]
    missing = [path for path, _ in programs if not os.path.exists(path)]
    if missing:
        print(f"skipped: {', '.join(missing)} not built (build the windows preset first)")
        return SKIPPED
    failed = 0
    for path, subsystem in programs:
        problems = check(path, subsystem)
        for problem in problems:
            print(f"FAIL {os.path.basename(path)}: {problem}")
        failed += bool(problems)
        if not problems:
            print(f"ok {os.path.basename(path)}: imports {', '.join(sorted(PeImage(path).imported_dlls()))}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
