#pragma once
// Windows that the window manager keeps in front of the window they belong to: the tool windows in
// front of the main window, the statistics and taxon-information windows in front of the drawing
// window. Each is a top-level window of its own, not a child widget, which disabling the owner
// would disable as well.

#include <QWidget>
#include <QWindow>

// The flags of such a window, with the title-bar `buttons` beside the close button: a dialog-type
// window, since on X11 the window manager learns of a transient parent only for those. The buttons
// are named, as a dialog has none but the close button by default.
inline Qt::WindowFlags InFrontFlags(Qt::WindowFlags buttons) {
  return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowCloseButtonHint | buttons;
}

// Makes `window` a transient window of `owner`, with InFrontFlags(`buttons`), as the message boxes
// are: the window manager keeps it above its owner (a click on the disabled owner does not hide
// it), minimises it with its owner and brings it back with it. The window manager reads the owner
// when the window is shown, so a window shown for another owner (or as another kind of window) is
// hidden here: the caller shows it afterwards.
inline void KeepInFrontOf(QWidget& window, QWidget& owner, Qt::WindowFlags buttons) {
  const Qt::WindowFlags flags = InFrontFlags(buttons);
  if (window.windowFlags() != flags) window.setWindowFlags(flags);  // hides it, makes it anew
  owner.winId();
  window.winId();
  QWindow* handle = window.windowHandle();
  if (handle == nullptr || handle->transientParent() == owner.windowHandle()) return;
  if (window.isVisible()) window.hide();
  handle->setTransientParent(owner.windowHandle());
}

// Gives the user back `owner` when the window in front of it has closed: active, as it was before
// that window came, and back in view when it is minimised (the window manager minimised the window
// in front together with it), which would leave nothing of it on the screen.
inline void BringBack(QWidget& owner) {
  if (!owner.isVisible()) return;
  if (owner.isMinimized())
    owner.setWindowState((owner.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  owner.raise();
  owner.activateWindow();
}
