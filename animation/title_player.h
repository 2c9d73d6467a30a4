// Plays a title through a viewer: owns the title's objects, shows them through the title's
// camera with its framing, and sets every animated property for the time played.
//
// The viewer (a window's or an off-screen one) belongs to the caller and must outlive the
// player. Playing time counts from the title's first frame; a TTitleClock maps it to the
// title's own time, so that a segment can loop. A new title (a file saved again) replaces the
// old one and goes on from the same playing time.
#pragma once

#include "animation/segments.h"
#include "animation/title_reader.h"
#include "animation/title_root.h"

#include <span>
#include <string>

class TGLCamera;
class TGLStageViewer;

// How a title is looked at: TTitleRoot's settings, or for another root the first camera of
// the tree, a black background and the default design size, fitted.
struct TTitleView {
  TGLCamera *Camera = nullptr;
  TColor BackgroundColor = clBlack;
  int DesignWidth = TTitleRoot::DefaultDesignWidth;
  int DesignHeight = TTitleRoot::DefaultDesignHeight;
  TTitleFraming Framing = TTitleFraming::tfFit;
};
TTitleView TitleView(const TComponent &root);

// The projection's box at the near plane (glFrustum's or glOrtho's six values).
struct TTitleFrustum {
  double Left = 0, Right = 0, Bottom = 0, Top = 0, Near = 0, Far = 0;
};

// The projection that shows a camera's view of a title designed for designWidth x
// designHeight at 96 pixels per inch on an output of width x height pixels: the same view
// at another resolution, with more around it (fit) or less (fill) when the aspect ratio
// differs. The design's own projection is the camera's at that size (its lens follows the
// film as wide as the frame), so an output of the design's size gets exactly that.
TTitleFrustum TitleFrustum(const TGLCamera &camera, int width, int height, int designWidth, int designHeight,
                           TTitleFraming framing);

// ReadTitleFile, then the checks the player needs: a camera to look through and a design
// size within 1..MaxDesignSide. Raises ETitleError (or EFieldSetting for a refused --set).
TTitle LoadTitle(const std::string &fileName, std::span<const TFieldSetting> settings = {});

class TTitlePlayer {
public:
  explicit TTitlePlayer(TGLStageViewer &viewer);
  ~TTitlePlayer();
  TTitlePlayer(const TTitlePlayer &) = delete;
  TTitlePlayer &operator=(const TTitlePlayer &) = delete;

  // Shows title from now on, at the playing time reached; the old title's objects go.
  void Show(TTitle title);
  bool HasTitle() const { return m_Title.Root != nullptr; }
  const TTitle &Title() const { return m_Title; }

  void SetClock(const TTitleClock &clock) { m_Clock = clock; }
  TTitleClock &Clock() { return m_Clock; }

  // Sets every animated property for the title time that playing seconds map to.
  void Play(double playing);
  double PlayingTime() const { return m_Playing; }
  double TitleTime() const { return m_Clock.TitleTime(m_Playing); }

private:
  void Frame();

  TGLStageViewer &m_Viewer;
  TTitle m_Title;
  TTitleView m_View;
  TTitleClock m_Clock;
  double m_Playing = 0;
};

// A --set argument from the command line: NAME=VALUE with the value's UTF-8 turned into the
// description's Windows-1251. Raises EFieldSetting for a malformed argument or a character
// Windows-1251 cannot hold.
TFieldSetting FieldSettingFromCommandLine(std::string_view argument);

// Watches a file for a new save by its modification time, size and identity (a stat poll,
// cheap enough for every timer tick, and it sees editors that replace the file).
class TFileWatch {
public:
  explicit TFileWatch(std::string fileName);
  // True once for each change seen since the last call.
  bool Changed();

private:
  struct TStamp {
    long long Modified = 0, Size = -1, Inode = 0, Device = 0;
    bool operator==(const TStamp &) const = default;
  };
  TStamp Stamp() const;

  std::string m_FileName;
  TStamp m_Last;
};
