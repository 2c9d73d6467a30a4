// A node that draws another node's contents at its own place: the master's material, geometry
// and children (pooObjects) and the master's post- and after-effects (pooEffects), then its
// own children.
//
// The master is a plain reference, not owned; it is forgotten through free notification when
// the master goes. Changing the master or the options, and any notification the proxy
// receives, mark the proxy's structure changed so that its scene repaints.
#pragma once

#include "components/enumeration.h"
#include "components/set.h"
#include "scene/base_scene_object.h"

#include <cstdint>

enum class TGLProxyObjectOption : std::uint8_t { pooEffects, pooObjects };
constexpr auto EnumNames(TGLProxyObjectOption) { return MakeEnumNames("pooEffects", "pooObjects"); }
using TGLProxyObjectOptions = TSet<TGLProxyObjectOption>;

class TGLProxyObject : public TGLBaseSceneObject {
public:
  explicit TGLProxyObject(TComponent *owner);
  ~TGLProxyObject() override;

  void Notification(TComponent *component, TOperation operation) override;
  // Copies MasterObject from another proxy, then the node's own assign.
  void Assign(const TPersistent *source) override;
  void PublishProperties(TPropertyPublisher &publisher) override;
  // The master's contents in the proxy's transform, the proxy's children, then the master's
  // post-effects. A master reached again while it is being drawn through this proxy (the
  // proxy is inside its own master) is not drawn a second time.
  void DrawContents(TRenderContextInfo &rci) override;

  TGLBaseSceneObject *MasterObject() const { return m_MasterObject; }
  void SetMasterObject(TGLBaseSceneObject *master);
  TGLProxyObjectOptions ProxyOptions() const { return m_ProxyOptions; }
  void SetProxyOptions(TGLProxyObjectOptions options);

private:
  TGLBaseSceneObject *m_MasterObject = nullptr;
  TGLProxyObjectOptions m_ProxyOptions{TGLProxyObjectOption::pooEffects, TGLProxyObjectOption::pooObjects};
  bool m_DrawingMaster = false;
};
