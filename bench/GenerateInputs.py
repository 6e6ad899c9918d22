#!/usr/bin/env python3
"""Writes the benchmark inputs into one folder (scripts/bench: build/bench-data).

  package/          a package folder: Install.INI and the tree SRC/Tavorin
    SRC/Tavorin/    10,000 small files in 200 folders and 20 files of 4 MB, with
                    .PAK folders, "Protocol" (with Protocol/DB/PlcInfo.xml) and
                    "Manual" (device and ja/device)
  idle/             a package with nothing to do: Install.INI and an empty
                    SRC/Tavorin
  empty/            an empty folder (what `cp -a` of an empty folder copies)
  flat-1k/, flat-10k/
                    packages whose SRC/Tavorin is one folder of 1,000 and of
                    10,000 files of 1 KB: how a copy grows with a folder's size
  uninstall.reg     a REGEDIT4 export of 5,000 Uninstall entries (2.2 MB)
  uninstall-10k.reg, uninstall-100k.reg, uninstall-240k.reg
                    the same kind of export with 10,000, 100,000 (45 MB) and
                    240,000 entries (107 MB)

Everything is derived from a fixed seed, so two runs write the same bytes.
The script writes only below the folder it is given and refuses a folder
that holds anything but its own earlier output.
"""
import os
import random
import shutil
import sys

SMALL_FILES = 10_000
FOLDERS = 200
LARGE_FILES = 20
LARGE_SIZE = 4 * 1024 * 1024
ENTRIES = 5_000
APPS = 16
SEED = 20261216
UNINSTALL = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
LARGER_EXPORTS = {"uninstall-10k.reg": 10_000, "uninstall-100k.reg": 100_000, "uninstall-240k.reg": 240_000}
FLAT_PACKAGES = {"flat-1k": 1_000, "flat-10k": 10_000}
OWN_NAMES = {"package", "idle", "empty", "targets", "uninstall.reg", ".bench-inputs"} | set(LARGER_EXPORTS) | \
    set(FLAT_PACKAGES)

# The 16 applications: what their display names look like, what the
# package's search and exclude lists say, and the lowest supported version.
PRODUCTS = [
    # (display-name stem, search list, exclude list, SupportVersion)
    ("Tavorin Editor", "Tavorin,Editor", "Trial,Viewer", "2.10.000"),
    ("Tavorin Simulator", "Tavorin,Simulator", "Trial", "2.10.000"),
    ("Tavorin Runtime", "Tavorin,Runtime", "Lite", "2.20.000"),
    ("Tavorin Remote Viewer", "Tavorin,Remote,Viewer", "", "1.50.000"),
    ("Tavorin Transfer Tool", "Tavorin,Transfer", "Trial", "1.00.000"),
    ("Tavorin Data Logger", "Tavorin,Logger", "", "3.00.000"),
    ("Tavorin Recipe Manager", "Tavorin,Recipe", "Demo", "2.00.000"),
    ("Tavorin Alarm Server", "Tavorin,Alarm", "", "2.50.000"),
    ("Tavorin Screen Converter", "Tavorin,Converter", "Legacy", "1.20.000"),
    ("Tavorin Gateway", "Tavorin,Gateway", "", "4.00.000"),
    ("Tavorin Script Studio", "Tavorin,Script", "Trial,Demo", "1.00.000"),
    ("Tavorin Web Panel", "Tavorin,Web", "", "2.00.000"),
    ("Tavorin Font Kit", "Tavorin,Font", "", "1.00.000"),
    ("Tavorin Label Designer", "Tavorin,Label", "Trial", "3.10.000"),
    ("Tavorin Device Monitor", "Tavorin,Monitor", "Lite", "2.00.000"),
    ("Tavorin Project Compare", "Tavorin,Compare", "", "1.00.000"),
]

# Names of everything else installed on a busy engineering workstation.
VENDORS = ["Contoso", "Fabrikam", "Northwind", "Adatum", "Litware", "Tailspin", "Wingtip", "Proseware",
           "Lucerne", "Margie", "Coho", "Fourth Coffee", "Humongous", "Trey", "Woodgrove", "Alpine"]
KINDS = ["Runtime", "Redistributable", "Driver", "Update", "SDK", "Tools", "Language Pack", "Service",
         "Viewer", "Editor", "Agent", "Library", "Plug-in", "Components", "Framework", "Studio"]


def small_size(rng):
    # Mostly a few kilobytes, some tens of kilobytes: driver files, resources,
    # templates and help pages.
    return int(min(64 * 1024, max(64, rng.lognormvariate(8.0, 1.0))))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_tree(root, rng):
    """SMALL_FILES files in FOLDERS folders (root excluded), plus LARGE_FILES large ones."""
    folders = []
    # Fixed, meaningful folders first: the special ones the copy rules know.
    fixed = ["Protocol", "Protocol/DB", "Protocol/DB/ja", "Manual", "Manual/device", "Manual/ja",
             "Manual/ja/device", "Bin", "Runtime", "Templates", "Resources"]
    folders.extend(fixed)
    # 24 driver folders that are .PAK units, below "Protocol".
    pak = ["Protocol/DRV%02d" % i for i in range(24)]
    folders.extend(pak)
    # The rest: two levels of resource and template folders.
    i = 0
    while len(folders) < FOLDERS:
        parent = ["Resources", "Templates", "Bin", "Manual/device", "Manual/ja/device"][i % 5]
        folders.append("%s/Set%03d" % (parent, i))
        if len(folders) < FOLDERS and i % 3 == 0:
            folders.append("%s/Set%03d/Sub" % (parent, i))
        i += 1
    assert len(folders) == FOLDERS

    per_folder = [SMALL_FILES // FOLDERS] * FOLDERS
    for k in range(SMALL_FILES - sum(per_folder)):
        per_folder[k] += 1
    extensions = [".dll", ".xml", ".bmp", ".txt", ".ini", ".dat", ".htm", ".png"]
    for folder, count in zip(folders, per_folder):
        base = os.path.join(root, folder)
        os.makedirs(base, exist_ok=True)
        names = []
        if folder in pak:
            names.append(os.path.basename(folder) + ".PAK")
        if folder in ("Protocol/DB", "Protocol/DB/ja"):
            names.append("PlcInfo.xml")
        while len(names) < count:
            names.append("F%04d%s" % (len(names), extensions[len(names) % len(extensions)]))
        for name in names:
            write(os.path.join(base, name), rng.randbytes(small_size(rng)))
    for k in range(LARGE_FILES):
        write(os.path.join(root, "Runtime", "Image%02d.bin" % k), rng.randbytes(LARGE_SIZE))


def ini_text():
    lines = ["[Install]", "Version=1.10", "AppCount=%d" % APPS, "SearchMethod=DisplayName",
             "Maker_en=Norvane", "Maker_ja=Norvane", "Protocol_en=Serial Link", "Protocol_ja=Serial Link", ""]
    for n, (_, search, exclude, support) in enumerate(PRODUCTS):
        lines += ["[Install@%d]" % n, "SearchString_en=%s" % search, "SearchString_ja=%s" % search]
        if exclude:
            lines += ["ExcludeString_en=%s" % exclude, "ExcludeString_ja=%s" % exclude]
        lines += ["SupportVersion=%s" % support, "SRCCount=2", "UpdateInfo=ON", "Manual=ON",
                  "ShareFolder=CSIDL_COMMON_DOCUMENTS", "Tavorin=Tavorin", ""]
        lines += ["[Install@%dSRC0]" % n, "SupportVerLast=3.00.000", "SRC=SRC\\Tavorin", ""]
        lines += ["[Install@%dSRC1]" % n, "SupportVerOld=3.00.000", "SRC=SRC\\Tavorin3", ""]
    return "\r\n".join(lines).encode("ascii")


def reg_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def registry_text(rng, count=ENTRIES):
    """`count` Uninstall subkeys, as the file's bytes."""
    out = ["REGEDIT4", "", "[%s]" % UNINSTALL, ""]
    entries = []
    # About one entry in 25 is a copy of one of the applications: several
    # versions side by side, trials and viewers that the exclude lists drop,
    # some too old, and a few listed twice (same name and folder).
    for k in range(count):
        if k % 25 == 0:
            stem = PRODUCTS[(k // 25) % APPS][0]
            flavour = ["", "", " Trial", " Lite", " Demo", " 64-bit"][(k // 400) % 6]
            major = 1 + (k // 25) % 4
            version = "%d.%02d.%03d" % (major, (k * 7) % 60, k % 1000)
            name = "%s %d%s" % (stem, major, flavour)
            folder = "C:\\Program Files (x86)\\Norvane\\%s %d\\" % (stem, (k // 25) % 40)
        else:
            vendor = VENDORS[rng.randrange(len(VENDORS))]
            kind = KINDS[rng.randrange(len(KINDS))]
            version = "%d.%d.%d" % (rng.randrange(1, 20), rng.randrange(0, 10), rng.randrange(0, 9999))
            name = "%s %s %d (x86) %s" % (vendor, kind, rng.randrange(2005, 2026), version)
            folder = "C:\\Program Files (x86)\\%s\\%s %d\\" % (vendor, kind, k)
        entries.append((name, folder, version))
    for k, (name, folder, version) in enumerate(entries):
        guid = "{%08X-%04X-%04X-%04X-%012X}" % (rng.getrandbits(32), rng.getrandbits(16), rng.getrandbits(16),
                                                rng.getrandbits(16), rng.getrandbits(48))
        key = guid if k % 3 else "%s_%04d" % (name.replace("\\", "_"), k)
        out.append("[%s\\%s]" % (UNINSTALL, key))
        out.append('"DisplayName"=%s' % reg_string(name))
        out.append('"DisplayVersion"=%s' % reg_string(version))
        out.append('"InstallLocation"=%s' % reg_string(folder))
        out.append('"Publisher"=%s' % reg_string(name.split(" ")[0]))
        out.append('"UninstallString"=%s' % reg_string("MsiExec.exe /X%s" % guid))
        out.append('"InstallDate"="2024%02d%02d"' % (1 + k % 12, 1 + k % 28))
        out.append('"EstimatedSize"=dword:%08x' % rng.randrange(100, 2_000_000))
        out.append('"NoModify"=dword:00000001')
        out.append("")
    return ("\r\n".join(out) + "\r\n").encode("ascii")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: GenerateInputs.py FOLDER")
    top = os.path.abspath(sys.argv[1])
    os.makedirs(top, exist_ok=True)
    stray = set(os.listdir(top)) - OWN_NAMES
    if stray:
        sys.exit("%s holds other things (%s); not writing there" % (top, ", ".join(sorted(stray))))
    for name in ("package", "idle", "empty") + tuple(FLAT_PACKAGES):
        shutil.rmtree(os.path.join(top, name), ignore_errors=True)
    rng = random.Random(SEED)
    make_tree(os.path.join(top, "package", "SRC", "Tavorin"), rng)
    write(os.path.join(top, "package", "Install.INI"), ini_text())
    os.makedirs(os.path.join(top, "idle", "SRC", "Tavorin"))
    write(os.path.join(top, "idle", "Install.INI"), ini_text())
    os.makedirs(os.path.join(top, "empty"))
    for name, count in sorted(FLAT_PACKAGES.items()):
        flat = random.Random(SEED + count)
        write(os.path.join(top, name, "Install.INI"), ini_text())
        for k in range(count):
            write(os.path.join(top, name, "SRC", "Tavorin", "F%05d.dat" % k), flat.randbytes(1024))
    write(os.path.join(top, "uninstall.reg"), registry_text(rng))
    for name, count in sorted(LARGER_EXPORTS.items()):
        write(os.path.join(top, name), registry_text(random.Random(SEED + count), count))
    write(os.path.join(top, ".bench-inputs"), b"")


if __name__ == "__main__":
    main()
