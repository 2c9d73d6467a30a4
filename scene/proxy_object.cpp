/*
 * Draws a master node through the proxy and guards against endless recursion in two ways.
 * m_DrawingMaster stops a proxy from drawing its master again while it is already drawing through
 * it. The file-wide g_ProxyDepth counts the proxies nested in one draw, so a chain longer than
 * MaxProxyChain is cut with a warning. The proxy holds a free notification on its current master,
 * so Notification can drop the pointer before the master is destroyed.
 */
#include "scene/proxy_object.h"

#include "components/properties.h"
#include "components/scoped_flag.h"
#include "components/store_and_report.h"
#include "scene/behaviours.h"
#include "scene/stage.h"

#include <string>

namespace {

// Proxies being drawn through, innermost last; the engine draws on one thread.
int g_ProxyDepth = 0;

// Raises the counter for its lifetime and lowers it again on destruction, so the count is restored
// even if drawing the master throws. It cannot be copied, so each scope is exactly one increment.
class TDepthScope {
public:
  explicit TDepthScope(int &depth) : m_Depth(depth) { ++m_Depth; }
  ~TDepthScope() { --m_Depth; }
  TDepthScope(const TDepthScope &) = delete;
  TDepthScope &operator=(const TDepthScope &) = delete;

private:
  int &m_Depth;
};

} // namespace

TGLProxyObject::TGLProxyObject(TComponent *owner) : TGLBaseSceneObject(owner) {}

// Drops the free notification on the master, so a master that outlives the proxy does not notify a
// destroyed object.
TGLProxyObject::~TGLProxyObject() { SetMasterObject(nullptr); }

void TGLProxyObject::Notification(TComponent *component, TOperation operation) {
  if (operation == TOperation::opRemove && component == m_MasterObject)
    SetMasterObject(nullptr);
  // Every notification, not only the master's removal, marks the structure changed and so repaints
  // the scene.
  MarkStructureChanged();
  TGLBaseSceneObject::Notification(component, operation);
}

void TGLProxyObject::Assign(const TPersistent *source) {
  if (const auto *other = dynamic_cast<const TGLProxyObject *>(source))
    SetMasterObject(other->m_MasterObject);
  TGLBaseSceneObject::Assign(source);
}

void TGLProxyObject::PublishProperties(TPropertyPublisher &publisher) {
  TGLBaseSceneObject::PublishProperties(publisher);
  using T = TGLProxyObject;
  publisher.Property("MasterObject", this, &T::MasterObject, &T::SetMasterObject);
  publisher.Property("ProxyOptions", this, &T::ProxyOptions, &T::SetProxyOptions)
      .Default({TGLProxyObjectOption::pooEffects, TGLProxyObjectOption::pooObjects});
  PublishPlacement(publisher);
}

void TGLProxyObject::SetMasterObject(TGLBaseSceneObject *master) {
  // Setting the same master again neither touches notifications nor repaints.
  if (master == m_MasterObject)
    return;
  // The old master's notification must go before the pointer changes, or its later removal would
  // still reach this proxy.
  if (m_MasterObject)
    RemoveFreeNotification(m_MasterObject);
  m_MasterObject = master;
  if (m_MasterObject)
    FreeNotification(m_MasterObject);
  MarkStructureChanged();
}

void TGLProxyObject::SetProxyOptions(TGLProxyObjectOptions options) {
  StoreAndReport(m_ProxyOptions, options, [this] { MarkStructureChanged(); });
}

void TGLProxyObject::DrawContents(TRenderContextInfo &rci) {
  // A proxy inside its own master would draw itself without end.
  TGLBaseSceneObject *master = m_DrawingMaster ? nullptr : m_MasterObject;
  // With g_ProxyDepth already at MaxProxyChain when this proxy draws, the master is skipped and
  // only the proxy's own children are drawn.
  if (master && g_ProxyDepth >= MaxProxyChain) {
    m_ChainCut.Warn(Name() + ": a chain of more than " + std::to_string(MaxProxyChain) +
                    " proxies; its master is not drawn");
    master = nullptr;
  }
  // Decided apart from pooObjects, so a proxy with only pooEffects renders the master's
  // post-effects without its objects.
  const bool masterEffects =
      master && m_ProxyOptions.Contains(TGLProxyObjectOption::pooEffects) && master->Effects().Count() > 0;
  if (master && m_ProxyOptions.Contains(TGLProxyObjectOption::pooObjects)) {
    // The flag and the depth hold only while the master draws, so the proxy's own children below
    // are drawn with both restored.
    TScopedFlag drawing(m_DrawingMaster);
    TDepthScope depth(g_ProxyDepth);
    master->DrawContents(rci);
    master->ContentsDrawn();
  }
  if (ChildCount() > 0)
    DrawChildren(0, ChildCount() - 1, rci);
  // Post-effects come last, after the proxy's children.
  if (masterEffects)
    master->Effects().RenderPostEffects(rci.Viewer, rci);
}
