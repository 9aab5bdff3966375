#pragma once
// What the two canvas surface images share: the process-wide choice of
// giving their composed surface a device context, the creation of that
// surface (with its canvas), the copy of the composed picture into their
// display surface (whole, or only where it changed), and reading the key
// colour from the composed picture.
#include <cstdint>

#include "platform/SoftSurface.h"

namespace orrivel {

class CanvasDrawObject;
class Surface;

// Process-wide: composed surfaces get a device context (a DIB section)
// where their kind allows it. Off; nothing in the program switches it on.
void SetCanvasDibSections(bool on);
bool CanvasDibSections();

// The creation flags of a composed surface: a dirty region of its own, and
// a device context when the option is on and withDc allows it (a texture
// with alpha never has one: drawing through it would clear the alpha).
uint8_t ComposedSurfaceFlags(bool withDc);

// Makes the composed surface again at its size with the depth (and the
// creation flags of ComposedSurfaceFlags), binding its canvas to it again.
// 2 when it cannot be made (the caller then releases everything); 0.
int RecreateComposedSurface(CanvasDrawObject& canvas, uint8_t depth, bool withDc);

// Copies the composed picture into target (formatCode its layout): a
// running timed present draws instead; without an active canvas the
// surface's changed area (dirtyOnly) or all of it; with one, its changed
// sprites (dirtyOnly) or every sprite. A composed surface with a device
// context is copied through the target's device context (2 when the target
// gives none, 3 when it cannot take it back), else into the locked target
// (2 when it refuses the lock). 1 no target; -1 only the changed area was
// asked for and nothing changed; 0.
int UpdateComposedCopy(CanvasDrawObject& canvas, platform::SoftSurface* target, uint32_t formatCode,
                       uint8_t dirtyOnly);
// The composed surface as it is, whole, without any sprite drawn again
// (after the target was lost). 1 no target or picture; 2 no lock; 0.
int CopyComposedWhole(CanvasDrawObject& canvas, platform::SoftSurface* target, uint32_t formatCode);

// The colour of composed pixel (x, y) as 0x00RRGGBB (an 8-bit surface's
// palette entry); false outside the picture.
bool ComposedColorAt(Surface& surface, int32_t x, int32_t y, uint32_t* rgb);

}  // namespace orrivel
