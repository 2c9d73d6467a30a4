/*
 * Chooses the viewer window: MakeViewerWindow calls the maker installed through
 * SetViewerWindowMaker, and without one returns a window-less viewer that only stores its bounds.
 */
#include "platform/viewer_window.h"

namespace {

// A viewer without a window layer: it keeps its bounds, never has a window and is drawn only
// off-screen.
class TWindowlessViewer final : public TViewerWindow {
public:
  void SetBounds(int left, int top, int width, int height) override {
    m_Left = left;
    m_Top = top;
    m_Width = width;
    m_Height = height;
  }
  void FillParent() override {}
  void SetVisible(bool) override {}
  void SetDesktop(bool) override {}
  void HandleNeeded() override {}
  void DestroyHandle() override {}
  bool HandleAllocated() override { return false; }
  void Invalidate() override {}
  void StayOnTop() override {}
  int Left() const override { return m_Left; }
  int Top() const override { return m_Top; }
  int Width() const override { return m_Width; }
  int Height() const override { return m_Height; }
  // Fixed at 96, since there is no screen to scale by.
  int PixelsPerInch() const override { return 96; }

private:
  int m_Left = 0;
  int m_Top = 0;
  // 100 x 100 until SetBounds is called.
  int m_Width = 100;
  int m_Height = 100;
};

TViewerWindowMaker &Maker() {
  // A function-local static, so the maker reads as nullptr whenever it is first used, even from
  // other files' static initialisation.
  static TViewerWindowMaker maker = nullptr;
  return maker;
}

} // namespace

std::unique_ptr<TViewerWindow> MakeViewerWindow(TViewerWindowClient &client, TComponent *owner) {
  if (TViewerWindowMaker maker = Maker())
    return maker(client, owner);
  return std::make_unique<TWindowlessViewer>();
}

void SetViewerWindowMaker(TViewerWindowMaker maker) { Maker() = maker; }
