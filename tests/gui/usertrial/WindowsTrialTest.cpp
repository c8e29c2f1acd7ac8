// The windows the main window opens, as a new user meets them on a real X server with a window
// manager (run by run-on-x11.sh: Xvfb with openbox, on Qt's xcb platform): what is checked is what
// the X server holds, as the window manager set it, not the toolkit's own settings. Each tool
// window stays in front of the main window, so that a click on the (disabled) main window does not
// hide it, and un-maximised it lies wholly on the screen. The drawing window's statistics and
// taxon-information windows stay in front of the drawing window in the same way, closing a window
// over an unsaved drawing asks first, closing them (or the drawing window under them) leaves every
// other window of the program as it was, and a drawing window minimised meanwhile is back in view
// when they close. A value typed into a data editor's cell and left open is kept whichever way the
// window is closed.
#include "Create_modifyForm.h"
#include "EditorReadBack.h"
#include "Graphik_ProgrammForm.h"
#include "Graphik_StatisticsForm.h"
#include "Graphik_Taxon_infoForm.h"
#include "OberflaecheForm.h"
#include "RDF_Editor_GridForm.h"
#include "ScriptedDialogs.h"
#include "TarvaneWindows.h"
#include "TestPaths.h"
#include "Y_Editor_GridForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// How long the window manager may take to act on a request: generous, as a bound, never a pace.
constexpr int kSettleBoundMs = 20000;

// A connection of its own to the X server the program runs on: it reads the properties the window
// manager keeps, sends input as the user's mouse would, and asks the window manager as a taskbar
// does.
class XServer {
public:
  XServer() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_) == 0) root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  }
  ~XServer() { xcb_disconnect(c_); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool connected() const { return root_ != nullptr; }
  QRect screen() const { return {0, 0, root_->width_in_pixels, root_->height_in_pixels}; }

  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return a;
  }

  // A property of 32-bit items (windows, atoms, cardinals); empty when the window lacks it.
  std::vector<std::uint32_t> property(xcb_window_t w, const char* name) {
    std::vector<std::uint32_t> items;
    auto* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
      items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
  }

  // The client windows the window manager manages, from the bottom of the stack to its top.
  std::vector<std::uint32_t> stacking() {
    return property(root_->root, "_NET_CLIENT_LIST_STACKING");
  }

  // The window with the frame the window manager drew around it, in screen coordinates.
  QRect frame(xcb_window_t w) {
    QRect r = client(w);
    const std::vector<std::uint32_t> e = property(w, "_NET_FRAME_EXTENTS");  // left right top bottom
    if (e.size() == 4)
      r.adjust(-static_cast<int>(e[0]), -static_cast<int>(e[2]), static_cast<int>(e[1]),
               static_cast<int>(e[3]));
    return r;
  }

  // The window's own area (without the frame) where the X server holds it, in screen coordinates.
  QRect client(xcb_window_t w) {
    auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    auto* at = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, w, root_->root, 0, 0), nullptr);
    QRect r;
    if (geometry && at) r = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(at);
    return r;
  }
  // Waits until the program knows where the window manager put `w`: a point the test computes
  // from the program's widgets is then the point of the screen that a click there reaches. Under
  // load the program may still hold the place the window had before the window manager moved it.
  bool placed(const QWidget& w) {
    const auto id = static_cast<xcb_window_t>(w.winId());
    return waitFor([&] { return client(id) == w.geometry(); });
  }

  // A click of the left mouse button at a point of the screen, through the server's input.
  void click(QPoint p) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_->root,
                        static_cast<std::int16_t>(p.x()), static_cast<std::int16_t>(p.y()), 0);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }

  // Clicks at `p` until `done` holds, at most `attempts` times; each click is followed by the
  // window manager's answer and the program's pending events.
  bool clickUntil(QPoint p, const std::function<bool()>& done, int attempts = 3) {
    for (int i = 0; i < attempts; ++i) {
      click(p);
      if (!settle()) return false;
      for (int k = 0; k < 10 && !done(); ++k) QCoreApplication::processEvents();
      if (done()) return true;
    }
    return false;
  }

  // A double click of the left mouse button at a point of the screen.
  void doubleClick(QPoint p) {
    click(p);
    click(p);
  }

  // The keys of `text` (letters in lower case and digits), pressed and released one by one through
  // the server's input, as the user's keyboard sends them to the window with the input focus.
  void type(const std::string& text) {
    for (const char c : text) key(static_cast<std::uint32_t>(c));
  }
  // Alt+F4, which the window manager takes as a request to close the active window.
  void altF4() { keys({0xFFE9 /* Alt_L */, 0xFFC1 /* F4 */}); }

  // A request to the window manager about `w`, as a taskbar or pager sends it.
  void request(xcb_window_t w, const char* type, std::vector<std::uint32_t> data) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = atom(type);
    std::copy(data.begin(), data.end(), m.data.data32);
    xcb_send_event(c_, 0, root_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c_);
  }

  // Raises `w` as a click on its taskbar entry (or Alt+Tab) does.
  void activate(xcb_window_t w) { request(w, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0}); }
  // The title bar's minimise button.
  void minimise(xcb_window_t w) { request(w, "WM_CHANGE_STATE", {3 /* IconicState */}); }
  bool minimised(xcb_window_t w) {
    const std::vector<std::uint32_t> state = property(w, "WM_STATE");
    return !state.empty() && state[0] == 3;
  }
  // The title bar's close button: the window manager asks the program to close `w`.
  void closeButton(xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = atom("WM_PROTOCOLS");
    m.data.data32[0] = atom("WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c_);
  }
  // The window manager's state of `w` (WM_STATE): Withdrawn (0) when it is not mapped or gone.
  std::uint32_t state(xcb_window_t w) {
    const std::vector<std::uint32_t> s = property(w, "WM_STATE");
    return s.empty() ? 0 : s[0];
  }
  // The window the window manager has given the focus (_NET_ACTIVE_WINDOW).
  xcb_window_t active() {
    const std::vector<std::uint32_t> a = property(root_->root, "_NET_ACTIVE_WINDOW");
    return a.empty() ? xcb_window_t{XCB_WINDOW_NONE} : a[0];
  }
  // Keys pressed together, as the user's keyboard sends them: pressed in order, released in the
  // reverse order. The window manager's own bindings (Alt+F4) see them as it sees a user's keys.
  void keys(const std::vector<xcb_keysym_t>& chord) {
    std::vector<xcb_keycode_t> codes;
    for (const xcb_keysym_t sym : chord) codes.push_back(keycode(sym));
    for (const xcb_keycode_t code : codes)
      xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
      xcb_test_fake_input(c_, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }
  // The title bar's restore button.
  void unmaximise(xcb_window_t w) {
    request(w, "_NET_WM_STATE",
            {0, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2});
  }
  bool maximised(xcb_window_t w) {
    const std::vector<std::uint32_t> state = property(w, "_NET_WM_STATE");
    return std::find(state.begin(), state.end(), atom("_NET_WM_STATE_MAXIMIZED_VERT")) !=
           state.end();
  }

  // Runs the program's events until `done` holds; false when the bound passed first.
  static bool waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kSettleBoundMs);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    return true;
  }

  // Waits until the window manager has dealt with everything sent to the server before: it answers
  // requests in order, so once it answered a request for a fresh window's frame extents, it has
  // acted on every click and request before that one.
  bool settle() {
    const xcb_window_t probe = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe, root_->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, root_->root_visual, 0, nullptr);
    request(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
    const bool answered =
        waitFor([&] { return !property(probe, "_NET_FRAME_EXTENTS").empty(); });
    xcb_destroy_window(c_, probe);
    xcb_flush(c_);
    return answered;
  }

  // Waits until the window manager manages `w` and has settled.
  bool managed(xcb_window_t w) {
    return waitFor([&] {
             const std::vector<std::uint32_t> s = stacking();
             return std::find(s.begin(), s.end(), w) != s.end();
           }) &&
           settle();
  }

  // Whether `upper` lies above `lower` in the window manager's stack.
  bool above(xcb_window_t upper, xcb_window_t lower) {
    const std::vector<std::uint32_t> s = stacking();
    const auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
    return u != s.end() && l != s.end() && u > l;
  }

private:
  // The key that gives `keysym` without a modifier in the server's keyboard map; 0 when none does.
  xcb_keycode_t keycode(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    xcb_keycode_t found = 0;
    if (reply) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
      for (int k = 0; k < count && found == 0; ++k)
        if (syms[k * reply->keysyms_per_keycode] == keysym)
          found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
    }
    std::free(reply);
    EXPECT_NE(found, 0) << "no key for keysym " << keysym;
    return found;
  }
  void key(std::uint32_t keysym) {
    const xcb_keycode_t k = keycode(keysym);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }

  xcb_connection_t* c_;
  const xcb_screen_t* root_ = nullptr;
};

// Waits until the X server has carried out everything the program asked of it so far (its own
// connection is flushed and answered): what the window manager then does follows from it.
void ProgramRequestsDone() {
  QCoreApplication::processEvents();
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return;
  xcb_connection_t* c = x11->connection();
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_window_t Id(const QWidget& w) { return static_cast<xcb_window_t>(w.winId()); }

// What `read` gives once the window manager has carried out everything the program asked of it and
// the reading holds still: read again after each settling until two readings agree, within the
// bound. A reading taken while the window manager is still at work (a frame half moved) would
// judge a state the user never sees.
template <typename Read>
auto Settled(XServer& x, Read read, const char* what) {
  decltype(read()) now{};
  std::optional<decltype(read())> last;
  const bool still = XServer::waitFor([&] {
    ProgramRequestsDone();
    if (!x.settle()) return false;
    now = read();
    const bool same = last == now;
    last = now;
    return same;
  });
  EXPECT_TRUE(still) << what << " did not settle";
  return now;
}

// A point of `lower` that `upper` does not cover, found on a grid; none when it covers all.
std::optional<QPoint> UncoveredPoint(const QRect& lower, const QRect& upper) {
  constexpr int kStep = 16;
  for (int y = lower.top() + kStep; y < lower.bottom() - kStep; y += kStep)
    for (int x = lower.left() + kStep; x < lower.right() - kStep; x += kStep)
      if (!upper.contains(QPoint(x, y))) return QPoint(x, y);
  return std::nullopt;
}

// The program as it starts, its tool windows plugged in, and the main window managed by the
// window manager; the data-type dialog answers with `dataType`.
struct Program {
  Program() : windows(StartTarvane()) {
    ConnectTarvaneWindows(*windows.main);
    windows.main->setDataEntry(
        [this](QWidget*, bool) { return TDataTypeChoice{true, dataType}; }, CreateRdfEditor,
        CreateStrEditor);
  }
  // A tool window a failed test left open would count as opened by the next test's menu entry.
  ~Program() {
    std::vector<QPointer<QWidget>> left;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != windows.main.get() && w != windows.statistics.get() &&
          w != windows.taxonInfo.get())
        left.emplace_back(w);
    for (const QPointer<QWidget>& w : left) delete w.data();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  TUser_Menue& main() { return *windows.main; }

  // The main window managed by the window manager, and its frame known to the program: a tool
  // window's first place and size are measured from that frame, as they are when a user opens one
  // after the start.
  bool mainShown(XServer& x) {
    return x.managed(Id(main())) && XServer::waitFor([this] {
             const QWindow* w = main().windowHandle();
             return w && w->frameMargins().top() > 0;
           });
  }

  // The one visible top-level window the last menu entry opened.
  QWidget* opened() {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == windows.main.get() || w == windows.statistics.get() ||
          w == windows.taxonInfo.get() || !w->isVisible())
        continue;
      EXPECT_EQ(found, nullptr) << "more than one window opened";
      found = w;
    }
    return found;
  }

  ScriptedDialogsScope s;
  std::string dataType;
  StartupWindows windows;
};

struct MenuCase {
  const char* action;
  const char* dataType;  // for the data-entry item: the data-type dialog's choice
};

std::string Name(const MenuCase& c) {
  return std::string(c.action) + (c.dataType ? std::string(" ") + c.dataType : "");
}

// Opens the window of `c` from the main window's menu and waits until the window manager shows it.
QPointer<QWidget> Open(Program& p, XServer& x, const MenuCase& c) {
  p.dataType = c.dataType ? c.dataType : "";
  p.main().findChild<QAction*>(QLatin1String(c.action))->trigger();
  QPointer<QWidget> tool = p.opened();
  if (tool) EXPECT_TRUE(x.managed(Id(*tool)));
  return tool;
}

void Close(QPointer<QWidget>& tool) {
  tool->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(tool.isNull());
}

}  // namespace

// Every window of the menus, the two data editors among them, is a transient window of the main
// window for the window manager, as the message boxes are: a click on the main window where it
// shows beside an un-maximised tool window, or raising it from the taskbar, leaves the tool window
// above it. The main window is disabled meanwhile and enabled again once the tool window closed.
TEST(UserTrialWindows, EveryToolWindowStaysInFrontOfTheMainWindow) {
  XServer x;
  ASSERT_TRUE(x.connected()) << "no X server: run through run-on-x11.sh";
  const MenuCase cases[] = {
      {"StarContraction1", nullptr},   {"ReducedMedian1", nullptr},
      {"MedianJoining1", nullptr},     {"Drawnetwork1", nullptr},
      {"Timeestimates1", nullptr},     {"ForwardSimulation1", nullptr},
      {"MismatchDistribution1", nullptr}, {"New1", "binary"},
      {"New1", "amino"},               {"New1", "ychrom"},
  };
  Program p;
  const xcb_window_t main = Id(p.main());
  ASSERT_TRUE(p.mainShown(x));
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(Name(c));
    QPointer<QWidget> tool = Open(p, x, c);
    ASSERT_NE(tool, nullptr);
    const xcb_window_t id = Id(*tool);
    EXPECT_EQ(x.property(id, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main});
    EXPECT_TRUE(x.above(id, main));
    if (const std::optional<QPoint> point = UncoveredPoint(x.frame(main), x.frame(id))) {
      x.click(*point);
      ASSERT_TRUE(x.settle());
      EXPECT_TRUE(x.above(id, main)) << "after a click on the main window";
    } else {
      EXPECT_TRUE(x.maximised(id)) << "an un-maximised window leaves the main window in view";
    }
    x.activate(main);
    ASSERT_TRUE(x.settle());
    EXPECT_TRUE(x.above(id, main)) << "after the main window was raised from the taskbar";
    EXPECT_FALSE(p.main().isEnabled());
    EXPECT_TRUE(tool->isEnabled());
    Close(tool);
    EXPECT_TRUE(p.main().isEnabled());
  }
}

// A window that opens maximised, un-maximised with its title-bar button, lies wholly on the screen
// with its frame: its first size leaves room below top 40 for the window manager's frame.
TEST(UserTrialWindows, AnUnmaximisedToolWindowLiesOnTheScreen) {
  XServer x;
  ASSERT_TRUE(x.connected()) << "no X server: run through run-on-x11.sh";
  const MenuCase cases[] = {
      {"Drawnetwork1", nullptr},
      {"Timeestimates1", nullptr},
      {"ForwardSimulation1", nullptr},
      {"MismatchDistribution1", nullptr},
  };
  Program p;
  ASSERT_TRUE(p.mainShown(x));
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(Name(c));
    QPointer<QWidget> tool = Open(p, x, c);
    ASSERT_NE(tool, nullptr);
    const xcb_window_t id = Id(*tool);
    ASSERT_TRUE(x.maximised(id));
    x.unmaximise(id);
    ASSERT_TRUE(XServer::waitFor([&] { return !x.maximised(id); }));
    const QRect frame = Settled(x, [&] { return x.frame(id); }, "the frame");
    EXPECT_TRUE(x.screen().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " on " << x.screen().width() << "x" << x.screen().height();
    Close(tool);
  }
}

namespace {

const char* const kTorsoQuestion = "The torso has been completed. Do you wish to modify the torso?";
const char* const kExitQuestion = "Do you really want to exit without saving?";

// The drawing window opened from the main window's menu with the network of the test data laid
// out, finished and one node dragged away: unsaved work, as a user has it before pressing
// Statistics. Null (with a failure) when the network never got there.
QPointer<TGraphik_Menue> OpenMovedDrawing(Program& p, XServer& x) {
  QPointer<QWidget> tool = Open(p, x, {"Drawnetwork1", nullptr});
  QPointer<TGraphik_Menue> drawing = qobject_cast<TGraphik_Menue*>(tool.data());
  if (!drawing) {
    ADD_FAILURE() << "no drawing window";
    return nullptr;
  }
  p.s.dialogs.openFile(testpaths::testData("window/network.out").string());
  p.s.dialogs.answer(DialogAnswer::No);  // the torso stays as laid out
  drawing->findChild<QAction*>(QStringLiteral("Open21"))->trigger();
  const std::vector<std::string> questions = p.s.dialogs.questions();
  EXPECT_NE(std::find(questions.begin(), questions.end(), kTorsoQuestion), questions.end());
  if (!XServer::waitFor([&] { return drawing && drawing->PlacementDone(); })) {
    ADD_FAILURE() << "the placement did not end";
    return nullptr;
  }
  drawing->findChild<QPushButton*>(QStringLiteral("FinalizeButton"))->click();
  const TDrawNetwork_Diagramm& d = *drawing->Diagram();
  const double before = d.Taxa[0].X;
  const QPoint at(static_cast<int>(d.Taxa[0].X) + d.ImageOffsetX(),
                  static_cast<int>(d.Taxa[0].Y) + d.ImageOffsetY());
  drawing->Image1MouseDown(Qt::LeftButton, {}, at.x(), at.y());
  drawing->Image1MouseMove({}, at.x() + 30, at.y() + 20);
  drawing->Image1MouseUp(Qt::LeftButton, {}, at.x() + 30, at.y() + 20);
  EXPECT_NE(d.Taxa[0].X, before) << "the node did not move";
  EXPECT_FALSE(drawing->DiagramSaved());
  p.s.dialogs.clear();
  return drawing;
}

// The windows the drawing window shows over itself, as the user calls them up.
enum class Over { Statistics, TaxonInformation };

std::string Name(Over over) {
  return over == Over::Statistics ? "Statistics" : "Taxon information";
}

// Shows the window `over` for the drawing (the Statistics button, or a double click on the first
// node) and waits until the window manager shows it.
QWidget* ShowOver(Program& p, XServer& x, TGraphik_Menue& drawing, Over over) {
  QWidget* window = nullptr;
  if (over == Over::Statistics) {
    drawing.findChild<QPushButton*>(QStringLiteral("StatisticButton"))->click();
    window = p.windows.statistics.get();
  } else {
    const TDrawNetwork_Diagramm& d = *drawing.Diagram();
    const int nx = static_cast<int>(d.Taxa[0].X) + d.ImageOffsetX();
    const int ny = static_cast<int>(d.Taxa[0].Y) + d.ImageOffsetY();
    drawing.Image1MouseDown(Qt::LeftButton, {}, nx, ny);
    drawing.Image1MouseUp(Qt::LeftButton, {}, nx, ny);
    drawing.Image1DblClick();
    window = p.windows.taxonInfo.get();
  }
  EXPECT_TRUE(x.managed(Id(*window)));
  EXPECT_TRUE(XServer::waitFor([&] { return !x.minimised(Id(*window)); }));
  EXPECT_TRUE(x.settle());
  EXPECT_FALSE(drawing.isEnabled());
  return window;
}

// The user's click on the drawing window where the window over it leaves it in view.
void ClickBeside(XServer& x, xcb_window_t drawing, xcb_window_t over) {
  const std::optional<QPoint> point = UncoveredPoint(x.frame(drawing), x.frame(over));
  ASSERT_TRUE(point.has_value()) << "the window over the drawing covers all of it";
  x.click(*point);
  ASSERT_TRUE(x.settle());
}

// The windows of a program by the names a failure shows, and the state the window manager gives
// each of them by the same names.
using Windows = std::vector<std::pair<std::string, xcb_window_t>>;
using States = std::map<std::string, std::string>;

const char* const kWithdrawn = "withdrawn";  // not on the screen, nor among the minimised windows

std::string StateName(std::uint32_t state) {
  switch (state) {
    case 0: return kWithdrawn;
    case 1: return "normal";
    case 3: return "minimised";
  }
  return "state " + std::to_string(state);
}

// The state of each of `windows` (WM_STATE), settled.
States SettledStates(XServer& x, const Windows& windows) {
  return Settled(
      x,
      [&] {
        States now;
        for (const auto& [name, id] : windows) now[name] = StateName(x.state(id));
        return now;
      },
      "the window states");
}

// Every window of the program: the main window, the drawing window (when there is one) and the
// two windows that live from the start for it.
Windows ProgramWindows(Program& p, const TGraphik_Menue* drawing) {
  Windows w{{"main", Id(p.main())}};
  if (drawing) w.emplace_back("drawing", Id(*drawing));
  w.emplace_back(Name(Over::Statistics), Id(*p.windows.statistics));
  w.emplace_back(Name(Over::TaxonInformation), Id(*p.windows.taxonInfo));
  return w;
}

// The program on the X server, the main window shown, with a moved, unsaved drawing in the drawing
// window.
class UserTrialDrawingWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(x.connected()) << "no X server: run through run-on-x11.sh";
    ASSERT_TRUE(p.mainShown(x));
    drawing = OpenMovedDrawing(p, x);
    ASSERT_NE(drawing, nullptr);
    drawingId = Id(*drawing);
  }

  XServer x;
  Program p;
  QPointer<TGraphik_Menue> drawing;
  xcb_window_t drawingId = 0;
};

// The ways a user closes Statistics or Taxon information.
enum class CloseBy { ExitButton, TitleBar, AltF4 };

std::string Name(CloseBy by) {
  switch (by) {
    case CloseBy::ExitButton: return "its Exit button";
    case CloseBy::TitleBar: return "its title bar's close button";
    case CloseBy::AltF4: return "Alt+F4";
  }
  return {};
}

}  // namespace

// Statistics and Taxon information are transient windows of the drawing window for the window
// manager, as the tool windows are of the main window: a click on the (disabled) drawing window,
// or raising it from the taskbar, leaves them above it. Closed, they leave the drawing window
// enabled.
TEST_F(UserTrialDrawingWindow, ItsOwnWindowsStayInFrontOfIt) {
  for (const Over over : {Over::Statistics, Over::TaxonInformation}) {
    SCOPED_TRACE(Name(over));
    QWidget* window = ShowOver(p, x, *drawing, over);
    const xcb_window_t id = Id(*window);
    EXPECT_EQ(x.property(id, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{drawingId});
    EXPECT_TRUE(x.above(id, drawingId));
    ClickBeside(x, drawingId, id);
    EXPECT_TRUE(x.above(id, drawingId)) << "after a click on the drawing window";
    x.activate(drawingId);
    ASSERT_TRUE(x.settle());
    EXPECT_TRUE(x.above(id, drawingId)) << "after the drawing window was raised from the taskbar";
    window->close();
    EXPECT_TRUE(drawing->isEnabled());
  }
}

// An unsaved drawing is not lost while Statistics or Taxon information stands over it (after a
// click on the drawing window): the main window's close button and the drawing window's own ask
// "Do you really want to exit without saving?". No, with the save dialog cancelled, keeps the
// drawing, the main window and the window over the drawing, all shown; nothing closed.
TEST_F(UserTrialDrawingWindow, ClosingOverItsUnsavedDrawingAsksWhateverWindowIsOverIt) {
  int closed = 0;
  QObject::connect(&p.main(), &TUser_Menue::closed, [&closed] { ++closed; });
  const double moved = drawing->Diagram()->Taxa[0].X;
  for (const Over over : {Over::Statistics, Over::TaxonInformation}) {
    for (const bool main : {true, false}) {
      SCOPED_TRACE(Name(over) + (main ? ", the main window's close" : ", the drawing's close"));
      QWidget* window = ShowOver(p, x, *drawing, over);
      ClickBeside(x, drawingId, Id(*window));
      p.s.dialogs.clear();
      p.s.dialogs.answer(DialogAnswer::No);
      p.s.dialogs.saveFile(std::nullopt);
      x.closeButton(main ? Id(p.main()) : drawingId);
      ASSERT_TRUE(XServer::waitFor([&] { return !p.s.dialogs.questions().empty(); }))
          << "closed without a question";
      ASSERT_TRUE(x.settle());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(p.s.dialogs.questions(), std::vector<std::string>{kExitQuestion});
      ASSERT_NE(drawing, nullptr);
      EXPECT_TRUE(drawing->isVisible());
      ASSERT_NE(drawing->Diagram(), nullptr);
      EXPECT_EQ(drawing->Diagram()->Taxa[0].X, moved);
      EXPECT_TRUE(p.main().isVisible());
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(closed, 0);
      EXPECT_TRUE(x.above(Id(*window), drawingId));
      window->close();
      EXPECT_TRUE(drawing->isEnabled());
    }
  }
}

// The drawing window minimised while Statistics or Taxon information stands over it: closing that
// window (from the taskbar) gives the drawing window back in view, enabled, not an empty screen.
TEST_F(UserTrialDrawingWindow, MinimisedItComesBackWhenTheWindowOverItCloses) {
  for (const Over over : {Over::Statistics, Over::TaxonInformation}) {
    SCOPED_TRACE(Name(over));
    const States before = SettledStates(x, ProgramWindows(p, drawing));
    QWidget* window = ShowOver(p, x, *drawing, over);
    x.minimise(drawingId);
    ASSERT_TRUE(XServer::waitFor([&] { return x.minimised(drawingId); }));
    ASSERT_TRUE(x.settle());
    x.closeButton(Id(*window));
    EXPECT_TRUE(XServer::waitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(XServer::waitFor([&] { return !x.minimised(drawingId); }))
        << "the drawing window stays minimised";
    States expected = before;
    expected[Name(over)] = kWithdrawn;
    EXPECT_EQ(SettledStates(x, ProgramWindows(p, drawing)), expected);
    EXPECT_TRUE(XServer::waitFor([&] { return x.active() == drawingId; })) << "the drawing window is not active";
    EXPECT_TRUE(x.above(drawingId, Id(p.main())));
    EXPECT_TRUE(drawing->isEnabled());
    EXPECT_FALSE(drawing->isMinimized());
  }
}

namespace {

// The data editor `c` opened from the main window's menu with a data set of 3 taxa and 4 columns,
// created and saved as `file`; null (with a failure) when it did not get there.
QPointer<QWidget> SavedEditor(Program& p, XServer& x, const MenuCase& c, const std::string& file) {
  QPointer<QWidget> editor = Open(p, x, c);
  if (!editor) {
    ADD_FAILURE() << "no editor";
    return nullptr;
  }
  editor->findChild<QSpinBox*>(QStringLiteral("NumberSequencesSpin"))->setValue(3);
  editor->findChild<QSpinBox*>(QStringLiteral("NumberCharactersSpin"))->setValue(4);
  editor->findChild<QPushButton*>(QStringLiteral("CreateButton"))->click();
  p.s.dialogs.saveFile(file);
  editor->findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();
  EXPECT_TRUE(x.settle());
  EXPECT_TRUE(x.placed(*editor)) << "the program does not know where the editor is";
  p.s.dialogs.clear();
  return editor;
}

enum class EditorCloseBy { EditorCloseButton, AltF4, MainCloseButton };

std::string Name(EditorCloseBy by) {
  switch (by) {
    case EditorCloseBy::EditorCloseButton: return "the editor's close button";
    case EditorCloseBy::AltF4: return "Alt+F4";
    case EditorCloseBy::MainCloseButton: return "the main window's close button";
  }
  return {};
}

}  // namespace

// After a save the user double-clicks a taxon's frequency in either data editor, types a new value
// and, without Enter, closes the editor with its close button or Alt+F4, or closes the main
// window. The value is taken before the saved flag is looked at: the window asks "File not saved"
// (Cancel keeps it) instead of saying "File completed" and going, and a save then writes the value,
// the file reading back as the editor holds it.
TEST(UserTrialWindows, AValueTypedIntoAnEditorCellIsKeptWhenTheWindowCloses) {
  XServer x;
  ASSERT_TRUE(x.connected()) << "no X server: run through run-on-x11.sh";
  Program p;
  ASSERT_TRUE(p.mainShown(x));
  testpaths::TempDir dir;
  const std::string notSaved =
      "File not saved. Only saved files are available and can be called up in the Calculation "
      "menu to produce a network.";
  for (const MenuCase& c : {MenuCase{"New1", "binary"}, MenuCase{"New1", "ychrom"}}) {
    for (const EditorCloseBy by :
         {EditorCloseBy::EditorCloseButton, EditorCloseBy::AltF4, EditorCloseBy::MainCloseButton}) {
      SCOPED_TRACE(Name(c) + ", " + Name(by));
      QPointer<QWidget> editor = SavedEditor(p, x, c, dir.file("set"));
      ASSERT_NE(editor, nullptr);
      auto* frequencies = editor->findChild<QTableView*>(QStringLiteral("FrequencyGrid"));
      const QModelIndex second = frequencies->model()->index(1, 0);
      // The user chooses the taxon by a click on its row of states (clicking again when the click
      // was held back: after clicks on the disabled main window in the tests before, the window
      // manager passes the next click on only with the one after it), then double-clicks its
      // frequency, apart from the first click so that the two never make a double click.
      auto* states = editor->findChild<QTableView*>(QStringLiteral("EditGrid"));
      const QPoint row = states->viewport()->mapToGlobal(
          states->visualRect(states->model()->index(1, 0)).center());
      ASSERT_TRUE(x.clickUntil(row, [&] { return frequencies->currentIndex() == second; }))
          << "the taxon is not chosen";
      x.doubleClick(
          frequencies->viewport()->mapToGlobal(frequencies->visualRect(second).center()));
      ASSERT_TRUE(XServer::waitFor([&] {
        return frequencies->viewport()->findChild<QLineEdit*>() != nullptr;
      })) << "no cell editor opened";
      x.type("42");
      ASSERT_TRUE(XServer::waitFor([&] {
        auto* line = frequencies->viewport()->findChild<QLineEdit*>();
        return line && line->text() == QStringLiteral("42");
      })) << "the typed value is not in the cell editor";

      p.s.dialogs.answer(DialogAnswer::Cancel);
      if (by == EditorCloseBy::EditorCloseButton) x.closeButton(Id(*editor));
      if (by == EditorCloseBy::AltF4) x.altF4();
      if (by == EditorCloseBy::MainCloseButton) x.closeButton(Id(p.main()));
      ASSERT_TRUE(XServer::waitFor([&] { return !p.s.dialogs.texts().empty(); }))
          << "no word when the window was asked to close";
      ASSERT_TRUE(x.settle());
      EXPECT_EQ(p.s.dialogs.texts(), std::vector<std::string>{notSaved});
      ASSERT_FALSE(editor.isNull());
      EXPECT_TRUE(editor->isVisible());
      EXPECT_TRUE(p.main().isVisible());
      EXPECT_EQ(frequencies->model()->index(1, 0).data().toString(), QStringLiteral("42"));

      p.s.dialogs.saveFile(dir.file("set"));
      editor->findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();
      ExpectSavedFileReadsBackAsHeld(editor);
      p.s.dialogs.clear();
      Close(editor);
    }
  }
}

// Statistics or Taxon information closed in each way the user has (its Exit button, its title
// bar's close button, Alt+F4 as the window manager takes it) goes from the screen, and every other
// window of the program stays as it was, the drawing window active. The window minimised itself on
// its way out, and the window manager minimised the drawing window and the main window with it,
// which left the screen black.
TEST_F(UserTrialDrawingWindow, ClosingTheWindowOverItLeavesEveryOtherWindowAsItWas) {
  struct Case {
    Over over;
    CloseBy by;
  };
  // Taxon information has no Exit button.
  const Case cases[] = {
      {Over::Statistics, CloseBy::ExitButton}, {Over::Statistics, CloseBy::TitleBar},
      {Over::Statistics, CloseBy::AltF4},      {Over::TaxonInformation, CloseBy::TitleBar},
      {Over::TaxonInformation, CloseBy::AltF4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.over) + ", closed by " + Name(c.by));
    const States before = SettledStates(x, ProgramWindows(p, drawing));
    QWidget* window = ShowOver(p, x, *drawing, c.over);
    const xcb_window_t id = Id(*window);
    switch (c.by) {
      case CloseBy::ExitButton:
        window->findChild<QPushButton*>(QStringLiteral("ExitBtn"))->click();
        break;
      case CloseBy::TitleBar:
        x.closeButton(id);
        break;
      case CloseBy::AltF4:
        x.activate(id);
        ASSERT_TRUE(XServer::waitFor([&] { return x.active() == id; }));
        x.altF4();
        break;
    }
    ASSERT_TRUE(XServer::waitFor([&] { return !window->isVisible(); })) << "the window stays";
    States expected = before;
    expected[Name(c.over)] = kWithdrawn;
    EXPECT_EQ(SettledStates(x, ProgramWindows(p, drawing)), expected);
    EXPECT_TRUE(XServer::waitFor([&] { return x.active() == drawingId; })) << "the drawing window is not active";
    EXPECT_TRUE(drawing->isEnabled());
  }
}

// The drawing window closed under Statistics or Taxon information (its close button, or the main
// window's, each answered Yes): the window over it goes with it, and the main window stays in view
// and active; it stayed minimised, as the window over the drawing minimised itself on its way out.
// The main window's close ends the program: nothing of it is left among the minimised windows but
// what was there before.
TEST(UserTrialDrawingWindowCloses, UnderItsOwnWindowsLeavesTheMainWindowAsItWas) {
  XServer x;
  ASSERT_TRUE(x.connected()) << "no X server: run through run-on-x11.sh";
  for (const Over over : {Over::Statistics, Over::TaxonInformation}) {
    for (const bool main : {false, true}) {
      SCOPED_TRACE(Name(over) + (main ? ", the main window's close" : ", the drawing's close"));
      Program p;
      int closed = 0;
      QObject::connect(&p.main(), &TUser_Menue::closed, [&closed] { ++closed; });
      ASSERT_TRUE(p.mainShown(x));
      QPointer<TGraphik_Menue> drawing = OpenMovedDrawing(p, x);
      ASSERT_NE(drawing, nullptr);
      const States before = SettledStates(x, ProgramWindows(p, nullptr));
      QWidget* window = ShowOver(p, x, *drawing, over);
      p.s.dialogs.answer(DialogAnswer::Yes);
      x.closeButton(main ? Id(p.main()) : Id(*drawing));
      ASSERT_TRUE(XServer::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return drawing.isNull();
      })) << "the drawing window stays";
      EXPECT_EQ(p.s.dialogs.questions(), std::vector<std::string>{kExitQuestion});
      EXPECT_FALSE(window->isVisible());
      States expected = before;
      expected[Name(over)] = kWithdrawn;
      if (main) expected["main"] = kWithdrawn;
      EXPECT_EQ(SettledStates(x, ProgramWindows(p, nullptr)), expected);
      if (main) {
        EXPECT_EQ(closed, 1);
      } else {
        EXPECT_TRUE(XServer::waitFor([&] { return x.active() == Id(p.main()); }))
            << "the main window is not active";
        EXPECT_TRUE(p.main().isEnabled());
        EXPECT_EQ(closed, 0);
      }
    }
  }
}
