/*
 * Runs the main drawing window: it reads a network or diagram file, lays it out, lets the user
 * watch, pause and correct the step-by-step node placement, then edit, restyle, save, export and
 * print the drawing. A new file is read into a fresh diagram, and only when it is accepted are the
 * old layout and diagram released and the new one installed. .out and .sto files go through
 * `RunLayout`, which builds a `TGraphik_Programm` on the view's surface and a `TDrawEdges` driver
 * stepped by a timer; .dia and .fdi files go straight to `FinishDrawing`. `DisplayOptions` reads
 * the display controls, and `refreshButtonClick` repaints from them unless `suppressRepaint_`
 * (batched control updates) or `layingOut_` (a layout step running) is set. Mouse edits and the
 * undo copy live in `mouseEdit_`, and `DiagramSaved_` decides when open, exit and close must ask
 * about unsaved work.
 */
#include "Graphik_ProgrammForm.h"

#include "Dia_File.h"
#include "DiagramFormScaling.h"
#include "DiagramView.h"
#include "Dialogs.h"
#include "MenuItems.h"
#include "DlgLinkStyleForm.h"
#include "DlgMutationPropertiesForm.h"
#include "DlgSchemeColorForm.h"
#include "DlgTaxonNamePropertiesForm.h"
#include "DlgTaxonStyle_newForm.h"
#include "DrawEdgesThread.h"
#include "FdiFile.h"
#include "Graphik_PdfExport.h"
#include "Graphik_Programm.h"
#include "Graphik_StatisticsForm.h"
#include "Graphik_Taxon_infoForm.h"
#include "Graphik_WindowLogic.h"
#include "StyleDialogParts.h"
#include "UHelp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

#include <exception>

namespace {

constexpr int kImageWidth = 777;   // the drawing surface on the design screen
constexpr int kImageHeight = 553;
// The timer's pause between placement ticks, in milliseconds.
constexpr int kPlacementIntervalMs = 5;
// The time budget for one tick's placement steps, in milliseconds.
constexpr qint64 kPlacementSliceMs = 20;
// The number of ticks a network is spread over: 1000 nodes give 5 steps per tick, and under 400
// nodes give 1 step.
constexpr int kPlacementTicks = 200;
constexpr int kMinimumImageWidth = 200;  // the smallest surface a window too small still gets
constexpr int kMinimumImageHeight = 150;
constexpr int kColumnSlack = 8;  // beside the scroll bar, so the column needs no horizontal one
// White kept beyond the last circle or label of a drawing read from a file when the surface grows
// to hold it.
constexpr int kOpenedMargin = 10;

const char* const kWrongFormatMessage = "The chosen file has the wrong format or contains no data.";
const char* const kExitQuestion = "Do you really want to exit without saving?";
// Yes opens without saving, No saves first, Cancel keeps the diagram.
const char* const kOpenQuestion = "Do you really want to open another file without saving?";
const char* const kExportWarning =
    "Warning: To save your modifications it is required to save as *.dia or *.fdi format "
    "additionally.";

// A size field: changed with its arrows or by typing a value, which counts once it is confirmed
// with Enter or the field is left (not at every keystroke).
class TSizeSpin final : public QSpinBox {
public:
  // The value is set before any connection is made, so setting it starts no handler.
  TSizeSpin(const char* name, int minimum, int maximum, int value, QWidget* parent)
      : QSpinBox(parent) {
    setObjectName(QString::fromLatin1(name));
    setRange(minimum, maximum);
    setValue(value);
    setKeyboardTracking(false);
  }
};

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QCheckBox* MakeCheck(const char* name, const char* caption, bool checked, QWidget* parent) {
  auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setChecked(checked);
  return c;
}

// Maps Qt's mouse button onto the editor's three cases; the middle button and any other button
// become `Other`.
TMouseButton EditButton(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return TMouseButton::Left;
  if (button == Qt::RightButton) return TMouseButton::Right;
  return TMouseButton::Other;
}

}  // namespace

// Builds the window scaled to `screenSize`, limits it to the available screen, builds the menus
// and controls, fixes the control column's width and sizes the drawing surface to the room left.
// It then connects the view's mouse signals and the placement timer, and shows the empty state. An
// invalid `screenSize` falls back to the primary screen's available area.
TGraphik_Menue::TGraphik_Menue(QWidget* parent, QSize screenSize)
    : QMainWindow(parent, Qt::Window), caller_(parent), screenSize_(screenSize) {
  setObjectName(QStringLiteral("Graphik_Menue"));
  setWindowTitle(QStringLiteral("Draw Network"));
  setAttribute(Qt::WA_DeleteOnClose);

  // Scales the window from its 1016 × 734 design size to the screen; the returned scaling is
  // reused for the drawing surface and the column width.
  const ScreenScaling s = ScaleDiagramForm(*this, QSize(1016, 734), screenSize);
  // Never larger than the screen leaves room for.
  QSize available = screenSize;
  if (!available.isValid())
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      available = screen->availableGeometry().size();
  if (available.isValid()) resize(size().boundedTo(available));
  buildMenus();
  buildControls(ScaledLength(kImageWidth, s), ScaledLength(kImageHeight, s));
  // The column of controls keeps its designed width (wider when its contents need it); the
  // drawing surface takes the rest of the window.
  if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("ControlsScrollArea"))) {
    // Measured with the fonts and margins the style gives the controls when they are shown.
    scroll->widget()->ensurePolished();
    for (QWidget* child : scroll->widget()->findChildren<QWidget*>()) child->ensurePolished();
    // The column is at least the scaled design width (1016 − 777 = 239 before scaling), or wider
    // when its contents, a vertical scroll bar and the slack need more.
    controlsWidth_ = std::max(ScaledLength(1016 - kImageWidth, s),
                              scroll->widget()->sizeHint().width() +
                                  style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kColumnSlack);
    // Its width is kept whatever the window's size: the height scrolls, no caption is cut.
    scroll->setFixedWidth(controlsWidth_);
  }
  // Needs `controlsWidth_`, so it must follow the measurement above.
  FitSurfaceToWindow();
  connect(Image1_, &TDiagramView::moved, this, &TGraphik_Menue::PictureMoved);
  connect(Image1_, &TDiagramView::mousePressed, this, &TGraphik_Menue::Image1MouseDown);
  connect(Image1_, &TDiagramView::mouseMoved, this, &TGraphik_Menue::Image1MouseMove);
  connect(Image1_, &TDiagramView::mouseReleased, this, &TGraphik_Menue::Image1MouseUp);
  connect(Image1_, &TDiagramView::doubleClicked, this, &TGraphik_Menue::Image1DblClick);

  placementTimer_.setObjectName(QStringLiteral("PlacementTimer"));
  placementTimer_.setInterval(kPlacementIntervalMs);
  connect(&placementTimer_, &QTimer::timeout, this, &TGraphik_Menue::PlacementTick);

  // Everything but the menu is hidden until a diagram is opened.
  ShowEmpty();
}

// `ReleaseDiagram` also tells the statistics and taxon-information windows to drop this diagram
// and window before the diagram is destroyed.
TGraphik_Menue::~TGraphik_Menue() { ReleaseDiagram(); }

void TGraphik_Menue::buildMenus() {
  File1_ = menuBar()->addMenu(QStringLiteral("&File"));
  File1_->setObjectName(QStringLiteral("File1"));
  File1_->menuAction()->setObjectName(QStringLiteral("File1Action"));
  // Adds a named menu item whose action calls `handler` on this window.
  const auto item = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
    return AddMenuItem(this, menu, name, QString::fromLatin1(caption), handler);
  };
  Open21_ = item(File1_, "Open21", "&Open", &TGraphik_Menue::Open21Click);
  Save1_ = item(File1_, "Save1", "&Save", &TGraphik_Menue::Save1Click);
  Print1_ = item(File1_, "Print1", "&Print", &TGraphik_Menue::Print1Click);
  Printersetup1_ = item(File1_, "Printersetup1", "P&rinter setup",
                        &TGraphik_Menue::Printersetup1Click);
  Exit1_ = item(nullptr, "Exit1", "&Exit", &TGraphik_Menue::Exit1Click);
  // Save and Print stay off until `FinishDrawing` enables them for a finished drawing.
  Save1_->setEnabled(false);
  Print1_->setEnabled(false);
}

// Builds the central row: the scrolled drawing area with stretch 1 on the left, and the scrolled
// column of control groups on the right. The Shortest Trees box and every repainting control are
// connected to `refreshButtonClick`.
void TGraphik_Menue::buildControls(int imageWidth, int imageHeight) {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);  // the surface takes exactly the room beside the column

  // The drawing scrolls within the room beside the controls when it grew past it (the finishing
  // step lets a crowded network grow so that nothing lies on top of anything).
  DiagramArea_ = new QScrollArea(central);
  DiagramArea_->setObjectName(QStringLiteral("DiagramScrollArea"));
  DiagramArea_->setFrameShape(QFrame::NoFrame);
  // Not resizable, so the view keeps the surface's own size and the area scrolls over it instead
  // of stretching it.
  DiagramArea_->setWidgetResizable(false);
  DiagramArea_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  Image1_ = new TDiagramView(QSize(imageWidth, imageHeight), DiagramArea_);
  DiagramArea_->setWidget(Image1_);
  // Never a floor under the window's size: a window smaller than the drawing scrolls over it, so
  // the window fits any screen.
  DiagramArea_->setMinimumSize(kMinimumImageWidth, kMinimumImageHeight);
  DiagramArea_->resize(imageWidth, imageHeight);
  row->addWidget(DiagramArea_, 1);

  // The controls beside the picture scroll when the screen is too low for all of them, so the
  // window never grows past the screen and every control stays reachable.
  auto* scroll = new QScrollArea(central);
  scroll->setObjectName(QStringLiteral("ControlsScrollArea"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* controls = new QWidget(scroll);
  controls->setObjectName(QStringLiteral("Controls"));
  scroll->setWidget(controls);
  row->addWidget(scroll, 0);
  // From here on, new widgets are children of the scrolled column rather than of the central
  // widget.
  central = controls;
  auto* panel = new QVBoxLayout(controls);

  // Display parameters: every change repaints.
  DisplayParameters_ = new QGroupBox(QStringLiteral("Display parameters"), central);
  DisplayParameters_->setObjectName(QStringLiteral("DisplayParameters"));
  auto* display = new QGridLayout(DisplayParameters_);
  NodesProportional_ = MakeCheck("NodesProportional", "Nodes proportional to frequencies", false,
                                 DisplayParameters_);
  OnlyTorso_ = MakeCheck("OnlyTorso", "Display only torso", false, DisplayParameters_);
  MutatedPositions_ =
      MakeCheck("MutatedPositions", "Display mutated positions", false, DisplayParameters_);
  NodeNames_ = MakeCheck("NodeNames", "Display node names", false, DisplayParameters_);
  Medianvectors_ = MakeCheck("Medianvectors", "Show median vectors", true, DisplayParameters_);
  MedianvectorNames_ =
      MakeCheck("MedianvectorNames", "Display median vector names", true, DisplayParameters_);
  int r = 0;
  for (QCheckBox* c : {NodesProportional_, OnlyTorso_, MutatedPositions_, NodeNames_,
                       Medianvectors_, MedianvectorNames_}) {
    // Each check box spans both grid columns, and every toggle repaints.
    display->addWidget(c, r++, 0, 1, 2);
    connect(c, &QCheckBox::toggled, this, &TGraphik_Menue::refreshButtonClick);
  }
  TaxCircMinSizeSpin_ = new TSizeSpin("TaxCircMinSizeSpin", 3, 10, 4, DisplayParameters_);
  TaxCircMaxSizeSpin_ = new TSizeSpin("TaxCircMaxSizeSpin", 10, 100, 50, DisplayParameters_);
  MedCircRadSpin_ = new TSizeSpin("MedCircRadSpin", 3, 7, 3, DisplayParameters_);
  FontSizeSpin_ = new TSizeSpin("FontSizeSpin", 0, 20, 6, DisplayParameters_);
  const std::pair<const char*, QSpinBox*> spins[] = {{"Minimum node size", TaxCircMinSizeSpin_},
                                                     {"Maximum node size", TaxCircMaxSizeSpin_},
                                                     {"Node size (pixels)", MedCircRadSpin_},
                                                     {"Font size ", FontSizeSpin_}};
  for (const auto& [caption, spin] : spins) {
    display->addWidget(new QLabel(QString::fromLatin1(caption), DisplayParameters_), r, 0);
    display->addWidget(spin, r++, 1);
    // The font-size spin does not merely repaint: its value is written into the diagram's label
    // heights by `FontSizeSpinChange`.
    if (spin != FontSizeSpin_)
      connect(spin, &QSpinBox::valueChanged, this, &TGraphik_Menue::refreshButtonClick);
  }
  connect(FontSizeSpin_, &QSpinBox::valueChanged, this, &TGraphik_Menue::FontSizeSpinChange);
  refreshButton_ = MakeButton("refreshButton", QStringLiteral("Refresh"), DisplayParameters_);
  connect(refreshButton_, &QPushButton::clicked, this, &TGraphik_Menue::refreshButtonClick);
  display->addWidget(refreshButton_, r++, 0, 1, 2);
  panel->addWidget(DisplayParameters_);

  LblColorScheme_ = new QLabel(QStringLiteral("Color scheme"), central);
  LblColorScheme_->setObjectName(QStringLiteral("LblColorScheme"));
  CmbColorScheme_ = new QComboBox(central);
  CmbColorScheme_->setObjectName(QStringLiteral("CmbColorScheme"));
  CmbColorScheme_->addItem(QStringLiteral("None"));
  // `activated` is emitted only for a user's choice, so the `setCurrentIndex` calls in
  // `ShowActiveScheme` and `OpenFdi` do not reach the handler.
  connect(CmbColorScheme_, &QComboBox::activated, this, &TGraphik_Menue::CmbColorSchemeChange);
  panel->addWidget(LblColorScheme_);
  panel->addWidget(CmbColorScheme_);

  StatisticButton_ = MakeButton("StatisticButton", QStringLiteral("Statistics"), central);
  connect(StatisticButton_, &QPushButton::clicked, this, &TGraphik_Menue::StatisticButtonClick);
  panel->addWidget(StatisticButton_);

  // The view builds its own zoom and navigation groups; the window only places them in the column.
  ZoomGroup_ = Image1_->MakeZoomGroup(central);
  panel->addWidget(ZoomGroup_);
  NavigationGroup_ = Image1_->MakeNavigationGroup(central);
  panel->addWidget(NavigationGroup_);

  ShortestTrees_ = new TShortestTreesBox(
      {"Shortest Trees", "ShortestTrees", "Tree(s)", "Network", "Original Network", "<", ">"},
      central);
  connect(ShortestTrees_, &TShortestTreesBox::changed, this, &TGraphik_Menue::refreshButtonClick);
  panel->addWidget(ShortestTrees_);

  StopButton_ = MakeButton("StopButton", QStringLiteral("Pause"), central);
  EndCorrectionButton_ = MakeButton("EndCorrectionButton", QStringLiteral("Continue"), central);
  EndCorrectionButton_->setToolTip(QStringLiteral("End correction mode"));
  FinalizeButton_ = MakeButton("FinalizeButton", QStringLiteral("Finalise"), central);
  UndoButton_ = MakeButton("UndoButton", QStringLiteral("Undo"), central);
  // Enabled only once an edit has saved undo information.
  UndoButton_->setEnabled(false);
  connect(StopButton_, &QPushButton::clicked, this, &TGraphik_Menue::StopButtonClick);
  connect(EndCorrectionButton_, &QPushButton::clicked, this,
          &TGraphik_Menue::EndCorrectionButtonClick);
  connect(FinalizeButton_, &QPushButton::clicked, this, &TGraphik_Menue::FinalizeButtonClick);
  connect(UndoButton_, &QPushButton::clicked, this, &TGraphik_Menue::UndoButtonClick);
  for (QPushButton* b : {StopButton_, EndCorrectionButton_, FinalizeButton_, UndoButton_})
    panel->addWidget(b);

  HelpGroup_ = new QGroupBox(QStringLiteral("Help"), central);
  HelpGroup_->setObjectName(QStringLiteral("HelpGroup"));
  auto* help = new QGridLayout(HelpGroup_);
  const struct {
    const char* name;
    const char* caption;
    void (TGraphik_Menue::*handler)();
  } helpButtons[] = {
      {"HelpButton", "Help", &TGraphik_Menue::HelpButtonClick},
      {"BtnHelpMoveLink", "Move Link", &TGraphik_Menue::BtnHelpMoveLinkClick},
      {"BtnHelpMoveNode", "Move Node", &TGraphik_Menue::BtnHelpMoveNodeClick},
      {"BtnHelpNodeInfo", "Node Info", &TGraphik_Menue::BtnHelpNodeInfoClick},
      {"BtnHelpPieChart", "Pie Chart", &TGraphik_Menue::BtnHelpFormatClick},
      {"BtnHelpStyle", "Style", &TGraphik_Menue::BtnHelpFormatClick},
      {"BtnHelpColour", "Colour", &TGraphik_Menue::BtnHelpFormatClick},
  };
  int h = 0;
  for (const auto& b : helpButtons) {
    QPushButton* button = MakeButton(b.name, QString::fromLatin1(b.caption), HelpGroup_);
    connect(button, &QPushButton::clicked, this, b.handler);
    // Two buttons per grid row: h = 0..6 fill (0,0), (0,1), (1,0) … (3,0).
    help->addWidget(button, h / 2, h % 2);
    ++h;
  }
  panel->addWidget(HelpGroup_);
  panel->addStretch();
}

// Makes the surface fill the room beside the column and below the menu bar, at least 200 × 150. It
// does nothing while a layout or diagram exists. For example, a 1016 × 734 window with a 239-pixel
// column and a 22-pixel menu bar gives a 777 × 712 surface.
void TGraphik_Menue::FitSurfaceToWindow() {
  if (layout_ || diagram_) return;  // a drawing keeps the surface it was laid out on
  const QSize room(width() - controlsWidth_, height() - menuBar()->sizeHint().height());
  Image1_->SetSurfaceSize(room.expandedTo(QSize(kMinimumImageWidth, kMinimumImageHeight)));
}

void TGraphik_Menue::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FitSurfaceToWindow();
}

bool TGraphik_Menue::PlacementRunning() const { return placementTimer_.isActive(); }

// Builds the drawing options purely from the current state of the display controls.
TDrawOptions TGraphik_Menue::DisplayOptions() const {
  TDrawOptions o;
  o.ShowNodeNames = NodeNames_->isChecked();
  o.NodesProportional = NodesProportional_->isChecked();
  o.ShowOnlyTorso = OnlyTorso_->isChecked();
  o.ShowMedians = Medianvectors_->isChecked();
  o.ShowMedianNames = MedianvectorNames_->isChecked();
  o.ShowCharacters = MutatedPositions_->isChecked();
  o.MinRadius = TaxCircMinSizeSpin_->value();
  o.MaxRadius = TaxCircMaxSizeSpin_->value();
  o.MedRadius = MedCircRadSpin_->value();
  return o;
}

// The options of a finished drawing: names, proportional nodes and mutated positions on,
// torso-only off, which are the same boxes that `FinishDrawing` ticks.
TDrawOptions TGraphik_Menue::FinishedOptions() const {
  TDrawOptions o = DisplayOptions();
  o.ShowNodeNames = o.NodesProportional = o.ShowCharacters = true;
  o.ShowOnlyTorso = false;
  return o;
}

TDrawOptions TGraphik_Menue::StartOptions() const {
  // The two median vector switches are the user's: a new diagram keeps them as they are.
  TDrawOptions o = DisplayOptions();
  o.ShowOnlyTorso = o.NodesProportional = o.ShowNodeNames = o.ShowCharacters = false;
  // The same radii the three size spins start with in `buildControls`.
  o.MedRadius = 3;
  o.MaxRadius = 50;
  o.MinRadius = 4;
  return o;
}

// Hides the groups meant for a finished drawing and resets the display controls to the start
// options. Repaint is suppressed meanwhile, because each reset control would otherwise repaint on
// its own. It also clears the selection and the undo state and hides the colour-scheme combo.
void TGraphik_Menue::Initialize() {
  suppressRepaint_ = true;
  drawingGrowth_ = 1;
  // Undo too: the next file's layout has nothing to take back until an edit gives it something.
  for (QWidget* w : std::initializer_list<QWidget*>{DisplayParameters_, ZoomGroup_,
                                                    NavigationGroup_, StatisticButton_,
                                                    ShortestTrees_, HelpGroup_, UndoButton_})
    w->hide();
  const TDrawOptions start = StartOptions();
  OnlyTorso_->setChecked(start.ShowOnlyTorso);
  NodesProportional_->setChecked(start.NodesProportional);
  NodeNames_->setChecked(start.ShowNodeNames);
  MutatedPositions_->setChecked(start.ShowCharacters);
  ShortestTrees_->Choose(TShortestTreesBox::Choice::Complete);
  MedCircRadSpin_->setValue(start.MedRadius);
  TaxCircMaxSizeSpin_->setValue(start.MaxRadius);
  TaxCircMinSizeSpin_->setValue(start.MinRadius);
  suppressRepaint_ = false;
  // A new diagram: no selection, and an undo copy of the old nodes must never reach it.
  mouseEdit_.Reset();
  UndoButton_->setEnabled(false);
  CmbColorScheme_->hide();
  LblColorScheme_->hide();
  // Cleared so that `FinishDrawing` builds the scheme list for the next diagram, unless `OpenFdi`
  // has already filled it from the file.
  SchemesBuilt_ = false;
}

// ---- Opening -------------------------------------------------------------------------------

void TGraphik_Menue::Open21Click() {
  // Another file replaces the diagram: unsaved work is offered for saving first.
  if (!MayDiscardDiagram(kOpenQuestion, DialogButtons::YesNoCancel)) return;
  // Asks for the file name, reads it into a new diagram and, only once it is accepted, swaps it in
  // for the current one and dispatches on the file kind.
  FileDialogRequest request;
  request.title = "Open";
  request.filter = kOpenDiagramFilter;
  request.defaultExt = "sto";
  request.filterIndex = 3;  // "Steiner (MP) output (*.sto)"
  const std::optional<std::string> name = dialogs().openFileName(request);
  // A cancelled dialog keeps everything as it was.
  if (!name) return;
  // The file is read beside the drawing on the screen: a file that is refused leaves that drawing
  // as it was, with its controls, rather than a picture without them.
  const TDiagramFileKind kind = DiagramFileKind(*name);
  auto incoming = std::make_unique<TDrawNetwork_Diagramm>();
  // A display key the .fdi file lacks takes the value a new diagram starts with, not the one of
  // the drawing on the screen.
  TDrawOptions fdiOptions = StartOptions();
  if (!ReadDiagram(*incoming, kind, *name, fdiOptions)) return;

  // Re-enabled because `OpenNetwork` disables the complete-tree choice after reducing a network.
  ShortestTrees_->Button(TShortestTreesBox::Choice::Complete)->setEnabled(true);
  ShortestTrees_->Choose(TShortestTreesBox::Choice::Complete);
  // The old layout and diagram are released before `FitSurfaceToWindow`, which does nothing while
  // either exists; the new drawing then starts on a surface sized to the window.
  ReleaseLayout();
  ReleaseDiagram();
  FitSurfaceToWindow();
  Initialize();
  DiagramSaved_ = false;
  CurrentFileName_ = *name;
  // The view stays disabled until layout or `FinishDrawing` enables it.
  Image1_->setEnabled(false);
  diagram_ = std::move(incoming);
  Image1_->SetDiagram(diagram_.get());

  switch (kind) {
    case TDiagramFileKind::Out: OpenNetwork(false); break;
    case TDiagramFileKind::Sto: OpenNetwork(true); break;
    case TDiagramFileKind::Dia: OpenDia(); break;
    case TDiagramFileKind::Fdi: OpenFdi(fdiOptions); break;
  }
}

// Reads `name` into `diagram` with the reader for `kind` and returns whether it may be used. A
// failure shows its own message, except where the reader has already named the faulty line.
// `fdiOptions` is passed only to the .fdi reader.
bool TGraphik_Menue::ReadDiagram(TDrawNetwork_Diagramm& diagram, TDiagramFileKind kind,
                                 const std::string& name, TDrawOptions& fdiOptions) {
  std::string error;
  switch (kind) {
    case TDiagramFileKind::Out:
    case TDiagramFileKind::Sto: {
      const bool read = kind == TDiagramFileKind::Sto ? LoadStoFile(diagram, name, &error)
                                                      : LoadOutFile(diagram, name, &error);
      // Reading alone is not enough for .out and .sto files: the network needs at least one node
      // and one link.
      if (read && diagram.NodeCount() > 0 && diagram.LinkCount() > 0) return true;
      // The reader's reason names the line, so that the file can be mended.
      dialogs().showMessage(error.empty() ? std::string(kWrongFormatMessage)
                                          : std::string(kWrongFormatMessage) + "\n" + error,
                            DialogKind::Error);
      return false;
    }
    // A refusal that names the line to mend says all there is to say.
    case TDiagramFileKind::Dia: {
      bool namesLine = false;
      if (LoadDiaFile(diagram, name, &namesLine)) return true;
      if (!namesLine)
        dialogs().showMessage("An error occurred. Please contact Movrel for help.", DialogKind::Error);
      return false;
    }
    case TDiagramFileKind::Fdi: {
      bool namesLine = false;
      if (ReadFdiFile(diagram, name, fdiOptions, &namesLine)) return true;
      if (!namesLine)
        dialogs().showMessage("An error occurred while loading the diagram. Please contact Movrel for help.",
                              DialogKind::Error);
      return false;
    }
  }
  // Reached only for a `kind` outside the four cases.
  return false;
}

// Sets both the image centre and the diagram centre to the middle of the surface, applies the
// default styles and optionally reduces an .sto network before laying it out. The reduction
// question is asked only when the file holds a Steiner network.
void TGraphik_Menue::OpenNetwork(bool sto) {
  const TIntPoint centre{RoundEven(Image1_->width() / 2.0), RoundEven(Image1_->height() / 2.0)};
  diagram_->ImageCenter = centre;
  diagram_->DiagramCenter = centre;
  ApplyDefaultStyles(*diagram_);
  if (sto && !diagram_->SteinerNetwork.empty() &&
      dialogs().askYesNo(FreeStandingNetworkQuestion())) {
    ReduceToSteinerNetwork(*diagram_);
    ShortestTrees_->Choose(TShortestTreesBox::Choice::Network);
    // After reduction the complete network is gone, so its choice is disabled; `Open21Click`
    // enables it again for the next file.
    ShortestTrees_->Button(TShortestTreesBox::Choice::Complete)->setEnabled(false);
  } else if (sto) {
    // The original network, within which the shortest trees are to be seen.
    HighlightShortestTrees(*diagram_);
  }
  diagram_->NumberTorsoParts();
  RunLayout();
}

// The File menu and Exit are disabled while the layout runs. `layingOut_` is set around
// `zeichnung_New`, so no repaint and no reset can enter it. On success, a placement driver is
// created and the user is either given correction mode or placement starts at once.
void TGraphik_Menue::RunLayout() {
  File1_->menuAction()->setEnabled(false);
  Exit1_->setEnabled(false);
  layout_ = std::make_unique<TGraphik_Programm>(*diagram_, Image1_->Surface());
  // Each layout paint updates the view so the user sees the drawing grow.
  layout_->OnPainted = [this] { Image1_->update(); };
  layingOut_ = true;
  const bool laidOut = layout_->zeichnung_New();
  layingOut_ = false;
  if (!laidOut) {
    // The drawing before is gone already: the window goes back to its empty state.
    ReleaseDiagram();
    ShowEmpty();
    dialogs().showMessage(kWrongFormatMessage, DialogKind::Error);
    return;
  }
  // The layout's scale is copied so that zooming can adjust it later.
  UnitLength_ = layout_->UnitLength;
  placementDone_ = false;
  PlacementDriver_ = std::make_unique<TDrawEdges>(*layout_);
  Image1_->setEnabled(true);
  Image1_->setToolTip(QStringLiteral("Click on any link to rotate"));
  if (AskModifyTorso()) {
    // Correction mode: the user may move torso nodes before the rest is placed.
    ZoomGroup_->show();
    NavigationGroup_->show();
    EndCorrectionButton_->show();
    EndCorrectionButton_->setEnabled(true);
  } else {
    EndCorrectionButtonClick();
  }
}

// Resets the controls, hides the placement buttons, paints an empty surface and resizes it to the
// window. It is called only when no layout or diagram is held, so the resize takes effect; the
// File menu and Exit are available again.
void TGraphik_Menue::ShowEmpty() {
  Initialize();
  for (QWidget* w : std::initializer_list<QWidget*>{StopButton_, EndCorrectionButton_,
                                                    FinalizeButton_})
    w->hide();
  Image1_->setEnabled(false);
  Image1_->setToolTip(QString());
  Image1_->Paint(nullptr, DisplayOptions());
  FitSurfaceToWindow();
  Save1_->setEnabled(false);
  Print1_->setEnabled(false);
  File1_->menuAction()->setEnabled(true);
  Exit1_->setEnabled(true);
}

// A .dia file is already laid out: it gets torso numbers and default styles and goes straight to
// the finished state.
void TGraphik_Menue::OpenDia() {
  diagram_->NumberTorsoParts();
  ApplyDefaultStyles(*diagram_);
  FinishDrawing();
  refreshButtonClick();
}

// Installs the colour schemes stored in the file and marks them built, so `FinishDrawing` does not
// rebuild them. After the finished-state defaults, the file's display options are applied with
// repaint suppressed, followed by one repaint. The surface is then grown if the drawing needs more
// room.
void TGraphik_Menue::OpenFdi(const TDrawOptions& options) {
  if (!diagram_->ColorSchemes.empty()) {
    SchemesBuilt_ = true;
    CmbColorScheme_->clear();
    CmbColorScheme_->addItem(QStringLiteral("None"));
    int active = 0;
    for (const SchemeType& scheme : diagram_->ColorSchemes) {
      CmbColorScheme_->addItem(QString::fromStdString(scheme.SchemeName));
      // Combo indices are scheme indices plus one, because "None" sits at 0; the last active
      // scheme wins.
      if (scheme.SchemeActive) active = CmbColorScheme_->count() - 1;
    }
    CmbColorScheme_->setCurrentIndex(active);
  }
  FinishDrawing();
  suppressRepaint_ = true;
  TaxCircMinSizeSpin_->setValue(options.MinRadius);
  TaxCircMaxSizeSpin_->setValue(options.MaxRadius);
  MedCircRadSpin_->setValue(options.MedRadius);
  NodesProportional_->setChecked(options.NodesProportional);
  MutatedPositions_->setChecked(options.ShowCharacters);
  MedianvectorNames_->setChecked(options.ShowMedianNames);
  Medianvectors_->setChecked(options.ShowMedians);
  OnlyTorso_->setChecked(options.ShowOnlyTorso);
  NodeNames_->setChecked(options.ShowNodeNames);
  suppressRepaint_ = false;
  refreshButtonClick();
  HoldOpenedDrawing();
  // Just read from its file: nothing to save until it changes.
  DiagramSaved_ = true;
}

// Grows the surface when the opened drawing reaches past it, keeping `kOpenedMargin` pixels of
// white, up to the layout's largest growth. It then repaints on the new surface and scrolls to the
// most populated part. It does nothing when the drawn extent is unknown or the surface already
// holds it.
void TGraphik_Menue::HoldOpenedDrawing() {
  // Measured on the drawing just painted, whose labels now have their boxes.
  const std::optional<TNodeBox> drawn = DrawnExtent(*diagram_, DisplayOptions());
  if (!drawn) return;
  // The extent is in drawing coordinates; the image offsets move it onto the surface.
  const TNodeBox onSurface{drawn->MinX + diagram_->ImageOffsetX(),
                           drawn->MinY + diagram_->ImageOffsetY(),
                           drawn->MaxX + diagram_->ImageOffsetX(),
                           drawn->MaxY + diagram_->ImageOffsetY()};
  const QSize room = Image1_->Surface().size();
  const QSize surface = SurfaceToHold(room, onSurface, kOpenedMargin, TGraphik_Programm::MostDrawingGrowth);
  if (surface == room) return;
  Image1_->SetSurfaceSize(surface);
  refreshButtonClick();
  ShowMostOfDrawing();
}

// ---- Placement ------------------------------------------------------------------------------

void TGraphik_Menue::EndCorrectionButtonClick() {
  if (!diagram_ || !PlacementDriver_) return;
  ZoomGroup_->hide();
  NavigationGroup_->hide();
  EndCorrectionButton_->hide();
  UndoButton_->hide();
  UndoButton_->setEnabled(false);
  StopButton_->show();
  ClearSelectedLink();
  PlacementDriver_->Start();
  placementTimer_.start();
}

// Runs one placement tick. The timer is stopped while the steps run and restarted only when more
// remain, so ticks never overlap. When placement ends, it either finishes the drawing or returns
// to the paused controls, depending on whether the driver reports the drawing done.
void TGraphik_Menue::PlacementTick() {
  if (!PlacementDriver_) {
    placementTimer_.stop();
    return;
  }
  // A message shown inside a step runs a modal loop; the timer must not enter the step again and
  // the window must not go while the step runs.
  placementTimer_.stop();
  layingOut_ = true;
  // A share of the nodes per tick, so the user watches any network unfold in a few hundred
  // ticks, and never more than a slice of time, so a click on "Pause" waits one slice at most.
  QElapsedTimer slice;
  slice.start();
  // `NodeCount / 200` steps, at least 1, and cut short once 20 ms have passed: 1000 nodes give up
  // to 5 steps per tick.
  const int steps = diagram_ ? std::max(1, diagram_->NodeCount() / kPlacementTicks) : 1;
  bool more = PlacementDriver_->Step();
  for (int k = 1; more && k < steps && slice.elapsed() < kPlacementSliceMs; ++k) more = PlacementDriver_->Step();
  layingOut_ = false;
  if (more) {
    placementTimer_.start();
    return;
  }
  if (PlacementDriver_->DrawingDone()) {
    placementDone_ = true;
    EndCorrectionButton_->hide();
    StopButton_->hide();
    // With the drawing done, `StopButtonClick` takes its finishing branch rather than pausing.
    StopButtonClick();
  } else {
    // The driver stopped itself (a link naming no node): the user may correct and continue.
    ShowPausedControls();
  }
}

void TGraphik_Menue::ShowPausedControls() {
  EndCorrectionButton_->show();
  EndCorrectionButton_->setEnabled(true);
  UndoButton_->show();
  StopButton_->hide();
  ZoomGroup_->show();
  NavigationGroup_->show();
}

// Has two roles. While placement is unfinished, it pauses: the timer and driver stop and the
// correction controls appear. Once the drawing is done, the driver is released, the layout is
// spread when `finishingStep_` is set, and the finalise and view controls are shown.
void TGraphik_Menue::StopButtonClick() {
  if (!PlacementDriver_) return;
  if (!PlacementDriver_->DrawingDone()) {
    placementTimer_.stop();
    PlacementDriver_->Stop();
    ShowPausedControls();
    return;
  }
  placementTimer_.stop();
  PlacementDriver_.reset();
  // Room for the circles and names of the finished drawing, all of it on the surface.
  if (layout_ && finishingStep_) {
    const std::clock_t finishing = std::clock();
    layout_->SpreadForDrawing(FinishedOptions());
    // `std::clock` measures processor time, so this is CPU seconds spent spreading, not wall time.
    finishingSeconds_ = static_cast<double>(std::clock() - finishing) / CLOCKS_PER_SEC;
    UnitLength_ = layout_->UnitLength;
    drawingGrowth_ = layout_->DrawingGrowth;
    // A drawing grown past the window keeps the room it had; the view scrolls over the rest and
    // opens where it shows most of the network, not on the surface's corner.
    Image1_->FitToSurface();
    ShowMostOfDrawing();
  }
  FinalizeButton_->show();
  ZoomGroup_->show();
  NavigationGroup_->show();
  refreshButtonClick();
}

void TGraphik_Menue::FinalizeButtonClick() { FinishDrawing(); }

// Puts the window into the finished state. Names, proportional nodes and mutated positions are
// ticked and torso-only cleared, with repaint suppressed. Menus and finished-drawing controls are
// enabled, the tree box is set up for the diagram, the common font size is shown, and the scheme
// list is built when it is not yet built.
void TGraphik_Menue::FinishDrawing() {
  suppressRepaint_ = true;
  NodeNames_->setChecked(true);
  NodesProportional_->setChecked(true);
  MutatedPositions_->setChecked(true);
  OnlyTorso_->setChecked(false);
  suppressRepaint_ = false;
  DisplayParameters_->show();
  Print1_->setEnabled(true);
  File1_->menuAction()->setEnabled(true);
  Exit1_->setEnabled(true);
  Save1_->setEnabled(true);
  StatisticButton_->show();
  ZoomGroup_->show();
  NavigationGroup_->show();
  UndoButton_->show();
  UndoButton_->setEnabled(false);
  EndCorrectionButton_->hide();
  FinalizeButton_->hide();
  HelpGroup_->show();
  ShortestTrees_->Setup(diagram_.get());
  Image1_->setEnabled(true);
  ShowFontSize();
  refreshButtonClick();
  if (!SchemesBuilt_) BuildSchemes();
  ShowActiveScheme();
}

// Shows the single label height shared by all node and mutation labels, or 0. Heights 8 and 8 show
// 8; heights 8 and 10 show 0; no labels leaves −1, which is below the spin's minimum and becomes
// 0.
void TGraphik_Menue::ShowFontSize() {
  if (!diagram_) return;
  // The one height of every node and mutation label, or 0 for mixed sizes.
  int height = -1;
  const auto take = [&height](int h) {
    if (height == -1) height = h;
    else if (height != h) height = 0;
  };
  for (const TaxonType& t : diagram_->Taxa) take(t.NameHeight);
  for (const LinkType& l : diagram_->Links)
    for (const MutationType& m : l.Mutations) take(m.NameHeight);
  if (height < FontSizeSpin_->minimum() || height > FontSizeSpin_->maximum()) height = 0;
  // Showing the size applies nothing.
  const QSignalBlocker quiet(FontSizeSpin_);
  FontSizeSpin_->setValue(height);
}

// Rebuilds the diagram's colour schemes and lists them after "None"; without a diagram only "None"
// remains.
void TGraphik_Menue::BuildSchemes() {
  CmbColorScheme_->clear();
  CmbColorScheme_->addItem(QStringLiteral("None"));
  if (diagram_) {
    diagram_->BuildColorSchemes();
    for (const SchemeType& scheme : diagram_->ColorSchemes)
      CmbColorScheme_->addItem(QString::fromStdString(scheme.SchemeName));
  }
  SchemesBuilt_ = true;
}

// ---- Painting, zoom, navigation, trees ------------------------------------------------------

void TGraphik_Menue::refreshButtonClick() {
  if (!diagram_ || suppressRepaint_ || layingOut_) return;
  try {
    if (!ShortestTrees_->isHidden() && !ShortestTrees_->MarkChosen(*diagram_))
      ShowOriginalNetwork(*diagram_);
    Image1_->Paint(diagram_.get(), DisplayOptions());
  } catch (const std::exception&) {
    // A failed repaint leaves the previous picture; the next one starts afresh.
  }
}

// A value of 0 stands for mixed sizes and applies nothing; any positive value becomes the height
// of every taxon and mutation label.
void TGraphik_Menue::FontSizeSpinChange() {
  if (!diagram_ || FontSizeSpin_->value() <= 0) return;
  const int height = FontSizeSpin_->value();
  diagram_->SetTaxonNameHeight(0, height, true, true);
  diagram_->SetAllMutationNameHeights(height);
  MarkChanged();
  refreshButtonClick();
}

// Zoom or move notification from the view. For example, a unit length of 10 zoomed by 1.5 becomes
// 15, and the layout is kept on the same scale for any later step.
void TGraphik_Menue::PictureMoved(double factor) {
  if (factor != 1.0) {
    UnitLength_ *= factor;
    if (layout_) layout_->UnitLength = UnitLength_;
  }
  // Zoomed out far enough for the whole network to fit the view of a grown drawing: the view
  // takes all of it in at once.
  if (factor < 1.0) ShowWholeDrawingWhenItFits();
  refreshButtonClick();
}

// Scrolls so the whole network is in view, but only when `WholeNetworkView` finds that it fits the
// visible part.
void TGraphik_Menue::ShowWholeDrawingWhenItFits() {
  if (!diagram_) return;
  const std::optional<QPoint> corner = WholeNetworkView(*diagram_, VisibleSurface());
  if (!corner) return;
  DiagramArea_->horizontalScrollBar()->setValue(corner->x());
  DiagramArea_->verticalScrollBar()->setValue(corner->y());
}

const QImage& TGraphik_Menue::Surface() const { return Image1_->Surface(); }

QRect TGraphik_Menue::VisibleSurface() const { return Image1_->VisiblePart(); }

// Gives the share of the diagram's nodes within the visible part, or 0 without a diagram.
double TGraphik_Menue::ShareOfNodesInView() const {
  return diagram_ ? ShareOfNodesIn(*diagram_, VisibleSurface()) : 0;
}

// Scrolls so the viewport shows the part of the surface that `MostPopulatedView` picks for this
// diagram.
void TGraphik_Menue::ShowMostOfDrawing() {
  if (!diagram_) return;
  const QPoint corner = MostPopulatedView(*diagram_, Image1_->Surface().size(),
                                          DiagramArea_->viewport()->size());
  DiagramArea_->horizontalScrollBar()->setValue(corner.x());
  DiagramArea_->verticalScrollBar()->setValue(corner.y());
}

int TGraphik_Menue::CurrentTree() const { return ShortestTrees_->CurrentTree(); }

int TGraphik_Menue::ShiftStep() const { return Image1_->ShiftStep(); }

// ---- Styles and undo ------------------------------------------------------------------------

void TGraphik_Menue::ClearSelectedLink() {
  if (diagram_) mouseEdit_.Deselect(*diagram_);
}

// Stores the diagram's state in `mouseEdit_` and enables Undo.
void TGraphik_Menue::SaveUndoInformation() {
  if (!diagram_) return;
  mouseEdit_.SaveUndoInformation(*diagram_);
  UndoButton_->setEnabled(true);
}

void TGraphik_Menue::MarkChanged() { DiagramSaved_ = false; }

// Restores the saved state, then disables Undo, so a single undo is offered until the next edit
// saves again. The scheme combo is redisplayed because the restored state may hold another active
// scheme.
void TGraphik_Menue::UndoButtonClick() {
  if (!diagram_) return;
  mouseEdit_.Undo(*diagram_);
  MarkChanged();
  UndoButton_->setEnabled(false);
  ShowActiveScheme();
  refreshButtonClick();
}

// Selects the active scheme in the combo (its index plus one, or "None" when none is active) and
// hides the combo and its label when "None" is the only entry. The count check skips the selection
// when the combo lists fewer entries than the diagram has schemes.
void TGraphik_Menue::ShowActiveScheme() {
  int active = 0;
  if (diagram_)
    for (std::size_t i = 0; i < diagram_->ColorSchemes.size(); ++i)
      if (diagram_->ColorSchemes[i].SchemeActive) active = static_cast<int>(i) + 1;
  if (active < CmbColorScheme_->count()) CmbColorScheme_->setCurrentIndex(active);
  const bool schemes = CmbColorScheme_->count() > 1;
  CmbColorScheme_->setVisible(schemes);
  LblColorScheme_->setVisible(schemes);
}

void TGraphik_Menue::CmbColorSchemeChange() {
  if (!diagram_) return;
  // "None" switches every scheme off.
  if (CmbColorScheme_->currentIndex() <= 0) {
    // Saved first, so that Undo brings the scheme back.
    SaveUndoInformation();
    for (SchemeType& scheme : diagram_->ColorSchemes) scheme.SchemeActive = false;
    MarkChanged();
    refreshButtonClick();
    return;
  }
  ChooseColorScheme(CmbColorScheme_->currentText().toStdString());
  // A cancelled choice shows the scheme still in force.
  ShowActiveScheme();
}

// Opens the colour dialog for each scheme named `name` that has labels. An accepted dialog saves
// undo information, activates that scheme with the edited colours and repaints. `diagram_` is
// checked again after the modal loop, before it is used.
void TGraphik_Menue::ChooseColorScheme(const std::string& name) {
  for (std::size_t i = 0; diagram_ && i < diagram_->ColorSchemes.size(); ++i) {
    const SchemeType& scheme = diagram_->ColorSchemes[i];
    if (scheme.SchemeName != name || scheme.SchemeLabels.empty()) continue;
    TSchemeColorsDlg dialog(this);
    dialog.SetEditedSchemeColours(scheme.SchemeColors);
    dialog.SetEditedSchemeLabels(scheme.SchemeLabels);
    if (dialogs().runModal(dialog) != kModalOk || !diagram_) continue;
    SaveUndoInformation();
    ActivateScheme(*diagram_, static_cast<int>(i) + 1, dialog.EditedSchemeColours());
    MarkChanged();
    refreshButtonClick();
  }
}

// ---- Mouse editing --------------------------------------------------------------------------

void TGraphik_Menue::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                     int y) {
  if (!diagram_) return;
  const TMouseDownResult result = mouseEdit_.MouseDown(*diagram_, EditButton(button), x, y,
                                                       DisplayOptions(), TaxonInfoOpen());
  // The hint changes only while the first hint is still showing; once dragging has cleared the
  // tooltip, it stays empty.
  if (result.LinkSelected && !Image1_->toolTip().isEmpty())
    Image1_->setToolTip(QStringLiteral("Now click on attached node and drag"));
  if (result.Repaint) refreshButtonClick();
  const THitResult hit = mouseEdit_.Hit();
  switch (result.Style) {
    case TStyleRequest::LinkStyle: EditLinkStyle(hit.Index); break;
    case TStyleRequest::MutationStyle: EditMutationStyle(hit.Index, hit.Mutation); break;
    case TStyleRequest::TaxonStyle: EditTaxonStyle(hit.Index); break;
    case TStyleRequest::TaxonNameStyle: EditTaxonNameStyle(hit.Index); break;
    case TStyleRequest::None: break;
  }
}

// A move that changed the drawing marks it unsaved. A move that saved undo information makes Undo
// available.
void TGraphik_Menue::Image1MouseMove(Qt::KeyboardModifiers, int x, int y) {
  if (!diagram_) return;
  const TMouseMoveResult result = mouseEdit_.MouseMove(*diagram_, x, y);
  if (result.Rotating) Image1_->setToolTip(QString());
  if (result.UndoSaved) {
    UndoButton_->show();
    UndoButton_->setEnabled(true);
  }
  if (result.Repaint) {
    MarkChanged();  // a node moved or a side turned
    refreshButtonClick();
  }
}

void TGraphik_Menue::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (diagram_) mouseEdit_.MouseUp();
}

// Shows the information window for the double-clicked node beside that node on the screen. 0 means
// no node was hit; the node number is 1-based.
void TGraphik_Menue::Image1DblClick() {
  if (!diagram_) return;
  bool repaint = false;
  const int node = mouseEdit_.DoubleClick(*diagram_, repaint);
  if (repaint) refreshButtonClick();
  if (node == 0) return;
  const TaxonType& t = diagram_->Taxa[node - 1];
  // Beside the node as drawn on the surface.
  const QPoint at(RoundEven(diagram_->ImageCenter.X + t.X - diagram_->DiagramCenter.X + 5),
                  RoundEven(diagram_->ImageCenter.Y + t.Y - diagram_->DiagramCenter.Y + 15));
  TaxonInfoWindow()->ShowTaxon(*diagram_, node, Image1_->mapToGlobal(at), this);
}

// Prefers the shared `Tax_info` window and otherwise creates this window's own one on first use
// and reuses it after.
TTax_info* TGraphik_Menue::TaxonInfoWindow() {
  if (Tax_info != nullptr) return Tax_info;
  ownTaxonInfo_ = std::make_unique<TTax_info>(screenSize_);
  return ownTaxonInfo_.get();
}

bool TGraphik_Menue::TaxonInfoOpen() const {
  return Tax_info != nullptr && Tax_info->isVisible() && !Tax_info->isMinimized();
}

// Edits one link's style. The dialog is built on `linkStyle_` before that member is loaded from
// the link, because the dialog reads it only when shown. Accepted values are applied, the drawing
// is marked changed and repainted; an out-of-range link or a cancel does nothing.
void TGraphik_Menue::EditLinkStyle(int link) {
  if (link < 1 || link > diagram_->LinkCount()) return;
  TLinkStyleDlg dialog(linkStyle_, this);
  LoadLinkStyle(linkStyle_, diagram_->Links[link - 1]);
  if (dialogs().runModal(dialog) != kModalOk || !diagram_) return;
  ApplyLinkStyle(*diagram_, link, linkStyle_);
  MarkChanged();
  refreshButtonClick();
}

// Both numbers are 1-based and checked before the mutation is read.
void TGraphik_Menue::EditMutationStyle(int link, int mutation) {
  if (link < 1 || link > diagram_->LinkCount() || mutation < 1 ||
      mutation > diagram_->Links[link - 1].MutationCount())
    return;
  const MutationType& m = diagram_->Links[link - 1].Mutations[mutation - 1];
  TMutationPropertiesDlg dialog(mutationStyle_, this);
  LoadTextStyle(mutationStyle_, m.NameHeight, m.NameStyle, m.NameColor);
  if (dialogs().runModal(dialog) != kModalOk || !diagram_) return;
  ApplyMutationStyle(*diagram_, link, mutation, mutationStyle_);
  MarkChanged();
  // A size different from the one shown turns the font-size field to 0 (mixed).
  MarkMixedFontSizes(mutationStyle_.Size());
  refreshButtonClick();
}

// Edits the taxon's pie-chart style with the dialog above, then applies it and redisplays the
// scheme combo before repainting.
void TGraphik_Menue::EditTaxonStyle(int node) {
  if (node < 1 || node > diagram_->NodeCount()) return;
  TTaxonStyleDlg_new dialog(taxonStyle_, this);
  LoadTaxonStyle(taxonStyle_, *diagram_, node);
  if (dialogs().runModal(dialog) != kModalOk || !diagram_) return;
  ApplyTaxonStyle(*diagram_, node, taxonStyle_);
  MarkChanged();
  ShowActiveScheme();
  refreshButtonClick();
}

void TGraphik_Menue::EditTaxonNameStyle(int node) {
  if (node < 1 || node > diagram_->NodeCount()) return;
  const TaxonType& t = diagram_->Taxa[node - 1];
  TTaxonNamePropertiesDlg dialog(taxonNameStyle_, this);
  LoadTextStyle(taxonNameStyle_, t.NameHeight, t.NameStyle, t.NameColor);
  if (dialogs().runModal(dialog) != kModalOk || !diagram_) return;
  ApplyTaxonNameStyle(*diagram_, node, taxonNameStyle_);
  MarkChanged();
  MarkMixedFontSizes(taxonNameStyle_.Size());
  refreshButtonClick();
}

// Sets the field to 0 when `size` differs from it: field 8 with a new size 10 gives 0. The
// resulting `FontSizeSpinChange` returns at once for 0, so no label is rewritten.
void TGraphik_Menue::MarkMixedFontSizes(int size) {
  if (size != FontSizeSpin_->value()) FontSizeSpin_->setValue(0);
}

// ---- Statistics and help ---------------------------------------------------------------------

void TGraphik_Menue::StatisticButtonClick() {
  TGraph_Stat* statistics = Graph_Stat;
  if (statistics == nullptr) {
    ownStatistics_ = std::make_unique<TGraph_Stat>(screenSize_);
    statistics = ownStatistics_.get();
  }
  statistics->ShowStatistics(diagram_.get(), this);
}

void TGraphik_Menue::HelpButtonClick() {
  dialogs().showMessage(
      std::string("If the network is clean (treelike, and without large cubes), rerun the RM- or "
                  "MJ-calculation with higher settings for r (3, 4,...) or for epsilon (10, 20, "
                  "...) to explore the extent of homoplasy. ") +
      "\r\r" +
      "On the other hand if even at low settings of r (<=2) or epsilon (=0) the network contains "
      "high-dimensional cubes (in RM or MJ networks), or cycles larger than a square (only in MJ "
      "networks), then something is amiss (recurrent mutations, sequence errors, or "
      "recombination). " +
      "\r" + "Remedies: " + "\r" +
      "1. Activate the Shortest Trees Network by ticking the box below. If you have not used the "
      "MP Algorithm in the network calculation, then apply the MP algorithm to your out-file and "
      "redraw the simplified network." +
      "\r" +
      "2. If the MP network is still problematic, press the Statistics button to identify "
      "potentially rapidly mutating characters, and then downweight them in a new network "
      "calculation. Weights often are most effective when chosen conservatively, e.g. a known "
      "tenfold higher mutation rate for a nucleotide position could be translated into a twofold "
      "or threefold lower weight setting in the network calculation." +
      "\r" +
      "3. If the network is still problematic, activate the frequency>1 option in the "
      "Calculation menu; this option will eliminate data errors by selecting all sequences "
      "confirmed at least twice.");
}

void TGraphik_Menue::BtnHelpMoveLinkClick() {
  dialogs().showMessage(
      "To rotate a link, click on the link with LEFT mouse button, then drag and drop an attached "
      "node. If mouse click fails, apply ZOOM and click again.");
}

void TGraphik_Menue::BtnHelpMoveNodeClick() {
  dialogs().showMessage(
      "To move a node, click on the node with the LEFT mouse button and drag and drop it. If "
      "mouse click fails, apply ZOOM and click again.");
}

void TGraphik_Menue::BtnHelpNodeInfoClick() {
  dialogs().showMessage(
      "To obtain taxon information, DOUBLE CLICK on node. If mouse click fails, apply ZOOM and "
      "click again.");
}

void TGraphik_Menue::BtnHelpFormatClick() {
  dialogs().showMessage(
      std::string("To format objects (e.g. to colour branches, change branch thicknesses, font "
                  "style or create piechart nodes), click on the object with RIGHT mouse button. "
                  "If mouse click fails, apply ZOOM and click again.") +
      "\r\r" +
      "NOTE: To auto-colour nodes and pies according to previously entered taxon information "
      "(e.g. Geography, Phenotype), import the *.out file or *.sto file into the separate "
      "publication add-on program for networks.");
}

// ---- Saving, export and printing ------------------------------------------------------------

QImage TGraphik_Menue::GetScreenShot() const {
  return Image1_->Surface().convertToFormat(QImage::Format_RGB32);
}

// Chooses the file and writes it in the format its name selects. Only a written .fdi marks the
// diagram saved; bitmap and PDF exports warn first when the diagram is unsaved. The selected link
// is cleared and the surface repainted before anything is written.
void TGraphik_Menue::Save1Click() {
  if (!diagram_) return;
  FileDialogRequest request;
  request.title = "Save";
  request.filter = kSaveDiagramFilter;
  request.fileName = ProposedFdiName(CurrentFileName_);
  request.defaultExt = "fdi";
  std::optional<std::string> name = dialogs().saveFileName(request);
  if (!name || name->empty()) return;
  ClearSelectedLink();
  refreshButtonClick();

  std::string error;
  switch (ExportKind(*name)) {
    case TExportKind::Fdi:
      ForceFileExtension("fdi", *name);
      // Only a written file counts as saved: a failed write keeps the exit question.
      if (WriteFdiFile(*diagram_, *name, DisplayOptions(), &error)) DiagramSaved_ = true;
      else dialogs().showMessage(error, DialogKind::Error);
      break;
    case TExportKind::Bmp:
      // Right after an .fdi save there is nothing more to save.
      if (!DiagramSaved_) dialogs().showMessage(kExportWarning, DialogKind::Warning);
      ForceFileExtension("bmp", *name);
      if (!WriteBitmap32(GetScreenShot(), *name, &error))
        dialogs().showMessage(error, DialogKind::Error);
      break;
    case TExportKind::Pdf:
      if (!DiagramSaved_) dialogs().showMessage(kExportWarning, DialogKind::Warning);
      ForceFileExtension("pdf", *name);
      if (!SaveDiagramToPdf(*diagram_, DisplayOptions(), *name, &error))
        dialogs().showMessage(error, DialogKind::Error);
      break;
  }
}

void TGraphik_Menue::Print1Click() {
  Image1_->Print([this] { return GetScreenShot(); },
                 "Unknown error: the print job could not be started.");
}

void TGraphik_Menue::Printersetup1Click() { Image1_->PrinterSetup(); }

// ---- Reset and close ------------------------------------------------------------------------

void TGraphik_Menue::ReleaseLayout() {
  placementTimer_.stop();
  PlacementDriver_.reset();
  layout_.reset();
}

// The statistics and information windows are told to forget this diagram and window, and the view
// is detached, before the diagram is destroyed.
void TGraphik_Menue::ReleaseDiagram() {
  ReleaseLayout();
  if (Graph_Stat) Graph_Stat->ForgetDiagram(diagram_.get());
  if (Tax_info) Tax_info->ForgetDrawingWindow(this);
  Image1_->SetDiagram(nullptr);
  diagram_.reset();
}

// Returns whether the current drawing may be dropped. "Yes" drops it. "No" saves first and allows
// dropping only when that save succeeded. "Cancel", or a failed or cancelled save, keeps it.
bool TGraphik_Menue::MayDiscardDiagram(const char* question, DialogButtons buttons) {
  // Only a drawing with something unsaved needs the question; a file that failed to open left
  // nothing drawn. The surface's own state counts: the whole window is disabled while a window
  // stands over it (statistics, taxon information), and the drawing is there all the same.
  if (!diagram_ || DiagramSaved_ || !Image1_->isEnabledTo(this)) return true;
  const DialogAnswer answer = dialogs().ask(question, buttons);
  if (answer == DialogAnswer::Yes) return true;
  if (answer == DialogAnswer::No) Save1Click();
  return answer == DialogAnswer::No && DiagramSaved_;
}

// Releases the drawing and re-enables the calling window. It refuses during a layout step, or when
// the user keeps unsaved work.
bool TGraphik_Menue::ruecksetzen() {
  if (layingOut_) return false;
  if (!MayDiscardDiagram(kExitQuestion, DialogButtons::YesNo)) return false;
  Image1_->setEnabled(false);
  ReleaseDiagram();
  if (caller_) caller_->setEnabled(true);
  return true;
}

// `released_` is set before `close()`, so `closeEvent` does not ask a second time.
void TGraphik_Menue::Exit1Click() {
  if (!ruecksetzen()) return;
  released_ = true;
  close();
}

// A close is accepted only after a release. When the release is refused, the window stays open
// with its drawing.
void TGraphik_Menue::closeEvent(QCloseEvent* event) {
  if (released_ || ruecksetzen()) {
    released_ = true;
    event->accept();
  } else {
    event->ignore();
  }
}
