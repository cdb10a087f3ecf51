/*
 * Turns the flags of a tile test into stencil bits, which the draws made by DrawEachMarking then
 * select on. The marks must be set before those draws, in the same framebuffer.
 */
#include "passes/SplitDraw.h"

#include "glbase/TileQuads.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

namespace {

struct MarkChannel {
  GLuint mark;
  tile_quads::Channels channel;
};
constexpr MarkChannel kMarkChannels[] = {{kRedMark, tile_quads::Channels::kRed},
                                         {kGreenMark, tile_quads::Channels::kGreen}};

}  // namespace

void MarkTiles(FrameContext& f, const RenderTarget& flags, int tilePixels, int width, int height,
               GLuint marks) {
  // The viewport stays like this for the draws that follow; restoring it is left to the caller.
  glViewport(0, 0, width, height);
  glClear(GL_STENCIL_BUFFER_BIT);
  ShaderProgram& program = f.programs.tileMarks;
  ScopedProgramUse use(program.ProgramName());
  BoundInputs bound({{unit::kInput, flags.TextureName()}});
  // Each mark is a stencil bit of its own.
  for (const MarkChannel& c : kMarkChannels) {
    // A mark not asked for keeps its bit at 0 from the clear.
    if (marks & c.mark)
      tile_quads::MarkFlaggedTiles(program, f.quad, flags, tilePixels, width, height, c.mark,
                                   c.channel);
  }
}

}  // namespace passes
