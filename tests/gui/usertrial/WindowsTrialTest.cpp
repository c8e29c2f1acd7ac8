// The windows the main window opens, as a new user meets them: each stays in front of the main
// window, so that a click on the (disabled) main window does not hide it.
#include "Create_modifyForm.h"
#include "OberflaecheForm.h"
#include "RDF_Editor_GridForm.h"
#include "ScriptedDialogs.h"
#include "TarvaneWindows.h"
#include "Y_Editor_GridForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <string>

namespace {

// The one visible top-level window besides `main`.
QWidget* OpenedWindow(const QWidget& main) {
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &main || !w->isVisible()) continue;
    EXPECT_EQ(found, nullptr) << "more than one window opened";
    found = w;
  }
  return found;
}

}  // namespace

// Every window of the menus, the two data editors among them, is a transient window of the main
// window, as the message boxes are; the main window is enabled again once it is closed.
TEST(UserTrialWindows, EveryToolWindowStaysInFrontOfTheMainWindow) {
  struct Case {
    const char* action;
    const char* dataType;  // for the data-entry item: the data-type dialog's choice
  };
  const Case cases[] = {
      {"StarContraction1", nullptr},   {"ReducedMedian1", nullptr},
      {"MedianJoining1", nullptr},     {"Drawnetwork1", nullptr},
      {"Timeestimates1", nullptr},     {"ForwardSimulation1", nullptr},
      {"MismatchDistribution1", nullptr}, {"New1", "binary"},
      {"New1", "amino"},               {"New1", "ychrom"},
  };
  ScriptedDialogsScope s;
  TUser_Menue main(QSize(1366, 768));
  ConnectTarvaneWindows(main);
  std::string dataType;
  main.setDataEntry(
      [&dataType](QWidget*, bool) { return TDataTypeChoice{true, dataType}; }, CreateRdfEditor,
      CreateStrEditor);
  main.show();
  ASSERT_NE(main.windowHandle(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.dataType ? std::string(" ") + c.dataType : ""));
    dataType = c.dataType ? c.dataType : "";
    main.findChild<QAction*>(QLatin1String(c.action))->trigger();
    QPointer<QWidget> tool = OpenedWindow(main);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->windowHandle(), nullptr);
    EXPECT_EQ(tool->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(tool->isEnabled());
    tool->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tool.isNull());
    EXPECT_TRUE(main.isEnabled());
  }
}
