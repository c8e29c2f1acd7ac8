/*
 * Implements the small helpers the calculation windows share: the upper-cased file type, the
 * import of a chosen foreign file into an .rdf name, the keep-alive forwarder, the event pump's
 * run step and scaling a window to the screen.
 */
#include "CalcWindowParts.h"

#include "FormScaling.h"
#include "Oberflaeche.h"
#include "UHelp.h"
#include "umwandl.h"

#include <QCoreApplication>

#include <cctype>

namespace calcform {

std::string FileType(const std::string& fileName) {
  // Names shorter than three characters are used whole, so "ab" gives "AB"; "data.rdf" gives
  // "RDF".
  std::string type = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return type;
}

std::optional<std::string> ImportedRdfName(const std::string& chosen, bool binary,
                                           bool& aminoAcids) {
  const std::optional<TImportedFile> file = ImportDataFile(chosen, binary);
  // aminoAcids is written on failure as well (false), so the caller never keeps a value from an
  // earlier call.
  aminoAcids = file && file->AminoAcids;
  if (!file) return std::nullopt;
  return file->RdfName;
}

std::optional<std::string> ImportedRdfName(const std::string& chosen, bool binary) {
  bool aminoAcids = false;
  return ImportedRdfName(chosen, binary, aminoAcids);
}

void KeepAlive() { KeepUIAlive(); }

void TEventPump::Run() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // The timer restarts after the events have run, so Due counts from the end of the last run.
  sinceEvents_.restart();
}

void ScaleWindow(QWidget& window, int designWidth, int designHeight) {
  const QSize screen = ScreenSizeOr(QSize());
  ScaleForm(window, designWidth, designHeight,
            ComputeScreenScaling(screen.width(), screen.height()));
}

}  // namespace calcform
