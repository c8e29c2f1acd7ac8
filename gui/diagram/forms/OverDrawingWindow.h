#pragma once
// What the statistics and taxon-information windows share: shown for the drawing window, which
// stays disabled until they close, they stand in front of it for the window manager; closed, they
// go from the screen and give it back to the user.

#include "WindowInFront.h"

#include <QPointer>
#include <QWidget>

class TOverDrawingWindow {
public:
  // Disables `drawingWindow` (none: nothing) and makes `window` a window in front of it, without a
  // minimise button: minimised on its own it would leave a disabled drawing window without a
  // reason in view. The caller shows `window` afterwards.
  void Show(QWidget& window, QWidget* drawingWindow) {
    drawingWindow_ = drawingWindow;
    drawingGoes_ = false;
    if (!drawingWindow_) return;
    drawingWindow_->setEnabled(false);
    KeepInFrontOf(window, *drawingWindow_, Qt::WindowMaximizeButtonHint);
  }

  // The drawing window is about to go: the window's close that follows gives it nothing back.
  void DrawingWindowGoes() { drawingGoes_ = true; }

  // `window` closes. In front of a drawing window it is hidden, not minimised: the window manager
  // minimises a transient window's owners with it, which would take the drawing window and the
  // main window off the screen. The drawing window is enabled again and, unless it goes itself,
  // given back to the user: active, and back in view when it was minimised meanwhile. Shown for no
  // drawing window, it is minimised and hidden.
  void Closed(QWidget& window) {
    QWidget* drawing = drawingWindow_;
    drawingWindow_ = nullptr;
    if (!drawing) {
      window.setWindowState(Qt::WindowMinimized);
      return;
    }
    window.hide();
    drawing->setEnabled(true);
    if (!drawingGoes_) BringBack(*drawing);
    drawingGoes_ = false;
  }

  QWidget* DrawingWindow() const { return drawingWindow_; }

private:
  QPointer<QWidget> drawingWindow_;
  bool drawingGoes_ = false;
};
