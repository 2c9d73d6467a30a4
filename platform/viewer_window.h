// The window an OpenGL viewer draws in: a child window of a form's client area, created with
// the X visual its pixel format needs, never erased by the toolkit.
//
// The viewer owns its TViewerWindow and answers its messages through TViewerWindowClient:
// Paint is the paint message (delivered before the next timer tick once the window has been
// invalidated), Resized the size message, Destroying the destroy message (sent while the X
// window still exists). The window layer (window/fl_viewer_window.cpp) installs the maker
// of real windows when an application object exists; without one, a viewer gets a stand-in
// that only keeps its bounds and never makes a window, for drawing off-screen.
#pragma once

#include <memory>

class TComponent;
struct _XDisplay;

class TViewerWindowClient {
public:
  // The XVisualInfo * the window must be created with; nullptr for the screen's default.
  // The window layer frees it.
  virtual void *ChooseVisual(_XDisplay *display, int screen) = 0;
  // The X window exists.
  virtual void Created(_XDisplay *display, unsigned long window) = 0;
  virtual void Paint() = 0;
  virtual void Resized(int width, int height) = 0;
  virtual void Destroying() = 0;

protected:
  ~TViewerWindowClient() = default;
};

class TViewerWindow {
public:
  virtual ~TViewerWindow() = default;

  virtual void SetBounds(int left, int top, int width, int height) = 0;
  // The window covers the form's whole client area and follows its size; a desktop window
  // covers the work area of its screen.
  virtual void FillParent() = 0;
  virtual void SetVisible(bool visible) = 0;
  // A window with no parent and no frame, as a pop-up over the desktop; before the window
  // is made.
  virtual void SetDesktop(bool desktop) = 0;

  // Creates the X window now if it does not exist (Created is called), and maps it when
  // visible and the form is shown.
  virtual void HandleNeeded() = 0;
  // Destroys the X window (Destroying is called first); HandleNeeded makes a new one.
  virtual void DestroyHandle() = 0;
  virtual bool HandleAllocated() = 0;
  // Asks for a paint.
  virtual void Invalidate() = 0;
  // Keeps the window's top-level window (its form's, or its own as a desktop window) above
  // others, through the window manager, without moving it.
  virtual void StayOnTop() = 0;

  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Logical pixels per inch of the screen: 96, scaled by the X resource Xft.dpi when set.
  virtual int PixelsPerInch() const = 0;
};

// The window for a viewer owned by owner (placed on owner when it is a form).
std::unique_ptr<TViewerWindow> MakeViewerWindow(TViewerWindowClient &client, TComponent *owner);

using TViewerWindowMaker = std::unique_ptr<TViewerWindow> (*)(TViewerWindowClient &client, TComponent *owner);
// Installs the maker of real windows; nullptr puts the window-less stand-in back.
void SetViewerWindowMaker(TViewerWindowMaker maker);
