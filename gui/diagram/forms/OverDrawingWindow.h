#pragma once
// What the statistics and taxon-information windows share: shown for the drawing window, which
// stays disabled until they close, they stand in front of it for the window manager; closed, they
// give it back to the user.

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
    if (!drawingWindow_) return;
    drawingWindow_->setEnabled(false);
    KeepInFrontOf(window, *drawingWindow_, Qt::WindowMaximizeButtonHint);
  }

  // The window closed: the drawing window is enabled again and, when it was minimised meanwhile,
  // back in view.
  void Closed() {
    if (drawingWindow_) {
      drawingWindow_->setEnabled(true);
      BringBack(*drawingWindow_);
    }
    drawingWindow_ = nullptr;
  }

  QWidget* DrawingWindow() const { return drawingWindow_; }

private:
  QPointer<QWidget> drawingWindow_;
};
