/*
 * Copies a layer host's screen surface and first page into OverlayPages, adding the second page
 * object's canvas only when one exists.
 */
#include "effect/OverlayTarget.h"

namespace orrivel {

OverlayPages FindOverlayPages(LayerHost* host) {
  OverlayPages pages;
  if (host == nullptr) return pages;
  pages.host = host;
  pages.screen = host->GetScreenSurface();
  pages.first = host->GetFirstPage();
  if (BackgroundLayer* second = host->GetSecondPageObject()) pages.second = second->GetLayerCanvas();
  return pages;
}

}  // namespace orrivel
