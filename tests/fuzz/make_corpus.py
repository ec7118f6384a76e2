#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/
(the fixtures and report templates of the tree seed them too, in place).

A few small, valid and nearly valid inputs per target, so that the fuzzer
starts inside the formats instead of having to find the magic numbers on
its own. Run it again after changing it and commit what it writes.
"""
import pathlib
import shutil
import struct

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
CORPUS = HERE / "corpus"


def day_file(alarm_bytes=4, value_bytes=56, records=3, date=(13, 12, 2026), tail=b""):
    header = b"DB" + b"\0" * 4 + b"\x01\x00" + b"\0" * 2
    header += struct.pack(">HHH", *date)
    header += struct.pack("<II", alarm_bytes, value_bytes) + b"\0" * 24
    body = b""
    for i in range(records):
        body += bytes([0, i % 2]) + struct.pack(">HHH", 23, 59, i)
        body += bytes([0x80 >> i, 0, 0, 1])[:alarm_bytes].ljust(alarm_bytes, b"\0")
        values = b"".join(struct.pack("<i", v) for v in range(-7 + i, 7 + i))
        body += values[:value_bytes].ljust(value_bytes, b"\0")
    return header + body + tail


def utf16(text, big_endian=False):
    return (b"\xfe\xff" + text.encode("utf-16-be")) if big_endian else (
        b"\xff\xfe" + text.encode("utf-16-le"))


def main():
    seeds = {
        "day_file": {
            "three_records.db": day_file(),
            "partial_record.db": day_file(records=2, tail=b"\0\x01\0\x17"),
            "other_blocks.db": day_file(alarm_bytes=2, value_bytes=40, records=2),
            "header_only.db": day_file(records=0),
            "wrong_version.db": day_file(records=1).replace(b"\x01\x00", b"\x02\x00", 1),
        },
        "profile": {
            "utf16be.INI": utf16("[settings]\r\nsystem=CB\r\n[Заметки]\r\nОператор=Иванов\r\n", True),
            "utf8_lf.INI": b"\xef\xbb\xbf[settings]\nsystem = \"CB\"\n; note\n",
        },
        "param_file": {
            "edge_values.hlc20": b"[hlc20config]\r\n150= -2147483648\r\n151=+99999999999\r\n"
                                 b"152=12ab\r\n153=\r\n160=2147483647\r\n170=-5\r\n",
        },
        "report_template": {
            "placeholders.html": b"%%CURRENT_DATE%% %%CURRENT_TIMEX%% %%%% %%" + b"N" * 60
                                 + b"%% %%EVENT_TABLE_DEVICE%%%%EVENT_TABLE_DATA%% %%open",
        },
    }
    for target, files in seeds.items():
        folder = CORPUS / target
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for name, data in files.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
