#pragma once
// The debris stage of a frame: 96 pieces torn from the moving subject,
// simulated on the GPU, given picture fragments and drawn with the final
// composite. The frame pipeline owns one per instance:
//
//   before the main pass  BeginFrame(params, autoMaterial, render size,
//                         output size)
//                         -> true: the main pass draws into SourceTarget()
//   after the main pass   Simulate(inputs, quad): update, atlas, flip
//                         Reach(inputs, quad): every piece's values this
//                         frame, where it can reach among them
//                         Bin(inputs, quad): which pieces touch which tile
//                         Draw(inputs, quad): the final draw into the
//                         framebuffer that is bound
//                         (or Run(inputs, quad) for all three)
//   GL release            Release()
//
// While debris is off nothing runs and nothing is reset, so the pieces
// resume where they stopped.

#include <GL/glew.h>

#include "debris/DebrisClock.h"
#include "debris/DebrisParams.h"
#include "debris/DebrisResources.h"
#include "glbase/ScreenQuad.h"

// What the stage reads besides its own state.
struct DebrisInputs {
  GLuint fieldTexture = 0;    // the current mask field entry
  GLuint physicsTexture = 0;  // the current physics entry
  GLuint motionTexture = 0;   // the current motion entry; 0 when motion is off
  float dt = 1.0f / 60.0f;    // this frame's time step
  // The current viewport, which the final draw covers.
  GLint viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
  // The main pass's picture when it was drawn elsewhere than into
  // SourceTarget(), at the same size and format; null: SourceTarget().
  const RenderTarget* picture = nullptr;
};

class DebrisStage {
 public:
  explicit DebrisStage(const DebrisProgramTexts& texts = DebrisProgramTexts::Embedded())
      : resources_(texts) {}
  DebrisStage(const DebrisStage&) = delete;
  DebrisStage& operator=(const DebrisStage&) = delete;

  // Decides whether debris runs this frame and makes its resources exist at
  // the render size and the output (viewport) size, with the output's
  // framebuffer bound (its format decides the pieces' target's). Remembers
  // the parameters for the steps below.
  bool BeginFrame(const DebrisParams& params, int autoMaterial, int renderWidth,
                  int renderHeight, int outputWidth, int outputHeight);

  // The target the main pass draws into when BeginFrame said yes.
  const RenderTarget* SourceTarget() const { return resources_.Source(); }

  // Runs the stage after the main pass filled SourceTarget() (or
  // `in.picture`). Draws the final frame into the framebuffer bound on
  // entry, over the given viewport, which it leaves set. Restores every
  // other binding it makes.
  void Run(const DebrisInputs& in, ScreenQuad& quad);

  // The same in its four steps, for callers that time them apart. Simulate
  // says whether the stage runs this frame; the others follow only then.
  bool Simulate(const DebrisInputs& in, ScreenQuad& quad);
  void Reach(const DebrisInputs& in, ScreenQuad& quad);
  void Bin(const DebrisInputs& in, ScreenQuad& quad);
  void Draw(const DebrisInputs& in, ScreenQuad& quad);

  void Release() { resources_.Release(); }

  // Views for tests and diagnostics.
  const DebrisResources& Resources() const { return resources_; }
  const DebrisClock& Clock() const { return clock_; }
  int CurrentCopy() const { return current_; }
  int Row() const { return row_; }

 private:
  void UpdatePasses(const DebrisInputs& in, ScreenQuad& quad, float aspect, float seed);
  void AtlasPass(GLuint picture, ScreenQuad& quad, float aspect);
  const RenderTarget* Picture(const DebrisInputs& in) const;
  // The output is 8-bit (the pieces' target has its format then) and the
  // picture at its size: the picture's texels reach it as exact 8-bit
  // values.
  bool OutputTakesExactTexels(const DebrisInputs& in) const;
  void SetReachUniforms(ShaderProgram& program, const DebrisInputs& in);
  // For tiles of `tilePixels` output pixels a side.
  void SetBinUniforms(ShaderProgram& program, const DebrisInputs& in, int tilePixels);
  void SetDrawUniforms(ShaderProgram& program);
  // The pieces into their own target (over the picture when
  // `underPicture`), then the output from it (`whole`) or from it and from
  // the picture.
  void DrawPieces(const DebrisInputs& in, ScreenQuad& quad, bool underPicture);
  void DrawOutput(const DebrisInputs& in, ScreenQuad& quad, bool whole);
  // What the tile programs need: which tiles, those with pieces or the
  // empty ones.
  void SetTileUniforms(ShaderProgram& program, const DebrisInputs& in, bool pieces);

  DebrisResources resources_;
  DebrisClock clock_;
  int current_ = 0;  // the copy that holds the present state
  int row_ = -1;     // this frame's preset row
  float aspect_ = 1.0f;  // this frame's source aspect
  DebrisParams params_;
};
