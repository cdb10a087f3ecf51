#version 410 core
// Where each piece appears this frame and how far it can reach, worked out
// once per piece so that the tile binning and the final draw use the very
// same numbers. One fragment per piece (column i) and row:
//   row 0: projected centre cp.xy, reach ext, projected size sz0
//   row 1: projected velocity vP.xy, its length spd, perspective persp

in vec2 uv;
out vec4 fragColor;

uniform sampler2D s0Tex;  // pos.xy, vel.xy
uniform sampler2D s2Tex;  // size, sd, spawned, lifeS
uniform sampler2D s3Tex;  // z, vz, tilt, tiltSpeed

uniform float lastDt;
uniform float aspect;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;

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

  fragColor = gl_FragCoord.y < 1.0 ? vec4(cp, ext, sz0) : vec4(vP, spd, persp);
}
