/*
 * Runs the reduced-median calculation from a window. Open loads a data set and unlocks the
 * Parameters menu and Calculation. The Parameters items edit a TRMOptions held by the window.
 * Calculation hands the data, options and file name to RunReducedMedian and closes the window when
 * it returns. While it runs, the Progress observer writes into the window's result groups and
 * reads the window's stop flag. The menus are disabled while the threshold panel is open or a
 * calculation runs, so options change only between runs.
 */
#include "Reduced_medianForm.h"

#include "Dialogs.h"
#include "OutFile.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

const char* const InitialThresholdCaption = "Change reduction &threshold (currently 2.00)";
const char* const FrequencyInactive = "F&requency>1 criterion: inactive";
const char* const FrequencyActive = "F&requency>1 criterion: active";
const char* const AboutText =
    "The reduced-median network is built for binary data. Characters that are incompatible with "
    "many others are first split in rounds: a character is split when the characters that divide "
    "one of its sides the same way weigh at least the reduction threshold times as much as the "
    "character itself. The reduced data set is saved as an .rmf file. Then every binary sequence "
    "each of whose character pairs occurs in the data is added as a median vector, and the "
    "sequences are linked when no chain of shorter links joins them. The network is saved as an "
    ".out file for drawing.\r\rA higher threshold splits fewer characters and gives larger "
    "networks; the Frequency>1 criterion leaves out sequences that occur only once.\r\r"
    "Reference: D. H. Huson, R. Rupp and C. Scornavacca, Phylogenetic Networks: Concepts, "
    "Algorithms and Applications. Cambridge University Press, 2010.";

// Converts the std::string results of the shared helpers for Qt widgets; fromStdString reads the
// bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace


// Shows the calculation's progress in the window's groups. The calculation runs in the window's
// thread: pending events run at the start of every round and stage and, from the long loops,
// every few hundredths of a second, so the window repaints what changed and answers its Exit,
// which asks whether to stop the calculation.
class TRM_Menue::Progress final : public TRMObserver {
 public:
  // Holds a reference to the window, so it must not outlive it; Calculation1Click creates it
  // inside the run, and it is gone when the run returns.
  explicit Progress(TRM_Menue& w) : w_(w) {}
  // Called from the long loops. The pump's Tick handles the spaced-out event runs described above,
  // while the stage and round handlers call Run to process events at once.
  void KeepAlive() override {
    calcform::KeepAlive();
    pump_.Tick();
  }
  // Read on every call, so the calculation sees a stop only at its next check, not at the moment
  // Exit is answered.
  bool StopRequested() override { return w_.stopRequested_; }
  void RoundStarted(int round) override {
    // Only the round number is set here; the splitting-site box keeps the last site until
    // SplittingSite writes a new one.
    w_.roundEdit_->setText(Q(outfile::RightJustify(round, 2)));
    pump_.Run();
  }
  // No events are run here, so the new site is painted at the next round start or keep-alive tick.
  void SplittingSite(const std::string& name) override { w_.siteEdit_->setText(Q(name)); }
  // The group is shown before events run, so it is painted before the long generation loop begins.
  void MedianGenerationStarted() override {
    w_.medianGroup_->show();
    pump_.Run();
  }
  // Only the gauge and label change; they repaint when the next tick runs pending events.
  void MedianProgress(int percent, int generated) override {
    w_.medianGauge_->setValue(percent);
    w_.medianLabel_->setText("Median vectors generated so far: " + QString::number(generated));
  }
  void LinksStarted() override {
    w_.linksGroup_->show();
    pump_.Run();
  }
  void LinkProgress(int percent, int links) override {
    w_.linksGauge_->setValue(percent);
    w_.linksLabel_->setText("Links generated so far: " + QString::number(links));
  }
  // Only the median group is hidden: the split and links groups stay visible until the window
  // closes after the run.
  void LinksFinished() override { w_.medianGroup_->hide(); }

 private:
  TRM_Menue& w_;
  calcform::TEventPump pump_;
};

// Entries alternate a description and its pattern, all separated by '|'.
const char* const TRM_Menue::OpenFilter =
    "DNA data files (*.rdf)|*.rdf|RFLP data files (*.tor)|*.tor|Y-chromosomal data files "
    "(*.ych)|*.ych|Star contraction output files (*.sco)|*.sco|Sequential Phylip file "
    "(*.phy)|*.phy|Sequential Nexus file (*.nex)|*.nex";

TRM_Menue::TRM_Menue(QWidget* parent)
    : TCalcWindow(parent, "RM_Menue", "Reduced Median", AboutText) {
  fileMenu_ = menuBar()->addMenu("&File");
  fileMenu_->setObjectName("File1");
  item(fileMenu_, "Open1", "&Open", &TRM_Menue::Open1Click);

  parametersMenu_ = menuBar()->addMenu("&Parameters");
  parametersMenu_->setObjectName("Parameters1");
  item(parametersMenu_, "Weighting1", "&Weighting", &TRM_Menue::Weighting1Click);
  thresholdAction_ = item(parametersMenu_, "Threshold1", InitialThresholdCaption,
                                       &TRM_Menue::Threshold1Click);
  frequencyAction_ =
      item(parametersMenu_, "Frequency1", "F&requency >1 criterion: inactive",
                        &TRM_Menue::Frequency1Click);

  // Calculation is an action of its own, not an item of the Parameters menu; it starts disabled
  // further down.
  calculateAction_ = item(nullptr, "Calculation1", "&Calculation",
                                       &TRM_Menue::Calculation1Click);

  helpMenu_ = addHelpMenu();
  // Exit goes through close(). It is the one item that Calculation1Click re-enables during a run.
  exitAction_ = menuBar()->addAction("&Exit");
  exitAction_->setObjectName("Exit1");
  connect(exitAction_, &QAction::triggered, this, &QWidget::close);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  thresholdPanel_ = new QGroupBox("Threshold", central);
  thresholdPanel_->setObjectName("ThresholdPanel");
  auto* tl = new QFormLayout(thresholdPanel_);
  thresholdEdit_ = new QLineEdit(thresholdPanel_);
  thresholdEdit_->setObjectName("ThresholdEdit");
  tl->addRow("Reduction threshold", thresholdEdit_);
  generateLinks_ = new QCheckBox("Generate list of links (out file for drawing)", thresholdPanel_);
  generateLinks_->setObjectName("ChkGenerateLinks");
  generateLinks_->setChecked(true);
  tl->addRow(generateLinks_);
  auto* thresholdOk = new QPushButton("OK", thresholdPanel_);
  thresholdOk->setObjectName("ThresholdOkButton");
  tl->addRow(thresholdOk);
  // editingFinished commits the threshold when the edit loses focus or Enter is pressed;
  // ThresholdOkClick commits it once more.
  connect(thresholdEdit_, &QLineEdit::editingFinished, this, &TRM_Menue::ThresholdEditExit);
  connect(thresholdOk, &QPushButton::clicked, this, &TRM_Menue::ThresholdOkClick);
  thresholdPanel_->hide();
  layout->addWidget(thresholdPanel_);

  // Any typed whole number goes to the data set, which refuses what it cannot hold.
  layout->addWidget(addWeightsPanel(central, std::numeric_limits<int>::max(), 0));

  splitGroup_ = new QGroupBox("Split results", central);
  splitGroup_->setObjectName("SplitGroup");
  auto* sl = new QFormLayout(splitGroup_);
  roundEdit_ = new QLineEdit(splitGroup_);
  roundEdit_->setObjectName("RoundEdit");
  roundEdit_->setReadOnly(true);
  sl->addRow("Round", roundEdit_);
  siteEdit_ = new QLineEdit(splitGroup_);
  siteEdit_->setObjectName("SiteEdit");
  siteEdit_->setReadOnly(true);
  sl->addRow("Splitting site", siteEdit_);
  splitGroup_->hide();
  layout->addWidget(splitGroup_);

  // Builds a hidden group holding a label and a gauge, hands both back through the reference
  // parameters and adds the group to the layout, so both progress groups are built alike.
  const auto progressGroup = [&](const char* title, const char* name, const char* label,
                                 QLabel*& labelOut, QProgressBar*& gauge) {
    auto* g = new QGroupBox(title, central);
    g->setObjectName(name);
    auto* gl = new QVBoxLayout(g);
    labelOut = new QLabel(label, g);
    gauge = new QProgressBar(g);
    gl->addWidget(labelOut);
    gl->addWidget(gauge);
    g->hide();
    layout->addWidget(g);
    return g;
  };
  medianGroup_ = progressGroup("Median network generation", "MedianGroup",
                               "Median vectors generated so far: 0", medianLabel_, medianGauge_);
  linksGroup_ = progressGroup("Calculation of final links", "LinksGroup",
                              "Links generated so far: 0", linksLabel_, linksGauge_);
  layout->addStretch();
  setCentralWidget(central);

  // Parameters and Calculation stay disabled until Open1Click has loaded a data set with n_ > 0.
  parametersMenu_->menuAction()->setEnabled(false);
  calculateAction_->setEnabled(false);
  calcform::ScaleWindow(*this, 640, 480);
}

TRM_Menue::~TRM_Menue() = default;

// Turns every menu, Calculation and Exit on or off together; a caller that needs Exit during a run
// enables it again afterwards.
void TRM_Menue::setMenusEnabled(bool enabled) {
  for (QMenu* m : {fileMenu_, parametersMenu_, helpMenu_}) m->menuAction()->setEnabled(enabled);
  calculateAction_->setEnabled(enabled);
  exitAction_->setEnabled(enabled);
}

// Options, the links check box and the threshold caption are reset before the dialog, so they are
// back at their defaults even when the open is then cancelled.
void TRM_Menue::Open1Click() {
  frequencyAction_->setText(FrequencyInactive);
  options_ = TRMOptions();
  generateLinks_->setChecked(true);
  // With n_ at zero, Calculation1Click returns at once until a data set loads.
  n_ = 0;
  thresholdAction_->setText(
      Q("Change reduction threshold (currently " + GeneralThreshold(options_.Threshold) + ")"));
  FileDialogRequest request;
  request.title = "Open data file";
  request.filter = OpenFilter;
  const auto chosen = dialogs().openFileName(request);
  if (!chosen) return;
  // An empty result ends the open here without loading anything.
  const auto name = calcform::ImportedRdfName(*chosen, true);
  if (!name) return;
  // A failed load closes the whole window instead of leaving it open without data.
  if (!loadDataSet(*name, [&](Trdf_DataSet& data) { return LoadRMDataSet(data, *name, true); })) {
    close();
    return;
  }
  // A data set with no sequences leaves Parameters and Calculation disabled.
  parametersMenu_->menuAction()->setEnabled(n_ > 0);
  calculateAction_->setEnabled(n_ > 0);
}

void TRM_Menue::Weighting1Click() { showWeights(); }

// All menus, Exit included, are disabled while the panel is open, so its OK button is the way
// back.
void TRM_Menue::Threshold1Click() {
  setMenusEnabled(false);
  thresholdEdit_->setText(Q(FixedThreshold(options_.Threshold)));
  generateLinks_->setChecked(options_.GenerateLinks);
  thresholdPanel_->show();
}

// Example: '3.5' stores 3.5, while '-1' or 'abc' keeps the old value. Either way the edit and the
// menu caption are rewritten from the stored value, so they never show refused text.
void TRM_Menue::ThresholdEditExit() {
  bool ok = false;
  const double v = thresholdEdit_->text().trimmed().toDouble(&ok);
  // A text that is no threshold keeps the previous value.
  if (ok && v >= 0) options_.Threshold = v;
  thresholdEdit_->setText(Q(FixedThreshold(options_.Threshold)));
  thresholdAction_->setText(
      Q("Change reduction threshold (currently " + FixedThreshold(options_.Threshold) + ")"));
}

void TRM_Menue::ThresholdOkClick() {
  ThresholdEditExit();  // leaving the edit for the button stores its value first
  setMenusEnabled(true);
  thresholdPanel_->hide();
  // The check box is read only here, so toggling it changes nothing until OK is pressed.
  options_.GenerateLinks = generateLinks_->isChecked();
}

void TRM_Menue::Frequency1Click() {
  // Each click flips the flag and rewrites the caption to match it.
  options_.FrequencyCriterion = !options_.FrequencyCriterion;
  frequencyAction_->setText(options_.FrequencyCriterion ? FrequencyActive : FrequencyInactive);
}

void TRM_Menue::Calculation1Click() {
  // Returns at once without data, with an empty data set, or while a run is going, so a second
  // click cannot start a nested run.
  if (!data_ || n_ == 0 || calculating_) return;
  setMenusEnabled(false);
  // Exit stays: while the calculation runs it offers to stop it.
  exitAction_->setEnabled(true);
  splitGroup_->show();
  // The calculation runs in this thread through runStoppable, and the Progress observer lives only
  // for the length of the run.
  runStoppable([this] {
    Progress progress(*this);
    RunReducedMedian(*data_, options_, fileName_, &progress);
  });
  // Once the run returns, whether finished or stopped, the flag is cleared and the window closes.
  calculating_ = false;
  close();
}
