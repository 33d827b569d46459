#pragma once
// How the names stored in a descriptor become file names on this system.
//
// The path of the record file is stored as the user typed it, byte for byte,
// in code page 437. An archive made on a DOS disk stores it in DOS form, with
// a drive letter and backslashes. On this system:
//
//  - A path in this system's own form (no backslash, no drive letter) is
//    used as typed: absolute, or relative to the descriptor's directory.
//  - A rooted DOS path ("A:\", "C:\DATI\", "A:", or one that opens with a
//    backslash) names the descriptor's directory: the record file is looked
//    for beside the descriptor and the DOS directories are ignored. What
//    follows the last separator still runs into the name, as it did on DOS
//    ("A:\DATI" with LIBRI is DATILIBRI.MRF beside the descriptor).
//  - Any other path with backslashes is relative: backslashes become
//    slashes ("DATI\" is the folder DATI beside the descriptor).
//  - Bytes above 127 of the path and the name are code page 437 characters
//    and become their UTF-8 form, as this system names files.
//  - When no file of the exact name exists, a file whose name differs only
//    in the case of the letters A to Z is taken (archives copied from DOS
//    disks often arrive in lower case); among several such files the first
//    in byte order. Directories on the path are matched the same way.
#include <filesystem>
#include <string>
#include <string_view>

#include "archive/ArchiveDescriptor.h"

namespace morfeta {

// The name with its leading and trailing blanks removed: leading blanks
// never survive a read of the descriptor, so the record file is named
// without them from the start.
std::string trimmedArchiveName(std::string_view name);

// The record file's name on this system, before any case matching.
std::filesystem::path hostRecordFile(const std::filesystem::path& descriptorDirectory,
                                     std::string_view storedPath, std::string_view name);

// Whether a directory entry of that name exists (a dangling link counts).
bool entryExists(const std::filesystem::path& file);

// Whether the two names are the same but for the case of the letters A to Z.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// `file` when it exists, otherwise an existing file whose name and whose
// directories' names differ only in letter case, otherwise `file` (in the
// directory so matched).
std::filesystem::path matchIgnoringCase(const std::filesystem::path& file);

// Failure 64 when the archive name cannot name a record file here: blank,
// containing a slash or a backslash, "." or "..", or naming the descriptor
// file itself.
void checkArchiveName(const std::filesystem::path& descriptorDirectory,
                      const ArchiveDescriptor& descriptor);

}  // namespace morfeta
