/*
 * Builds the Qt side shared by both editor windows: the table views, the scroll bars and popups
 * that serve them, and the group boxes and layout of the window frame. TEditorGrids keeps every
 * view it makes, each with a TEditorGridModel over the same source, and acts on them together: it
 * refreshes or refills them, commits open cell editors, fits the upright column-name row to its
 * longest name, and moves each view's current cell to the taxon and column just chosen in another.
 * MakeEditorGridViews makes the six grids, couples them to two outside scroll bars driven by the
 * body grid, and places them in one grid layout.
 */
#include "EditorGridParts.h"

#include "RDF_Editor_GridForm.h"  // TRdfCellDelegate: the masked cell editors

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// The grids' own scroll bars are off because outside bars drive them; the fixed row height keeps
// rows of neighbouring grids level, and per-pixel scrolling makes one shared scroll value the same
// pixel offset in every grid.
QTableView* MakeEditorGrid(const char* name, QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QLatin1String(name));
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(EditorGridRowHeight);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                        QAbstractItemView::EditKeyPressed);
  return grid;
}

// The outside bar and each grid's bar set each other's value; this does not loop, because a scroll
// bar emits valueChanged only when its value actually changes.
void CoupleScrollBar(QScrollBar* bar, QTableView* master, std::initializer_list<QTableView*> grids,
                     bool vertical) {
  const auto barOf = [vertical](QTableView* v) {
    return vertical ? v->verticalScrollBar() : v->horizontalScrollBar();
  };
  // Only the master's range is followed, so a grid whose own range is shorter clamps the value it
  // is given.
  QObject::connect(barOf(master), &QScrollBar::rangeChanged, bar, &QScrollBar::setRange);
  for (QTableView* v : grids) {
    QObject::connect(bar, &QScrollBar::valueChanged, barOf(v), &QScrollBar::setValue);
    QObject::connect(barOf(v), &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
  }
}

// The grid needs the custom context-menu policy for the request to arrive; MakeEditorGridViews
// sets it on the body, taxon-name and column-name grids.
QMenu* MakeGridPopup(const char* name, QTableView* grid, QWidget* owner) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QLatin1String(name));
  QObject::connect(grid, &QWidget::customContextMenuRequested, owner,
                   [grid, menu](const QPoint& pos) {
                     // The click selects the cell under the pointer first.
                     const QModelIndex index = grid->indexAt(pos);
                     if (index.isValid()) grid->setCurrentIndex(index);
                     menu->popup(grid->viewport()->mapToGlobal(pos));
                   });
  return menu;
}

TEditorGrids::TEditorGrids(TEditorGridSource& source, TEditorGridModel::Labels labels,
                           int cellWidth, QWidget* owner)
    : QObject(owner), source_(source), labels_(labels), cellWidth_(cellWidth), owner_(owner) {}

// The body grid is never edited in place; every other kind gets a masked cell editor, and each
// commit calls onCommit. The owner's event filter sees the events of every grid, and a change of
// current cell starts sync.
QTableView* TEditorGrids::Make(const char* name, TEditorGridModel::Kind kind, QWidget* parent,
                               const std::function<void()>& onCommit) {
  using Kind = TEditorGridModel::Kind;
  QTableView* view = MakeEditorGrid(name, parent);
  auto* model = new TEditorGridModel(source_, kind, labels_, view);
  view->setModel(model);
  if (kind == Kind::Body) {
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  } else {
    view->setItemDelegate(new TRdfCellDelegate(model->mask(), model->taxonSide(), view,
                                               kind == Kind::ColumnNames));
    connect(model, &TEditorGridModel::committed, this, onCommit);
    // A renamed column may need a higher row for its upright name; other cells change no name.
    if (kind == Kind::ColumnNames)
      connect(model, &TEditorGridModel::committed, this, [this] { fitNameRows(); });
  }
  // A fixed width of cellWidth_ keeps each column of the column-side grids over the same column of
  // the body.
  if (model->columnSide()) {
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setDefaultSectionSize(cellWidth_);
  }
  view->installEventFilter(owner_);
  connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this, view](const QModelIndex& current) { sync(view, current); });
  views_.push_back(view);
  return view;
}

void TEditorGrids::RefreshAll() const {
  for (QTableView* view : views_) static_cast<TEditorGridModel*>(view->model())->refresh();
}

// A refill can change the column names, so the name row is refitted afterwards.
void TEditorGrids::RefillAll() const {
  for (QTableView* view : views_) static_cast<TEditorGridModel*>(view->model())->refill();
  fitNameRows();
}

// The call comes before the && so every view's open editor is tried even after one refuses; the
// result is false if any refused.
bool TEditorGrids::CommitOpenEditor() const {
  bool accepted = true;
  for (QTableView* view : views_)
    if (auto* delegate = qobject_cast<TRdfCellDelegate*>(view->itemDelegate()))
      accepted = delegate->CommitOpenEditor() && accepted;
  return accepted;
}

// The least height applies only to views already made, so it is set after the column-name grid
// exists.
void TEditorGrids::SetNameRowHeight(int least) {
  nameRowLeast_ = least;
  fitNameRows();
}

// Height is the longest name's pixel width plus both margins and 2; a longest name of 40 px and a
// margin of 3 give 48, unless the least height is larger. The view is 2 px taller for its frame.
void TEditorGrids::fitNameRows() const {
  for (QTableView* view : views_) {
    const auto* model = static_cast<const TEditorGridModel*>(view->model());
    if (model->kind() != TEditorGridModel::Kind::ColumnNames) continue;
    const QFontMetrics metrics(view->font());
    int longest = 0;
    for (int c = 0; c < model->columnCount(); ++c)
      longest = std::max(longest,
                         metrics.horizontalAdvance(model->index(0, c).data().toString()));
    // The delegate leaves a margin at both ends of the upright text; a pixel more for the glyphs'
    // overhang.
    const int height =
        std::max(nameRowLeast_, longest + 2 * TRdfCellDelegate::UprightMargin + 2);
    // Skipping an unchanged height avoids a needless relayout on every commit.
    if (view->verticalHeader()->defaultSectionSize() == height && view->height() == height + 2)
      continue;
    view->verticalHeader()->setDefaultSectionSize(height);
    view->setFixedHeight(height + 2);
  }
}

void TEditorGrids::sync(QTableView* from, const QModelIndex& current) {
  // syncing_ stops the recursion: setCurrentIndex below emits currentChanged, which calls sync
  // again.
  if (syncing_ || !current.isValid()) return;
  syncing_ = true;
  if (OnSync) OnSync();
  const auto* model = static_cast<const TEditorGridModel*>(from->model());
  const int taxon = model->taxonOf(current);
  const int column = model->columnOf(current);
  for (QTableView* view : views_) {
    if (view == from) continue;
    const auto* m = static_cast<const TEditorGridModel*>(view->model());
    const QModelIndex old = view->currentIndex();
    // The axis a view does not share with the chosen cell keeps its old position, or 0 when it had
    // no current cell.
    int r = old.isValid() ? old.row() : 0;
    int c = old.isValid() ? old.column() : 0;
    // Taxon 3 with column 0 moves a taxon-side view's current cell from row 6 to row 2 and leaves
    // its column alone.
    if (m->taxonSide() && taxon > 0) r = taxon - 1;
    if (m->columnSide() && column > 0) c = column - 1;
    const QModelIndex index = m->index(r, c);
    // An index outside the view's model is invalid and leaves that view unchanged.
    if (index.isValid() && index != old) view->setCurrentIndex(index);
  }
  syncing_ = false;
}

// ---- The frame both editor windows are built from --------------------------------------------

TEditorCreationBox MakeCreationBox(QWidget* owner, TCreationSpin sequences, TCreationSpin columns,
                                   TCreationSpin weight) {
  // Only widgets are built here; the window connects the Create button and reads the three spin
  // boxes.
  TEditorCreationBox c;
  c.Box = new QGroupBox(QStringLiteral("Data set creation"), owner);
  c.Box->setObjectName(QStringLiteral("CreationBox"));
  auto* row = new QHBoxLayout(c.Box);
  const auto spin = [&](const char* name, const TCreationSpin& d) {
    auto* s = new QSpinBox(c.Box);
    s->setObjectName(QLatin1String(name));
    s->setRange(d.minimum, d.maximum);
    s->setSingleStep(d.step);
    row->addWidget(new QLabel(QLatin1String(d.caption), c.Box));
    row->addWidget(s);
    return s;
  };
  c.Sequences = spin("NumberSequencesSpin", sequences);
  c.Columns = spin("NumberCharactersSpin", columns);
  c.Weight = spin("DefaultWeightSpin", weight);
  c.Create = new QPushButton(QStringLiteral("Create"), c.Box);
  c.Create->setObjectName(QStringLiteral("CreateButton"));
  row->addWidget(c.Create);
  return c;
}

TEditorEditBox MakeEditBox(QWidget* owner) {
  TEditorEditBox e;
  e.Box = new QGroupBox(QStringLiteral("Data editor"), owner);
  e.Box->setObjectName(QStringLiteral("EditBox"));
  auto* column = new QVBoxLayout(e.Box);
  column->addWidget(
      new QLabel(QStringLiteral("Press right mouse key to get additional functionality"), e.Box));
  e.GridHost = new QWidget(e.Box);
  // Stretch 1 gives the grids all spare height; the buttons stay below at their own size.
  column->addWidget(e.GridHost, 1);
  e.ButtonHost = new QWidget(e.Box);
  column->addWidget(e.ButtonHost);
  return e;
}

TEditorValueBoxes MakeValueBoxes(QWidget* owner, const TEditorValueBoxNames& names,
                                 const std::vector<std::string>& entries) {
  const auto list = [&](const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // NoInsert stops text typed into the box from becoming a new list entry.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& entry : entries) box->addItem(QString::fromStdString(entry));
    return box;
  };
  const auto group = [owner](const char* title, const char* name) {
    auto* g = new QGroupBox(QLatin1String(title), owner);
    g->setObjectName(QLatin1String(name));
    // Both value boxes start hidden and are shown only while a value is asked for.
    g->hide();
    return g;
  };
  TEditorValueBoxes v;
  v.InsertBox = group(names.insertTitle, names.insertBox);
  auto* insertRow = new QHBoxLayout(v.InsertBox);
  v.InsertValues = list(names.insertValues, v.InsertBox);
  v.Ok = new QPushButton(QStringLiteral("OK"), v.InsertBox);
  v.Ok->setObjectName(QStringLiteral("OKButton"));
  insertRow->addWidget(v.InsertValues, 1);
  insertRow->addWidget(v.Ok);

  v.DefaultBox = group(names.defaultTitle, names.defaultBox);
  auto* defaultRow = new QHBoxLayout(v.DefaultBox);
  v.NameEdit = new QLineEdit(v.DefaultBox);
  v.NameEdit->setObjectName(QLatin1String(names.nameEdit));
  // Read-only: the box shows which locus the default value is for and is never typed into.
  v.NameEdit->setReadOnly(true);
  v.DefaultValues = list(names.defaultValues, v.DefaultBox);
  v.Continue = new QPushButton(QStringLiteral("Continue"), v.DefaultBox);
  v.Continue->setObjectName(QStringLiteral("ContinueButton"));
  defaultRow->addWidget(v.NameEdit);
  defaultRow->addWidget(v.DefaultValues, 1);
  defaultRow->addWidget(v.Continue);
  return v;
}

void LayOutEditorFrame(QWidget& window, const TEditorCreationBox& creation,
                       const TEditorValueBoxes& values, QGroupBox& editBox, bool createMode,
                       int defaultWeight) {
  auto* layout = new QVBoxLayout(&window);
  for (QWidget* w : {static_cast<QWidget*>(creation.Box), static_cast<QWidget*>(values.InsertBox),
                     static_cast<QWidget*>(values.DefaultBox)})
    layout->addWidget(w);
  layout->addWidget(&editBox, 1);
  // A new data set is proposed as 10 taxa by 10 columns; the edit box stays hidden until there is
  // data to show.
  creation.Sequences->setValue(10);
  creation.Columns->setValue(10);
  creation.Weight->setValue(defaultWeight);
  creation.Box->setVisible(createMode);
  editBox.hide();
}

namespace {

// Wide enough for its header caption ("Frequency") in the header's font, and at least `least`.
// The caption is measured bold as well: the header shows it bold while a row is chosen.
void FitWidthToHeader(QTableView* grid, int least) {
  // Example: a 60 px caption, header margin 4 and frame 1 give 60 + 8 + 2 + 8 = 78, so a least of
  // 80 wins.
  QHeaderView* header = grid->horizontalHeader();
  const QString caption =
      grid->model() ? grid->model()->headerData(0, Qt::Horizontal).toString() : QString();
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                      2 * grid->frameWidth() + 8;
  QFont bold = header->font();
  bold.setBold(true);
  const int text = std::max(QFontMetrics(header->font()).horizontalAdvance(caption),
                            QFontMetrics(bold).horizontalAdvance(caption));
  const int width = std::max(least, text + margins);
  grid->setFixedWidth(width);
  // A stretched last section never shrinks below the size it had when the stretch began: that
  // size must fit the column, or the caption is centred partly beyond the column's edge.
  const bool stretch = header->stretchLastSection();
  // Stretch is off while the sections are resized, then restored, so the size the stretch starts
  // from already fits the column.
  header->setStretchLastSection(false);
  header->setDefaultSectionSize(width - 2 * grid->frameWidth());
  for (int section = 0; section < header->count(); ++section)
    header->resizeSection(section, header->defaultSectionSize());
  header->setStretchLastSection(stretch);
}

}  // namespace

// The grids are made in this order, which is also the order TEditorGrids keeps them in; onMade
// sees each right after it is made.
TEditorGridViews MakeEditorGridViews(TEditorGrids& grids, QWidget* parent, const char* columnCaption,
                                     int nameRowHeight, const std::function<void()>& onCommit,
                                     const std::function<void(QTableView*)>& onMade) {
  using Kind = TEditorGridModel::Kind;
  const auto grid = [&](const char* name, Kind kind) {
    QTableView* view = grids.Make(name, kind, parent, onCommit);
    if (onMade) onMade(view);
    return view;
  };
  TEditorGridViews v;
  v.Body = grid("EditGrid", Kind::Body);
  v.TaxonNames = grid("SequencesGrid", Kind::TaxonNames);
  v.Frequencies = grid("FrequencyGrid", Kind::Frequencies);
  v.Information = grid("FurtherInformationGrid", Kind::Information);
  v.ColumnNames = grid("CharactersGrid", Kind::ColumnNames);
  v.Weights = grid("WeightGrid", Kind::Weights);
  // Only now does the column-name grid exist for the least name-row height to apply to.
  grids.SetNameRowHeight(nameRowHeight);
  // The weight grid holds a single row: one row height plus 2 for the frame.
  v.Weights->setFixedHeight(EditorGridRowHeight + 2);
  for (QTableView* g : {v.ColumnNames, v.Weights}) g->horizontalHeader()->hide();
  // Every taxon-side grid shows its header row, so their rows stand level.
  for (QTableView* g : {v.TaxonNames, v.Frequencies, v.Information})
    g->horizontalHeader()->setStretchLastSection(true);
  // The information grid shares the body's cell in the layout and starts hidden, so only one of
  // the two is shown at a time.
  v.Information->hide();
  v.TaxonNames->setFixedWidth(150);
  FitWidthToHeader(v.Frequencies, 80);
  for (QTableView* g : {v.Body, v.TaxonNames, v.ColumnNames})
    g->setContextMenuPolicy(Qt::CustomContextMenu);

  v.Vertical = new QScrollBar(Qt::Vertical, parent);
  v.Vertical->setObjectName(QStringLiteral("ScrollVert"));
  v.Horizontal = new QScrollBar(Qt::Horizontal, parent);
  v.Horizontal->setObjectName(QStringLiteral("ScrollHoriz"));
  // The body's own range drives both bars: vertically for the taxon-side grids, horizontally for
  // the column-side grids.
  CoupleScrollBar(v.Vertical, v.Body, {v.Body, v.TaxonNames, v.Frequencies, v.Information}, true);
  CoupleScrollBar(v.Horizontal, v.Body, {v.Body, v.ColumnNames, v.Weights}, false);

  // Captions of the column-side grids' single rows, beside them.
  auto* nameLabel = new QLabel(QLatin1String(columnCaption), parent);
  auto* weightLabel = new QLabel(QStringLiteral("Weight"), parent);
  nameLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  weightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  v.ColumnLabels = {nameLabel, weightLabel};

  auto* g = new QGridLayout(parent);
  // Zero spacing lets the edges of neighbouring grids meet, keeping rows and columns aligned.
  g->setSpacing(0);
  // The captions span the taxon-name and frequency columns, beside the two column-side rows.
  g->addWidget(nameLabel, 0, 0, 1, 2);
  g->addWidget(weightLabel, 1, 0, 1, 2);
  g->addWidget(v.ColumnNames, 0, 2);
  g->addWidget(v.Weights, 1, 2);
  g->addWidget(v.TaxonNames, 2, 0);
  g->addWidget(v.Frequencies, 2, 1);
  g->addWidget(v.Body, 2, 2);
  g->addWidget(v.Information, 2, 2);
  g->addWidget(v.Vertical, 2, 3);
  g->addWidget(v.Horizontal, 3, 2);
  g->setRowStretch(2, 1);
  g->setColumnStretch(2, 1);
  return v;
}

// 1-based like the editor's positions; 0 when no cell is current.
int CurrentBodyRow(const QTableView& body) {
  const QModelIndex i = body.currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}

int CurrentBodyColumn(const QTableView& body) {
  const QModelIndex i = body.currentIndex();
  return i.isValid() ? i.column() + 1 : 0;
}

void SelectBodyCell(QTableView& body, int row, int column) {
  // Positions below 1 and positions beyond the model's extent both leave the current cell
  // unchanged.
  if (row < 1 || column < 1) return;
  const QModelIndex index = body.model()->index(row - 1, column - 1);
  if (index.isValid()) body.setCurrentIndex(index);
}

bool EditorMayClose(bool& exitConfirmed, const QWidget& editBox, const TEditorGrids& grids,
                    const std::function<bool()>& confirmExit) {
  // Without a visible edit box there is no data to lose, so the window closes without asking; a
  // refused open editor keeps it open and confirmExit is not called.
  if (!exitConfirmed && !editBox.isHidden() && (!grids.CommitOpenEditor() || !confirmExit()))
    return false;
  // Once confirmed, later calls allow closing without asking again.
  exitConfirmed = true;
  return true;
}
