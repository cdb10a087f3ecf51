#version 410 core
// Where each piece appears this frame and how far it can reach, worked out
// once per piece so that the tile binning and the final draw use the very
// same numbers. One fragment per piece (column i) and row:
//   row 0: projected centre cp.xy, reach ext, projected size sz0
//   row 1: projected velocity vP.xy, its length spd, perspective persp
//   row 2: where its coverage can reach this frame, for the binning: a
//          centre and a radius, or radius 0 when its shape has no bound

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
// How far the shape's coverage can still pass the draw's 0.001 cut, in
// sizes of the piece now; 0: no bound is known (see DebrisReachFactor).
uniform float reachFactor;

const float DCAM = 2.0;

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
  // by this frame's flutter, reachFactor times its size now, measured
  // across the shutter squeeze, which shortens distances along the travel
  // by 1 + blurLen at most. The same formulas as the draw's.
  float life = texelFetch(s1Tex, tc, 0).x;
  float age = (1.0 - life) * mLife;
  float endB = 1.0 - smoothstep(0.0, 0.5, life);
  float sz = max(sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB), 1e-6);
  float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
  vec2 fl = vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * age + s2.y), 0.0) * persp;
  vec4 now = vec4(cp + fl, reachFactor * sz * (1.0 + blurLen), 0.0);

  int row = int(gl_FragCoord.y);
  fragColor = row == 0 ? vec4(cp, ext, sz0) : row == 1 ? vec4(vP, spd, persp) : now;
}
