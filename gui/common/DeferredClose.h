#pragma once
// A window that agreed to close but goes only once its running work has ended (a calculation the
// user agreed to stop): its close is refused for now, and whoever asked for it may follow the
// window when it is gone.

class TDeferredClose {
public:
  virtual bool CloseDeferred() const = 0;

protected:
  ~TDeferredClose() = default;
};
