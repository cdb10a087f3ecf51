/*
 * Creates a windowless OpenGL 4.1 core debug context on EGL and collects the GL errors made in it.
 * Create binds the context, loads the GL functions and installs OnDebugMessage, which appends to
 * the context's debugErrors_. TakeErrors hands out that list together with whatever glGetError
 * still holds, so the context must be current when it is called.
 */
#include "GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstdio>

#include "GlLoader.h"

namespace harness {

// Reaches debugErrors_ on behalf of the callback below, which is a free function and not a member
// of GlContext.
struct GlContextAccess {
  static void Record(GlContext* c, std::string msg) { c->debugErrors_.push_back(std::move(msg)); }
};

namespace {

void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei,
                               const GLchar* message, const void* user) {
  // Only GL errors fail a test. Compiler warnings arrive here too, but only on
  // a shader-cache miss, so counting them would make results depend on what
  // ran before; performance notes and the like stay quiet as well.
  (void)severity;
  if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR) return;
  // The pointer is the one Create registered. The object was not created const, so casting the
  // const away is valid.
  auto* ctx = const_cast<GlContext*>(static_cast<const GlContext*>(user));
  GlContextAccess::Record(ctx, std::string("debug: ") + message);
}

EGLDisplay SurfacelessDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // Without this EGL extension there is no display to offer, and Create fails with that reason.
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(std::string* whyNot) {
  auto fail = [&](const char* why) {
    if (whyNot) *whyNot = why;
    return std::unique_ptr<GlContext>();
  };
  EGLDisplay dpy = SurfacelessDisplay();
  if (dpy == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) return fail("eglInitialize failed");
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("eglBindAPI(OpenGL) failed");

  const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 4,
                            EGL_CONTEXT_MINOR_VERSION, 1,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                            EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE,
                            EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
  if (ctx == EGL_NO_CONTEXT) return fail("eglCreateContext(4.1 core debug) failed");

  std::unique_ptr<GlContext> self(new GlContext());
  self->display_ = dpy;
  self->context_ = ctx;
  self->MakeCurrent();
  // On failure self's destructor releases the context as well.
  if (!LoadGlFunctions(whyNot)) return nullptr;

  glEnable(GL_DEBUG_OUTPUT);
  // Messages then arrive inside the GL call that caused them and on its thread, so the list needs
  // no lock and errors keep their order.
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  // The object stays at this address when the unique_ptr is returned, so the pointer remains valid
  // until the destructor removes the callback.
  glDebugMessageCallback(OnDebugMessage, self.get());
  // Drops errors left over from the setup, so the first TakeErrors reports only later ones.
  while (glGetError() != GL_NO_ERROR) {
  }
  return self;
}

GlContext::~GlContext() {
  // The callback can be removed only through its own context, hence the check.
  if (eglGetCurrentContext() == context_) {
    glDebugMessageCallback(nullptr, nullptr);
    ReleaseCurrent();
  }
  eglDestroyContext(display_, context_);
}

void GlContext::MakeCurrent() {
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void GlContext::ReleaseCurrent() {
  eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::vector<std::string> GlContext::TakeErrors() {
  std::vector<std::string> out;
  // The swap empties the member, so each message is handed out once.
  out.swap(debugErrors_);
  // GL can hold several error flags and returns one per call, so this reads until none is left. An
  // invalid operation reads "glGetError: 0x0502", and may also be in the list as a debug message.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "glGetError: 0x%04X", e);
    out.push_back(buf);
  }
  return out;
}

}  // namespace harness
