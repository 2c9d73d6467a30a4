// One row per scene object class of the engine: how to describe a small one worth drawing,
// and whether it puts pixels on the screen. The class tests (created by name, round trip
// through the description format, drawn off-screen) run over this table.
#pragma once

#include <string>

struct TSceneObjectRow {
  const char *ClassName;
  // Property lines for the object's block; each line ends with '\n'.
  const char *Properties;
  // Draws visible geometry in front of a camera 12 units away on +z looking at the origin.
  bool Draws;
};

// Every class registered by RegisterEngineClasses() that derives from TGLBaseSceneObject.
inline constexpr TSceneObjectRow kSceneObjectRows[] = {
    {"TGLBaseSceneObject", "", false},
    {"TGLCustomSceneObject", "", false},
    {"TGLImmaterialSceneObject", "", false},
    {"TGLStageObject", "", false},
    {"TGLCamera", "FocalLength = 70\nDepthOfView = 40\nCameraStyle = csOrthogonal\n", false},
    {"TGLLightSource", "LightStyle = lsParallel\nSpotCutOff = 45\nShining = False\n", false},
    {"TGLProxyObject", "MasterObject = Master\nProxyOptions = [pooObjects]\n", true},
    {"TDirectOpenGL", "UseBuildList = True\n", false},
    {"TSpaceText", "Text = 'Ab'\nExtrusion = 0.25\nFont.Name = 'DejaVu Sans'\nFont.Style = [fsBold]\n", true},
    {"TGLShapedText",
     "Text = 'Фы ש 8'\nFontWeight = 700\nHeight = 0.8\nExtrusion = 0.25\nBevelDepth = 0.04\n"
     "BevelSegments = 3\nAlignment = taEnd\nLineSpacing = 1.2\nLetterSpacing = 0.02\nWrapWidth = 5\n",
     true},
    {"TCube", "Parts = [cpTop, cpFront, cpLeft]\nTurnAngle = 30\nPitchAngle = 20\n", true},
    {"TMesh", "Mode = mmTriangles\nVertexMode = vmVN\n", true},
    {"TLines",
     "LineWidth = 3\nNodesAspect = lnaCube\nSplineMode = lsmCubicSpline\nDivision = 6\n"
     "Nodes = <\n  item\n    X = -1\n    Y = -1\n  end\n  item\n    Y = 1\n  end\n  item\n    X = 1\n    Y = -1\n  "
     "end>\n",
     true},
    {"TPolygon",
     "Nodes = <\n  item\n    X = -1\n    Y = -1\n  end\n  item\n    X = 1\n    Y = -1\n  end\n"
     "  item\n    Y = 1\n  end>\n",
     true},
    {"TSphere", "Radius = 0.8\nSlices = 12\nStacks = 6\nTop = 60\nTopCap = ctFlat\n", true},
    {"TFrustrum", "ApexHeight = 2\nBaseWidth = 1.5\nTurnAngle = 20\nNormalDirection = ndOutside\n", true},
    {"TCylinder", "TopRadius = 0.3\nHeight = 1.5\nSlices = 10\nPitchAngle = 30\n", true},
    {"TCone", "BottomRadius = 0.7\nHeight = 1.2\nParts = [coSides]\n", true},
    {"TTorus", "MajorRadius = 0.7\nMinorRadius = 0.25\nRings = 12\nSides = 8\n", true},
    {"TTeapot", "TurnAngle = 45\n", true},
    {"TDodecahedron", "PitchAngle = 15\n", true},
    {"TDisk", "InnerRadius = 0.2\nOuterRadius = 0.9\nSweepAngle = 270\nLoops = 3\n", true},
    {"TPlane", "Width = 1.5\nHeight = 0.75\nXTiles = 2\nYTiles = 3\n", true},
    {"TSprite", "Width = 1.2\nRotation = 30\nAlphaChannel = 0.5\n", true},
    {"TDummyCube", "CubeSize = 1.5\nVisibleAtRunTime = True\n", true},
    {"TAnnulus", "BottomInnerRadius = 0.2\nTopInnerRadius = 0.4\nPitchAngle = 40\n", true},
    {"TArrowLine", "Parts = [alLine, alTopArrow, alBottomArrow]\nHeadStackingStyle = ahssCentered\n", true},
};

// A stage holding a light, a camera 12 units away on +z looking at the origin, a hidden cube
// (the proxy's master) and the row's object, named Subject.
inline std::string SceneObjectDescription(const TSceneObjectRow &row) {
  std::string text = "object Stage: TGLStage\n"
                     "  object Light: TGLLightSource\n"
                     "    LightStyle = lsOmni\n"
                     "    Position.X = 5\n"
                     "    Position.Y = 5\n"
                     "    Position.Z = 10\n"
                     "  end\n"
                     "  object Camera: TGLCamera\n"
                     "    FocalLength = 50\n"
                     "    Position.Z = 12\n"
                     "    Direction.Z = -1\n"
                     "  end\n"
                     "  object Master: TCube\n"
                     "    Visible = False\n"
                     "  end\n"
                     "  object Subject: ";
  text += row.ClassName;
  text += "\n";
  const std::string properties = row.Properties;
  std::size_t start = 0;
  while (start < properties.size()) {
    const std::size_t end = properties.find('\n', start);
    text += "    " + properties.substr(start, end - start + 1);
    start = end + 1;
  }
  text += "  end\nend\n";
  return text;
}
