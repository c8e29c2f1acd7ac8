/*
 * Each dialog call first appends an Event to events_, then takes its answer from the front of that
 * type's queue. Printer and modal dialogs use handlers that stay set instead. A prompt with
 * nothing queued records a test failure and returns a fallback, so the code under test keeps
 * running. The scope's destructor then checks that no queued answer was left over.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

// Messages and questions stay interleaved in the order shown; input, file, colour, printer and
// modal events are left out.
std::vector<std::string> ScriptedDialogs::texts() const {
  std::vector<std::string> out;
  for (const Event& e : events_)
    if (e.type == Event::Message || e.type == Event::Question) out.push_back(e.text);
  return out;
}

std::vector<std::string> ScriptedDialogs::messages() const {
  std::vector<std::string> out;
  for (const Event& e : events_)
    if (e.type == Event::Message) out.push_back(e.text);
  return out;
}

std::vector<std::string> ScriptedDialogs::questions() const {
  std::vector<std::string> out;
  for (const Event& e : events_)
    if (e.type == Event::Question) out.push_back(e.text);
  return out;
}

// Walks from the newest event back, so the latest open or save dialog is found. The pointer is
// into events_ and is void after clear() or a later event.
const FileDialogRequest* ScriptedDialogs::lastFileRequest() const {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->type == Event::OpenFile || it->type == Event::SaveFile) return &it->request;
  return nullptr;
}

// The printer and modal handlers are reused for every call, so they are not counted here.
bool ScriptedDialogs::allUsed() const {
  return answers_.empty() && openFiles_.empty() && saveFiles_.empty() && inputs_.empty() &&
         colors_.empty();
}

void ScriptedDialogs::showMessage(const std::string& text, DialogKind kind) {
  events_.push_back({Event::Message, text, {}, kind});
  if (shown_) shown_(text);
}

DialogAnswer ScriptedDialogs::ask(const std::string& text, DialogButtons buttons, DialogKind kind) {
  events_.push_back({Event::Question, text, {}, kind});
  if (shown_) shown_(text);
  // With no queued answer the fallback is Ok for an Ok box, No for Yes/No, and Cancel otherwise.
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    return buttons == DialogButtons::Ok ? DialogAnswer::Ok
           : buttons == DialogButtons::YesNo ? DialogAnswer::No
                                             : DialogAnswer::Cancel;
  }
  DialogAnswer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<std::string> ScriptedDialogs::openFileName(const FileDialogRequest& request) {
  events_.push_back({Event::OpenFile, request.title, request});
  // The empty optional returned here is the same value a queued std::nullopt gives, so the two
  // read alike to the caller.
  if (openFiles_.empty()) {
    ADD_FAILURE() << "unexpected open dialog: " << request.title << " filter " << request.filter;
    return {};
  }
  auto p = openFiles_.front();
  openFiles_.pop_front();
  return p;
}

std::optional<std::string> ScriptedDialogs::saveFileName(const FileDialogRequest& request) {
  events_.push_back({Event::SaveFile, request.title, request});
  if (saveFiles_.empty()) {
    ADD_FAILURE() << "unexpected save dialog: " << request.title << " proposing "
                  << request.fileName;
    return {};
  }
  auto p = saveFiles_.front();
  saveFiles_.pop_front();
  return p;
}

std::optional<std::string> ScriptedDialogs::inputText(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::string&) {
  // The initial text is ignored; the event text is the caption and prompt joined by ": ".
  events_.push_back({Event::Input, caption + ": " + prompt, {}});
  if (inputs_.empty()) {
    ADD_FAILURE() << "unexpected input dialog: " << caption << " " << prompt;
    return {};
  }
  auto t = inputs_.front();
  inputs_.pop_front();
  return t;
}

std::optional<unsigned> ScriptedDialogs::chooseColor(unsigned) {
  events_.push_back({Event::Color, "colour", {}});
  if (colors_.empty()) {
    ADD_FAILURE() << "unexpected colour dialog";
    return {};
  }
  auto c = colors_.front();
  colors_.pop_front();
  return c;
}

bool ScriptedDialogs::choosePrinter(QPrinter& printer) {
  events_.push_back({Event::Printer, "printer", {}});
  // With no handler set, the dialog counts as not confirmed.
  if (!printer_) {
    ADD_FAILURE() << "unexpected printer dialog";
    return false;
  }
  return printer_(printer);
}

int ScriptedDialogs::runModal(QDialog& dialog) {
  events_.push_back({Event::Modal, "modal dialog", {}});
  if (!modal_) {
    ADD_FAILURE() << "unexpected modal dialog";
    return 0;
  }
  return modal_(dialog);
}

// The check runs inside the test that owns the scope, so a leftover answer fails that test.
ScriptedDialogsScope::~ScriptedDialogsScope() {
  EXPECT_TRUE(dialogs.allUsed()) << "queued dialog answers were not used";
}
