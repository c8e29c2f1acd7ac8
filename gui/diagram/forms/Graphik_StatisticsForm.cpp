/*
 * Builds and runs the statistics window. The constructor lays out eight caption/value label pairs,
 * a character list and Export/Exit buttons, scales the form and records itself in Graph_Stat.
 * ShowStatistics stores the diagram pointer, disables the drawing window through overDrawing_, and
 * has FormShow fill the labels from a freshly computed TNetworkStatistics. ExportBtnClick computes
 * the statistics again and writes them to a .sta file. closeEvent drops the diagram pointer, which
 * FormShow and ExportBtnClick check before any use.
 */
#include "Graphik_StatisticsForm.h"

#include "DiagramFormScaling.h"
#include "Dialogs.h"
#include "Graphik_Statistics.h"
#include "UHelp.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The destructor clears this only while it still points at the instance being destroyed, so
// destroying an older window cannot unregister a newer one.
TGraph_Stat* Graph_Stat = nullptr;

namespace {

// Object names of the value labels, indexed like captions_ and values_. Each caption label's name
// comes from replacing "Value" with "Caption", so TorsoValue gives TorsoCaption.
constexpr std::array<const char*, 8> kValueNames = {
    "OutsideTorsoValue", "TorsoValue",     "TotalValue",           "SteinerLengthValue",
    "TotalTaxaValue",    "ActiveTaxaValue", "TotalHaplotypesValue", "ActiveHaplotypesValue"};

}  // namespace

TGraph_Stat::TGraph_Stat(QSize screenSize, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Graph_Stat"));
  setWindowTitle(QStringLiteral("Statistics"));

  auto* grid = new QGridLayout;
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    captions_[i] = new QLabel(this);
    captions_[i]->setObjectName(QString::fromLatin1(kValueNames[i]).replace("Value", "Caption"));
    values_[i] = new QLabel(this);
    values_[i]->setObjectName(QString::fromLatin1(kValueNames[i]));
    // A monospaced font keeps the figures of the values in columns.
    values_[i]->setFont(QFont(QStringLiteral("Courier New")));
    grid->addWidget(captions_[i], static_cast<int>(i), 0);
    grid->addWidget(values_[i], static_cast<int>(i), 1);
  }
  auto* listCaption = new QLabel(QStringLiteral("Maximum number of mutations at character"), this);
  CharacterList_ = new QListWidget(this);
  CharacterList_->setObjectName(QStringLiteral("CharacterList"));
  CharacterList_->setFont(QFont(QStringLiteral("Courier New")));

  auto* exportButton = new QPushButton(QStringLiteral("&Export"), this);
  exportButton->setObjectName(QStringLiteral("ExportBtn"));
  connect(exportButton, &QPushButton::clicked, this, &TGraph_Stat::ExportBtnClick);
  auto* exitButton = new QPushButton(QStringLiteral("E&xit"), this);
  exitButton->setObjectName(QStringLiteral("ExitBtn"));
  connect(exitButton, &QPushButton::clicked, this, &TGraph_Stat::ExitBtnClick);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(exportButton);
  buttons->addWidget(exitButton);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(listCaption);
  layout->addWidget(CharacterList_, 1);
  layout->addLayout(buttons);

  // Scales from a 560 x 480 design size. Graph_Stat is set afterwards, so the global pointer only
  // ever refers to a fully built window.
  ScaleDiagramForm(*this, QSize(560, 480), screenSize);
  Graph_Stat = this;
}

TGraph_Stat::~TGraph_Stat() {
  if (Graph_Stat == this) Graph_Stat = nullptr;
}

void TGraph_Stat::ShowStatistics(const TNetwork_Diagramm* diagram, QWidget* drawingWindow) {
  diagram_ = diagram;
  // The drawing window is disabled before the statistics are computed, so it is already blocked
  // while FormShow may put up warnings.
  overDrawing_.Show(*this, drawingWindow);
  FormShow();
  showNormal();
  raise();
}

void TGraph_Stat::ForgetDiagram(const TNetwork_Diagramm* diagram) {
  // A null pointer or a different diagram leaves the window open. Marking the drawing window as
  // going first makes the close that follows re-enable it without bringing it back in front.
  if (diagram == nullptr || diagram_ != diagram) return;
  overDrawing_.DrawingWindowGoes();
  close();
}

void TGraph_Stat::FormShow() {
  if (diagram_ == nullptr) return;
  // The statistics are recomputed on every call rather than cached, and their warnings come before
  // the labels are filled.
  const TNetworkStatistics s(*diagram_);
  if (s.HasLongEdges) dialogs().showMessage(StatisticsLongEdgesWarning(), DialogKind::Warning);
  if (s.TreeLengthFailed) dialogs().showMessage(kTreeLengthFailedMessage, DialogKind::Warning);
  // Indexes captions_ and values_ by s.Lines, so s.Lines must hold at most eight entries. Any
  // labels beyond its count keep their earlier text.
  for (std::size_t i = 0; i < s.Lines.size(); ++i) {
    captions_[i]->setText(QString::fromStdString(s.Lines[i].Caption));
    values_[i]->setText(QString::fromStdString(s.Lines[i].Value));
  }
  // Cleared first, so showing the window again does not append to the previous diagram's
  // characters.
  CharacterList_->clear();
  for (const TCharacterRow& row : s.Characters)
    CharacterList_->addItem(QString::fromStdString(CharacterLine(row)));
}

std::vector<std::string> TGraph_Stat::ShownLines() const {
  std::vector<std::string> lines;
  // Caption and value are joined with no separator, giving one string per grid row in order.
  for (std::size_t i = 0; i < captions_.size(); ++i)
    lines.push_back((captions_[i]->text() + values_[i]->text()).toStdString());
  return lines;
}

std::vector<std::string> TGraph_Stat::CharacterLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < CharacterList_->count(); ++i)
    lines.push_back(CharacterList_->item(i)->text().toStdString());
  return lines;
}

void TGraph_Stat::ExportBtnClick() {
  if (diagram_ == nullptr) return;
  FileDialogRequest request;
  request.title = "Save statistics";
  request.filter = "Tarvane statistics (*.sta)|*.sta";
  request.defaultExt = "sta";
  std::optional<std::string> name = dialogs().saveFileName(request);
  // A cancelled dialog or an empty name writes nothing.
  if (!name || name->empty()) return;
  ForceFileExtension("sta", *name);
  std::string error;
  // Writes statistics computed afresh from the diagram, not the label texts. On failure the
  // writer's error text is shown and the success message is skipped.
  if (!WriteStaFile(TNetworkStatistics(*diagram_), *name, &error)) {
    dialogs().showMessage(error, DialogKind::Error);
    return;
  }
  dialogs().showMessage("Statistics have been saved successfully.");
}

void TGraph_Stat::ExitBtnClick() { close(); }

void TGraph_Stat::closeEvent(QCloseEvent* event) {
  event->accept();
  // Emptying the list and dropping diagram_ make FormShow and ExportBtnClick do nothing until
  // ShowStatistics provides a diagram again.
  CharacterList_->clear();
  diagram_ = nullptr;
  overDrawing_.Closed(*this);
}
