#pragma once
// Procedural test pictures, all premultiplied. The performer is the main
// subject: a keyed figure on a transparent background that walks and waves,
// so motion, physics and debris have something to react to.

#include "media/Image.h"

namespace harness {

struct PerformerMotion {
  double height = 0.8;        // figure height as a fraction of the picture height
  double travel = 0.12;       // sideways swing, fraction of the picture width either way
  double travelPeriod = 4.0;  // seconds for one swing there and back
  double wavePeriod = 1.5;    // seconds for one arm wave
  bool waveArms = true;

  static PerformerMotion Still() {
    PerformerMotion m;
    m.travel = 0.0;
    m.waveArms = false;
    return m;
  }
};

// Where the figure is at time t, in pixels of a width x height picture
// (top-down rows): its horizontal centre and the top of its head and its feet.
struct PerformerPlacement {
  double centreX = 0;
  double headTopY = 0;
  double feetY = 0;
};
PerformerPlacement PlacePerformer(int width, int height, double t,
                                  const PerformerMotion& motion = PerformerMotion());

// The figure at time t: head, torso and limbs opaque (alpha 1) with a soft
// edge of about 1.5 pixels, shaded and textured so luma varies across it, on
// a fully transparent background.
Image Performer(int width, int height, double t, const PerformerMotion& motion = PerformerMotion());

// Flat fixtures. Colours are premultiplied 0..1.
Image SolidColor(int width, int height, double r, double g, double b, double a);
Image HalfTransparentWhite(int width, int height);  // (0.5, 0.5, 0.5, 0.5) everywhere
Image LumaRamp(int width, int height);              // opaque, black at the left to white at the right

}  // namespace harness
