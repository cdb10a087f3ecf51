#pragma once
// Everything a GL frame test needs from the harness, in one include.
//
//   auto ctx = harness::GlContext::Create(&why);              // current, records GL errors
//   auto plugin = harness::PluginLoader::Load(QS_PLUGIN_PATH, &why);
//   harness::FrameHostOptions opt;                            // 64x36 in a 64x64 texture
//   opt.busyHostState = true;                                 // host objects bound around frames
//   auto host = harness::FrameHost::Create(*plugin, opt, &why);
//   host->Instance().Set("Mode", "Manual");                   // name, display name, element
//   host->SetInput(harness::Performer(64, 36, t));            // premultiplied, top row first
//   EXPECT_EQ(host->Render(t), kFFSuccess);                   // time, beat, framebuffer, frame
//   EXPECT_TRUE(ctx->TakeErrors().empty());
//   auto allowed = harness::StateExpectations::PluginFrame(units);  // units its passes bind
//   EXPECT_EQ(host->StateChanges(allowed), "");               // GL state as the host left it
//   harness::Image out = host->ReadOutput();
//   EXPECT_EQ(harness::PremultipliedProblems(out), "");
//
// Destroy hosts before the loader and the loader before the context.

#include "gl/GlContext.h"
#include "hosting/GlState.h"
#include "hosting/HostFrame.h"
#include "hosting/PluginInstance.h"
#include "hosting/PluginLoader.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "media/ImageIo.h"
