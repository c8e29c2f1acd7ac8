#pragma once
// Small pieces every calculation window uses: opening foreign data files through the imports,
// the keep-alive step and screen scaling.

#include <QElapsedTimer>
#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace calcform {
// The file to read for a chosen data file: a .tor, .ych, .phy or .nex file (any letter case) is
// imported first and its .rdf name returned (PHYLIP and NEXUS recoded to binary with `binary`);
// nothing when the import failed or was declined.
std::optional<std::string> ImportedRdfName(const std::string& chosen, bool binary);
// The same with whether the imported alignment holds amino acids.
std::optional<std::string> ImportedRdfName(const std::string& chosen, bool binary,
                                           bool& aminoAcids);
// The upper-cased last three characters of a file name.
std::string FileType(const std::string& fileName);
void KeepAlive();

// Lets pending events run while a calculation holds the window's thread, so the window repaints
// its fields and answers its Exit: at every Run (the calculation's explicit points between steps)
// and, from the calculation's long loops, at a Tick once every few hundredths of a second.
class TEventPump {
public:
  TEventPump() { sinceEvents_.start(); }
  // Whether the period since the last run has passed.
  bool Due() const { return sinceEvents_.elapsed() >= PeriodMs; }
  void Tick() {
    if (Due()) Run();
  }
  void Run();

private:
  static constexpr qint64 PeriodMs = 40;
  QElapsedTimer sinceEvents_;
};
// Sizes a window from its design size for this screen.
void ScaleWindow(QWidget& window, int designWidth, int designHeight);
}  // namespace calcform
