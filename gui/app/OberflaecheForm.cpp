/*
 * Builds and runs the program's main window: a menu bar, a title panel with picture, title and
 * welcome text, and a hidden contact box and MP options panel, all placed in one grid cell of the
 * central widget. Most menu items open a tool window made by a factory registered from outside
 * through setToolWindowFactory or setDataEntry. openToolWindow disables the main window while a
 * tool window is open, keeps it in front and re-enables the main window when it is destroyed. On
 * close, an open tool window may refuse first; a refusal can be remembered so that the main window
 * closes again once the tool window is gone. A running solver must then be confirmed and stopped.
 * StartTarvane creates the main window together with two minimised helper windows.
 */
#include "OberflaecheForm.h"

#include "DeferredClose.h"
#include "Dialogs.h"
#include "FormScaling.h"
#include "Graphik_StatisticsForm.h"
#include "Graphik_Taxon_infoForm.h"
#include "JpegImage.h"
#include "MPCalculation.h"
#include "MPPanel.h"
#include "Oberflaeche.h"
#include "TarvaneConsts.h"
#include "WindowInFront.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <initializer_list>
#include <string_view>

// The resources live in a static library: register them before the first use.
static void initTarvaneResources() { Q_INIT_RESOURCE(tarvane_resources); }

namespace {

// Design sizes on the 1024 x 768 screen.
constexpr int DesignClientWidth = 1016;
// Design sizes are given in pixels for that screen and pass through ScaledLength before use.
constexpr int DesignClientHeight = 690;
constexpr int ContactBoxWidth = 360;
constexpr int MemoWidth = 440;
constexpr int MemoHeight = 56;
// Top edge, in pixels, at which openToolWindow places every tool window.
constexpr int ToolWindowTop = 40;

// The largest client size of a tool window at top ToolWindowTop, left 0 whose frame stays inside
// `available`. The frame is the window manager's: known from the main window's, which, maximised,
// may lack the borders of a normal window, so each border is taken at least a third of the title
// bar's height.
QSize ToolWindowRoom(const QRect& available, const QMargins& mainFrame) {
  // With a maximised main frame of left, right and bottom 0 and top 30, the border is max(0, 0, 0,
  // 10) = 10.
  const int border = std::max({mainFrame.left(), mainFrame.right(), mainFrame.bottom(),
                               mainFrame.top() / 3});
  // Continuing the example on an area of 1920 x 1040 at (0, 0): the width is 1920 - 20 = 1900 and
  // the height is 1039 + 1 - 40 - 30 - 10 = 960; expandedTo keeps at least 1 x 1 on very small
  // areas.
  return QSize(available.width() - 2 * border,
               available.bottom() + 1 - ToolWindowTop - mainFrame.top() - border)
      .expandedTo(QSize(1, 1));
}

// Compares the word with each entry in turn; an empty list gives false.
bool isOneOf(const std::string& word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

}  // namespace

QImage LoadTitlePicture(std::string& error) {
  // Registered here so that the resource path below can be opened.
  initTarvaneResources();
  QFile file(QStringLiteral(":/tarvane/Titelbild.jpg"));
  // When the resource cannot be opened, a null image is returned with the message in `error`;
  // otherwise the image and any error come from DecodeJpeg.
  if (!file.open(QIODevice::ReadOnly)) {
    error = "The title picture is missing from the program's resources";
    return {};
  }
  const QByteArray bytes = file.readAll();
  return DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()), error);
}

TUser_Menue::TUser_Menue(QSize screenSize, QWidget* parent)
    : QMainWindow(parent),
      screenSize_(screenSize),
      scaling_(ComputeScreenScaling(ScreenSizeOr(screenSize).width(),
                                    ScreenSizeOr(screenSize).height())) {
  setObjectName(QStringLiteral("User_Menue"));
  setWindowTitle(QString::fromLatin1(tarvane::MainCaption));

  LastKeepAlive = CurrentDateTime();
  // The pump handed over here processes all pending Qt events each time it is called.
  SetKeepAlivePump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
  // The chart size is taken from the same screen scaling as the form.
  ChartWidth = scaling_.chartWidth;
  ChartHeight = scaling_.chartHeight;
  ScaleForm(*this, DesignClientWidth, DesignClientHeight, scaling_);

  // Menus and panels are built before the title label is changed below, because that label is
  // created in buildPanels.
  buildMenus();
  buildPanels();
  // The version is put in front of the title text that buildPanels set.
  TarvaneTitelLabel_->setText(QString::fromLatin1(tarvane::ProgramVersion) + QLatin1Char(' ') +
                              TarvaneTitelLabel_->text());
}

TUser_Menue::~TUser_Menue() = default;

QAction* TUser_Menue::addItem(QMenu* menu, const char* name, const char* caption,
                              const QKeySequence& key, void (TUser_Menue::*handler)()) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QLatin1String(name));
  action->setShortcut(key);
  connect(action, &QAction::triggered, this, handler);
  return action;
}

void TUser_Menue::buildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("Hauptmenue"));
  // The menus are parented to their owner, which deletes them with it.
  auto menu = [](QWidget* owner, const char* name, const char* title) {
    auto* m = new QMenu(QString::fromLatin1(title), owner);
    m->setObjectName(QLatin1String(name));
    return m;
  };
  // Adds an action straight to the menu bar, with no menu below it, for items that open something
  // on click.
  auto topAction = [this, bar](const char* name, const char* caption,
                               void (TUser_Menue::*handler)()) {
    QAction* a = bar->addAction(QString::fromLatin1(caption));
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };

  QMenu* dataEntry = menu(bar, "DataEntry1", "D&ata Entry");
  bar->addMenu(dataEntry);
  QAction* newItem = dataEntry->addAction(QStringLiteral("Ma&nual"));
  newItem->setObjectName(QStringLiteral("New1"));
  newItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  // The two data-entry items share Create1Click, so lambdas pass the flag: false for manual entry,
  // true for the rdf import.
  connect(newItem, &QAction::triggered, this, [this] { Create1Click(false); });
  QAction* modifyItem = dataEntry->addAction(QStringLiteral("&Import rdf file"));
  modifyItem->setObjectName(QStringLiteral("Modify1"));
  modifyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  connect(modifyItem, &QAction::triggered, this, [this] { Create1Click(true); });
  addItem(dataEntry, "ImportFastafile1", "Import &Fasta file", QKeySequence(Qt::CTRL | Qt::Key_F),
          &TUser_Menue::ImportFastafile1Click);
  addItem(dataEntry, "ImportNexusfile1", "Import Ne&xus file", QKeySequence(Qt::CTRL | Qt::Key_X),
          &TUser_Menue::ImportNexusfile1Click);
  addItem(dataEntry, "ImportPhylipfile1", "Import &Phylip file",
          QKeySequence(Qt::CTRL | Qt::Key_P), &TUser_Menue::ImportPhylipfile1Click);

  QMenu* calculate = menu(bar, "Calculatenetwork1", "&Calculate Network");
  bar->addMenu(calculate);
  QMenu* pre = menu(calculate, "OptionalPreProcessing1", "&Optional Pre-Processing");
  calculate->addMenu(pre);
  addItem(pre, "StarContraction1", "&Star Contraction", QKeySequence(Qt::CTRL | Qt::Key_S),
          &TUser_Menue::StarContraction1Click);
  calculate->addSeparator()->setEnabled(false);
  QMenu* networks = menu(calculate, "NetworkCalculations1", "&Network Calculations");
  calculate->addMenu(networks);
  addItem(networks, "ReducedMedian1", "&Reduced Median", QKeySequence(Qt::CTRL | Qt::Key_R),
          &TUser_Menue::ReducedMedian1Click);
  addItem(networks, "MedianJoining1", "Median &Joining", QKeySequence(Qt::CTRL | Qt::Key_J),
          &TUser_Menue::MedianJoining1Click);
  calculate->addSeparator()->setEnabled(false);
  QMenu* post = menu(calculate, "OptionalPostProcessing1", "O&ptional Post-Processing");
  calculate->addMenu(post);
  addItem(post, "MPCalculation", "MP &Calculation", QKeySequence(Qt::CTRL | Qt::Key_C),
          &TUser_Menue::MPCalculationClick);

  // Both open tool windows directly from the menu bar.
  topAction("Drawnetwork1", "&Draw network", &TUser_Menue::Drawnetwork1Click);
  topAction("Timeestimates1", "&Time estimates", &TUser_Menue::Timeestimates1Click);

  QMenu* tools = menu(bar, "Tools1", "&Tools");
  bar->addMenu(tools);
  // Ctrl+F belongs to "Import Fasta file": a shortcut held by two items fires neither.
  addItem(tools, "ForwardSimulation1", "For&ward Simulation", QKeySequence(),
          &TUser_Menue::ForwardSimulation1Click);
  addItem(tools, "MismatchDistribution1", "&Mismatch Distribution",
          QKeySequence(Qt::CTRL | Qt::Key_M), &TUser_Menue::MismatchDistribution1Click);

  QMenu* about = menu(bar, "About1", "&About");
  bar->addMenu(about);
  addItem(about, "Version1", "&Version", QKeySequence(Qt::CTRL | Qt::Key_V),
          &TUser_Menue::Version1Click);
  addItem(about, "Contact1", "Con&tact", QKeySequence(Qt::CTRL | Qt::Key_T),
          &TUser_Menue::Contact1Click);

  // Alt+E comes from the caption's mnemonic in the menu bar.
  topAction("Exit1", "&Exit", &TUser_Menue::Exit1Click);
}

void TUser_Menue::buildPanels() {
  // The title panel, the contact box and the MP box share grid cell 0,0: the two boxes are centred
  // over the title panel, and the handlers hide whatever is not meant to show.
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("MainPanel"));
  auto* grid = new QGridLayout(central);
  grid->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(central);

  // The title panel: the picture stretched over the whole panel, the title above it, the
  // welcome text below.
  Titelbild_ = new QFrame(central);
  Titelbild_->setObjectName(QStringLiteral("Titelbild"));
  Titelbild_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* titleGrid = new QGridLayout(Titelbild_);
  TitlePicture_ = new QLabel(Titelbild_);
  TitlePicture_->setObjectName(QStringLiteral("TitlePicture"));
  TitlePicture_->setScaledContents(true);
  // With the Ignored policy the picture's own size does not set the panel's size, and
  // scaledContents stretches it over the cell.
  TitlePicture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  std::string error;
  const QImage picture = LoadTitlePicture(error);
  // When loading fails, the panel shows without a picture and no message is given.
  if (!picture.isNull()) TitlePicture_->setPixmap(QPixmap::fromImage(picture));
  // The picture spans rows 0 to 2, so the title in row 0 and the text in row 2 lie on top of it.
  titleGrid->addWidget(TitlePicture_, 0, 0, 3, 1);

  TarvaneTitelLabel_ = new QLabel(QString::fromLatin1(tarvane::ApplicationTitle), Titelbild_);
  TarvaneTitelLabel_->setObjectName(QStringLiteral("TarvaneTitelLabel"));
  QFont titleFont = font();
  titleFont.setBold(true);
  titleFont.setPixelSize(ScaledLength(48, scaling_));
  TarvaneTitelLabel_->setFont(titleFont);
  TarvaneTitelLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  titleGrid->addWidget(TarvaneTitelLabel_, 0, 0, Qt::AlignHCenter | Qt::AlignTop);

  WelcomeMemo_ = new QTextEdit(Titelbild_);
  WelcomeMemo_->setObjectName(QStringLiteral("WelcomeMemo"));
  WelcomeMemo_->setReadOnly(true);
  WelcomeMemo_->setFocusPolicy(Qt::NoFocus);
  WelcomeMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  WelcomeMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  WelcomeMemo_->setPlainText(QString::fromLatin1(tarvane::WelcomeText));
  // The text is selected so that the centring applies to every paragraph; moving the cursor to the
  // start then drops the selection.
  WelcomeMemo_->selectAll();
  WelcomeMemo_->setAlignment(Qt::AlignHCenter);
  WelcomeMemo_->moveCursor(QTextCursor::Start);
  WelcomeMemo_->setFixedSize(ScaledLength(MemoWidth, scaling_), ScaledLength(MemoHeight, scaling_));
  titleGrid->addWidget(WelcomeMemo_, 2, 0, Qt::AlignHCenter | Qt::AlignBottom);
  grid->addWidget(Titelbild_, 0, 0);

  ContactBox_ = new QGroupBox(QStringLiteral("Contact"), central);
  ContactBox_->setObjectName(QStringLiteral("ContactBox"));
  ContactBox_->setFixedWidth(ScaledLength(ContactBoxWidth, scaling_));
  auto* contact = new QVBoxLayout(ContactBox_);
  auto button = [this, contact](const char* name, const char* caption,
                                void (TUser_Menue::*handler)()) {
    auto* b = new QPushButton(QString::fromLatin1(caption), ContactBox_);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, handler);
    contact->addWidget(b);
  };
  button("WebButton", "Tarvane web page", &TUser_Menue::WebButtonClick);
  button("EMailButton", "E-Mail", &TUser_Menue::EMailButtonClick);
  button("DownloadButton", "Download newest Tarvane version", &TUser_Menue::DownloadButtonClick);
  button("ExitContactBoxButton", "Exit", &TUser_Menue::ExitContactBoxButtonClick);
  ContactBox_->hide();
  grid->addWidget(ContactBox_, 0, 0, Qt::AlignCenter);

  MPGroupBox_ = new QGroupBox(QStringLiteral("MP calculation options"), central);
  MPGroupBox_->setObjectName(QStringLiteral("MPGroupBox"));
  MPPanel_ = new TMPPanel(MPGroupBox_);
  MPGroupBox_->hide();
  grid->addWidget(MPGroupBox_, 0, 0, Qt::AlignCenter);
}

void TUser_Menue::setToolWindowFactory(ToolWindow which, WindowFactory factory) {
  // The factory is stored by the enum's index and replaces any factory given earlier for that
  // window.
  factories_[static_cast<std::size_t>(which)] = std::move(factory);
}

void TUser_Menue::setDataEntry(DataTypeDialog dialog, EditorFactory rdfEditor,
                               EditorFactory strEditor) {
  dataTypeDialog_ = std::move(dialog);
  rdfEditor_ = std::move(rdfEditor);
  strEditor_ = std::move(strEditor);
}

void TUser_Menue::hideStartPanels() {
  ContactBox_->hide();
  Titelbild_->hide();
}

void TUser_Menue::openToolWindow(QWidget* window, Qt::WindowState state, TitleButtons buttons) {
  // While a tool window is open the main window is disabled, so its menus cannot open a second
  // one.
  hideStartPanels();
  setEnabled(false);
  // Deleting on close makes the window's destroyed signal fire, and that signal is what re-enables
  // the main window below.
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Only the main window's close ends the run (it asks the tool window first).
  window->setAttribute(Qt::WA_QuitOnClose, false);
  toolWindow_ = window;
  // A wish to close the main window, remembered for an earlier tool window, is cleared for the new
  // one.
  closeAfterToolWindow_ = false;
  connect(window, &QObject::destroyed, this, [this] {
    setEnabled(true);
    // Queued: the window is still being destroyed.
    if (closeAfterToolWindow_)
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  });
  Qt::WindowFlags titleButtons;
  // All gives maximise and minimise buttons, NoMinimise gives only maximise, and
  // NoMinimiseMaximise gives neither.
  if (buttons != TitleButtons::NoMinimiseMaximise) titleButtons |= Qt::WindowMaximizeButtonHint;
  if (buttons == TitleButtons::All) titleButtons |= Qt::WindowMinimizeButtonHint;
  // The kind of window first: its change would make the window anew, losing place and state.
  window->setWindowFlags(InFrontFlags(titleButtons));
  window->move(0, ToolWindowTop);
  // Un-maximised, the window stays wholly on the screen.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  // boundedTo only shrinks: a window smaller than the room keeps its size.
  window->resize(window->size().boundedTo(ToolWindowRoom(AvailableScreenArea(screenSize_), frame)));
  window->setWindowState(state);
  // A click on the (disabled) main window does not hide the tool window behind it.
  KeepInFrontOf(*window, *this, titleButtons);
  window->show();
}

void TUser_Menue::openFromFactory(ToolWindow which, Qt::WindowState state, TitleButtons buttons) {
  hideStartPanels();
  // Without a registered factory nothing opens, though the start panels are already hidden.
  const WindowFactory& factory = factories_[static_cast<std::size_t>(which)];
  if (!factory) return;
  if (QWidget* window = factory()) openToolWindow(window, state, buttons);
}

void TUser_Menue::Create1Click(bool modify) {
  hideStartPanels();
  if (!dataTypeDialog_) return;
  // No choice (the dialog was left) opens nothing; a choice is stored in the editor globals before
  // the editor opens.
  const std::optional<DataTypeChoice> choice = dataTypeDialog_(this, modify);
  if (!choice) return;
  EditorCreateMode = choice->createMode;
  EditorDataType = choice->dataType;

  const EditorFactory* editor = nullptr;
  // An unknown data type, or an editor factory that was never set, opens nothing.
  if (isOneOf(choice->dataType, {"amino", "multistate", "binary", "rflp"})) {
    editor = &rdfEditor_;
  } else if (isOneOf(choice->dataType, {"ychrom", "autosomal", "mixed"})) {
    // "autosomal" and "mixed" show a message before the STR editor opens; "ychrom" opens it
    // directly.
    if (choice->dataType != "ychrom") dialogs().showMessage(tarvane::AutosomalMessage);
    editor = &strEditor_;
  }
  if (editor == nullptr || !*editor) return;
  if (QWidget* window = (*editor)(choice->dataType))
    openToolWindow(window, Qt::WindowMaximized, TitleButtons::NoMinimiseMaximise);
}

void TUser_Menue::ImportFastafile1Click() { dialogs().showMessage(tarvane::FastaMessage); }
void TUser_Menue::ImportNexusfile1Click() { dialogs().showMessage(tarvane::NexusMessage); }
void TUser_Menue::ImportPhylipfile1Click() { dialogs().showMessage(tarvane::PhylipMessage); }

void TUser_Menue::StarContraction1Click() {
  openFromFactory(ToolWindow::StarContraction, Qt::WindowNoState, TitleButtons::NoMinimise);
}
void TUser_Menue::ReducedMedian1Click() {
  openFromFactory(ToolWindow::ReducedMedian, Qt::WindowNoState, TitleButtons::NoMinimise);
}
void TUser_Menue::MedianJoining1Click() {
  openFromFactory(ToolWindow::MedianJoining, Qt::WindowNoState, TitleButtons::NoMinimise);
}
void TUser_Menue::Drawnetwork1Click() {
  openFromFactory(ToolWindow::DrawNetwork, Qt::WindowMaximized, TitleButtons::NoMinimise);
}
void TUser_Menue::Timeestimates1Click() {
  openFromFactory(ToolWindow::TimeEstimates, Qt::WindowMaximized, TitleButtons::NoMinimise);
}
void TUser_Menue::ForwardSimulation1Click() {
  openFromFactory(ToolWindow::ForwardSimulation, Qt::WindowMaximized, TitleButtons::All);
}
void TUser_Menue::MismatchDistribution1Click() {
  openFromFactory(ToolWindow::MismatchDistribution, Qt::WindowMaximized, TitleButtons::NoMinimise);
}

// The panel is no window of its own: the main window stays enabled while it is shown.
void TUser_Menue::MPCalculationClick() {
  hideStartPanels();
  MPGroupBox_->show();
}

void TUser_Menue::Version1Click() {
  hideStartPanels();
  dialogs().showMessage(tarvane::VersionMessage);
}

void TUser_Menue::Contact1Click() {
  // Only the title panel is hidden, because hideStartPanels would also hide the contact box that
  // is shown next.
  Titelbild_->hide();
  ContactBox_->show();
}

void TUser_Menue::Exit1Click() {
  hideStartPanels();
  close();
}

void TUser_Menue::WebButtonClick() { QDesktopServices::openUrl(QUrl(tarvane::WebPageUrl)); }
void TUser_Menue::EMailButtonClick() { QDesktopServices::openUrl(QUrl(tarvane::MailUrl)); }
void TUser_Menue::DownloadButtonClick() { QDesktopServices::openUrl(QUrl(tarvane::DownloadUrl)); }
void TUser_Menue::ExitContactBoxButtonClick() { ContactBox_->hide(); }

void TUser_Menue::closeEvent(QCloseEvent* event) {
  // The tool window in front answers first, with its own question: what it keeps (a run, an
  // unsaved edit), the main window keeps as well.
  if (toolWindow_ && toolWindow_->isVisible() && !toolWindow_->close()) {
    event->ignore();
    const auto* deferred = dynamic_cast<const TDeferredClose*>(toolWindow_.data());
    // toolWindow_ is tested again after close(); when the tool window put off its close, the
    // destroyed handler in openToolWindow later closes the main window.
    closeAfterToolWindow_ = toolWindow_ && deferred && deferred->CloseDeferred();
    return;
  }
  // Closing while the solver runs would leave it working on files nobody watches.
  mp::MPCalculation& calculation = MPPanel_->calculation();
  // A refusal keeps the window open with the solver still running; a yes stops it without a
  // message, removing the files it has begun.
  if (calculation.running()) {
    if (!dialogs().askYesNo(mp::kStillRunning, DialogKind::Warning)) {
      event->ignore();
      return;
    }
    calculation.stop();
  }
  event->accept();
  // closed is emitted only once the close is accepted.
  emit closed();
}

StartupWindows::StartupWindows() = default;
StartupWindows::StartupWindows(StartupWindows&&) noexcept = default;
StartupWindows& StartupWindows::operator=(StartupWindows&&) noexcept = default;
StartupWindows::~StartupWindows() = default;

// The main window is shown maximised at the top left before the helper windows are made.
StartupWindows StartTarvane(QSize screenSize) {
  QCoreApplication::setApplicationName(QString::fromLatin1(tarvane::ApplicationTitle));
  StartupWindows w;
  w.main = std::make_unique<TUser_Menue>(screenSize);
  w.main->move(0, 0);
  w.main->showMaximized();

  // These two live from start-up on, minimised, for the drawing window; they must not keep the
  // run alive once the main window is closed.
  w.statistics = std::make_unique<TGraph_Stat>(screenSize);
  w.statistics->setAttribute(Qt::WA_QuitOnClose, false);
  // The title bar offers maximise and close but no minimise button.
  w.statistics->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowCloseButtonHint);
  // The same top as ToolWindowTop uses for tool windows.
  w.statistics->move(0, 40);
  w.statistics->showMinimized();

  w.taxonInfo = std::make_unique<TTax_info>(screenSize);
  w.taxonInfo->setAttribute(Qt::WA_QuitOnClose, false);
  w.taxonInfo->showMinimized();
  return w;
}
