#pragma once
// Widget pieces the rdf and STR editor windows build their grid spreadsheets from.

#include "EditorGridModel.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QObject>
#include <QPushButton>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QTableView;
class QWidget;

constexpr int EditorGridRowHeight = 20;

// A grid without scroll bars of its own, one current cell, fixed rows and no row header, that
// starts editing on any key.
QTableView* MakeEditorGrid(const char* name, QWidget* parent);

// The grids have no scroll bars of their own: `bar` moves all of `grids` together, takes its
// range from `master`, and follows a grid scrolled by the keyboard.
void CoupleScrollBar(QScrollBar* bar, QTableView* master, std::initializer_list<QTableView*> grids,
                     bool vertical);

// A context menu named `name` owned by `owner`, shown on `grid`'s context-menu requests.
QMenu* MakeGridPopup(const char* name, QTableView* grid, QWidget* owner);

// The grids of an editor window over one source. Selecting a cell in one grid selects the same
// taxon and column in the others; they are repainted or rebuilt together. Owned by the window,
// made before its grids, so no selection reaches it while the grids go.
class TEditorGrids final : public QObject {
  Q_OBJECT
public:
  TEditorGrids(TEditorGridSource& source, TEditorGridModel::Labels labels, int cellWidth,
               QWidget* owner);

  // A grid of `kind`: its model; for the text grids the masked cell delegate (column names
  // upright) whose commits call `onCommit`; fixed column widths on the column side. The owner
  // filters the grid's events.
  QTableView* Make(const char* name, TEditorGridModel::Kind kind, QWidget* parent,
                   const std::function<void()>& onCommit);
  // A committed cell changes no grid's shape: every grid is repainted in place (a reset would
  // pull the open cell editor away under the view).
  void RefreshAll() const;
  // After a change of the data set's shape.
  void RefillAll() const;
  // The column names' row is at least `least` high, and higher where its longest upright name
  // needs it in the grid's font, so that no name is cut; kept so at every refill and after a name
  // is typed into the column names' grid.
  void SetNameRowHeight(int least);

  // Commits a cell editor left open in any of the grids (see TRdfCellDelegate); false when the
  // editor refused its text.
  bool CommitOpenEditor() const;

  // Called before a selection is passed on to the other grids.
  std::function<void()> OnSync;

private:
  void sync(QTableView* from, const QModelIndex& current);
  void fitNameRows() const;

  TEditorGridSource& source_;
  TEditorGridModel::Labels labels_;
  int cellWidth_;
  QWidget* owner_;
  std::vector<QTableView*> views_;
  int nameRowLeast_ = 0;
  bool syncing_ = false;
};

// ---- The frame both editor windows are built from --------------------------------------------

// "Data set creation": the spins for the numbers of rows and columns and the default weight, and
// "Create".
struct TEditorCreationBox {
  QGroupBox* Box = nullptr;
  QSpinBox* Sequences = nullptr;
  QSpinBox* Columns = nullptr;
  QSpinBox* Weight = nullptr;
  QPushButton* Create = nullptr;
};
struct TCreationSpin {
  const char* caption;
  int minimum, maximum, step;
};
TEditorCreationBox MakeCreationBox(QWidget* owner, TCreationSpin sequences, TCreationSpin columns,
                                   TCreationSpin weight);

// "Data editor": its hint, and the hosts of the grids and of the buttons.
struct TEditorEditBox {
  QGroupBox* Box = nullptr;
  QWidget* GridHost = nullptr;
  QWidget* ButtonHost = nullptr;
};
TEditorEditBox MakeEditBox(QWidget* owner);

// The two boxes that ask for a value: for a column about to be inserted (a list and "OK"), and
// for a column's default (its name, a list and "Continue"). Both hidden; the lists are editable.
struct TEditorValueBoxes {
  QGroupBox* InsertBox = nullptr;
  QComboBox* InsertValues = nullptr;
  QPushButton* Ok = nullptr;
  QGroupBox* DefaultBox = nullptr;
  QLineEdit* NameEdit = nullptr;
  QComboBox* DefaultValues = nullptr;
  QPushButton* Continue = nullptr;
};
struct TEditorValueBoxNames {
  const char* insertTitle;
  const char* insertBox;
  const char* insertValues;
  const char* defaultTitle;
  const char* defaultBox;
  const char* nameEdit;
  const char* defaultValues;
};
TEditorValueBoxes MakeValueBoxes(QWidget* owner, const TEditorValueBoxNames& names,
                                 const std::vector<std::string>& entries);

// Stacks the editor's boxes in `window`: creation, the two value boxes, and the data editor, which
// takes the room that is left. The window starts with the creation box (in create mode only) and
// its spins at 10 rows, 10 columns and `defaultWeight`; the data editor is hidden.
void LayOutEditorFrame(QWidget& window, const TEditorCreationBox& creation,
                       const TEditorValueBoxes& values, QGroupBox& editBox, bool createMode,
                       int defaultWeight);

// The six grids with their scroll bars and the captions of the column-side rows, laid out in
// `parent`: names and weights of the columns on top, taxon names and frequencies at the left, the
// body (or, switched, the information fields) in the middle.
struct TEditorGridViews {
  QTableView* Body = nullptr;
  QTableView* TaxonNames = nullptr;
  QTableView* Frequencies = nullptr;
  QTableView* Information = nullptr;
  QTableView* ColumnNames = nullptr;
  QTableView* Weights = nullptr;
  QScrollBar* Vertical = nullptr;
  QScrollBar* Horizontal = nullptr;
  std::array<QWidget*, 2> ColumnLabels{};  // the captions of the names and weights rows
};
// `onMade` is called with each grid as it is made; `nameRowHeight` is the height of the column
// names' row (upright names).
TEditorGridViews MakeEditorGridViews(TEditorGrids& grids, QWidget* parent, const char* columnCaption,
                                     int nameRowHeight, const std::function<void()>& onCommit,
                                     const std::function<void(QTableView*)>& onMade = {});

// The 1-based row and column of the body's current cell (0 when none), and selecting one.
int CurrentBodyRow(const QTableView& body);
int CurrentBodyColumn(const QTableView& body);
void SelectBodyCell(QTableView& body, int row, int column);

// Whether an editor window may close: after Exit, before anything was created or opened, or when
// `confirmExit` agrees (closing by the title bar asks like Exit, so unsaved work is not lost without
// a word). Every close of the window (its title bar, Alt+F4, the main window's close, the
// program's Exit) comes here: a cell still being edited in `grids` is committed before the question,
// and a text the editor refuses keeps the window open. Marks the exit confirmed when it may.
bool EditorMayClose(bool& exitConfirmed, const QWidget& editBox, const TEditorGrids& grids,
                    const std::function<bool()>& confirmExit);

// A button of the editor's button grid, `perRow` to a row, in the order they are added.
template <class Form>
QPushButton* AddEditorButton(QGridLayout& grid, int perRow, const char* name, const char* caption,
                             Form* form, void (Form::*slot)()) {
  auto* b = new QPushButton(QLatin1String(caption), grid.parentWidget());
  b->setObjectName(QLatin1String(name));
  QObject::connect(b, &QPushButton::clicked, form, slot);
  const int n = grid.count();
  grid.addWidget(b, n / perRow, n % perRow);
  return b;
}

// An entry of a grid's popup menu.
template <class Form>
QAction* AddPopupItem(QMenu* menu, const char* name, const char* caption, Form* form,
                      void (Form::*slot)()) {
  QAction* a = menu->addAction(QLatin1String(caption));
  a->setObjectName(QLatin1String(name));
  QObject::connect(a, &QAction::triggered, form, slot);
  return a;
}
