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

enum class THostileLibrary { chain, ring, unnamed };

// A material library of count entries and a cube drawn with the first. chain: entry Ei takes
// the texture of E(i+1) as its second, the last one none; ring: the last one takes E0's;
// unnamed: the entries keep the names they are made with (LibMaterial, LibMaterial1, ...).
inline std::string HostileLibraryScene(int count, THostileLibrary kind) {
  std::string items;
  for (int i = 0; i < count; ++i) {
    items += "      item\n";
    if (kind != THostileLibrary::unnamed)
      items += "        Name = 'E" + std::to_string(i) + "'\n";
    if (kind == THostileLibrary::ring || (kind == THostileLibrary::chain && i + 1 < count))
      items += "        Texture2Name = 'E" + std::to_string((i + 1) % count) + "'\n";
    items += "      end";
    items += i + 1 < count ? "\n" : ">\n";
  }
  const std::string first = kind == THostileLibrary::unnamed ? "LibMaterial" : "E0";
  return "object Gallery: TGalleryScene\n"
         "  object Viewer: TGLStageViewer\n    Camera = Camera1\n  end\n"
         "  object Library: TGLMaterialLibrary\n    Materials = <\n" +
         items +
         "  end\n"
         "  object Stage: TGLStage\n"
         "    object Light1: TGLLightSource\n      Position.Z = 20\n    end\n"
         "    object Camera1: TGLCamera\n      Position.Z = 12\n      Direction.Z = -1\n    end\n"
         "    object C: TCube\n      Material.MaterialLibrary = Library\n      Material.LibMaterialName = '" +
         first + "'\n    end\n  end\nend\n";
}
