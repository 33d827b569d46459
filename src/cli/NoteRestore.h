#pragma once
#include "cli/ImportFormats.h"
#include "cli/NoteImport.h"

namespace morfeta {

// The records of an archive written out whole (every record under its
// number, a blank one with an empty text, each byte as its glyph), turned
// back into the record file's texts byte for byte: no capitals, no byte
// refused, and the numbers saying where each note starts, so that a note
// numbered one past the note before it is one record and two past it a
// continued note of two. An entry without a number, out of that order, or
// too long for its records is a problem, and nothing is then restored.
PreparedNotes restoredRecords(const ImportInput& input);

}  // namespace morfeta
