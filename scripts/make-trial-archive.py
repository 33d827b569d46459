#!/usr/bin/env python3
"""Writes the trial archive (DESCRIVE.MRF and its record file) from a note list.

    scripts/make-trial-archive.py NOTES_FILE OUTPUT_DIRECTORY

The note list is UTF-8, one record per line:
  - a line starting with "#" is a comment, an empty line is skipped;
  - "<annullata>" is a note blanked by the update (72 blanks);
  - a line ending with "@" continues in the next line: its text is padded so
    that the "@" stands as the 72nd character, as the program wants it;
  - any other line is one note; letters a to z are turned into capitals, as
    the program stores them, and every other character stays as written.
The output depends on the note list only, so the archive regenerates
byte-identically.
"""

import pathlib
import sys

ARCHIVE_NAME = "RIVISTE"
NOTE_WIDTH = 72
BLANKED = "<annullata>"
REFUSED = set(',:"')


def fail(line_number, message):
    sys.exit(f"line {line_number}: {message}")


def capitals(text):
    return "".join(c.upper() if "a" <= c <= "z" else c for c in text)


def record(line_number, text):
    if text == BLANKED:
        text = ""
    elif text.endswith("@"):
        body = text[:-1].rstrip(" ")
        if len(body) > NOTE_WIDTH - 1:
            fail(line_number, f"continued note longer than {NOTE_WIDTH - 1} characters")
        text = body.ljust(NOTE_WIDTH - 1) + "@"
    text = capitals(text)
    if len(text) > NOTE_WIDTH:
        fail(line_number, f"note of {len(text)} characters, at most {NOTE_WIDTH}")
    if REFUSED & set(text) or any(ord(c) < 32 or ord(c) == 127 for c in text):
        fail(line_number, "comma, colon, double quote or control character")
    try:
        stored = text.ljust(NOTE_WIDTH).encode("cp437")
    except UnicodeEncodeError as error:
        fail(line_number, f"no code page 437 code for {error.object[error.start]!r}")
    return stored + b"\r\n"


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    notes_file, output = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    records = []
    for number, line in enumerate(notes_file.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        records.append(record(number, line.rstrip(" ")))
    if records and records[-1][NOTE_WIDTH - 1:NOTE_WIDTH] == b"@":
        sys.exit("the last note cannot be continued")
    descriptor = f"{ARCHIVE_NAME}\r\n {len(records)} \r\n\r\nConfiguraPIC\r\n"
    output.mkdir(parents=True, exist_ok=True)
    (output / "DESCRIVE.MRF").write_bytes(descriptor.encode("cp437"))
    (output / f"{ARCHIVE_NAME}.MRF").write_bytes(b"".join(records))
    print(f"{len(records)} records written to {output / (ARCHIVE_NAME + '.MRF')}")


if __name__ == "__main__":
    main(sys.argv)
