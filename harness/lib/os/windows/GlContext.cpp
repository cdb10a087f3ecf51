// The harness's GL context on Windows: a hidden window supplies the device
// context WGL needs, a throw-away legacy context supplies
// wglCreateContextAttribsARB, and that makes the 4.1 core debug context a
// host would give the plug-in.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <GL/glew.h>

#include <cstdio>

#include "gl/GlContext.h"
#include "gl/GlLoader.h"

namespace harness {

namespace {

// WGL_ARB_create_context and WGL_ARB_create_context_profile.
constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextFlags = 0x2094;
constexpr int kContextProfileMask = 0x9126;
// Both bits have the value 1 but belong to different attributes, flags and profile mask.
constexpr int kContextDebugBit = 0x0001;
constexpr int kContextCoreProfileBit = 0x0001;
using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

const wchar_t kWindowClass[] = L"QorSandHarnessGL";

bool RegisterWindowClass() {
  // The static runs the registration once per process; later calls return that first result, even
  // a failure.
  static const bool registered = [] {
    WNDCLASSW wc{};
    // Gives the window a device context of its own, which keeps its pixel format for as long as
    // the GL context uses it.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    // A class already registered under this name will do as well.
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// A never-shown window whose device context has an OpenGL pixel format.
HDC CreateHiddenWindowDc() {
  HWND wnd = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN |
                             WS_CLIPSIBLINGS, 0, 0, 64, 64, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!wnd) return nullptr;
  HDC dc = GetDC(wnd);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cAlphaBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  // A missing device context counts as format 0, so both failures share the cleanup below.
  const int format = dc ? ChoosePixelFormat(dc, &pfd) : 0;
  if (!format || !SetPixelFormat(dc, format, &pfd)) {
    if (dc) ReleaseDC(wnd, dc);
    DestroyWindow(wnd);
    return nullptr;
  }
  return dc;
}

// The window handle is stored nowhere and is found again from its device context, which must
// happen before the context is released.
void DestroyHiddenWindow(HDC dc) {
  if (!dc) return;
  HWND wnd = WindowFromDC(dc);
  ReleaseDC(wnd, dc);
  DestroyWindow(wnd);
}

// wglCreateContextAttribsARB is only reachable through a current context.
CreateContextAttribsFn LookUpCreateContextAttribs(HDC dc) {
  HGLRC legacy = wglCreateContext(dc);
  if (!legacy) return nullptr;
  // Remembers the caller's binding, because the lookup has to make the legacy context current for
  // a moment.
  HGLRC previousRc = wglGetCurrentContext();
  HDC previousDc = wglGetCurrentDC();
  CreateContextAttribsFn fn = nullptr;
  if (wglMakeCurrent(dc, legacy)) {
    fn = reinterpret_cast<CreateContextAttribsFn>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
  }
  // Puts the caller's binding back before the legacy context goes; if there was none, null handles
  // leave no context current.
  wglMakeCurrent(previousDc, previousRc);
  wglDeleteContext(legacy);
  return fn;
}

}  // namespace

// Up to the point where self holds both handles, each failure has to destroy the window by hand.
// From then on self's destructor does it, so the later returns need no cleanup of their own.
std::unique_ptr<GlContext> GlContext::Create(std::string* whyNot) {
  auto fail = [&](const char* why) {
    if (whyNot) *whyNot = why;
    return std::unique_ptr<GlContext>();
  };
  if (!RegisterWindowClass()) return fail("RegisterClass failed");
  HDC dc = CreateHiddenWindowDc();
  if (!dc) return fail("no window with an OpenGL pixel format");
  auto createContextAttribs = LookUpCreateContextAttribs(dc);
  if (!createContextAttribs) {
    DestroyHiddenWindow(dc);
    return fail("wglCreateContextAttribsARB is not available");
  }
  // Pairs of attribute name and value, ended by a single 0.
  const int attribs[] = {kContextMajorVersion, 4,
                         kContextMinorVersion, 1,
                         kContextProfileMask, kContextCoreProfileBit,
                         kContextFlags, kContextDebugBit,
                         0};
  HGLRC rc = createContextAttribs(dc, nullptr, attribs);
  if (!rc) {
    DestroyHiddenWindow(dc);
    return fail("wglCreateContextAttribsARB(4.1 core debug) failed");
  }

  std::unique_ptr<GlContext> self(new GlContext());
  self->display_ = dc;
  self->context_ = rc;
  self->MakeCurrent();
  // MakeCurrent returns nothing, so success is checked by asking which context is current now.
  if (wglGetCurrentContext() != rc) return fail("wglMakeCurrent failed");
  if (!LoadGlFunctions(whyNot)) return nullptr;

  self->StartErrorCapture();
  return self;
}

GlContext::~GlContext() {
  HDC dc = static_cast<HDC>(display_);
  HGLRC rc = static_cast<HGLRC>(context_);
  // Error capture is stopped only while its own context is current. A different context that is
  // current on this thread is left bound.
  if (wglGetCurrentContext() == rc) {
    StopErrorCapture();
    ReleaseCurrent();
  }
  // The context goes before the window whose device context it was made for.
  wglDeleteContext(rc);
  DestroyHiddenWindow(dc);
}

void GlContext::MakeCurrent() {
  wglMakeCurrent(static_cast<HDC>(display_), static_cast<HGLRC>(context_));
}

// Detaches whichever context is current on the calling thread; it uses neither display_ nor
// context_.
void GlContext::ReleaseCurrent() { wglMakeCurrent(nullptr, nullptr); }


}  // namespace harness
