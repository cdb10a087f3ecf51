#version 410 core
// Where each piece appears this frame, how far it can reach, and every value
// of it the final draw needs that does not change from pixel to pixel,
// worked out once per piece so that the tile binning and the draw use the
// very same numbers and a pixel pays only for what is its own. One fragment
// per piece (column i) and row. The rows' indices (kCentreRow ...), their
// count kReachRows and the pieces' hash h21 (hash.glsl) come in front of
// this text. The rows:
//   kCentreRow: projected centre cp.xy, reach ext, and how fast the floor
//          shadow falls off: 1 / (2 sz0^2) for the projected size sz0
//   kPlaceRow: where the shape is measured from: the flutter's x offset,
//          the shutter squeeze k and its direction e.xy (0 where it does
//          not squeeze); for a snapped piece its snapped centre instead.
//          Its x is kMoreRow's x where PLACE_CARRIES_MORE (piece_rows.glsl)
//   kNowRow: where its coverage can reach this frame, for the binning: a
//          centre and a radius, and the radius of a capsule around the
//          segment of kSegmentRow (0: none); both radii 0 when its shape
//          has no bound
//   kSegmentRow: the capsule's segment, its two ends
//   kTurnRow: the turn cos, sin of its angle, its size now, its
//          foreshortening
//   kLookRow: the blob share endB, the coverage scale (depth of field and
//          fade), the colour scale (negative for a piece in front of the
//          picture), the floor shadow's strength (0: none)
//   kShapeRow, kMoreRow: its shape's own values, see ShapeValues
//   kLobesRow, kLobesMoreRow: for a cloud, where the bins bound each of
//          its lobes over a tile: the centre its shape is measured from
//          and its first offset lobe's centre on the screen; the second's,
//          how much a screen distance at least counts in sizes now, and
//          the lobes' scale (all 0 for the other shapes), see CloudLobes
in vec2 uv;
out vec4 fragColor;

uniform sampler2D s0Tex;  // pos.xy, vel.xy
uniform sampler2D s2Tex;  // size, sd, spawned, lifeS
uniform sampler2D s3Tex;  // z, vz, tilt, tiltSpeed
uniform sampler2D s1Tex;  // life, grav, angle, spin

uniform float lastDt;
uniform float aspect;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform float mFlutW;
uniform float mLife;
uniform float mQuant;
uniform float mTwinkle;
uniform int mShape;
uniform float ptime;
uniform vec3 lightDir;  // towards the room light; not normalised on purpose

const float DCAM = 2.0;

// While a piece fades, its edges melt into 0.35 of a blob 0.85 exp(-1.6 r^2)
// (r >= |l|), times (1 - 0.85 endB) and the fade; how far that passes
// `cut`, in sizes now.
float BlobReach(float endB, float fade, float cut) {
  float peak = 0.35 * 0.85 * endB * (1.0 - 0.85 * endB) * fade;
  return peak > cut ? sqrt(log(peak / cut) / 1.6) : 0.0;
}

// A cloud's coverage where |l| >= R >= 0.45, falling with R: its offset
// lobes' centres lie 0.45 and 0.4 from its own.
float CloudBound(float R, float grow, float endB, float fade) {
  return CloudCoverageAtMost(R * R, (R - 0.45) * (R - 0.45), (R - 0.4) * (R - 0.4),
                             0.32 / (grow * grow), endB, fade);
}

float CloudReach(float grow, float endB, float fade) {
  float lo = 0.45, hi = 2.0;
  if (CloudBound(lo, grow, endB, fade) < kCut) return lo;
  for (int k = 0; k < 12; ++k) {
    float mid = 0.5 * (lo + hi);
    if (CloudBound(mid, grow, endB, fade) < kCut) hi = mid;
    else lo = mid;
  }
  return hi;
}

// A point s of a cloud's own space (l, in sizes now) on the screen,
// relative to the centre its shape is measured from: the draw takes
// l = R S (P - o) / sz, with R the turn and S the shutter squeeze, which
// shortens distances along e by 1 - k.
vec2 ToScreen(vec2 s, float ca, float sa, float sz, float k, vec2 e) {
  vec2 d = vec2(ca * s.x - sa * s.y, sa * s.x + ca * s.y) * sz;
  return d + e * (dot(d, e) * k / (1.0 - k));
}

// kLobesRow and kLobesMoreRow of a cloud. A lobe centred at s in its own
// space sits at p = o + ToScreen(s) on the screen, and at a pixel P,
// |l - s| = |S (P - p)| / sz >= (1 - k) |P - p| / sz: the bins bound each
// lobe over a tile by the tile's nearest point to it. Within a thousandth
// of 1, 1 - k keeps too few bits for the bound to hold beside the draw's
// own rounding: there (as where it is not finite) the factor is 0, and the
// bins list the piece by its disc alone.
void CloudLobes(vec2 o, float ca, float sa, float sz, float k, vec2 e, vec4 shape, float scale,
                out vec4 lobes, out vec4 lobesMore) {
  float factor = 1.0 - k > 1e-3 ? (1.0 - k) / sz : 0.0;
  lobes = vec4(o, o + ToScreen(shape.xy, ca, sa, sz, k, e));
  lobesMore = vec4(o + ToScreen(shape.zw, ca, sa, sz, k, e), factor, scale);
}

// How far the piece's coverage can pass the cut this frame, in sizes now
// (|l|, the distance over the size now, after the shutter squeeze); 0 where
// no disc bound is worked out (a star's halo outreaches the draw's own
// reach; drops and streaks are bound by a capsule). Each other shape's own
// coverage is exactly 0 beyond its outline: torn disc 0.94, chip 0.82, leaf
// 1.09 (|l.y| <= 1, |l.x| < 0.42), grain 1, pixel square 0.7 on either
// axis. A snapped piece's centre moves by up to 0.71 of its grid cell, and
// its shape and its end-of-life blob alike are drawn around the moved centre.
float ReachNow(float sz, float grow, float endB, float fade) {
  float own = 0.0;
  if (mShape == kShapeTornDisc) own = 0.94;
  else if (mShape == kShapeChip) own = 0.83;
  else if (mShape == kShapeLeaf) own = 1.09;
  else if (mShape == kShapeCloud) own = CloudReach(grow, endB, fade);
  else if (mShape == kShapeGrain) own = 1.0;
  else if (mShape == kShapePixels) own = 0.995;
  else return 0.0;
  float reach = max(own, BlobReach(endB, fade, kCut));
  if (mQuant > 0.5) reach += 0.71 * max(sz, 0.004) / sz;
  return reach;
}

// Drops and streaks, not squeezed by the shutter, are long along their
// travel: a capsule around a segment along it holds each (kNowRow's w,
// kSegmentRow), and a disc the blob it melts into (kNowRow's z).
//   A drop is an ellipse k sizes long and 1 wide, exactly 0 beyond it: it
//   lies within the capsule 1 wide around -(k - 1) to k - 1.
//   A streak shows from -len to 0.3 len and fades as exp(-6 q.y^2) across;
//   its edge is not exactly 0, so it and the blob each keep below half the
//   cut.
void Capsule(inout vec4 now, out vec4 segment, vec2 vP, float spd, float sz, float blurLen,
             float endB, float fade) {
  float back, ahead, width, blobCut;
  if (mShape == kShapeDrop) {
    float k = 1.0 + mStretch * spd * 8.0 + blurLen;
    back = k - 1.0;
    ahead = k - 1.0;
    width = 1.0;
    blobCut = kCut;
  } else {
    float len = 1.0 + mStretch * spd * 14.0 + blurLen;
    float peak = (1.0 - 0.85 * endB) * fade;
    back = len;
    ahead = 0.3 * len;
    width = peak > 0.5 * kCut ? sqrt(log(peak / (0.5 * kCut)) / 6.0) : 0.0;
    blobCut = 0.5 * kCut;
  }
  // The draw's direction for a streak; a still drop is round.
  vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, 1.0);
  float snap = mQuant > 0.5 ? 0.71 * max(sz, 0.004) : 0.0;
  now.z = BlobReach(endB, fade, blobCut) * sz + snap;
  now.w = width * sz + snap;
  segment = vec4(now.xy - e * (back * sz), now.xy + e * (ahead * sz));
}

// How a lit piece takes the room light: kShapeRow's y, z and w.
vec3 LitValues(float ca, float sa, float tl, float ct, float nearFloor) {
  vec3 n = normalize(vec3(ca * sin(tl), sa * sin(tl), ct));
  float dif = abs(dot(n, lightDir));
  float backside = ct < 0.0 ? 0.62 : 1.0;
  float highlight = pow(max(reflect(-lightDir, n).z, 0.0), 40.0) * 0.8;
  return vec3((0.34 + 0.8 * dif) * backside, nearFloor, highlight);
}

// kShapeRow and kMoreRow, by shape (lit: the light factor, nearness to the floor and
// the highlight of LitValues; only chips and pixel squares are shiny, the
// other lit shapes' highlight is 0):
//   torn disc  (ph, lit)                 chip      (ph, lit)
//   leaf       (0, lit)                  grain     (brightness, lit)
//   pixel      (hidden, lit): 1 while it flickers out, else 0
//   drop       (e.xy, stretch, 0)        cloud     (lobe 1 xy, lobe 2 xy),
//                                                  (0.32 / growth^2)
//   star       (twinkle, 0, 0, 0)        streak    (e.xy, length, twinkle), (cooling)
// e is the direction of travel (a still drop points down, a still streak
// up).
void ShapeValues(int i, out vec4 shape, out vec4 more, float ph, float age, float grow,
                 vec2 vP, float spd, float blurLen, vec3 lit) {
  shape = vec4(0.0, lit.xy, mShape == kShapeChip || mShape == kShapePixels ? lit.z : 0.0);
  more = vec4(0.0);
  if (mShape == kShapeTornDisc || mShape == kShapeChip) {
    shape.x = ph;
  } else if (mShape == kShapePixels) {
    // It flickers out in about one 1/15-second slot in five. The slot count
    // wraps: hashed as it grows, it would keep too few fraction bits and
    // each piece's flicker would freeze.
    shape.x = h21(vec2(float(i), mod(floor(ptime * 15.0), 1024.0))) < 0.18 ? 1.0 : 0.0;
  } else if (mShape == kShapeGrain) {
    shape.x = 0.8 + 0.4 * h21(vec2(float(i), 3.0));
  } else if (mShape == kShapeDrop) {
    vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, -1.0);
    shape = vec4(e, 1.0 + mStretch * spd * 8.0 + blurLen, 0.0);
  } else if (mShape == kShapeCloud) {
    float rot = age * (0.6 + 0.4 * fract(ph));
    shape = vec4(vec2(cos(ph + rot), sin(ph + rot)) * 0.45,
                 vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot)) * 0.4);
    more.x = 0.32 / (grow * grow);
  } else if (mShape == kShapeStar) {
    float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + ph * 5.0);
    shape = vec4(mix(1.0, tw, mTwinkle), 0.0, 0.0, 0.0);
  } else if (mShape == kShapeStreak) {
    vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, 1.0);
    shape = vec4(e, 1.0 + mStretch * spd * 14.0 + blurLen,
                 mix(1.0, 0.7 + 0.3 * sin(ptime * 30.0 + ph * 7.0), mTwinkle));
    more.x = smoothstep(0.0, 1.0, age / max(mLife, 1e-3));
  }
}

void main() {
  ivec2 tc = ivec2(int(gl_FragCoord.x), 0);
  vec4 s0 = texelFetch(s0Tex, tc, 0);
  vec4 s2 = texelFetch(s2Tex, tc, 0);
  vec4 s3 = texelFetch(s3Tex, tc, 0);
  vec2 pos = s0.xy;
  float z = s3.x;
  vec2 ctr = vec2(aspect * 0.5, 0.5);

  float persp = DCAM / max(DCAM + z, 0.35);
  vec2 cp = ctr + (vec2(pos.x * aspect, pos.y) - ctr) * persp;
  vec2 vP = vec2(s0.z * aspect, s0.w) * persp;
  float spd = length(vP);
  float sz0 = s2.x * persp;

  // The widest the drawn shape gets: stretch, growth, flutter and one frame
  // of shutter.
  float ext = sz0 * (1.0 + mStretch * spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 +
              spd * lastDt * 1.5;

  // The draw's reach allows for the largest a piece gets over its life and
  // the widest it flutters. Its coverage now lies around its centre moved
  // by this frame's flutter, within ReachNow sizes now, measured across the
  // shutter squeeze, which shortens distances along the travel by
  // 1 + blurLen at most. The same formulas as the draw's.
  float life = texelFetch(s1Tex, tc, 0).x;
  float age = (1.0 - life) * mLife;
  float grow = 1.0 + mExpand * (1.0 - life);
  float endB = 1.0 - smoothstep(0.0, 0.5, life);
  float sz = max(sz0 * grow * (1.0 + 0.35 * endB), 1e-6);
  float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
  vec2 fl = vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * age + s2.y), 0.0) * persp;
  // The draw's depth of field and fade multiply the coverage last.
  float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
  float fade = (1.0 - dof * 0.35) * smoothstep(0.0, 0.3, life) / (1.0 + blurLen * 0.3);
  float reachNow = ReachNow(sz, grow, endB, fade) * sz;
  vec4 now = vec4(cp + fl, reachNow * (1.0 + blurLen), 0.0);
  vec4 segment = vec4(0.0);
  if (mShape == kShapeDrop || mShape == kShapeStreak) Capsule(now, segment, vP, spd, sz, blurLen, endB, fade);

  // What the draw measures the shape from. A snapped piece sits at the
  // centre of its grid cell; any other moves by its flutter and, unless a
  // drop or a streak, is squeezed back along its travel by one frame of
  // shutter.
  vec4 place;
  vec2 origin = now.xy;  // its flutter-moved centre
  float squeeze = 0.0;
  if (mQuant > 0.5) {
    float q = max(sz, 0.004);
    place = vec4((floor(cp / q) + 0.5) * q, 0.0, 0.0);
    origin = place.xy;
  } else if (spd > 1e-4 && mShape != kShapeDrop && mShape != kShapeStreak) {
    squeeze = 1.0 - 1.0 / (1.0 + blurLen);
    place = vec4(fl.x, squeeze, vP / spd);
    // The squeeze shortens distances along the travel only: where the
    // coverage can pass the cut is an ellipse, R sizes now across the
    // travel and R (1 + blurLen) along it, which lies within the capsule of
    // radius R around the segment of half-length R blurLen along the travel
    // (and holds the disc of radius R).
    if (now.z > 0.0) {
      vec2 along = place.zw * (reachNow * blurLen);
      now.zw = vec2(reachNow);
      segment = vec4(now.xy - along, now.xy + along);
    }
  } else {
    place = vec4(fl.x, 0.0, 0.0, 0.0);
  }

  vec4 s1 = texelFetch(s1Tex, tc, 0);
  float ph = s2.y;
  float ang = mFlutW > 0.0 ? s1.z + 0.7 * sin(mFlutW * age + 1.3 * ph) : s1.z;
  float tl = mFlutW > 0.0 ? s3.z + 0.9 * sin(0.7 * mFlutW * age + ph) : s3.z;
  float ct = cos(tl);
  float ca = cos(ang);
  float sa = sin(ang);
  vec4 turn = vec4(ca, sa, sz, max(abs(ct), mShape == kShapeLeaf ? 0.38 : 0.2));

  // A piece behind the picture's plane is darker; its colour scale carries
  // in its sign whether it is drawn in front instead.
  float colour = (0.72 + 0.56 * fract(ph * 3.17)) *
                 (z > 0.0 ? 1.0 - clamp(z * 0.18, 0.0, 0.45) : 1.0);
  float hgt = pos.y - 0.03;
  float alive = life >= 0.001 ? 1.0 : 0.0;
  float shadow = hgt < 0.2 ? exp(-max(hgt, 0.0) * 12.0) * alive * 0.5 : 0.0;
  vec4 look = vec4(endB, fade, z < -0.05 ? -colour : colour, shadow);

  vec4 shape, more;
  vec3 lit = LitValues(ca, sa, tl, ct, exp(-max(hgt, 0.0) * 10.0));
  ShapeValues(int(gl_FragCoord.x), shape, more, ph, age, grow, vP, spd, blurLen, lit);
  if (PLACE_CARRIES_MORE) place.x = more.x;

  vec4 lobes = vec4(0.0);
  vec4 lobesMore = vec4(0.0);
  if (mShape == kShapeCloud)
    CloudLobes(origin, ca, sa, sz, squeeze, place.zw, shape, more.x, lobes, lobesMore);

  vec4 rows[kReachRows];
  rows[kCentreRow] = vec4(cp, ext, 1.0 / max(2.0 * sz0 * sz0, 1e-6));
  rows[kPlaceRow] = place;
  rows[kNowRow] = now;
  rows[kSegmentRow] = segment;
  rows[kTurnRow] = turn;
  rows[kLookRow] = look;
  rows[kShapeRow] = shape;
  rows[kMoreRow] = more;
  rows[kLobesRow] = lobes;
  rows[kLobesMoreRow] = lobesMore;
  fragColor = rows[int(gl_FragCoord.y)];
}
