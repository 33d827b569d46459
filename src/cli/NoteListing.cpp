#include "cli/NoteListing.h"

#include "archive/NoteRecords.h"
#include "cli/ExportFormats.h"

namespace morfeta {

void NoteLister::list(const ScannedBlock& block, std::string& text) const {
  std::string line;
  for (const ScannedBlock::Hit& hit : block.hits) {
    if (format_ == NoteFormat::Text) {
      // Nothing to escape: the glyphs go straight into the listing. A
      // note's line is empty only when its first piece is.
      if (!withBlankNotes_ && noteLinePieces(block.text(hit)).first.empty()) continue;
      appendNoteTextLine(text, hit.position, block.text(hit));
      continue;
    }
    noteLineInUtf8(line, block.text(hit));
    if (line.empty() && !withBlankNotes_) continue;
    appendExportNote(text, format_, hit.position, line);
  }
}

}  // namespace morfeta
