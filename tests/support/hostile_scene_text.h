// The frame of every hostile scene: a gallery root whose viewer looks through a camera 12 units
// off, one light, and the given objects (description text at the stage's indent).
#pragma once

#include <string>

inline std::string HostileScene(const std::string &objects) {
  return "object Gallery: TGalleryScene\n"
         "  object Viewer: TGLStageViewer\n    Camera = Camera1\n  end\n"
         "  object Stage: TGLStage\n"
         "    object Light1: TGLLightSource\n      Position.Z = 20\n    end\n"
         "    object Camera1: TGLCamera\n      Position.Z = 12\n      Direction.Z = -1\n    end\n" +
         objects + "  end\nend\n";
}
