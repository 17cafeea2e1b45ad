"""A small reader of PE images (the Windows build's programs), enough for the checks here: the
subsystem, the DLLs the import tables name, and the resources by type and id."""

import struct

IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3
RT_ICON_GROUP = 14
RT_MANIFEST = 24

_IMPORT_DIRECTORY = 1
_RESOURCE_DIRECTORY = 2
_DELAY_IMPORT_DIRECTORY = 13


class PeImage:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        if self.data[:2] != b"MZ":
            raise ValueError(f"{path}: not an MZ executable")
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE header")
        sections, optional_size = struct.unpack_from("<H12xH", self.data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", self.data, optional)[0]
        if magic != 0x20B:
            raise ValueError(f"{path}: not a PE32+ image (magic {magic:#x})")
        self.subsystem = struct.unpack_from("<H", self.data, optional + 68)[0]
        count = struct.unpack_from("<I", self.data, optional + 108)[0]
        self.directories = [struct.unpack_from("<II", self.data, optional + 112 + 8 * i) for i in range(count)]
        table = optional + optional_size
        self.sections = []
        for i in range(sections):
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from(
                "<IIII", self.data, table + 40 * i + 8)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    def _text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imported_dlls(self):
        """Every DLL named by the import table and the delay-load import table."""
        names = []
        rva, size = self.directories[_IMPORT_DIRECTORY]
        if rva and size:
            at = self.offset(rva)
            while True:
                lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
                if not (lookup or name or thunks):
                    break
                names.append(self._text(name))
                at += 20
        if len(self.directories) > _DELAY_IMPORT_DIRECTORY:
            rva, size = self.directories[_DELAY_IMPORT_DIRECTORY]
            if rva and size:
                at = self.offset(rva)
                while True:
                    name = struct.unpack_from("<I", self.data, at + 4)[0]
                    if not name:
                        break
                    names.append(self._text(name))
                    at += 32
        return names

    def resource(self, kind, ident):
        """The bytes of the first language of resource (kind, ident), or None."""
        rva, size = self.directories[_RESOURCE_DIRECTORY]
        if not (rva and size):
            return None
        base = self.offset(rva)

        def entry(directory, wanted):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                if wanted is None or (not name & 0x80000000 and name == wanted):
                    return target
            return None

        directory = base
        for wanted in (kind, ident, None):
            target = entry(directory, wanted)
            if target is None:
                return None
            directory = base + (target & 0x7FFFFFFF)
        data_rva, data_size = struct.unpack_from("<II", self.data, directory)
        start = self.offset(data_rva)
        return self.data[start:start + data_size]
