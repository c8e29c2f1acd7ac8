// The two data editors as a new user meets them: both are built from one frame, so each shows the
// same boxes, grids and captions, and the frequency column shows its whole caption.
#include "Oberflaeche.h"
#include "RDF_Editor_GridForm.h"
#include "ScriptedDialogs.h"
#include "Y_Editor_GridForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>

#include <functional>
#include <memory>

namespace {

template <class W>
W* Child(QObject* parent, const char* name) {
  W* w = parent->findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

struct EditorCase {
  const char* title;
  std::function<QWidget*()> create;
};

const EditorCase kEditors[] = {
    {"RDF-Editor", [] { return CreateRdfEditor("DNA"); }},
    {"STR-Editor", [] { return CreateStrEditor("ychrom"); }},
};

}  // namespace

// Created with 4 rows and 6 columns, each editor shows the same frame: the grids with a row per
// taxon and a column per character or locus, scroll bars that move them together, the frequency
// caption whole, and "Switch input window" trading the body for the information fields.
TEST(UserTrialEditors, BothEditorsShowTheSameFrame) {
  for (const EditorCase& c : kEditors) {
    SCOPED_TRACE(c.title);
    ScriptedDialogsScope s;
    EditorCreateMode = true;
    std::unique_ptr<QWidget> form(c.create());
    ASSERT_NE(form, nullptr);
    form->show();
    EXPECT_EQ(form->windowTitle(), QLatin1String(c.title));
    EXPECT_TRUE(Child<QGroupBox>(form.get(), "CreationBox")->isVisible());
    Child<QSpinBox>(form.get(), "NumberSequencesSpin")->setValue(40);
    Child<QSpinBox>(form.get(), "NumberCharactersSpin")->setValue(6);
    Child<QPushButton>(form.get(), "CreateButton")->click();
    EXPECT_FALSE(Child<QGroupBox>(form.get(), "CreationBox")->isVisible());
    EXPECT_TRUE(Child<QGroupBox>(form.get(), "EditBox")->isVisible());

    auto* body = Child<QTableView>(form.get(), "EditGrid");
    auto* names = Child<QTableView>(form.get(), "SequencesGrid");
    auto* frequencies = Child<QTableView>(form.get(), "FrequencyGrid");
    auto* columns = Child<QTableView>(form.get(), "CharactersGrid");
    auto* info = Child<QTableView>(form.get(), "FurtherInformationGrid");
    EXPECT_EQ(body->model()->rowCount(), 40);
    EXPECT_EQ(body->model()->columnCount(), 6);
    EXPECT_EQ(names->model()->rowCount(), 40);
    EXPECT_EQ(columns->model()->columnCount(), 6);

    // The whole caption of the frequency column.
    QHeaderView* header = frequencies->horizontalHeader();
    const QString caption = frequencies->model()->headerData(0, Qt::Horizontal).toString();
    EXPECT_EQ(caption, QStringLiteral("Frequency"));
    const int needed = QFontMetrics(header->font()).horizontalAdvance(caption) +
                       2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    EXPECT_GE(header->sectionSize(0), needed);

    // One vertical bar moves the taxon side together.
    auto* vertical = Child<QScrollBar>(form.get(), "ScrollVert");
    ASSERT_GT(vertical->maximum(), 0);
    vertical->setValue(vertical->maximum());
    EXPECT_EQ(body->verticalScrollBar()->value(), vertical->maximum());
    EXPECT_EQ(names->verticalScrollBar()->value(), vertical->maximum());

    EXPECT_TRUE(info->isHidden());
    const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    QPushButton* switcher = nullptr;
    for (QPushButton* b : buttons)
      if (b->text() == QStringLiteral("Switch input window")) switcher = b;
    ASSERT_NE(switcher, nullptr);
    switcher->click();
    EXPECT_FALSE(info->isHidden());
    EXPECT_TRUE(body->isHidden());
    EditorCreateMode = false;
  }
}

// The frequency column shows its whole caption where the user sees it: centred in a section no
// wider than the column's visible width, bold as the header shows it while a row is chosen, also
// on the trial's desktop with its 9-point font.
TEST(UserTrialEditors, TheFrequencyCaptionIsWholeInTheDesktopFont) {
  struct DesktopFont {
    DesktopFont() {
      QFont desktop = design;
      desktop.setPointSizeF(9);
      QApplication::setFont(desktop);
    }
    ~DesktopFont() { QApplication::setFont(design); }
    const QFont design = QApplication::font();
  } desktopFont;
  const QSize trialScreen(1366, 768);
  const EditorCase editors[] = {
      {"RDF-Editor", [&] { return new TRDFEditorForm("DNA", true, nullptr, trialScreen); }},
      {"STR-Editor", [&] { return new TY_EditorForm("ychrom", true, nullptr, trialScreen); }},
  };
  for (const EditorCase& c : editors) {
    SCOPED_TRACE(c.title);
    ScriptedDialogsScope s;
    EditorCreateMode = true;
    std::unique_ptr<QWidget> form(c.create());
    ASSERT_NE(form, nullptr);
    form->show();
    Child<QSpinBox>(form.get(), "NumberSequencesSpin")->setValue(40);
    Child<QSpinBox>(form.get(), "NumberCharactersSpin")->setValue(6);
    Child<QPushButton>(form.get(), "CreateButton")->click();
    QCoreApplication::processEvents();  // laid out as the screen shows it
    auto* frequencies = Child<QTableView>(form.get(), "FrequencyGrid");
    QHeaderView* header = frequencies->horizontalHeader();
    const QString caption = frequencies->model()->headerData(0, Qt::Horizontal).toString();
    QFont bold = header->font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(caption) +
                       2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The caption is centred in its section; what lies beyond the column's visible width is cut.
    const int section = header->sectionSize(0);
    EXPECT_GE(section, needed);
    EXPECT_LE((section + needed) / 2, header->viewport()->width())
        << "section " << section << ", caption " << needed << ", visible "
        << header->viewport()->width();
    EditorCreateMode = false;
  }
}
