#pragma once
// A diagram that a reader took, saved as the drawing window saves it (.fdi), must read back and
// save to the same text again: the program never writes a diagram file that it then refuses or
// reads otherwise.

#include "FdiFile.h"
#include "FuzzInput.h"

namespace fuzz {

inline void CheckSavedDiagramReadsBack(const TNetwork_Diagramm& diagram, const TDrawOptions& options) {
  const std::filesystem::path saved = Folder() / "saved.fdi";
  if (!WriteFdiFile(diagram, saved.string(), options)) Finding("cannot write " + saved.string());
  const std::string text = ReadBytes(saved);
  TNetwork_Diagramm back;
  TDrawOptions read = options;
  const bool taken = ReadFdiFile(back, saved.string(), read);
  std::error_code ec;
  std::filesystem::remove(saved, ec);
  if (!taken) Finding("a diagram the reader took was saved as .fdi and then refused");
  if (FdiText(back, read) != text) Finding("a diagram saved as .fdi reads back other than it was saved");
}

}  // namespace fuzz
