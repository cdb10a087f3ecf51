// Parameter objects and their descriptors: append rules, host writes,
// display text, lookup and the uniform declaration and upload walks.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "gl/GlContext.h"
#include "glbase/ParamUniforms.h"
#include "glbase/Plugin.h"
#include "glbase/ShaderProgram.h"
#include "params/Param.h"

namespace {

using namespace ffglqs;

// Adds nothing to Plugin, so each test starts from an empty parameter list and appends what it
// needs.
struct TestPlugin : Plugin {};

// Valid only for results that carry a pointer. Where a call is expected to fail, the tests compare
// the word with kFFFail instead.
const char* Text(FFMixed m) { return static_cast<const char*>(m.pointer); }

TEST(ParamAppend, RangeDefaultsReachTheHostUnclamped) {
  TestPlugin p;
  // A default of 2 lies inside this range but above 1, so a clamp to 0..1 on the append path would
  // show up here.
  p.AppendParam(ParamRange::Create("Wide", 2.0f, {0.0f, 5.0f}));
  p.AppendParam(ParamRange::Create("Unit", 0.5f, {0.0f, 1.0f}));
  p.AppendParam(ParamRange::Create("Below", -3.0f, {-5.0f, 5.0f}));
  ASSERT_EQ(p.ParamCount(), 3u);
  const struct {
    float def, min, max;
  } expected[] = {{2.0f, 0.0f, 5.0f}, {0.5f, 0.0f, 1.0f}, {-3.0f, -5.0f, 5.0f}};
  for (FFUInt32 i = 0; i < 3; ++i) {
    const ParamDescriptor* d = p.Descriptor(i);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->index, static_cast<int>(i));
    EXPECT_EQ(d->type, 10);
    EXPECT_EQ(d->defaultValue, expected[i].def);
    EXPECT_EQ(d->minimum, expected[i].min);
    EXPECT_EQ(d->maximum, expected[i].max);
    ASSERT_EQ(d->elements.size(), 1u);  // non-option: one unnamed element
    EXPECT_EQ(d->elements[0].name, "");
  }
  // A host write beyond the range is stored as written.
  EXPECT_EQ(p.SetParamFloat(0, 7.0f), kFFSuccess);
  EXPECT_EQ(p.ParamFloat(0), 7.0f);
  // Index 3 is one past the last parameter: the write fails and the read gives 0.
  EXPECT_EQ(p.SetParamFloat(3, 1.0f), kFFFail);
  EXPECT_EQ(p.ParamFloat(3), 0.0f);
}

TEST(ParamAppend, DescribeParamClampsAStandardDefault) {
  TestPlugin p;
  // The type decides whether the default is clamped: the standard ones go from 1.5 to 1 and from
  // -0.5 to 0, while the integer keeps its 7.
  p.DescribeParam(0, "A", fftype::kStandard, 1.5f);
  p.DescribeParam(1, "B", fftype::kStandard, -0.5f);
  p.DescribeParam(2, "C", fftype::kInteger, 7.0f);
  EXPECT_EQ(p.Descriptor(0)->defaultValue, 1.0f);
  EXPECT_EQ(p.Descriptor(1)->defaultValue, 0.0f);
  EXPECT_EQ(p.Descriptor(2)->defaultValue, 7.0f);
}

TEST(ParamAppend, OptionElementsAreReportedByIndex) {
  TestPlugin p;
  // The elements' own values, 4 and 9, don't reach the descriptor. It reports positions 0 and 1,
  // and the default is a position too.
  p.AppendParam(ParamOption::Create("Mode", {{"Auto Loop", 4.0f}, {"Manual", 9.0f}}, 1));
  const ParamDescriptor* d = p.Descriptor(0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->type, 11);
  EXPECT_EQ(d->defaultValue, 1.0f);
  ASSERT_EQ(d->elements.size(), 2u);
  EXPECT_EQ(d->elements[0].name, "Auto Loop");
  EXPECT_EQ(d->elements[0].value, 0.0f);
  EXPECT_EQ(d->elements[1].name, "Manual");
  EXPECT_EQ(d->elements[1].value, 1.0f);
}

TEST(ParamOptionWrite, SelectsWithinTheListAndFallsBackToTheFirst) {
  auto opt = ParamOption::Create("Mode", {{"Auto Loop", 3.0f}, {"Manual", 7.0f}}, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A write is valid when its whole part is a position in the list, and the fraction is kept: 1.7
  // reads back as 1.7 and selects element 1, and -0.5 truncates to element 0. With two elements,
  // 2.0 and -1.0 fall outside, so 0 is stored, as it is for NaN.
  const struct {
    float write, value;
    const char* name;
    float selectedValue;
  } cases[] = {
      {1.0f, 1.0f, "Manual", 7.0f},     {1.7f, 1.7f, "Manual", 7.0f},
      {2.0f, 0.0f, "Auto Loop", 3.0f},  {-0.5f, -0.5f, "Auto Loop", 3.0f},
      {-1.0f, 0.0f, "Auto Loop", 3.0f}, {nan, 0.0f, "Auto Loop", 3.0f},
      {1e30f, 0.0f, "Auto Loop", 3.0f},
  };
  for (const auto& c : cases) {
    // Starting from the second element tells a fallback to the first apart from a write that was
    // merely ignored.
    opt->Write(1.0f);
    opt->Write(c.write);
    EXPECT_EQ(opt->Read(), c.value) << "write " << c.write;
    EXPECT_EQ(opt->SelectedName(), c.name) << "write " << c.write;
    EXPECT_EQ(opt->SelectedValue(), c.selectedValue) << "write " << c.write;
    // What renders is the element shown, not the written float.
    EXPECT_EQ(opt->RenderValue(), std::string(c.name) == "Manual" ? 1.0f : 0.0f) << c.write;
  }
  // A default position outside the list falls back to 0 at creation, as a write would.
  auto outOfRangeDefault = ParamOption::Create("X", {{"a", 0.0f}}, 5);
  EXPECT_EQ(outOfRangeDefault->Read(), 0.0f);
  // With no elements there is nothing to fall back to, so the value stays 0 and the name is empty.
  auto empty = ParamOption::Create("Y", {}, 0);
  empty->Write(0.0f);
  EXPECT_EQ(empty->Read(), 0.0f);
  EXPECT_EQ(empty->SelectedName(), "");
}

TEST(ParamRangeRender, AHeldRangeRendersWithinItsRangeAndReadsBackAsWritten) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The held default of 1 differs from both ends of its range, so the NaN case shows that the
  // default is used and not a limit.
  auto held = ParamRange::CreateHeld("Inertia", 1.0f, {0.0f, 2.0f});
  auto plain = ParamRange::Create("Direction", 88.0f, {0.0f, 360.0f});
  const struct {
    float write, rendered;
  } cases[] = {{1.5f, 1.5f}, {9.0f, 2.0f}, {-1.0f, 0.0f}, {inf, 2.0f}, {-inf, 0.0f}, {nan, 1.0f}};
  for (const auto& c : cases) {
    held->Write(c.write);
    plain->Write(c.write);
    EXPECT_EQ(held->RenderValue(), c.rendered) << c.write;  // nan: the default
    // NaN never equals itself, so for that case the check looks at the written value and lets any
    // read-back pass.
    EXPECT_TRUE(held->Read() == c.write || std::isnan(c.write)) << c.write;
    const float p = plain->RenderValue();
    EXPECT_TRUE(p == c.write || (std::isnan(p) && std::isnan(c.write))) << "unheld: as written";
  }
}

TEST(ParamDisplay, FormatsSixDecimalsIntoTheSharedBuffer) {
  TestPlugin p;
  p.AppendParam(ParamRange::Create("A", 0.5f, {0.0f, 1.0f}));
  p.AppendParam(ParamOption::Create("B", {{"x", 0.0f}, {"y", 0.0f}}, 1));
  p.AppendParam(ParamRange::Create("C", 1e20f, {0.0f, 1.0f}));
  p.AppendParam(std::static_pointer_cast<Param>(ParamText::Create("T", "hello")));
  // Each text is compared before the next call, because the next call overwrites the buffer.
  EXPECT_STREQ(Text(p.ParamDisplayText(0)), "0.500000");
  EXPECT_STREQ(Text(p.ParamDisplayText(1)), "1.000000");
  // 1e20 has 21 digits before the decimal point, far more than the 15 characters that are kept.
  const char* big = Text(p.ParamDisplayText(2));
  EXPECT_EQ(std::string(big).size(), 15u);  // cut to fit, still terminated
  // Equal pointers for two different parameters prove the sharing: a caller must copy the text
  // before asking for another.
  EXPECT_EQ(p.ParamDisplayText(0).pointer, p.ParamDisplayText(1).pointer);
  // A text parameter has no number to format, and index 4 is past the end. Both give kFFFail, not
  // a pointer.
  EXPECT_EQ(p.ParamDisplayText(3).word, kFFFail);
  EXPECT_EQ(p.ParamDisplayText(4).word, kFFFail);
}

TEST(ParamText, OnlyTextObjectsTakeText) {
  TestPlugin p;
  p.AppendParam(std::static_pointer_cast<Param>(ParamText::Create("T", "start")));
  p.AppendParam(std::static_pointer_cast<Param>(ParamFile::Create("F", {"png", "jpg"}, "a.png")));
  p.AppendParam(ParamRange::Create("R", 0.5f, {0.0f, 1.0f}));
  EXPECT_EQ(p.Descriptor(0)->type, 100);
  EXPECT_EQ(p.Descriptor(0)->defaultText, "start");
  EXPECT_EQ(p.Descriptor(1)->type, 14);
  EXPECT_EQ(p.Descriptor(1)->fileExtensions, (std::vector<std::string>{"png", "jpg"}));
  EXPECT_EQ(p.SetParamText(0, "next"), kFFSuccess);
  EXPECT_STREQ(Text(p.ParamTextValue(0)), "next");
  // A null text is accepted and stored as an empty string, so the old file name is cleared.
  EXPECT_EQ(p.SetParamText(1, nullptr), kFFSuccess);
  EXPECT_STREQ(Text(p.ParamTextValue(1)), "");
  // A range refuses text in both directions, and an unknown index is refused in the same way.
  EXPECT_EQ(p.SetParamText(2, "x"), kFFFail);
  EXPECT_EQ(p.ParamTextValue(2).word, kFFFail);
  EXPECT_EQ(p.SetParamText(3, "x"), kFFFail);
}

TEST(ParamLookup, FindsTheRegisteredNameExactly) {
  TestPlugin p;
  auto loop = ParamRange::Create("Loop_Time", 0.5f, {0.0f, 1.0f});
  p.AppendParam(loop);
  // The display name changes only what the host shows. Lookup still goes by the name given at
  // creation, so the shown name finds nothing.
  p.SetDisplayName(0, "Loop Time", false);
  EXPECT_EQ(p.FindParam("Loop_Time"), loop);
  EXPECT_EQ(p.FindParam("Loop Time"), nullptr);
  // Near misses: other case, one character short, one character long.
  EXPECT_EQ(p.FindParam("loop_time"), nullptr);
  EXPECT_EQ(p.FindParam("Loop_Tim"), nullptr);
  EXPECT_EQ(p.FindParam("Loop_Time2"), nullptr);
}

TEST(ParamDescriptorOps, NotifyOnlyOnChangeAndIgnoreUnknownIndices) {
  TestPlugin p;
  p.AppendParam(ParamRange::Create("A", 0.5f, {0.0f, 1.0f}));
  // This changes the name without asking for a notification, so no flag is raised. The next call
  // asks for one but changes nothing, so it raises none either.
  p.SetDisplayName(0, "A shown", false);
  EXPECT_EQ(p.Descriptor(0)->eventFlags, 0u);
  p.SetDisplayName(0, "A shown", true);
  EXPECT_EQ(p.Descriptor(0)->eventFlags, 0u);
  p.SetDisplayName(0, "Other", true);
  EXPECT_EQ(p.Descriptor(0)->eventFlags, ffevent::kDisplayName);
  // The parameter is already visible, so this adds no flag. Hiding it does, and the earlier
  // display name flag stays set.
  p.SetVisible(0, true, true);
  EXPECT_EQ(p.Descriptor(0)->eventFlags, ffevent::kDisplayName);
  p.SetVisible(0, false, true);
  EXPECT_EQ(p.Descriptor(0)->eventFlags, ffevent::kDisplayName | ffevent::kVisibility);
  p.MarkParamEvents(0, ffevent::kElements);
  // 11 is binary 1011, the three flags raised so far combined.
  EXPECT_EQ(p.Descriptor(0)->eventFlags, 11u);
  p.SetElement(0, 1, "nope", 1.0f);  // beyond the one element
  EXPECT_EQ(p.Descriptor(0)->elements.size(), 1u);
  // These calls give no result to test, so the unchanged count shows that an unknown index doesn't
  // create a parameter.
  p.SetDisplayName(5, "x", true);
  p.SetRangeOf(5, 0, 2);
  p.MarkParamEvents(5, 1);
  EXPECT_EQ(p.ParamCount(), 1u);
}

// Colour groups, bools, a spectrum and text in one list.
ParamList MixedList() {
  // Order matters: the members of a colour group stand next to each other, and the upload test
  // writes to entries 3 (flag) and 11 (A) by position.
  return {
      Param::Create("tint", fftype::kRed, 1.0f),
      Param::Create("tint_green", fftype::kGreen, 0.5f),
      Param::Create("tint_blue", fftype::kBlue, 0.25f),
      ParamBool::Create("flag", false),
      ParamFFT::Create("spectrum", 4),
      Param::Create("glow", fftype::kHue, 1.0f / 3.0f),
      Param::Create("glow_saturation", fftype::kSaturation, 1.0f),
      Param::Create("glow_brightness", fftype::kBrightness, 1.0f),
      Param::Create("glow_alpha", fftype::kAlpha, 0.75f),
      ParamTrigger::Create("kick"),
      ParamText::Create("caption", "hi"),
      ParamRange::Create("A", 0.5f, {0.0f, 1.0f}),
      // A broken group (red without green, blue) falls back to floats.
      Param::Create("lonely", fftype::kRed, 0.1f),
  };
}

TEST(ParamUniforms, DeclarationsFollowTheWalk) {
  EXPECT_EQ(ParamUniformDeclarations(
                {ParamRange::Create("A", 0.5f, {0.0f, 1.0f}), ParamOption::Create("B", {{"x", 0.0f}}, 0)}),
            "uniform float A;\nuniform float B;\n");
  // Thirteen parameters give seven uniforms. A complete group becomes one vector under its first
  // member's name, a vec4 when alpha follows, as for glow. The spectrum gets no declaration, and
  // the text is declared as a float.
  EXPECT_EQ(ParamUniformDeclarations(MixedList()),
            "uniform vec3 tint;\n"
            "uniform bool flag;\n"
            "uniform vec4 glow;\n"
            "uniform bool kick;\n"
            "uniform float caption;\n"
            "uniform float A;\n"
            "uniform float lonely;\n");
}

TEST(ParamUniforms, HsvToRgb) {
  // Hue runs from 0 to 1 and wraps, so 1 is red again. Saturation 0 gives grey at the brightness,
  // whatever the hue. Hue 1/12 is halfway through the first sixth of the circle, so green has
  // risen to 0.5.
  const struct {
    float h, s, v, r, g, b;
  } cases[] = {
      {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},          {1.0f / 3.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
      {2.0f / 3.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f},   {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
      {0.5f, 0.0f, 0.7f, 0.7f, 0.7f, 0.7f},          {1.0f / 12.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f},
  };
  for (const auto& c : cases) {
    float r, g, b;
    HsvToRgb(c.h, c.s, c.v, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-5f) << c.h;
    EXPECT_NEAR(g, c.g, 1e-5f) << c.h;
    EXPECT_NEAR(b, c.b, 1e-5f) << c.h;
  }
}

TEST(ParamUniforms, UploadReachesTheProgram) {
  std::string why;
  // Building the program and uploading need a current GL context, so the test stops here if none
  // can be made.
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  ParamList params = MixedList();
  params[3]->Write(std::numeric_limits<float>::quiet_NaN());  // NaN counts as true
  // 7 lies outside A's range of 0 to 1. A is not held, so the program must receive 7 and not 1.
  params[11]->Write(7.0f);
  // The shader uses each declared uniform in its output. A GLSL compiler may drop unused ones, and
  // their values could then not be queried.
  const std::string fragment = "#version 410 core\nout vec4 fragColor;\n" +
                               ParamUniformDeclarations(params) +
                               "void main() { fragColor = vec4(tint, 1.0) + glow + vec4(flag ? 1.0 : 0.0)"
                               " + vec4(kick ? 1.0 : 0.0) + vec4(caption + A + lonely); }\n";
  const char* vertex = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  ShaderProgram program;
  ASSERT_TRUE(program.Build(vertex, nullptr, fragment.c_str()));
  // glUniform calls act on the program in use, so it must be bound before the upload. The queries
  // below name the program and work after it is unbound.
  glUseProgram(program.ProgramName());
  UploadParamUniforms(params, program);
  glUseProgram(0);

  const GLuint prog = program.ProgramName();
  float v[4] = {};
  glGetUniformfv(prog, program.Location("tint"), v);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 0.5f);
  EXPECT_EQ(v[2], 0.25f);
  glGetUniformfv(prog, program.Location("glow"), v);
  // Hue 1/3 at full saturation and brightness is pure green. Alpha is no part of the conversion
  // and arrives as the 0.75 it was created with.
  EXPECT_NEAR(v[0], 0.0f, 1e-5f);
  EXPECT_NEAR(v[1], 1.0f, 1e-5f);
  EXPECT_NEAR(v[2], 0.0f, 1e-5f);
  EXPECT_EQ(v[3], 0.75f);
  // Each variable starts at the opposite of its expected value, so a query that writes nothing
  // fails the test.
  GLint flag = 0, kick = 1;
  glGetUniformiv(prog, program.Location("flag"), &flag);
  glGetUniformiv(prog, program.Location("kick"), &kick);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(kick, 0);
  glGetUniformfv(prog, program.Location("A"), v);
  EXPECT_EQ(v[0], 7.0f);
  glGetUniformfv(prog, program.Location("lonely"), v);
  EXPECT_FLOAT_EQ(v[0], 0.1f);
  // The program is freed while its context is alive and before the errors are collected, so an
  // error from freeing it is reported as well.
  program.FreeProgram();
  for (const std::string& e : ctx->TakeErrors()) ADD_FAILURE() << e;
}

}  // namespace
