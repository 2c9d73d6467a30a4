// The screen's display modes through XRandR 1.2 or later.
//
// X gives a screen one depth, so every mode has the root window's depth. The modes are those
// of the output that shows the screen (the primary one, else the first connected output that
// drives a CRTC); a switch sets that output's CRTC to the mode and resizes the screen to
// cover every active CRTC. What the CRTCs showed when the source was opened is recorded and
// put back by RestoreMode.
#include "platform/video_mode_source.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <vector>

namespace {

int s_XErrorCode = 0;

int RecordXError(Display *, XErrorEvent *event) {
  s_XErrorCode = event->error_code;
  return 0;
}

// X errors arrive after the request that caused them: the trap syncs, catches what the
// requests in its scope caused, and puts the previous handler back.
class TXErrorTrap {
public:
  explicit TXErrorTrap(Display *display) : m_Display(display) {
    XSync(m_Display, False);
    s_XErrorCode = 0;
    m_Previous = XSetErrorHandler(RecordXError);
  }
  ~TXErrorTrap() {
    XSync(m_Display, False);
    XSetErrorHandler(m_Previous);
  }
  TXErrorTrap(const TXErrorTrap &) = delete;
  TXErrorTrap &operator=(const TXErrorTrap &) = delete;

  bool Failed() {
    XSync(m_Display, False);
    return s_XErrorCode != 0;
  }

private:
  Display *m_Display;
  XErrorHandler m_Previous;
};

struct TCrtcSetting {
  RRCrtc Crtc = 0;
  RRMode Mode = 0;
  int X = 0;
  int Y = 0;
  unsigned Width = 0;
  unsigned Height = 0;
  Rotation Orientation = RR_Rotate_0;
  std::vector<RROutput> Outputs;
};

struct TOutputMode {
  RRMode Id = 0;
  unsigned Width = 0;
  unsigned Height = 0;
};

class TXRandRModeSource final : public TVideoModeSource {
public:
  TXRandRModeSource() : m_Display(XOpenDisplay(nullptr)) {
    if (!m_Display)
      return;
    const int screen = DefaultScreen(m_Display);
    m_Root = RootWindow(m_Display, screen);
    m_Desktop = {static_cast<std::uint16_t>(DisplayWidth(m_Display, screen)),
                 static_cast<std::uint16_t>(DisplayHeight(m_Display, screen)),
                 static_cast<std::uint8_t>(DefaultDepth(m_Display, screen))};
    m_StartWidthMm = DisplayWidthMM(m_Display, screen);
    m_StartHeightMm = DisplayHeightMM(m_Display, screen);
    ReadScreen();
  }

  ~TXRandRModeSource() override {
    if (m_Display)
      XCloseDisplay(m_Display);
  }

  TScreenMode DesktopMode() const override { return m_Desktop; }

  std::optional<TScreenMode> EnumMode(int number) override {
    if (number < 0 || static_cast<std::size_t>(number) >= m_Modes.size())
      return std::nullopt;
    const TOutputMode &mode = m_Modes[static_cast<std::size_t>(number)];
    return TScreenMode{static_cast<std::uint16_t>(mode.Width), static_cast<std::uint16_t>(mode.Height),
                       m_Desktop.BitsPerPixel};
  }

  bool TestMode(const TScreenMode &mode) override { return FindMode(mode) != nullptr; }

  bool SetMode(const TScreenMode &mode) override {
    const TOutputMode *found = FindMode(mode);
    if (!found)
      return false;
    std::vector<TCrtcSetting> settings = ReadCrtcs();
    auto own = std::find_if(settings.begin(), settings.end(), [&](const TCrtcSetting &s) { return s.Crtc == m_Crtc; });
    if (own == settings.end())
      return false;
    own->Mode = found->Id;
    own->Width = found->Width;
    own->Height = found->Height;
    own->Outputs = {m_Output};
    return Apply(settings, 0, 0);
  }

  void RestoreMode() override {
    if (!m_Crtc)
      return;
    Apply(m_StartCrtcs, m_Desktop.Width, m_Desktop.Height);
  }

private:
  void ReadScreen() {
    // Asked through the core protocol first: libXrandr keeps a record per display that it
    // never frees when the server lacks the extension.
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XQueryExtension(m_Display, RANDR_NAME, &opcode, &eventBase, &errorBase) ||
        !XRRQueryVersion(m_Display, &major, &minor) || major < 1 || (major == 1 && minor < 2))
      return;
    m_Current = major > 1 || minor >= 3;
    int minWidth = 0;
    int minHeight = 0;
    XRRGetScreenSizeRange(m_Display, m_Root, &minWidth, &minHeight, &m_MaxWidth, &m_MaxHeight);

    XRRScreenResources *resources = Resources();
    if (!resources)
      return;
    m_Output = XRRGetOutputPrimary(m_Display, m_Root);
    RRCrtc crtc = 0;
    std::vector<RRMode> modeIds;
    auto take = [&](RROutput output) {
      XRROutputInfo *info = XRRGetOutputInfo(m_Display, resources, output);
      if (!info)
        return false;
      const bool usable = info->connection == RR_Connected && info->crtc != 0;
      if (usable) {
        m_Output = output;
        crtc = info->crtc;
        modeIds.assign(info->modes, info->modes + info->nmode);
      }
      XRRFreeOutputInfo(info);
      return usable;
    };
    if (!m_Output || !take(m_Output))
      for (int i = 0; i < resources->noutput && !crtc; ++i)
        take(resources->outputs[i]);
    if (crtc) {
      for (RRMode id : modeIds)
        for (int i = 0; i < resources->nmode; ++i)
          if (resources->modes[i].id == id)
            m_Modes.push_back({id, resources->modes[i].width, resources->modes[i].height});
      m_Crtc = crtc;
    }
    XRRFreeScreenResources(resources);
    if (m_Crtc)
      m_StartCrtcs = ReadCrtcs();
  }

  XRRScreenResources *Resources() {
    return m_Current ? XRRGetScreenResourcesCurrent(m_Display, m_Root) : XRRGetScreenResources(m_Display, m_Root);
  }

  std::vector<TCrtcSetting> ReadCrtcs() {
    std::vector<TCrtcSetting> settings;
    XRRScreenResources *resources = Resources();
    if (!resources)
      return settings;
    for (int i = 0; i < resources->ncrtc; ++i) {
      XRRCrtcInfo *info = XRRGetCrtcInfo(m_Display, resources, resources->crtcs[i]);
      if (!info)
        continue;
      settings.push_back({resources->crtcs[i], info->mode, info->x, info->y, info->width, info->height, info->rotation,
                          std::vector<RROutput>(info->outputs, info->outputs + info->noutput)});
      XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    return settings;
  }

  // The screen offers the size at its depth, within the sizes it can take.
  const TOutputMode *FindMode(const TScreenMode &mode) const {
    if (mode.BitsPerPixel != m_Desktop.BitsPerPixel || mode.Width > m_MaxWidth || mode.Height > m_MaxHeight)
      return nullptr;
    auto found = std::find_if(m_Modes.begin(), m_Modes.end(),
                              [&](const TOutputMode &m) { return m.Width == mode.Width && m.Height == mode.Height; });
    return found == m_Modes.end() ? nullptr : &*found;
  }

  // Sets every CRTC as given and the screen to the given size, or to the box that covers the
  // active CRTCs when width is 0. The screen first grows to hold both the old and the new
  // layout, since the server refuses a CRTC that reaches beyond the screen.
  bool Apply(const std::vector<TCrtcSetting> &settings, int width, int height) {
    if (width == 0)
      for (const TCrtcSetting &s : settings) {
        if (!s.Mode)
          continue;
        const bool sideways = (s.Orientation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
        width = std::max(width, s.X + static_cast<int>(sideways ? s.Height : s.Width));
        height = std::max(height, s.Y + static_cast<int>(sideways ? s.Width : s.Height));
      }
    if (width <= 0 || height <= 0 || width > m_MaxWidth || height > m_MaxHeight)
      return false;
    // Read from the server: Xlib's cached screen size is stale after another client's switch.
    XWindowAttributes root{};
    if (!XGetWindowAttributes(m_Display, m_Root, &root))
      return false;
    const int oldWidth = root.width;
    const int oldHeight = root.height;

    XGrabServer(m_Display);
    TXErrorTrap trap(m_Display);
    bool done = true;
    const int spanWidth = std::max(width, oldWidth);
    const int spanHeight = std::max(height, oldHeight);
    if (spanWidth != oldWidth || spanHeight != oldHeight)
      SetScreenSize(spanWidth, spanHeight);
    XRRScreenResources *resources = Resources();
    if (!resources)
      done = false;
    for (const TCrtcSetting &s : settings) {
      if (!done)
        break;
      RROutput *outputs = const_cast<RROutput *>(s.Outputs.data());
      done = XRRSetCrtcConfig(m_Display, resources, s.Crtc, CurrentTime, s.X, s.Y, s.Mode, s.Orientation,
                              s.Mode ? outputs : nullptr,
                              s.Mode ? static_cast<int>(s.Outputs.size()) : 0) == RRSetConfigSuccess;
    }
    if (resources)
      XRRFreeScreenResources(resources);
    SetScreenSize(done ? width : oldWidth, done ? height : oldHeight);
    done = !trap.Failed() && done;
    XUngrabServer(m_Display);
    XSync(m_Display, False);
    return done;
  }

  // The physical size follows the pixel size, so that the screen keeps its pixels per inch.
  void SetScreenSize(int width, int height) {
    const int widthMm = m_Desktop.Width ? width * m_StartWidthMm / m_Desktop.Width : width;
    const int heightMm = m_Desktop.Height ? height * m_StartHeightMm / m_Desktop.Height : height;
    XRRSetScreenSize(m_Display, m_Root, width, height, widthMm, heightMm);
  }

  Display *m_Display = nullptr;
  Window m_Root = 0;
  TScreenMode m_Desktop;
  int m_StartWidthMm = 0;
  int m_StartHeightMm = 0;
  bool m_Current = false;
  int m_MaxWidth = 0;
  int m_MaxHeight = 0;
  RROutput m_Output = 0;
  RRCrtc m_Crtc = 0;
  std::vector<TOutputMode> m_Modes;
  std::vector<TCrtcSetting> m_StartCrtcs;
};

} // namespace

std::unique_ptr<TVideoModeSource> OpenScreenModeSource() { return std::make_unique<TXRandRModeSource>(); }
