#!/bin/bash
# Puts a file's pages in the cache in the form asked, so that a table can
# be measured in each: `large` reads the file from the disk in order, which
# lets the kernel take pages of 2 MiB where its file system can; `small`
# reads it 4 KiB at a time in a shuffled order, which keeps pages of 4 KiB.
# The file's pages are dropped from the cache first (they are clean, so
# nothing is lost). bench/page_state tells the form it ended in.
#
#   bench/floor/page-cache.sh large|small FILE
set -euo pipefail

form=$1
file=$2
python3 - "$form" "$file" <<'PYTHON'
import os
import random
import sys

form, path = sys.argv[1], sys.argv[2]
fd = os.open(path, os.O_RDONLY)
os.fsync(fd)
os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
size = os.fstat(fd).st_size
if form == "large":
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_SEQUENTIAL)
    while os.read(fd, 1 << 20):
        pass
elif form == "small":
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_RANDOM)
    pages = list(range((size + 4095) // 4096))
    random.Random(1).shuffle(pages)
    for page in pages:
        os.pread(fd, 4096, page * 4096)
else:
    sys.exit("page-cache.sh: large or small")
PYTHON
