#version 410 core
// Advances the 96 debris pieces by one frame. One fragment per piece (texel
// column i of four 96 x 1 state textures), which writes the piece's four
// state texels at once.

in vec2 uv;
layout(location = 0) out vec4 s0Out;
layout(location = 1) out vec4 s1Out;
layout(location = 2) out vec4 s2Out;
layout(location = 3) out vec4 s3Out;

uniform sampler2D fxTex;      // this frame's effect output, premultiplied
uniform sampler2D s0Tex;      // pos.xy, vel.xy
uniform sampler2D s1Tex;      // life, grav, angle, spin
uniform sampler2D s2Tex;      // size, sd, spawned, lifeS
uniform sampler2D physTex;    // rg: body surface velocity / 1.6
uniform sampler2D fieldTex;   // r mask, g soft, b wide (0.5 on the edge)
uniform sampler2D motionTex;  // r motion (the field again without motion)
uniform sampler2D s3Tex;      // z, vz, tilt, tiltSpeed

uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float aspect;

uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
uniform float mCollide;
uniform float mFloor;

const float kGradStep = 0.004;
const float kBodyVelScale = 1.6;
const int kCandidates = 24;
// h21, the pieces' hash (hash.glsl), comes in front of this text.

vec4 fieldAt(vec2 p) { return texture(fieldTex, clamp(p, 0.0, 1.0)); }
vec2 bodyVelAt(vec2 p) { return texture(physTex, clamp(p, 0.0, 1.0)).rg * kBodyVelScale; }
float motionAt(vec2 p) { return texture(motionTex, clamp(p, 0.0, 1.0)).r; }
float pictureAlphaAt(vec2 p) { return texture(fxTex, clamp(p, 0.0, 1.0)).a; }

// Gradient of the wide field (b) by central differences, in frame units.
vec2 wideGradient(vec2 p) {
  vec2 dx = vec2(kGradStep, 0.0);
  vec2 dy = vec2(0.0, kGradStep);
  return vec2(fieldAt(p + dx).b - fieldAt(p - dx).b,
              fieldAt(p + dy).b - fieldAt(p - dy).b) / (2.0 * kGradStep);
}

bool finite4(vec4 v) { return !any(isnan(v)) && !any(isinf(v)); }

void main() {
  int i = int(gl_FragCoord.x);
  float fi = float(i);
  ivec2 tc = ivec2(i, 0);
  vec4 s0 = texelFetch(s0Tex, tc, 0);
  vec4 s1 = texelFetch(s1Tex, tc, 0);
  vec4 s2 = texelFetch(s2Tex, tc, 0);
  vec4 s3 = texelFetch(s3Tex, tc, 0);

  vec2 pos = s0.xy;
  vec2 vel = s0.zw;
  float life = s1.x;
  float grav = s1.y;
  float angle = s1.z;
  float spin = s1.w;
  float size = s2.x;
  float sd = s2.y;
  float spawned = 0.0;
  // Fresh textures hold 0; a lifetime scale of 0 would make the piece immortal.
  float lifeS = s2.w > 0.1 ? s2.w : 1.0;
  float z = s3.x;
  float vz = s3.y;
  float tilt = s3.z;
  float tiltSpeed = s3.w;

  vec2 toAspect = vec2(aspect, 1.0);
  vec2 fromAspect = vec2(1.0 / aspect, 1.0);

  if (life > 0.0) {
    // Drag: bigger pieces keep their speed longer.
    float sizeMid = (mSizeMin + mSizeMax) * 0.5;
    float tau = mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8);
    float k = exp(-dt / tau);
    vec2 gv = vec2(0.0, -grav * tau);
    vec2 vOld = vel;
    vel = gv + (vOld - gv) * k;
    vel += (vec2(h21(vec2(fi, seed)), h21(vec2(seed, fi + 5.0))) - 0.5) * mTurb * fromAspect *
           sqrt(dt) * 4.0;
    // Exact integral of the drag solution over the step, from the old velocity.
    pos += gv * dt + (vOld - gv) * tau * (1.0 - k);

    float age = (1.0 - life) * mLife;
    if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28) {
      vec4 fld = fieldAt(pos);
      if (fld.r > 0.5) {
        vec2 g = wideGradient(pos);
        vec2 gP = vec2(g.x / aspect, g.y);
        float gLen = length(gP);
        if (gLen > 1e-6) {
          vec2 n = -gP / gLen;
          vec2 vP = vel * toAspect;
          vec2 bP = bodyVelAt(pos) * toAspect;
          vec2 vr = vP - bP;
          float vn = dot(vr, n);
          if (vn < 0.0) {
            vec2 vt = vr - vn * n;
            float r = mRest * mCollide;
            float fr = mFric * mCollide;
            vr = -r * vn * n + vt * (1.0 - fr);
            spin += (vt.x * n.y - vt.y * n.x) * 40.0 * fr;
            tiltSpeed += abs(vn) * 6.0 * fr;
            vel = (bP + vr) * fromAspect;
          }
          float pen = max((fld.g - 0.5) * 0.03, 0.0) + 0.004;
          pos += n * fromAspect * pen * mCollide;
        }
      }
    }

    if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
      float fy = 0.03 + size * 0.5;
      if (pos.y < fy) {
        pos.y = fy;
        if (vel.y < 0.0) {
          vel.y = -vel.y * mRest;
          if (vel.y < 0.06) vel.y = 0.0;
          vel.x *= 1.0 - mFric * 0.7;
          spin *= 0.4;
          tiltSpeed *= 0.3;
        }
        vel.x *= exp(-dt * 6.0 * mFric);
        tilt = mix(tilt, floor(tilt / 3.14159 + 0.5) * 3.14159, 0.25);
      }
    }

    if (mCollide > 0.0) {
      if (pos.x < 0.0 && vel.x < 0.0) {
        pos.x = 0.0;
        vel.x = -vel.x * mRest;
      }
      if (pos.x > 1.0 && vel.x > 0.0) {
        pos.x = 1.0;
        vel.x = -vel.x * mRest;
      }
    }

    vz *= k;
    z = clamp(z + vz * dt, -1.1, 3.0);

    angle += spin * dt;
    spin *= exp(-dt / 1.5);
    tilt += tiltSpeed * dt;
    tiltSpeed *= exp(-dt / 2.0);

    life -= dt / max(mLife * lifeS, 1e-4);

    if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
    // A piece driven to a non-number by extreme inputs could never be culled
    // by position and would poison the drawing: it is retired and zeroed.
    if (!finite4(vec4(pos, vel)) || !finite4(vec4(angle, spin, z, vz)) ||
        !finite4(vec4(tilt, tiltSpeed, grav, size)) || !finite4(vec4(life))) {
      life = 0.0;
      pos = vel = vec2(0.0);
      angle = spin = z = vz = tilt = tiltSpeed = grav = size = 0.0;
    }
  } else if (h21(vec2(fi, seed)) < min(amount * 0.6 * mSpawn, 0.95)) {
    for (int kc = 0; kc < kCandidates; ++kc) {
      float fk = float(kc);
      vec2 c = vec2(h21(vec2(fi * 1.37 + fk, seed * 1.1)),
                    h21(vec2(fk * 2.11 + fi, seed * 1.7 + 3.0)));
      vec2 bv = bodyVelAt(c);
      float spd = length(bv * toAspect);
      float edge = 1.0 - abs(fieldAt(c).b - 0.5) * 2.0;
      float mot = useMotion > 0.5 ? motionAt(c) : 1.0;
      if (edge < 0.35 || mot < 0.3 || pictureAlphaAt(c) < 0.6) continue;

      vec2 gn = wideGradient(c);
      float gnLen = length(gn);
      vec2 nout = gnLen > 1e-5 ? -gn / gnLen : vec2(0.0);
      bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
      if (spd < 0.15 && !drip) continue;
      if (drip && h21(vec2(fi + 3.0, seed * 2.3)) > 0.25) continue;

      vec4 hh = vec4(h21(vec2(fi, seed + 7.0)), h21(vec2(fi + 9.0, seed)),
                     h21(vec2(seed, fi * 3.0)), h21(vec2(seed * 0.7, fi + 11.0)));
      float strong = smoothstep(0.15, 1.2, spd);

      pos = c;
      z = 0.0;
      life = 1.0;
      angle = 0.0;
      tilt = 0.0;
      spawned = 1.0;

      vec2 iv = bv * mInherit * inertia;
      if (drip) {
        vel = vec2(0.0, -0.05);
        vz = 0.0;
      } else {
        vel = iv + nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * fromAspect * inertia +
              (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
        vz = (hh.w - 0.5) * 2.0 * (mPop * 1.8 + 0.15) * (0.4 + strong) * inertia;
      }
      grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
      spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
      tiltSpeed = (hh.z - 0.5) * 2.0 * (mSpin * 1.2 + 0.4) * (0.4 + strong);

      // Wide log-normal spread: many small bits, a few big chunks.
      float sMid = (mSizeMin + mSizeMax) * 0.5;
      float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
      size = mix(sMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z);
      size *= exp((hh.w - 0.5) * 1.9);
      size = clamp(size, 0.4 * mSizeMin, 2.0 * mSizeMax);

      // Light pieces are flung harder, heavy ones lag behind the body.
      float massK = clamp(size / max(sMid, 1e-4), 0.4, 2.5);
      if (!drip) vel = (vel - iv) / sqrt(massK) + iv * (0.7 + 0.6 * fract(hh.y * 5.3));

      lifeS = 0.6 + 0.8 * fract(hh.x * 7.31 + hh.w);
      sd = hh.x * 97.0;
      break;
    }
  }

  s0Out = vec4(pos, vel);
  s1Out = vec4(max(life, 0.0), grav, angle, spin);
  s2Out = vec4(size, sd, spawned, lifeS);
  s3Out = vec4(z, vz, tilt, tiltSpeed);
}
