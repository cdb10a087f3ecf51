#version 410 core
// The final frame with debris where a tile's set lists a piece (the others
// show the picture, by plain.glsl or a blit): every such pixel gathers the
// pieces its tile's set lists (bin.glsl), in ascending order, shapes and
// lights each after its material from the values the reach pass worked out
// for it (reach.glsl), puts pieces flying at the camera over the picture and
// the rest behind it, adds glow and a floor shadow, and writes one
// premultiplied composite. Also scales the effect's render-size output up to
// the viewport.

in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;     // effect output at render size, premultiplied
uniform sampler2D atlasTex;  // 12 x 8 tiles of picture fragments
uniform sampler2D reachTex;    // every piece's values for this frame, see reach.glsl
uniform sampler2D binTex;    // per-tile piece sets, see bin.glsl
uniform int tilePixels;      // tile width and height in output pixels

uniform float aspect;
uniform vec3 lightDir;       // towards the room light, as reach.glsl's

// A program per material has its values as constants in front of this
// text: the other shapes' code and the steps the material never takes fold
// away at compile time, so a pixel runs only what it needs.
#ifndef FX_MATERIAL_CONSTANTS
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform int mShape;
#endif

const vec2 kTiles = vec2(12.0, 8.0);
const float PI = 3.14159;
const float TWO_PI = 6.28318;

// One division and three products: three divisions cost a CPU rasteriser
// more, at every piece of every pixel.
vec3 unpm(vec4 c, vec3 d) { return c.a > 1e-3 ? c.rgb * (1.0 / c.a) : d; }

// atan that is defined at the origin, identically on every platform.
float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }

// A row of reachTex (kCentreRow ... kMoreRow, as reach.glsl writes them).
vec4 PieceRow(int i, int row) { return texelFetch(reachTex, ivec2(i, row), 0); }

// kMoreRow's x, from the place row where that carries it.
float MoreX(int i, vec4 place) { return PLACE_CARRIES_MORE ? place.x : PieceRow(i, kMoreRow).x; }

vec4 atlasAt(vec2 tile, vec2 t) { return texture(atlasTex, (tile + t) / kTiles); }

void main() {
  vec4 f = texture(fxTex, uv);
  vec2 P = vec2(uv.x * aspect, uv.y);
  vec4 front = vec4(0.0);
  vec4 back = vec4(0.0);
  vec3 glowF = vec3(0.0);
  vec3 glowB = vec3(0.0);
  float floorShadow = 0.0;
  bool inShadowBand = uv.y < 0.08;
#ifdef FX_EVERY_PIECE
  // Every piece, whether or not it can reach this pixel's tile.
  uvec4 set = uvec4((1u << uint(kPiecesPerWord)) - 1u);
#else
  // The pieces' own target starts with the first tile. In floats: integers
  // divided by a uniform are one scalar division per pixel on a CPU
  // rasteriser. Exact, as a pixel centre lies half a pixel inside its tile.
  ivec2 bin = ivec2(floor(gl_FragCoord.xy / float(tilePixels)));
  uvec4 set = uvec4(texelFetch(binTex, bin, 0));
#endif

  // The room light and the floor are the same for every piece of this
  // pixel: read them once. Only tiles with pieces come here.
  vec2 ex = vec2(0.05 / aspect, 0.0);
  vec2 ey = vec2(0.0, 0.05);
  vec4 envS = texture(fxTex, uv + ex) + texture(fxTex, uv - ex) + texture(fxTex, uv + ey) +
              texture(fxTex, uv - ey);
  vec3 env = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
  vec4 floorSample = texture(fxTex, vec2(uv.x, 0.04));
  for (int i = takeFirst(set); i >= 0; i = takeFirst(set)) {
    vec4 centre = PieceRow(i, kCentreRow);  // cp.xy, ext, shadow falloff
    vec4 look = PieceRow(i, kLookRow);
    vec2 dp0 = P - centre.xy;

    // Contact shadow: before the reach test, it spreads wider than the piece.
    if (look.w > 0.0 && inShadowBand) {
      vec2 sp = vec2(dp0.x, (P.y - 0.03) * 5.0);
      floorShadow = max(floorShadow, exp(-dot(sp, sp) * centre.w) * look.w);
    }

    // The reach test is applied with the cut below, not by leaving the turn
    // here: a CPU rasteriser runs the rest of the turn for every pixel of a
    // block either way and pays for the mask a jump would add, and a GPU
    // gains little, as the bins list a piece only where it reaches.
    bool far = dot(dp0, dp0) > centre.z * centre.z;
    vec4 place = PieceRow(i, kPlaceRow);
    vec4 turn = PieceRow(i, kTurnRow);  // cos, sin of its angle, size now, foreshortening
    vec4 shape = PieceRow(i, kShapeRow);
    float sz = turn.z;
    float fore = turn.w;
    vec3 lit = shape.yzw;

    vec2 dp;
    if (mQuant > 0.5) {
      dp = P - place.xy;
    } else {
      // Flutter, then one frame of shutter: the piece squeezed back along
      // its travel.
      dp = PLACE_CARRIES_MORE ? dp0 : dp0 - vec2(place.x, 0.0);
      vec2 e = place.zw;
      dp -= e * dot(dp, e) * place.y;
    }

    vec2 l = vec2(turn.x * dp.x + turn.y * dp.y, -turn.y * dp.x + turn.x * dp.y) / sz;
    vec2 lf = vec2(l.x / fore, l.y);

    float m = 0.0;
    float emissive = 0.0;
    float thick = 0.0;
    vec4 c = vec4(0.0);
    vec2 tile = vec2(float(i % 12), float(i / 12));
    vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
    float th = satan(lf.y, lf.x);
    float r = length(lf);

    if (mShape == kShapeTornDisc) {
      // Torn disc.
      float ph = shape.x;
      float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
      m = 1.0 - smoothstep(rr - 0.06, rr, r);
      thick = 0.35 * smoothstep(rr - 0.12 - (1.0 - fore) * 0.25, rr - 0.04, r);
      c = atlasAt(tile, tuv);
    } else if (mShape == kShapeChip) {
      // Faceted chip of 3 to 5 sides; the cut edge catches light.
      float ph = shape.x;
      float nn = 3.0 + floor(fract(0.37 * ph) * 3.0);
      float rp = cos(PI / nn) / cos(mod(th + ph, TWO_PI / nn) - PI / nn);
      m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
      thick = smoothstep(0.82 * rp - 0.1 - (1.0 - fore) * 0.35, 0.82 * rp - 0.02, r);
      c = atlasAt(tile, tuv);
      c.rgb += 0.3 * thick * c.a;
    } else if (mShape == kShapeLeaf) {
      // Leaf with a midrib.
      float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
      m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * (abs(lf.y) <= 1.0 ? 1.0 : 0.0);
      thick = 0.25 * smoothstep(w - 0.1, w - 0.02, abs(lf.x));
      c = atlasAt(tile, tuv);
      c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
      c.rgb += vec3(0.12, 0.14, 0.05) * exp(-lf.x * lf.x * 90.0) * c.a;
    } else if (mShape == kShapeDrop) {
      // Drop: a clear body, a rim that reflects the room, a sharp highlight.
      vec2 e = shape.xy;
      vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
      q.x /= shape.z;
      float ql = length(q);
      m = 1.0 - smoothstep(0.85, 1.0, ql);
      vec3 body = unpm(atlasAt(tile, vec2(0.5)), vec3(0.6));
      vec3 nd = vec3(q * 0.9, sqrt(max(1.0 - ql * ql * 0.81, 0.0)));
      float fr = pow(1.0 - nd.z, 3.0);
      vec3 col = mix(body * 1.05 + 0.08, env + body * 0.6 + 0.25, fr) +
                 vec3(1.0) * pow(max(reflect(-lightDir, nd).z, 0.0), 50.0) * 1.6;
      c = vec4(col, 0.85 + 0.15 * fr);
    } else if (mShape == kShapeCloud) {
      // Cloud of three soft lobes rolling around each other, thinning as it
      // grows.
      vec2 d1 = l - shape.xy;
      vec2 d2 = l - shape.zw;
      m = (exp(-dot(l, l) * 2.2) + 0.7 * exp(-dot(d1, d1) * 3.0) +
           0.6 * exp(-dot(d2, d2) * 3.5)) * MoreX(i, place);
      c = vec4(unpm(atlasAt(tile, clamp(l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
      emissive = mAdditive;
    } else if (mShape == kShapeStar) {
      // Star.
      m = (exp(-dot(l, l) * 14.0) + (exp(-abs(l.x) * 22.0) * exp(-l.y * l.y * 1.5) +
                                     exp(-abs(l.y) * 22.0) * exp(-l.x * l.x * 1.5)) * 0.5) *
          shape.x;
      c = vec4(mix(unpm(atlasAt(tile, vec2(0.5)), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
      emissive = 1.0;
    } else if (mShape == kShapeStreak) {
      // Streak: white, then orange, then red as it cools.
      vec2 e = shape.xy;
      vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
      float len = shape.z;
      float along = clamp(q.x / len, -1.0, 0.3);
      m = exp(-q.y * q.y * 6.0) * smoothstep(-1.0, -0.2, along) *
          (1.0 - smoothstep(0.0, 0.3, q.x / len)) * shape.w;
      float cool = MoreX(i, place);
      vec3 hot = mix(unpm(atlasAt(tile, vec2(0.5)), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8),
                     0.4) * 1.8;
      c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), cool * 0.6), 1.0);
      emissive = 1.0;
    } else if (mShape == kShapeGrain) {
      // Grain.
      m = 1.0 - smoothstep(0.7, 1.0, length(l));
      c = vec4(unpm(atlasAt(tile, vec2(0.5)), vec3(0.7)) * shape.x, 1.0);
    } else {
      // Pixel square, hidden while it flickers out.
      if (shape.x > 0.5) continue;
      vec2 lq = dp / sz;
      float mx = max(abs(lq.x), abs(lq.y));
      m = mx <= 0.7 ? 1.0 : 0.0;
      thick = mx >= 0.55 ? 0.4 : 0.0;
      c = atlasAt(tile, clamp(lq * 0.5 + 0.5, 0.02, 0.98));
    }

    if (emissive < 0.5 && mShape != kShapeDrop) {
      vec3 alb = unpm(c, vec3(0.5));
      vec3 floorBounce = unpm(floorSample, env) * 0.25 * lit.y;
      vec3 col = alb * lit.x + env * alb * 0.45 + floorBounce * alb;
      col = mix(col, col * 0.55, thick);
      col += vec3(lit.z);
      c = vec4(min(col, vec3(1.0)) * c.a, c.a);
    }

    c.rgb *= abs(look.z);

    if (mShape == kShapeStar) {
      m += 0.18 / (1.0 + dot(l, l) * 10.0);
    }

    // The edges melt into a soft blob while the piece fades.
    float blob = exp(-dot(lf, lf) * 1.6) * 0.85;
    float endB = look.x;
    m = mix(m, min(m, blob) + blob * 0.35, endB) * (1.0 - 0.85 * endB);

    // A piece left out adds exactly zero below, by selects, whatever its
    // colour holds (a product with 0 would carry a NaN).
    m *= look.y;
    bool drawn = !far && m > 0.001;

    bool isFront = look.z < 0.0;
    if (emissive > 0.0) {
      vec3 glow = drawn ? c.rgb * m * emissive : vec3(0.0);
      if (isFront)
        glowF += glow;
      else
        glowB += glow;
      c *= 1.0 - emissive;
    }
    c = drawn ? c * m : vec4(0.0);
    if (isFront)
      front = c + front * (1.0 - c.a);
    else
      back = c + back * (1.0 - c.a);
  }

  vec4 gB = vec4(glowB, clamp(max(glowB.r, max(glowB.g, glowB.b)), 0.0, 1.0));
  vec4 gF = vec4(glowF, clamp(max(glowF.r, max(glowF.g, glowF.b)), 0.0, 1.0));
  vec4 behind = back + gB * (1.0 - back.a);
  behind = behind + vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
  vec4 res = f + behind * (1.0 - f.a);
  vec4 infront = front + gF * (1.0 - front.a);
  vec4 o = infront + res * (1.0 - infront.a);
  o.a = clamp(o.a, 0.0, 1.0);
  fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(o.a)), o.a);
}
