#pragma once
// The formatted diagram file (.fdi): a laid-out, styled diagram with the drawing options, written
// and read back so a diagram reopens as it was drawn. Text with CR LF line ends, one item (a key and
// its values) after another, separated by ';'.

#include "DrawNetwork_Diagramm.h"
#include "Network_Diagramm.h"

#include <string>

// The file's text for `diagram` and `options`. Node references are written as node labels; a node
// whose label an earlier node has is named by its label and a number (" (2)"), with its label in
// TAXON_LABEL, so that links keep their ends. A ';' inside a text is written as ',' so the file
// reads back.
std::string FdiText(const TNetwork_Diagramm& diagram, const TDrawOptions& options);

// Creates or overwrites `fileName`. False with `error` set when the file cannot be written.
bool WriteFdiFile(const TNetwork_Diagramm& diagram, const std::string& fileName,
                  const TDrawOptions& options, std::string* error = nullptr);

// Reads `fileName` into `diagram` (cleared first). Options the file holds replace those in
// `options`; the others keep the caller's values. Shows the reader's messages; false after an
// error, with the diagram keeping what was read and `options` unchanged. A file in which no line
// begins with an item of the format (a plain text, a binary file) is refused as no diagram; so is
// one with a link or help-point link to a name no taxon has, a tree naming a link past the links,
// or a value that is no integer, naming the line. Read with a warning that names the lines: taxa of
// one name (what names the name goes to the first of them; the others take the name and a number,
// " (2)", their labels kept), equivalent pairs naming no taxon (left out) and positions past
// kDrawingReach (the drawing brought within it, TNetwork_Diagramm::BringIntoReach). `namesLine`,
// when given, tells after a refusal whether its message named the line to mend, so that the caller
// need add nothing.
bool ReadFdiFile(TNetwork_Diagramm& diagram, const std::string& fileName, TDrawOptions& options,
                 bool* namesLine = nullptr);
