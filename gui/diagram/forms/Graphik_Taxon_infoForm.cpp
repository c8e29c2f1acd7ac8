#include "Graphik_Taxon_infoForm.h"

#include "DiagramFormScaling.h"
#include "Graphik_Taxon_info.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

TTax_info* Tax_info = nullptr;

TTax_info::TTax_info(QSize screenSize, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Tax_info"));
  setWindowTitle(QStringLiteral("Taxon information"));
  TaxInfoBox_ = new QListWidget(this);
  TaxInfoBox_->setObjectName(QStringLiteral("TaxInfoBox"));
  TaxInfoBox_->setSelectionMode(QAbstractItemView::MultiSelection);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  TaxInfoBox_->setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(TaxInfoBox_);
  ScaleDiagramForm(*this, QSize(320, 400), screenSize);
  screenSize_ = screenSize;
  Tax_info = this;
}

TTax_info::~TTax_info() {
  if (Tax_info == this) Tax_info = nullptr;
}

void TTax_info::ShowTaxon(const TNetwork_Diagramm& diagram, int node, QPoint topLeft,
                          QWidget* drawingWindow) {
  AppendLines(TaxonInfoLines(diagram, node));
  overDrawing_.Show(*this, drawingWindow);
  showNormal();
  // Beside the node, but never with a part off the screen.
  const QSize outer = frameGeometry().size().expandedTo(size());
  move(PlaceInside(topLeft, outer, AvailableScreenArea(screenSize_)));
  raise();
  // A window manager that brings a minimised window back puts it where it stood before, and only
  // then is its frame known: the window is kept on the screen once more when that is done.
  QTimer::singleShot(0, this, [this] { KeepInsideScreen(*this, screenSize_); });
}

void TTax_info::AppendLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) TaxInfoBox_->addItem(QString::fromStdString(line));
}

std::vector<std::string> TTax_info::Lines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < TaxInfoBox_->count(); ++i)
    lines.push_back(TaxInfoBox_->item(i)->text().toStdString());
  return lines;
}

void TTax_info::closeEvent(QCloseEvent* event) {
  event->accept();
  TaxInfoBox_->clear();
  overDrawing_.Closed(*this);
}

void TTax_info::ForgetDrawingWindow(const QWidget* drawingWindow) {
  if (drawingWindow == nullptr || overDrawing_.DrawingWindow() != drawingWindow) return;
  overDrawing_.DrawingWindowGoes();
  close();
}
