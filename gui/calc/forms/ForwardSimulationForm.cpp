/*
 * A window that sets up a forward population simulation, runs it and draws its progress.
 * Parameters come from spin boxes and an event table. The start population is either loaded from
 * an .fsi or .rdf file or generated from haplotype counts, split equally or taken from the
 * frequency grid. Start hides the parameter group, shows the display, builds a TForwardSimulation
 * and runs it on the GUI thread; its callback redraws both images, lets events run and stops the
 * run once abort_ is set. running_ blocks the buttons during a run, and closing during a run sets
 * abort_, after which the window closes itself once Run has returned. filling_ keeps the grid's
 * change handler from reacting to cells the code writes itself.
 */
#include "ForwardSimulationForm.h"

#include "Dialogs.h"
#include "FormScaling.h"
#include "SimulationTree.h"
#include "UHelp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

namespace {

// The window's design client size, passed to ScaleForm to size it for the screen.
constexpr int DesignClientWidth = 1016;
constexpr int DesignClientHeight = 690;
// The sizes of the two images the display shows, population-size plot first, then the tree.
constexpr int PlotWidth = 480;
constexpr int PlotHeight = 300;
constexpr int TreeWidth = 480;
constexpr int TreeHeight = 560;

QColor Blue() { return QColor(0, 0, 255); }

// The digits of a cell (at most 10), as a count; nothing without any digit or beyond the limit.
std::optional<long long> CellDigits(const QString& text) {
  std::string digits;
  for (const QChar c : text)
    if (c.isDigit() && digits.size() < 10) digits += static_cast<char>(c.toLatin1());
  if (digits.empty()) return std::nullopt;
  return std::stoll(digits);
}

// Unlike CellDigits, the whole trimmed text must parse as an int: " 12 " gives 12, while "12a" or
// a missing cell gives nothing. Negative values pass here and are left to CheckSimEvents.
std::optional<int> CellInteger(const QTableWidgetItem* item) {
  if (item == nullptr) return std::nullopt;
  bool ok = false;
  const int value = item->text().trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

// The axes sit at x = 50 and y = h - 50. Generations map onto x from 50 to w - 30 and sizes onto y
// from h - 50 up to 30. The vertical caption is drawn one letter per line.
void DrawPopulationSizePlot(QImage& image, const std::vector<int>& sizes, int generations) {
  const int w = image.width();
  const int h = image.height();
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(QPen(Qt::black, 3));
  p.drawLine(45, h - 50, w - 30, h - 50);
  p.drawLine(50, h - 45, 50, 30);
  QFont font = p.font();
  font.setPointSize(8);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(50, h - 45, w - 80, 20), Qt::AlignHCenter | Qt::AlignTop,
             QStringLiteral("Generation"));
  const QString individuals = QStringLiteral("Individuals");
  const int lineHeight = p.fontMetrics().height();
  // Centres the column of letters on the vertical axis's midpoint, (h - 50 + 30) / 2.
  const int top = (h - 50 + 30) / 2 - individuals.size() * lineHeight / 2;
  for (int i = 0; i < individuals.size(); ++i)
    p.drawText(QRect(2, top + i * lineHeight, 14, lineHeight), Qt::AlignCenter, individuals.mid(i, 1));
  p.drawText(QRect(40, h - 45, 30, 15), Qt::AlignLeft, QStringLiteral("0"));
  p.drawText(QRect(w - 80, h - 45, 60, 15), Qt::AlignRight, QString::number(generations));
  if (!sizes.empty()) {
    const auto [minIt, maxIt] = std::minmax_element(sizes.begin(), sizes.end());
    // lo is the smallest size brought down to a thousand and hi the largest brought up to one:
    // sizes 1234 to 5678 give 1.234 - 0.5 = 0.734, which RoundEven makes 1, so lo = 1000; and
    // 5.678 + 0.5 = 6.178, made 6, so hi = 6000.
    const int lo = RoundEven(*minIt / 1000.0 - 0.5) * 1000;
    int hi = RoundEven(*maxIt / 1000.0 + 0.5) * 1000;
    // Both ends can round to the same thousand (sizes of exactly 2000, say): keep a range.
    if (hi <= lo) hi = lo + 1000;
    p.drawText(QRect(16, h - 58, 32, 15), Qt::AlignRight, QString::number(lo));
    p.drawText(QRect(0, 22, 48, 15), Qt::AlignRight, QString::number(hi));
    // Taking max with 1 avoids dividing by zero for 0 generations. For example, with w = 480 and
    // 1000 generations, generation 500 lands at 50 + 400 * 0.5 = 250.
    const auto x = [&](int i) { return 50 + (w - 80) * static_cast<double>(i) / std::max(generations, 1); };
    const auto y = [&](int size) {
      // lo maps to h - 50 and hi to 30. With h = 300, lo = 1000 and hi = 6000, a size of 3500
      // lands at 250 - 2500 * 220 / 5000 = 140.
      return (h - 50) - (size - lo) * static_cast<double>((h - 50) - 30) / (hi - lo);
    };
    p.setPen(QPen(Blue(), 1));
    // Entry i counts as generation i; fewer than two sizes draw no curve.
    for (std::size_t i = 1; i < sizes.size(); ++i)
      p.drawLine(QPointF(x(static_cast<int>(i) - 1), y(sizes[i - 1])),
                 QPointF(x(static_cast<int>(i)), y(sizes[i])));
  }
  font.setPointSize(12);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 2, w, 24), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Population size"));
}

// Lays the haplotypes out with THaplotypeTree, shows one error box for each dropped link before
// drawing, then draws the links with the circles over them. Returns Build's result.
bool DrawHaplotypeTree(QImage& image, const TPopulation& population) {
  THaplotypeTree tree;
  const bool placed =
      tree.Build(population.Sequences(), population.Length(), image.width(), image.height());
  for (int i = 0; i < tree.DroppedLinks(); ++i)
    dialogs().showMessage(LinkInMoreThanTwoComponents, DialogKind::Error);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  for (const HaplotypeLink& link : tree.Tree()) {
    const THaplotype& a = tree.Haplotype(link.First);
    const THaplotype& b = tree.Haplotype(link.Second);
    p.drawLine(a.X, a.Y, b.X, b.Y);
  }
  // The diameter grows with the square root of a haplotype's share of the largest count, scaled to
  // 40 and clamped to 4..40: a count of 25 against a largest of 100 gives sqrt(0.25) * 40 = 20. A
  // count of 0 gives the smallest, yellow circle. max with 1 avoids dividing by zero when every
  // count is 0.
  const int largest = std::max(tree.LargestCount(), 1);
  for (const THaplotype& h : tree.Haplotypes()) {
    const int e = std::max(
        std::min(RoundEven(std::sqrt(static_cast<double>(h.Count) / largest) * 40), 40), 4);
    p.setBrush(h.Count > 0 ? Blue() : QColor(255, 255, 0));
    p.drawEllipse(QPointF(h.X, h.Y), e / 2.0, e / 2.0);
  }
  return placed;
}

// ---------------------------------------------------------------------------------------------

TFrmForwardSimulation::TFrmForwardSimulation(QWidget* parent, QSize screenSize)
    : QWidget(parent),
      popSizeImage_(PlotWidth, PlotHeight, QImage::Format_RGB32),
      treeImage_(TreeWidth, TreeHeight, QImage::Format_RGB32),
      screenSize_(screenSize) {
  setObjectName(QStringLiteral("FrmForwardSimulation"));
  setWindowTitle(QStringLiteral("Forward Simulation"));
  const QSize screen = ScreenSizeOr(screenSize);
  ScaleForm(*this, DesignClientWidth, DesignClientHeight,
            ComputeScreenScaling(screen.width(), screen.height()));
  popSizeImage_.fill(Qt::white);
  treeImage_.fill(Qt::white);

  auto* layout = new QVBoxLayout(this);
  ParameterGroup_ = new QGroupBox(QStringLiteral("Simulation parameters"), this);
  ParameterGroup_->setObjectName(QStringLiteral("ParameterGroup"));
  auto* columns = new QHBoxLayout(ParameterGroup_);

  auto* runBox = new QWidget(ParameterGroup_);
  auto* runForm = new QFormLayout(runBox);
  // The spin helper's arguments after the caption are the initial value, the minimum and the
  // maximum.
  SpinLength_ = spin("SpinLength", "Sequence length: ", 369, 1, 999, runBox, runForm);
  SpinYears_ = spin("SpinYears", "Mutation rate: One mutation every (years)", 20180, 100, 999999,
                    runBox, runForm);
  SpinPopulationGrowth_ = spin("SpinPopulationGrowth",
                               "Maximum population decrease/ increase per generation (individuals)",
                               50, 0, 1000, runBox, runForm);
  SpinSigma_ = spin("SpinSigma", "Sigma", 3, 1, 8, runBox, runForm);
  SpinGenerationDuration_ = spin("SpinGenerationDuration", "Average generation duration in years",
                                 20, 10, 40, runBox, runForm);
  SpinNumberGenerations_ =
      spin("SpinNumberGenerations", "Number of generations", 1000, 1, 9999, runBox, runForm);
  SpinRefresh_ = spin("SpinRefresh", "Refresh graphical display every (generations)", 5, 1, 20,
                      runBox, runForm);
  columns->addWidget(runBox);

  auto* eventBox = new QWidget(ParameterGroup_);
  auto* eventLayout = new QVBoxLayout(eventBox);
  auto* eventForm = new QFormLayout();
  SpinEventPopulationSize_ =
      spin("SpinEventPopulationSize", "Population size", 1000, 1, 999999, eventBox, eventForm);
  SpinEventStartGeneration_ =
      spin("SpinEventStartGeneration", "Start event at generation", 20, 1, 9999, eventBox, eventForm);
  SpinEventDuration_ = spin("SpinEventDuration", "Event duration", 5, 1, 99, eventBox, eventForm);
  eventLayout->addLayout(eventForm);
  auto* eventButtons = new QHBoxLayout();
  auto* add = new QPushButton(QStringLiteral("Add Event"), eventBox);
  add->setObjectName(QStringLiteral("BtnAddEvent"));
  connect(add, &QPushButton::clicked, this, &TFrmForwardSimulation::BtnAddEventClick);
  auto* remove = new QPushButton(QStringLiteral("Remove Event"), eventBox);
  remove->setObjectName(QStringLiteral("BtnRemoveEvent"));
  connect(remove, &QPushButton::clicked, this, &TFrmForwardSimulation::BtnRemoveEventClick);
  eventButtons->addWidget(add);
  eventButtons->addWidget(remove);
  eventLayout->addLayout(eventButtons);
  // Three columns in the field order of SimulationEvent (size, start, duration), which is how
  // readParameters reads them back.
  EventGrid_ = new QTableWidget(0, 3, eventBox);
  EventGrid_->setObjectName(QStringLiteral("EventGrid"));
  EventGrid_->setHorizontalHeaderLabels({QStringLiteral("Population size"),
                                         QStringLiteral("Start generation"),
                                         QStringLiteral("Event duration")});
  // Each column as wide as its caption, and the table as wide as its columns: no caption is cut.
  EventGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  EventGrid_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  EventGrid_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
  EventGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  EventGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  eventLayout->addWidget(EventGrid_, 1);
  columns->addWidget(eventBox);

  auto* startBox = new QWidget(ParameterGroup_);
  auto* startLayout = new QVBoxLayout(startBox);
  RadioLoad_ = new QRadioButton(QStringLiteral("Load from file"), startBox);
  RadioLoad_->setObjectName(QStringLiteral("RadioLoad"));
  RadioGenerate_ = new QRadioButton(QStringLiteral("Generate population"), startBox);
  RadioGenerate_->setObjectName(QStringLiteral("RadioGenerate"));
  // Generate starts checked, so the population specification box starts visible; the connection
  // further down hides it whenever Load is chosen.
  RadioGenerate_->setChecked(true);
  startLayout->addWidget(RadioLoad_);
  startLayout->addWidget(RadioGenerate_);
  PopulationSpecification_ = new QGroupBox(QStringLiteral("Population specification"), startBox);
  PopulationSpecification_->setObjectName(QStringLiteral("PopulationSpecification"));
  auto* specLayout = new QVBoxLayout(PopulationSpecification_);
  auto* specForm = new QFormLayout();
  SpinPopulationSize_ = spin("SpinPopulationSize", "Overall number of sequences", 1000, 1, 99999,
                             PopulationSpecification_, specForm);
  SpinPopulationHaplotypes_ = spin("SpinPopulationHaplotypes", "Number of haplotypes", 5, 1, 10,
                                   PopulationSpecification_, specForm);
  specLayout->addLayout(specForm);
  // The radio buttons of one box exclude each other; this pair has its own box.
  auto* distribution = new QWidget(PopulationSpecification_);
  auto* distributionLayout = new QVBoxLayout(distribution);
  RadioEqual_ = new QRadioButton(QStringLiteral("Equally distributed"), distribution);
  RadioEqual_->setObjectName(QStringLiteral("RadioEqual"));
  RadioEqual_->setChecked(true);
  RadioDescribed_ = new QRadioButton(QStringLiteral("Distribution as described"), distribution);
  RadioDescribed_->setObjectName(QStringLiteral("RadioDescribed"));
  distributionLayout->addWidget(RadioEqual_);
  distributionLayout->addWidget(RadioDescribed_);
  specLayout->addWidget(distribution);
  FrequencyGrid_ = new QTableWidget(0, 1, PopulationSpecification_);
  FrequencyGrid_->setObjectName(QStringLiteral("FrequencyGrid"));
  FrequencyGrid_->setHorizontalHeaderLabels({QStringLiteral("Frequency")});
  // The grid starts disabled and empty; it is filled only when "Distribution as described" is
  // chosen.
  FrequencyGrid_->setEnabled(false);
  specLayout->addWidget(FrequencyGrid_, 1);
  startLayout->addWidget(PopulationSpecification_, 1);
  columns->addWidget(startBox);
  // The specification box's visibility follows RadioGenerate_, so it is hidden while loading from
  // file.
  connect(RadioGenerate_, &QRadioButton::toggled, PopulationSpecification_, &QWidget::setVisible);
  connect(RadioDescribed_, &QRadioButton::toggled, this, [this](bool on) {
    FrequencyGrid_->setEnabled(on);
    if (on) fillFrequencyGrid();
  });
  // Changing the number of haplotypes refills the grid with equal counts in described mode,
  // discarding any typed frequencies.
  connect(SpinPopulationHaplotypes_, &QSpinBox::valueChanged, this, [this] {
    if (RadioDescribed_->isChecked()) fillFrequencyGrid();
  });
  // itemChanged also fires for every setItem the code performs, which is why fillFrequencyGrid
  // sets filling_.
  connect(FrequencyGrid_, &QTableWidget::itemChanged, this,
          &TFrmForwardSimulation::frequencyCellChanged);
  layout->addWidget(ParameterGroup_, 1);

  DisplayGroup_ = new QGroupBox(QStringLiteral("Simulation display"), this);
  DisplayGroup_->setObjectName(QStringLiteral("DisplayGroup"));
  auto* display = new QHBoxLayout(DisplayGroup_);
  ImagePopSize_ = new QLabel(DisplayGroup_);
  ImagePopSize_->setObjectName(QStringLiteral("ImagePopSize"));
  ImageTreeView_ = new QLabel(DisplayGroup_);
  ImageTreeView_->setObjectName(QStringLiteral("ImageTreeView"));
  display->addWidget(ImagePopSize_, 0, Qt::AlignTop);
  display->addWidget(ImageTreeView_, 0, Qt::AlignTop);
  // The display stays hidden until a run starts.
  DisplayGroup_->hide();
  layout->addWidget(DisplayGroup_, 1);

  StatusLabel_ = new QLabel(this);
  StatusLabel_->setObjectName(QStringLiteral("StatusLabel"));
  layout->addWidget(StatusLabel_);
  auto* buttons = new QHBoxLayout();
  BtnStartSimulation_ = new QPushButton(QStringLiteral("Start simulation"), this);
  BtnStartSimulation_->setObjectName(QStringLiteral("BtnStartSimulation"));
  connect(BtnStartSimulation_, &QPushButton::clicked, this,
          &TFrmForwardSimulation::BtnStartSimulationClick);
  // After a run the display stands in the parameters' place; this brings them back for the next
  // run.
  BtnParameters_ = new QPushButton(QStringLiteral("Change parameters"), this);
  BtnParameters_->setObjectName(QStringLiteral("BtnParameters"));
  BtnParameters_->hide();
  connect(BtnParameters_, &QPushButton::clicked, this, &TFrmForwardSimulation::BtnParametersClick);
  BtnSaveSimulation_ = new QPushButton(QStringLiteral("Save simulation"), this);
  BtnSaveSimulation_->setObjectName(QStringLiteral("BtnSaveSimulation"));
  BtnSaveSimulation_->setEnabled(false);
  connect(BtnSaveSimulation_, &QPushButton::clicked, this,
          &TFrmForwardSimulation::BtnSaveSimulationClick);
  auto* exit = new QPushButton(QStringLiteral("Exit"), this);
  exit->setObjectName(QStringLiteral("BtnExit"));
  connect(exit, &QPushButton::clicked, this, &TFrmForwardSimulation::BtnExitClick);
  buttons->addWidget(BtnStartSimulation_);
  buttons->addWidget(BtnParameters_);
  buttons->addWidget(BtnSaveSimulation_);
  buttons->addStretch(1);
  buttons->addWidget(exit);
  layout->addLayout(buttons);
}

TFrmForwardSimulation::~TFrmForwardSimulation() = default;

QSpinBox* TFrmForwardSimulation::spin(const char* name, const char* label, int value, int lo, int hi,
                                      QWidget* parent, QFormLayout* layout) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(lo, hi);
  s->setValue(value);
  layout->addRow(QLatin1String(label), s);
  return s;
}

// EqualCounts splits the overall number over the haplotypes, and setRowCount drops the rows beyond
// the new count. filling_ makes frequencyCellChanged ignore the itemChanged signals that these
// setItem calls raise.
void TFrmForwardSimulation::fillFrequencyGrid() {
  filling_ = true;
  const int haplotypes = SpinPopulationHaplotypes_->value();
  const std::vector<int> counts = EqualCounts(SpinPopulationSize_->value(), haplotypes);
  FrequencyGrid_->setRowCount(haplotypes);
  for (int row = 0; row < haplotypes; ++row)
    FrequencyGrid_->setItem(row, 0,
                            new QTableWidgetItem(QString::number(counts[static_cast<std::size_t>(row)])));
  filling_ = false;
}

// A committed frequency cell: the overall number becomes the sum of the cells.
void TFrmForwardSimulation::frequencyCellChanged() {
  // Any cell that is missing, not an integer or negative shows the error and leaves the overall
  // number unchanged.
  if (filling_) return;
  // The sum is a long long, so many large cells cannot overflow before it is compared with the
  // spin box's maximum.
  long long sum = 0;
  for (int row = 0; row < FrequencyGrid_->rowCount(); ++row) {
    const QTableWidgetItem* item = FrequencyGrid_->item(row, 0);
    bool ok = false;
    const int value = item != nullptr ? item->text().trimmed().toInt(&ok) : 0;
    if (!ok || value < 0) {
      dialogs().showMessage(fsim_messages::FrequencyCell, DialogKind::Error);
      return;
    }
    sum += value;
  }
  // A sum above the spin box's maximum is not applied, so the spin box keeps its old value.
  if (sum != SpinPopulationSize_->value() && sum <= SpinPopulationSize_->maximum()) {
    filling_ = true;
    SpinPopulationSize_->setValue(static_cast<int>(sum));
    filling_ = false;
  }
}

// Reads the spin boxes into p and stops at the first message from CheckSimParameters. Every event
// row must then have three integer cells before CheckSimEvents checks them as a whole.
bool TFrmForwardSimulation::readParameters(TSimParameters& p, std::vector<SimulationEvent>& events) {
  p.SequenceLength = SpinLength_->value();
  p.YearsPerMutation = SpinYears_->value();
  p.Variation = SpinPopulationGrowth_->value();
  p.Sigma = SpinSigma_->value();
  p.GenerationDuration = SpinGenerationDuration_->value();
  p.Generations = SpinNumberGenerations_->value();
  p.Refresh = SpinRefresh_->value();
  if (const auto message = CheckSimParameters(p)) {
    dialogs().showMessage(*message, DialogKind::Error);
    return false;
  }
  events.clear();
  for (int row = 0; row < EventGrid_->rowCount(); ++row) {
    const auto size = CellInteger(EventGrid_->item(row, 0));
    const auto start = CellInteger(EventGrid_->item(row, 1));
    const auto duration = CellInteger(EventGrid_->item(row, 2));
    if (!size || !start || !duration) {
      dialogs().showMessage(fsim_messages::Events, DialogKind::Error);
      EventGrid_->setFocus();
      return false;
    }
    events.push_back(SimulationEvent{*size, *start, *duration});
  }
  if (const auto message = CheckSimEvents(events)) {
    dialogs().showMessage(*message, DialogKind::Error);
    EventGrid_->setFocus();
    return false;
  }
  return true;
}

// start_ is cleared first, so a declined dialog or a failed read leaves no population from an
// earlier run.
bool TFrmForwardSimulation::readStartPopulation() {
  start_.Individuals.clear();
  if (RadioLoad_->isChecked()) {
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "Simulation files (*.fsi)|*.fsi|RDF data set (*.rdf)|*.rdf";
    const std::optional<std::string> name = dialogs().openFileName(request);
    if (!name) return false;
    std::string extension;
    // Without a dot the extension stays empty, and the file is then read as .fsi.
    if (const std::size_t dot = ExtensionDotIndex(*name); dot < name->size())
      extension = name->substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only an "RDF" extension, in any letter case, is read as an RDF data set; every other
    // extension is read as .fsi.
    const bool read = extension == "RDF" ? ReadRdfPopulation(*name, start_)
                                         : ReadFsiFile(*name, start_);
    if (!read) return false;
    // A population that was read but is not compatible is cleared again, so start_ ends up empty
    // on every failing path.
    if (!CompatiblePopulation(start_)) {
      dialogs().showMessage(fsim_messages::Incompatible, DialogKind::Error);
      start_.Individuals.clear();
      return false;
    }
    return true;
  }
  const int haplotypes = SpinPopulationHaplotypes_->value();
  std::vector<int> counts;
  if (RadioEqual_->isChecked()) {
    counts = EqualCounts(SpinPopulationSize_->value(), haplotypes);
  } else {
    // Reads the first `haplotypes` rows; a missing cell, or a grid with fewer rows, fails.
    // CellDigits ignores non-digit characters, and a count above MaxSimulationIndividuals is
    // refused before it is cast to int.
    for (int row = 0; row < haplotypes; ++row) {
      const QTableWidgetItem* item = FrequencyGrid_->item(row, 0);
      const std::optional<long long> count =
          item != nullptr ? CellDigits(item->text()) : std::nullopt;
      if (!count || *count > MaxSimulationIndividuals) {
        dialogs().showMessage(fsim_messages::Frequencies, DialogKind::Error);
        FrequencyGrid_->setFocus();
        return false;
      }
      counts.push_back(static_cast<int>(*count));
    }
  }
  return GeneratePopulation(counts, start_);
}

// Called from the run's callback; each call redraws both images from the simulation's current
// state and updates the generation label.
void TFrmForwardSimulation::redraw() {
  DrawPopulationSizePlot(popSizeImage_, simulation_->Sizes(), simulation_->Parameters().Generations);
  ImagePopSize_->setPixmap(QPixmap::fromImage(popSizeImage_));
  // One message per redraw: a box per unplaced node would stop the run for each.
  if (!DrawHaplotypeTree(treeImage_, simulation_->Population()))
    dialogs().showMessage(fsim_messages::WrongCoordinates, DialogKind::Error);
  ImageTreeView_->setPixmap(QPixmap::fromImage(treeImage_));
  StatusLabel_->setText(QStringLiteral("Generation %1").arg(simulation_->Generation()));
}

void TFrmForwardSimulation::BtnStartSimulationClick() {
  if (running_) return;
  TSimParameters parameters;
  std::vector<SimulationEvent> events;
  // The || short-circuits, so the start population (and its file dialog) is read only once the
  // parameters have passed their checks.
  if (!readParameters(parameters, events) || !readStartPopulation()) return;

  ParameterGroup_->hide();
  DisplayGroup_->show();
  BtnParameters_->hide();
  // The window is fitted again because swapping the groups changes the layout's size.
  fitToScreen();
  BtnSaveSimulation_->setEnabled(false);
  BtnStartSimulation_->setEnabled(false);
  // seed_ when it is set, otherwise the system clock's tick count.
  const uint64_t seed =
      seed_.value_or(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  simulation_ = std::make_unique<TForwardSimulation>(parameters, std::move(events), start_, seed);
  running_ = true;
  abort_ = false;
  // Run blocks on the GUI thread. processEvents in the callback lets Exit and closing be handled,
  // and returning false ends the run. The generation argument is not used here; redraw reads it
  // from the simulation.
  simulation_->Run([this](int) {
    redraw();
    QCoreApplication::processEvents();
    return !abort_;
  });
  running_ = false;
  // abort_ can only have been set by closeEvent during the run.
  if (abort_) {
    // The window was closed during the run: close it now that the run has let go.
    close();
    return;
  }
  StatusLabel_->setText(QString::fromStdString(fsim_messages::Finished));
  dialogs().showMessage(fsim_messages::Finished, DialogKind::Information);
  // The display stays in the parameters' place: both together are taller than a small screen.
  BtnSaveSimulation_->setEnabled(true);
  BtnStartSimulation_->setEnabled(true);
  BtnParameters_->show();
}

void TFrmForwardSimulation::BtnParametersClick() {
  if (running_) return;
  DisplayGroup_->hide();
  ParameterGroup_->show();
  BtnParameters_->hide();
  fitToScreen();
}

// The layout is activated first so the size reflects the group just shown or hidden before
// KeepInsideScreen places the window.
void TFrmForwardSimulation::fitToScreen() {
  if (QLayout* l = layout()) l->activate();
  KeepInsideScreen(*this, screenSize_);
}

void TFrmForwardSimulation::BtnSaveSimulationClick() {
  if (!simulation_ || running_) return;
  FileDialogRequest request;
  request.title = "Save";
  request.filter = "Simulation files (*.fsi)|*.fsi";
  request.defaultExt = "fsi";
  std::optional<std::string> name = dialogs().saveFileName(request);
  if (!name) return;
  // The name gets the .fsi extension whatever the user typed.
  ForceFileExtension("fsi", *name);
  // A failed write returns without the success message.
  if (!WriteFsiFile(*name, simulation_->Population())) return;
  dialogs().showMessage(fsim_messages::Written, DialogKind::Information);
}

void TFrmForwardSimulation::BtnExitClick() { close(); }

void TFrmForwardSimulation::BtnAddEventClick() {
  const int row = EventGrid_->rowCount();
  EventGrid_->insertRow(row);
  int column = 0;
  // The new row copies the current values of the three event spin boxes, in column order.
  for (const QSpinBox* s : {SpinEventPopulationSize_, SpinEventStartGeneration_, SpinEventDuration_})
    EventGrid_->setItem(row, column++, new QTableWidgetItem(QString::number(s->value())));
}

void TFrmForwardSimulation::BtnRemoveEventClick() {
  // currentRow is -1 when no row is selected, and then nothing is removed.
  const int row = EventGrid_->currentRow();
  if (row >= 0 && row < EventGrid_->rowCount()) EventGrid_->removeRow(row);
}

void TFrmForwardSimulation::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run's loop still uses the window: it is stopped, and the window closes when it has
    // returned.
    if (!abort_ && dialogs().askYesNo(fsim_messages::StillRunning)) abort_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

// A top-level window with no parent that deletes itself when closed.
QWidget* CreateForwardSimulation() {
  auto* window = new TFrmForwardSimulation();
  window->setAttribute(Qt::WA_DeleteOnClose);
  return window;
}
