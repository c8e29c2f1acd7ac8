#pragma once
// What the long calculations of the calculation windows share with whoever runs them: the
// keep-alive step of their long loops and a stop the user may ask for there. A stop leaves the
// calculation by TCalcStopped before anything more is written; the caller catches it.

// Thrown from a keep-alive point when the observer asked to stop.
struct TCalcStopped {};

class TCalcObserver {
public:
  virtual ~TCalcObserver() = default;
  // Called inside the long loops.
  virtual void KeepAlive() {}
  // Asked at every keep-alive point, after KeepAlive: true ends the calculation there.
  virtual bool StopRequested() { return false; }

  // Throws TCalcStopped when a stop was asked for.
  void CheckStop() {
    if (StopRequested()) throw TCalcStopped{};
  }
  // The keep-alive step of a calculation that can be stopped.
  void KeepAliveOrStop() {
    KeepAlive();
    CheckStop();
  }
};
