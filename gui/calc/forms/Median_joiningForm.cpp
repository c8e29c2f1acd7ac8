/*
 * Runs the Median Joining window: Open loads a data file into the data set, the Parameters menu
 * flips the calculation options or shows a panel of spin boxes for epsilon or the two weights, and
 * Calculate network runs the calculation in this thread. Loading happens under an ErrorCount, so
 * the window's own format message appears only when the loader reported no error itself. During a
 * run, a Progress observer writes the counts into read-only fields and lets pending events run.
 * Once the run ends, the network is saved only if the calculation succeeded and was not stopped,
 * and the window then closes.
 */
#include "Median_joiningForm.h"

#include "Dialogs.h"
#include "MJDataFile.h"
#include "OutFile.h"
#include "UHelp.h"


#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace {

// The caption resetOptions restores; once the user edits epsilon, EpsilonCaption builds the
// caption with the value in three places.
const char* const InitialEpsilonCaption = "Change E&psilon (currently 0)";
// Shown each time the weights panel is requested, before the panel opens.
const char* const TransversionWarning =
    "Warning: If you modify the transversion:transition ratio from the default ratio 1:1, the MJ "
    "algorithm could run into a continuous cycle in rare cases.";
// Passed to TCalcWindow as the window's About text; each \r starts a new line.
const char* const AboutText =
    "Median joining builds a network of the sequences of a data set: it links them by a minimum "
    "spanning network relaxed by the parameter epsilon, adds hypothetical ancestral sequences "
    "(median vectors) built from triples of linked sequences, and repeats this until no new median "
    "vector appears.\r\rEpsilon governs the initial grouping of closely related types: with "
    "epsilon 0 only the shortest links of the minimum spanning network are kept; larger values "
    "admit longer links and so more median vectors.\r\rRecommended procedure:\r"
    "1. Check the weights of the characters.\r"
    "2. Run the calculation with epsilon 0.\r"
    "3. Draw the network.\r"
    "4. If the network is clean, try epsilon 10, 20, ...; if it holds high-dimensional cubes or "
    "large cycles, down-weight fast-evolving characters, and as a last resort activate the "
    "Frequency>1 option.\r"
    "5. Run the MP calculation to purge superfluous links.\r\r"
    "Reference: D. H. Huson, R. Rupp and C. Scornavacca, Phylogenetic Networks: Concepts, "
    "Algorithms and Applications. Cambridge University Press, 2010.";

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Passes every dialog on and counts the error messages, so that the window adds its own summary
// only when the reader has not already said what is wrong.
class ErrorCount final : public Dialogs {
public:
  // inner_ is declared before scope_, so it is initialized first and holds the dialogs in use
  // before scope_ is built with this object.
  ErrorCount() : inner_(::dialogs()), scope_(*this) {}
  int errors() const { return errors_; }

  void showMessage(const std::string& text, DialogKind kind) override {
    // Only Error messages count; warnings and information pass through uncounted.
    if (kind == DialogKind::Error) ++errors_;
    inner_.showMessage(text, kind);
  }
  // This method and those below forward unchanged, so questions, file choosers and modal dialogs
  // never add to errors().
  DialogAnswer ask(const std::string& text, DialogButtons buttons, DialogKind kind) override {
    return inner_.ask(text, buttons, kind);
  }
  std::optional<std::string> openFileName(const FileDialogRequest& request) override {
    return inner_.openFileName(request);
  }
  std::optional<std::string> saveFileName(const FileDialogRequest& request) override {
    return inner_.saveFileName(request);
  }
  std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override {
    return inner_.inputText(caption, prompt, initial);
  }
  std::optional<unsigned> chooseColor(unsigned initial) override {
    return inner_.chooseColor(initial);
  }
  bool choosePrinter(QPrinter& printer) override { return inner_.choosePrinter(printer); }
  int runModal(QDialog& dialog) override { return inner_.runModal(dialog); }

private:
  // The Dialogs that were current at construction; as a reference it must outlive this object.
  Dialogs& inner_;
  DialogsScope scope_;
  int errors_ = 0;
};

}  // namespace

// Shows the calculation's counts and progress in the window's fields and gauges. The calculation
// runs in the window's thread, so pending events (the repaints of the gauges among them) are let
// run every few hundredths of a second, at a gauge's move or in the long loops, and between steps:
// the window stays responsive and answers its Exit, which asks whether to stop the calculation,
// and the disabled menus keep the user from starting anything else.
// The gauges and the count of feasible combinations change far more often than a screen shows
// (the count with every candidate, millions in a large round): the gauges take every value but
// are painted only when events run (a gauge otherwise repaints itself at once when set), and the
// count is written to its field then, which is when it is seen, and when a round's medians are
// counted.
class TMJ_Menue::Progress final : public TMJObserver {
public:
  // Gauge painting is off from the start, and the destructor turns it back on after writing the
  // last feasible count, so the final values become visible.
  explicit Progress(TMJ_Menue& w) : w_(w) { PaintGauges(false); }
  ~Progress() override {
    ShowFeasible();
    PaintGauges(true);
  }
  // Called in the calculation's long loops; events run only when the pump says they are due, which
  // keeps the cost of a call small.
  void KeepAlive() override {
    calcform::KeepAlive();
    if (pump_.Due()) RunEvents();
  }
  // Between steps, events always run, whether or not they are due.
  void StepDone() override { RunEvents(); }
  // Everything runs in one thread, so this flag can change only while RunEvents lets pending
  // events run.
  bool StopRequested() override { return w_.stopRequested_; }
  void RoundStarted(int round) override { w_.editRound_->setText(QString::number(round)); }
  // setValue records the percentage, but painting waits until RunEvents enables updates.
  void LinkProgress(int percent) override {
    w_.linksGauge_->setValue(percent);
    if (pump_.Due()) RunEvents();
  }
  // The count is right-justified to width 5 by outfile::RightJustify, as the feasible count is.
  void LinksFound(int count) override {
    w_.editLinks_->setText(Q(outfile::RightJustify(count, 5)));
  }
  void CombinationProgress(int percent) override {
    w_.combGauge_->setValue(percent);
    if (pump_.Due()) RunEvents();
  }
  // Only stored; ShowFeasible writes it when events run, when a round's medians arrive, or at
  // destruction.
  void FeasibleCombinations(int count) override { feasible_ = count; }
  // The feasible count is flushed first so both fields show the same round's state.
  void MediansAdded(int count) override {
    ShowFeasible();
    w_.editMedians_->setText(QString::number(count));
  }
  void SequenceCount(int n) override { w_.editSequences_->setText(QString::number(n)); }

private:
  // Enabling updates again schedules the gauges' repaint.
  void PaintGauges(bool on) {
    w_.linksGauge_->setUpdatesEnabled(on);
    w_.combGauge_->setUpdatesEnabled(on);
  }
  void ShowFeasible() {
    // Skipping unchanged values saves a setText on every pump. Both values start at -1, so nothing
    // is written until a count arrives; a first count of 0 differs from -1 and is written.
    if (feasible_ == shownFeasible_) return;
    shownFeasible_ = feasible_;
    w_.editFeasComb_->setText(Q(outfile::RightJustify(feasible_, 5)));
  }
  // Painting is enabled only for the duration of pump_.Run, so the scheduled repaints happen there
  // and later setValue calls stay unpainted.
  void RunEvents() {
    ShowFeasible();
    PaintGauges(true);
    pump_.Run();
    PaintGauges(false);
  }
  TMJ_Menue& w_;
  calcform::TEventPump pump_;
  // -1 means no count has been received or shown yet.
  int feasible_ = -1, shownFeasible_ = -1;
};

// Pairs of description|pattern: eight data kinds, each with its own extension.
const char* const TMJ_Menue::OpenFilter =
    "DNA data file (*.rdf)|*.rdf|RFLP data file (*.tor)|*.tor|Y-chromosomal data file "
    "(*.ych)|*.ych|Red. median output file (*.rmf)|*.rmf|Star contraction output file "
    "(*.sco)|*.sco|Amino acid data file (*.ami)|*.ami|Sequential Phylip file (*.phy)|*.phy|"
    "Sequential Nexus file (*.nex)|*.nex";

// Shown in dataKindLabel_ only when the opened file is read as amino acids.
const char* const TMJ_Menue::AminoAcidsNote =
    "Data read as amino-acid sequences: 'X' (a missing residue, '?' in the alignment) matches "
    "every amino acid.";

std::string TMJ_Menue::EpsilonCaption(int epsilon) {
  return "Change E&psilon (currently " + outfile::RightJustify(epsilon, 3) + ")";
}

// Parameters, Calculate and Weighting start disabled; Open1Click enables them after a load.
TMJ_Menue::TMJ_Menue(QWidget* parent)
    : TCalcWindow(parent, "MJ_Menue", "Median Joining", AboutText) {
  fileMenu_ = menuBar()->addMenu("&File");
  fileMenu_->setObjectName("File1");
  item(fileMenu_, "Open1", "&Open", &TMJ_Menue::Open1Click);
  QAction* exit = fileMenu_->addAction("&Exit");
  exit->setObjectName("Exit1");
  connect(exit, &QAction::triggered, this, &QWidget::close);

  parametersMenu_ = menuBar()->addMenu("&Parameters");
  parametersMenu_->setObjectName("Parameters1");
  item(parametersMenu_, "ChangeWeights1", "Change &weights ", &TMJ_Menue::ChangeWeights1Click);
  epsilonAction_ = item(parametersMenu_, "ChangeEpsilon1", InitialEpsilonCaption,
                        &TMJ_Menue::ChangeEpsilon1Click);
  frequencyAction_ = item(parametersMenu_, "Frequency1", "&Frequency>1 criterion: inactive",
                          &TMJ_Menue::Frequency1Click);
  weightingAction_ = item(parametersMenu_, "WeightingTransversions1",
                          "&Weighting transversions/ transitions",
                          &TMJ_Menue::WeightingTransversions1Click);
  criterionAction_ = item(parametersMenu_, "Criterion1", "Criterion: Connection cost",
                          &TMJ_Menue::Criterion1Click);
  rootingAction_ = item(parametersMenu_, "ExternalRooting1", "External rooting: inactive",
                        &TMJ_Menue::ExternalRooting1Click);
  squareAction_ = item(parametersMenu_, "MJSquare1", "MJ square option: inactive",
                       &TMJ_Menue::MJSquare1Click);

  // Created with a null menu; disabled until a load yields n_ > 0.
  calculateAction_ = item(nullptr, "Calculatenetwork1", "&Calculate network",
                          &TMJ_Menue::Calculatenetwork1Click);

  helpMenu_ = addHelpMenu();
  // A second Exit sits on the menu bar itself. enableMenus never touches it, so it stays usable
  // during a calculation.
  QAction* exit2 = menuBar()->addAction("E&xit");
  exit2->setObjectName("Exit2");
  connect(exit2, &QAction::triggered, this, &QWidget::close);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  // Hidden until an amino-acid file loads; resetOptions hides it again.
  dataKindLabel_ = new QLabel(AminoAcidsNote, central);
  dataKindLabel_->setObjectName("DataKindLabel");
  dataKindLabel_->setWordWrap(true);
  dataKindLabel_->hide();
  layout->addWidget(dataKindLabel_);

  // Parameters panel: epsilon, or the transversion and transition weights.
  parameterPanel_ = new QGroupBox("Parameters", central);
  parameterPanel_->setObjectName("ParameterPanel");
  auto* pl = new QFormLayout(parameterPanel_);
  epsilonLabel_ = new QLabel("Value of epsilon", parameterPanel_);
  epsilonSpin_ = new QSpinBox(parameterPanel_);
  epsilonSpin_->setObjectName("EpsilonSpin");
  // The range 0..255 fits the uint8_t that EpsilonSpinExit casts to, as do the weights' ranges
  // 1..50 and 1..10 below.
  epsilonSpin_->setRange(0, 255);
  pl->addRow(epsilonLabel_, epsilonSpin_);
  transversLabel_ = new QLabel("Weighting transversions", parameterPanel_);
  transversSpin_ = new QSpinBox(parameterPanel_);
  transversSpin_->setObjectName("TransversSpin");
  transversSpin_->setRange(1, 50);
  pl->addRow(transversLabel_, transversSpin_);
  transitLabel_ = new QLabel("Weighting transitions", parameterPanel_);
  transitSpin_ = new QSpinBox(parameterPanel_);
  transitSpin_->setObjectName("TransitSpin");
  transitSpin_->setRange(1, 10);
  pl->addRow(transitLabel_, transitSpin_);
  paramOk_ = new QPushButton("OK", parameterPanel_);
  paramOk_->setObjectName("Param_ok_button");
  pl->addRow(paramOk_);
  // editingFinished stores a value when the user leaves a spin box; ParamOkClick repeats this for
  // the visible boxes.
  connect(epsilonSpin_, &QSpinBox::editingFinished, this, &TMJ_Menue::EpsilonSpinExit);
  connect(transversSpin_, &QSpinBox::editingFinished, this, &TMJ_Menue::TransversSpinExit);
  connect(transitSpin_, &QSpinBox::editingFinished, this, &TMJ_Menue::TransitSpinExit);
  connect(paramOk_, &QPushButton::clicked, this, &TMJ_Menue::ParamOkClick);
  parameterPanel_->hide();
  layout->addWidget(parameterPanel_);

  // Weights panel: a typed weight from 0 to 254 (three digits) goes to the data set.
  layout->addWidget(addWeightsPanel(central, 254, 3));

  // Results of a running calculation.
  resultsGroup_ = new QGroupBox("Calculation results", central);
  resultsGroup_->setObjectName("ResultsGroup");
  auto* rl = new QFormLayout(resultsGroup_);
  // Captures rl and resultsGroup_ by reference; used only while the constructor runs.
  const auto field = [&](const char* name, const char* label) {
    auto* e = new QLineEdit(resultsGroup_);
    e->setObjectName(name);
    e->setReadOnly(true);
    rl->addRow(label, e);
    return e;
  };
  editRound_ = field("EditRound", "Round");
  editSequences_ = field("Editsequences", "Sequences");
  // The count of each round, not the network's total: the caption says so.
  editMedians_ = field("Editmedians", "Median vectors added in the last round");
  editLinks_ = field("EditLinks", "Links");
  editFeasComb_ = field("EditFeasComb", "Feasible combinations");
  linksGauge_ = new QProgressBar(resultsGroup_);
  linksGauge_->setObjectName("LinksGauge");
  rl->addRow("Calculating feasible links", linksGauge_);
  combGauge_ = new QProgressBar(resultsGroup_);
  combGauge_->setObjectName("CombGauge");
  rl->addRow("Looking for feasible combinations", combGauge_);
  resultsGroup_->hide();
  layout->addWidget(resultsGroup_);
  layout->addStretch();
  setCentralWidget(central);

  // Disables the menu's contents; enableMenus additionally toggles its entry on the menu bar.
  parametersMenu_->setEnabled(false);
  calculateAction_->setEnabled(false);
  // Enabled later only for data that binaryData() reports as non-binary.
  weightingAction_->setEnabled(false);
  calcform::ScaleWindow(*this, 640, 480);
}

TMJ_Menue::~TMJ_Menue() = default;

// Parameters is toggled both as a menu-bar entry and as a menu. alsoHelp includes Help; Calculate
// passes true so Help is disabled during a run too.
void TMJ_Menue::enableMenus(bool enabled, bool alsoHelp) {
  fileMenu_->menuAction()->setEnabled(enabled);
  parametersMenu_->menuAction()->setEnabled(enabled);
  parametersMenu_->setEnabled(enabled);
  calculateAction_->setEnabled(enabled);
  if (alsoHelp) helpMenu_->menuAction()->setEnabled(enabled);
}

// Setting n_ back to 0 makes Calculatenetwork1Click return early until a new load makes it
// positive again.
void TMJ_Menue::resetOptions() {
  options_ = TMJOptions();
  n_ = 0;
  dataKindLabel_->hide();
  updateCaptions();
  epsilonAction_->setText(InitialEpsilonCaption);
}

void TMJ_Menue::updateCaptions() {
  frequencyAction_->setText(options_.FrequencyCriterion ? "&Frequency>1 criterion: active"
                                                        : "&Frequency>1 criterion: inactive");
  criterionAction_->setText(options_.Criterion == TMJCriterion::GreedyFHP
                                ? "Criterion: Greedy FHP"
                                : "Criterion: Connection cost");
  rootingAction_->setText(options_.ExternalRooting ? "&External rooting: active"
                                                   : "&External rooting: inactive");
  squareAction_->setText(options_.MJSquare ? "&MJ square option: active"
                                           : "&MJ square option: inactive");
}

// Options are reset before the file dialog, so even a cancelled open leaves default options and n_
// of 0.
void TMJ_Menue::Open1Click() {
  resetOptions();
  FileDialogRequest request;
  request.title = "Open data file";
  request.filter = OpenFilter;
  const auto chosen = dialogs().openFileName(request);
  if (!chosen) return;
  // An empty result ends the open with nothing loaded and no message from this window.
  const std::optional<TMJDataFile> file = PrepareMJDataFile(*chosen);
  if (!file) return;
  const std::string& name = file->RdfName;
  options_.AminoAcids = file->AminoAcids;
  // Transversion weighting is hidden for amino-acid data.
  weightingAction_->setVisible(!options_.AminoAcids);
  bool loaded = false;
  int errors = 0;
  {
    const ErrorCount counted;
    loaded = loadDataSet(name, [&](Trdf_DataSet& data) {
      return LoadMJDataSet(data, name, options_.AminoAcids, true, file->Type == "RMF");
    });
    errors = counted.errors();
  }
  if (!loaded) {
    // One message that says what is wrong, and the window stays open for another file.
    fileName_.clear();
    parametersMenu_->setEnabled(false);
    calculateAction_->setEnabled(false);
    // Only when the loader reported no error itself, so the user never gets two messages for one
    // failure.
    if (errors == 0) dialogs().showMessage(mj_messages::FormatError, DialogKind::Error);
    return;
  }
  binary_ = binaryData();
  dataKindLabel_->setVisible(options_.AminoAcids);
  // A load with zero sequences leaves Parameters and Calculate disabled.
  if (n_ > 0) {
    parametersMenu_->setEnabled(true);
    calculateAction_->setEnabled(true);
  }
  // Binary data gets no transversion/transition weighting.
  weightingAction_->setEnabled(!binary_);
}

void TMJ_Menue::ChangeWeights1Click() { showWeights(); }

// The menus stay disabled until ParamOkClick. The panel shows either epsilon or both weights,
// filled from the current options.
void TMJ_Menue::showParameterPanel(bool epsilon) {
  setMenusEnabled(false);
  epsilonLabel_->setVisible(epsilon);
  epsilonSpin_->setVisible(epsilon);
  transversLabel_->setVisible(!epsilon);
  transversSpin_->setVisible(!epsilon);
  transitLabel_->setVisible(!epsilon);
  transitSpin_->setVisible(!epsilon);
  if (epsilon) {
    // setValue does not emit editingFinished, so options_ changes only when the user leaves a spin
    // box or presses OK.
    epsilonSpin_->setValue(options_.Epsilon);
  } else {
    transversSpin_->setValue(options_.TransversionWeight);
    transitSpin_->setValue(options_.TransitionWeight);
  }
  parameterPanel_->show();
}

void TMJ_Menue::ChangeEpsilon1Click() { showParameterPanel(true); }

void TMJ_Menue::EpsilonSpinExit() {
  options_.Epsilon = static_cast<uint8_t>(epsilonSpin_->value());
  epsilonAction_->setText(Q(EpsilonCaption(options_.Epsilon)));
}

void TMJ_Menue::TransversSpinExit() {
  options_.TransversionWeight = static_cast<uint8_t>(transversSpin_->value());
}

void TMJ_Menue::TransitSpinExit() {
  options_.TransitionWeight = static_cast<uint8_t>(transitSpin_->value());
}

void TMJ_Menue::ParamOkClick() {
  // Leaving a spin edit for the button stores its value first.
  if (!epsilonSpin_->isHidden()) EpsilonSpinExit();
  // The two weights are shown together, so both are stored together.
  if (!transversSpin_->isHidden()) {
    TransversSpinExit();
    TransitSpinExit();
  }
  parameterPanel_->hide();
  setMenusEnabled(true);
}

void TMJ_Menue::Frequency1Click() {
  options_.FrequencyCriterion = !options_.FrequencyCriterion;
  updateCaptions();
}

// The warning comes first, then the weights panel.
void TMJ_Menue::WeightingTransversions1Click() {
  dialogs().showMessage(TransversionWarning, DialogKind::Warning);
  showParameterPanel(false);
}

// Toggles between the two criteria; any value other than GreedyFHP becomes GreedyFHP.
void TMJ_Menue::Criterion1Click() {
  options_.Criterion = options_.Criterion == TMJCriterion::GreedyFHP ? TMJCriterion::ConnectionCost
                                                                     : TMJCriterion::GreedyFHP;
  updateCaptions();
}

void TMJ_Menue::ExternalRooting1Click() {
  options_.ExternalRooting = !options_.ExternalRooting;
  updateCaptions();
}

void TMJ_Menue::MJSquare1Click() {
  options_.MJSquare = !options_.MJSquare;
  updateCaptions();
}

// Returns early without data, with zero sequences, or while a calculation is marked as running.
void TMJ_Menue::Calculatenetwork1Click() {
  if (!data_ || n_ == 0 || calculating_) return;
  // Constructed before calc, so it is destroyed after calc when the function returns; its
  // destructor then flushes the feasible count and re-enables gauge painting.
  Progress progress(*this);
  TMJCalculation calc(*data_, options_, &progress);
  // If the calculation asks for a new epsilon, the epsilon panel opens instead, nothing is
  // calculated and the window stays open.
  if (calc.AskToChangeEpsilon()) {
    showParameterPanel(true);
    return;
  }
  resultsGroup_->show();
  // The menu bar's Exit stays: while the calculation runs it offers to stop it, and a stop
  // writes nothing.
  enableMenus(false, true);
  bool calculated = false;
  // Saves only when runStoppable returns true and Calculate itself succeeded.
  if (runStoppable([&] { calculated = calc.Calculate(); }) && calculated)
    SaveMJNetwork(calc, fileName_);
  calculating_ = false;
  // Every run that got past the epsilon question ends by closing the window, whether or not
  // anything was saved.
  close();
}
