/*
 * Keeps the picture of a diagram in a QImage. Paint redraws that image through a TQtCanvas, and
 * paintEvent copies it unscaled onto the widget, whose size is fixed to the image so mouse
 * positions are surface pixels. Mouse events are passed on as signals for the window to interpret.
 * Zoom and Shift change the diagram given by SetDiagram and emit moved so the window repaints;
 * they do nothing until a diagram is set. TShortestTreesBox holds the choice of the whole network,
 * the shortest-trees network or one numbered tree, and MarkChosen applies it to a diagram.
 */
#include "DiagramView.h"

#include "Graphik_WindowLogic.h"
#include "QtCanvas.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The object name is set so the widget can be found by name.
QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QRadioButton* MakeRadio(const char* name, const char* caption, QWidget* parent) {
  auto* r = new QRadioButton(QString::fromLatin1(caption), parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}

}  // namespace

// ---- The surface -----------------------------------------------------------------------------

TDiagramView::TDiagramView(QSize size, QWidget* parent)
    : QWidget(parent), surface_(size, QImage::Format_RGB32) {
  setObjectName(QStringLiteral("Image1"));
  // A new QImage's pixels are undefined, so the image is whitened before it is first shown.
  surface_.fill(Qt::white);
  // A fixed size keeps the widget one-to-one with the surface.
  setFixedSize(size);
}

void TDiagramView::SetSurfaceSize(QSize size) {
  // An unchanged size keeps the current picture instead of clearing it.
  if (size == surface_.size()) return;
  surface_ = QImage(size, QImage::Format_RGB32);
  surface_.fill(Qt::white);
  setFixedSize(size);
}

void TDiagramView::FitToSurface() {
  // Meant for a surface replaced through Surface(); SetSurfaceSize already fixes the widget's size
  // itself.
  setFixedSize(surface_.size());
  update();
}

void TDiagramView::Paint(TNetwork_Diagramm* diagram, const TDrawOptions& options) {
  surface_.fill(Qt::white);
  if (diagram) {
    // The canvas lives only in this block, so its painter has ended on the image before update()
    // schedules the copy.
    TQtCanvas canvas(surface_);
    DrawDiagram(*diagram, canvas, surface_.width(), surface_.height(), options);
  }
  update();
}

void TDiagramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The image is drawn at its own size, so widget and surface coordinates agree.
  painter.drawImage(0, 0, surface_);
}

void TDiagramView::mousePressEvent(QMouseEvent* event) {
  // The position is a floating-point point in widget coordinates, rounded to the nearest pixel.
  const QPoint at = event->position().toPoint();
  emit mousePressed(event->button(), event->modifiers(), at.x(), at.y());
}

void TDiagramView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseMoved(event->modifiers(), at.x(), at.y());
}

void TDiagramView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseReleased(event->button(), event->modifiers(), at.x(), at.y());
}

void TDiagramView::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

// ---- Zoom and navigation ---------------------------------------------------------------------

QGroupBox* TDiagramView::MakeZoomGroup(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("Zoom"), parent);
  group->setObjectName(QStringLiteral("ZoomGroup"));
  auto* row = new QHBoxLayout(group);
  auto* zoomIn = MakeButton("Zoom_groesser", "+", group);
  auto* zoomOut = MakeButton("Zoom_kleiner", "-", group);
  // Both buttons go through Zoom, so they share its checks and its moved() signal.
  connect(zoomIn, &QPushButton::clicked, this, [this] { Zoom(kZoomInFactor); });
  connect(zoomOut, &QPushButton::clicked, this, [this] { Zoom(kZoomOutFactor); });
  row->addWidget(zoomIn);
  row->addWidget(zoomOut);
  return group;
}

QGroupBox* TDiagramView::MakeNavigationGroup(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("Navigation"), parent);
  group->setObjectName(QStringLiteral("NavigationGroup"));
  auto* grid = new QGridLayout(group);
  // Each row gives a button, its cell in a 3 by 3 grid (a cross around an empty centre) and its
  // unit direction.
  const struct {
    const char* name;
    const char* caption;
    int row, column, dx, dy;
  } moves[] = {{"UpButton", "Up", 0, 1, 0, -1},
               {"LeftButton", "Left", 1, 0, -1, 0},
               {"RightButton", "Right", 1, 2, 1, 0},
               {"DownButton", "Down", 2, 1, 0, 1}};
  for (const auto& m : moves) {
    QPushButton* b = MakeButton(m.name, m.caption, group);
    connect(b, &QPushButton::clicked, this,
            [this, dx = m.dx, dy = m.dy] { Shift(dx * shiftStep_, dy * shiftStep_); });
    grid->addWidget(b, m.row, m.column);
  }
  grid->addWidget(new QLabel(QStringLiteral("Screen shift interval (pixels)"), group), 3, 0, 1, 2);
  shiftInterval_ = new QSpinBox(group);
  shiftInterval_->setObjectName(QStringLiteral("ShiftInterval"));
  // Shifts of 1 to 100 pixels; the spin starts at the current step, 30 unless it was changed.
  shiftInterval_->setRange(1, 100);
  shiftInterval_->setValue(shiftStep_);
  connect(shiftInterval_, &QSpinBox::valueChanged, this, [this](int v) { shiftStep_ = v; });
  grid->addWidget(shiftInterval_, 3, 2);
  return group;
}

void TDiagramView::Zoom(double factor) {
  if (!diagram_) return;
  const QRect view = VisiblePart();
  // An empty visible part (for example, a viewport of zero size) falls back to the whole surface.
  const QRectF about = view.isEmpty() ? QRectF(QPointF(0, 0), QSizeF(surface_.size())) : QRectF(view);
  // Zooming in stops where a position would pass what a drawing can hold (and a saved diagram
  // could be read back).
  if (!diagram_->ZoomStaysInReach(about.center().x(), about.center().y(), factor)) return;
  // moved() is emitted only after a zoom that actually took place, with its factor.
  diagram_->ZoomDiagramAbout(about.center().x(), about.center().y(), factor);
  emit moved(factor);
}

QRect TDiagramView::VisiblePart() const {
  const QRect surface(QPoint(0, 0), surface_.size());
  // Only a scroll area hides part of the surface; elsewhere it is shown whole.
  const QWidget* frame = parentWidget();
  const auto* scroll =
      frame ? qobject_cast<const QAbstractScrollArea*>(frame->parentWidget()) : nullptr;
  if (scroll == nullptr || scroll->viewport() != frame) return surface;
  // mapFrom gives the viewport's origin in surface pixels: scrolled 200 pixels right, the widget
  // lies at x = -200 in the viewport and the visible part starts at x = 200, clipped to the
  // surface.
  return surface & QRect(mapFrom(frame, QPoint(0, 0)), frame->size());
}

void TDiagramView::Shift(int dx, int dy) {
  if (!diagram_) return;
  // The sum is taken in 64 bits so a shift near the int limits cannot overflow before the check; a
  // shift that would leave the reach on either axis is refused whole.
  const auto within = [](std::int64_t v) { return v >= -kDrawingReach && v <= kDrawingReach; };
  if (!within(std::int64_t{diagram_->ImageCenter.X} + dx) || !within(std::int64_t{diagram_->ImageCenter.Y} + dy))
    return;
  diagram_->ImageCenter.X += dx;
  diagram_->ImageCenter.Y += dy;
  // A factor of 1 tells listeners the picture moved without a change of scale.
  emit moved(1.0);
}

// ---- Shortest trees --------------------------------------------------------------------------

TShortestTreesBox::TShortestTreesBox(const Captions& captions, QWidget* parent)
    : QGroupBox(QString::fromLatin1(captions.title), parent) {
  setObjectName(QString::fromLatin1(captions.objectName));
  auto* grid = new QGridLayout(this);
  tree_ = MakeRadio("RadioSteinerTree", captions.trees, this);
  network_ = MakeRadio("RadioSteinerNetwork", captions.network, this);
  complete_ = MakeRadio("RadioCompleteNetwork", captions.complete, this);
  // The whole network stays chosen until Setup picks otherwise.
  complete_->setChecked(true);
  previous_ = MakeButton("PreviousTreeButton", captions.previous, this);
  next_ = MakeButton("NextTreeButton", captions.next, this);
  previous_->setToolTip(QStringLiteral("Previous tree"));
  next_->setToolTip(QStringLiteral("Next tree"));
  for (QRadioButton* r : {tree_, network_, complete_})
    connect(r, &QRadioButton::clicked, this, [this] {
      updateButtons();
      emit changed();
    });
  connect(previous_, &QPushButton::clicked, this, [this] { step(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { step(1); });
  grid->addWidget(tree_, 0, 0);
  grid->addWidget(previous_, 0, 1);
  grid->addWidget(next_, 0, 2);
  grid->addWidget(network_, 1, 0, 1, 3);
  grid->addWidget(complete_, 2, 0, 1, 3);
}

void TShortestTreesBox::Setup(const TNetwork_Diagramm* diagram) {
  // Without a Steiner length there are no shortest trees to browse.
  if (!diagram || diagram->SteinerLength <= 0) {
    hide();
    return;
  }
  show();
  // Each newly opened diagram starts again at tree 1.
  currentTree_ = 1;
  treeCount_ = diagram->SteinerTreeCount();
  // A choice is shown only when the diagram holds what that choice would show.
  tree_->setVisible(treeCount_ > 0);
  network_->setVisible(!diagram->SteinerNetwork.empty());
  // A free-standing Steiner network has no original network to show: its own network (or its
  // first tree) is chosen, never the disabled choice. The choice's own state counts: a window
  // disabled as a whole still has the original network to show.
  if (complete_->isEnabledTo(this)) complete_->setChecked(true);
  else if (!network_->isHidden()) network_->setChecked(true);
  else if (!tree_->isHidden()) tree_->setChecked(true);
  updateButtons();
}

TShortestTreesBox::Choice TShortestTreesBox::Chosen() const {
  // With no button checked, the whole network counts as chosen.
  if (tree_->isChecked()) return Choice::Tree;
  if (network_->isChecked()) return Choice::Network;
  return Choice::Complete;
}

QRadioButton* TShortestTreesBox::Button(Choice choice) const {
  switch (choice) {
    case Choice::Tree: return tree_;
    case Choice::Network: return network_;
    // Complete leaves the switch, so every path returns a button.
    case Choice::Complete: break;
  }
  return complete_;
}

void TShortestTreesBox::Choose(Choice choice) {
  Button(choice)->setChecked(true);
  updateButtons();
}

bool TShortestTreesBox::MarkChosen(TNetwork_Diagramm& diagram) const {
  // A hidden box marks nothing, whatever its buttons say.
  if (isHidden()) return false;
  switch (Chosen()) {
    case Choice::Network: diagram.MarkSteinerNetwork(); return true;
    case Choice::Tree: diagram.MarkSteinerTree(currentTree_); return true;
    case Choice::Complete: break;
  }
  return false;
}

void TShortestTreesBox::updateButtons() {
  const bool trees = tree_->isChecked();
  // Previous appears only after tree 1 and next only before the last tree, and neither appears
  // unless trees are chosen; with 3 trees at tree 3, only previous shows.
  previous_->setVisible(trees && currentTree_ > 1);
  next_->setVisible(trees && currentTree_ < treeCount_);
}

void TShortestTreesBox::step(int by) {
  const int tree = currentTree_ + by;
  // A step past either end is ignored and emits nothing.
  if (tree < 1 || tree > treeCount_) return;
  currentTree_ = tree;
  updateButtons();
  emit changed();
}
