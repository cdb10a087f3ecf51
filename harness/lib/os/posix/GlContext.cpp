/*
 * Builds an OpenGL 4.1 core debug context on EGL's surfaceless platform, so no window or display
 * server is involved. Create finds the display, makes the context and binds it before loading the
 * GL functions, and error capture starts last. The destructor undoes this in reverse.
 */
#include "gl/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>


#include "gl/GlLoader.h"

namespace harness {

namespace {

EGLDisplay SurfacelessDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // The entry point is an EGL extension, so it is looked up at run time; without it Create reports
  // that there is no display.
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
  // The context is tied to no framebuffer config, since it is only ever bound with EGL_NO_SURFACE.
  EGLContext ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
  if (ctx == EGL_NO_CONTEXT) return fail("eglCreateContext(4.1 core debug) failed");

  std::unique_ptr<GlContext> self(new GlContext());
  self->display_ = dpy;
  self->context_ = ctx;
  self->MakeCurrent();
  // self already owns the context here, so this return destroys it too.
  if (!LoadGlFunctions(whyNot)) return nullptr;

  self->StartErrorCapture();
  return self;
}

GlContext::~GlContext() {
  // Capture belongs to the current context, so it is stopped only when that is ours; another
  // current context stays bound.
  if (eglGetCurrentContext() == context_) {
    StopErrorCapture();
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


}  // namespace harness
