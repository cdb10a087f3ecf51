/*
 * Draws the preview's side panel with ImGui: status at the top, then the host's controls, then a
 * control for each visible plug-in parameter. The panel works in two ways. Simple view settings
 * such as the background and pause are changed directly in PanelState, and parameter edits go
 * straight to the plug-in instance, while actions such as opening an input, reloading or saving
 * come back as flags in PanelRequests for the caller to carry out. DrawPanel is called once per
 * ImGui frame, between NewFrame and Render.
 */
#include "Panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>

#include "settings/Preset.h"

namespace qspreview {

namespace {

// ImGui reads '%' in a format as a conversion; the host's text is shown as is.
std::string Escaped(const char* text) {
  // A null text counts as empty, and "50%" becomes "50%%", which ImGui prints as "50%".
  std::string out;
  for (const char* c = text ? text : ""; *c; ++c) out += *c == '%' ? std::string("%%") : std::string(1, *c);
  return out;
}

void DrawStatus(const PanelState& s) {
  ImGui::TextUnformatted(s.title.c_str());
  ImGui::TextDisabled("%s", s.renderer.c_str());
  ImGui::Text("%.1f fps  %.1f ms  %dx%d  t %.2f s%s", s.fps, s.frameMs, s.renderSize.width, s.renderSize.height,
              s.hostTime, s.paused ? " (paused)" : "");
  if (s.passTimes) {
    ImGui::TextUnformatted("GPU ms per stage (30-frame averages):");
    std::string line;
    const std::size_t stages = s.passTimes->labels.size();
    for (std::size_t k = 0; k < stages; ++k) {
      char cell[48];
      std::snprintf(cell, sizeof cell, "%s %.1f  ", s.passTimes->labels[k].c_str(), s.passTimes->ms[k]);
      line += cell;
      // Ends a row after four stages or at the last one, so six stages make rows of four and two.
      if (k % 4 == 3 || k + 1 == stages) {
        ImGui::TextUnformatted(line.c_str());
        line.clear();
      }
    }
  } else {
    ImGui::TextDisabled(s.passTimesOn ? "GPU ms per stage: after 30 frames" : "GPU ms per stage: off");
  }
  if (s.glErrorCount == 0) {
    ImGui::TextUnformatted("GL errors: none");
  } else {
    ImGui::TextColored(ImVec4(1, 0.35f, 0.3f, 1), "GL errors: %d, last: %s", s.glErrorCount, s.lastGlError.c_str());
  }
}

// ImGui::Button is true just in the frame of the click, so each request flag is assigned anew on
// every draw and a click is reported once. The text fields edit the strings in the state in place,
// so the caller finds the input and preset path there when it acts on a flag.
void DrawHostControls(PanelState& s, PanelRequests& r) {
  ImGui::SetNextItemWidth(-70);
  ImGui::InputText("##input", &s.inputText);
  ImGui::SameLine();
  r.openInput = ImGui::Button("Open");
  ImGui::TextDisabled("subject, a picture, a video or /dev/videoN");
  ImGui::Checkbox("Checker", &s.background.checker);
  ImGui::SameLine();
  ImGui::ColorEdit3("Background", s.background.colour.data(), ImGuiColorEditFlags_NoInputs);
  ImGui::Checkbox("Input side by side", &s.sideBySide);
  ImGui::SameLine();
  if (ImGui::Button(s.paused ? "Play" : "Pause")) s.paused = !s.paused;
  r.reload = ImGui::Button("Reload");
  ImGui::SameLine();
  r.resetDefaults = ImGui::Button("Reset to defaults");
  r.snapshot = ImGui::Button("Snapshot");
  ImGui::SameLine();
  r.record = ImGui::Button(s.recording ? "Stop recording" : "Record");
  ImGui::SetNextItemWidth(-110);
  ImGui::InputText("##preset", &s.presetPath);
  ImGui::SameLine();
  r.savePreset = ImGui::Button("Save");
  ImGui::SameLine();
  r.loadPreset = ImGui::Button("Load");
  if (!s.status.empty()) ImGui::TextWrapped("%s", s.status.c_str());
}

void DrawParameter(harness::PluginInstance& instance, const harness::ParamInfo& p) {
  const harness::PluginLoader& plugin = instance.Plugin();
  const std::string& shown = p.displayName.empty() ? p.name : p.displayName;
  // ImGui shows the part before "##" but derives the control's identity from the whole label, so
  // two parameters with the same display name stay separate controls.
  const std::string label = shown + "##" + p.name;
  // Read from the plug-in on every draw, with no copy kept here, so a change made elsewhere, such
  // as by loading a preset, shows up by itself.
  float value = plugin.GetParameter(instance.Handle(), p.index);
  if (p.IsOption()) {
    const int current = static_cast<int>(std::lround(value));
    // A value outside the element list shows "?" instead of indexing past its end; picking an
    // entry then stores a valid index.
    const char* preview =
        current >= 0 && current < static_cast<int>(p.elements.size()) ? p.elements[current].name.c_str() : "?";
    if (ImGui::BeginCombo(label.c_str(), preview)) {
      for (std::size_t i = 0; i < p.elements.size(); ++i)
        if (ImGui::Selectable(p.elements[i].name.c_str(), static_cast<int>(i) == current))
          plugin.SetParameter(instance.Handle(), p.index, static_cast<float>(i));
      ImGui::EndCombo();
    }
  } else if (p.type == fftype::kBoolean) {
    bool on = value >= 0.5f;
    if (ImGui::Checkbox(label.c_str(), &on)) plugin.SetParameter(instance.Handle(), p.index, on ? 1.0f : 0.0f);
  } else if (p.type == fftype::kEvent) {
    // An event is sent as 1 on the click and nothing here sends a 0 afterwards.
    if (ImGui::Button(label.c_str())) plugin.SetParameter(instance.Handle(), p.index, 1.0f);
  } else if (p.IsText()) {
    const char* text = plugin.ParameterDisplayText(instance.Handle(), p.index);
    ImGui::TextDisabled("%s: %s", shown.c_str(), text ? text : "");
  } else {
    // A range whose minimum is not below its maximum cannot drive a slider, so 0 to 1 stands in
    // for it.
    const float lo = p.range.min < p.range.max ? p.range.min : 0.0f;
    const float hi = p.range.min < p.range.max ? p.range.max : 1.0f;
    // The slider shows the value as the host would (the plug-in's display
    // text), and beside it at a precision a person reads for its range.
    const std::string format = Escaped(plugin.ParameterDisplayText(instance.Handle(), p.index)) + "   (" +
                               harness::ValueInRange(value, lo, hi) + ")";
    // The format holds finished text with no conversion in it, built from the value before this
    // edit, so a drag shows its new text on the next draw. AlwaysClamp also holds values typed
    // with Ctrl+click to the range.
    if (ImGui::SliderFloat(label.c_str(), &value, lo, hi, format.c_str(), ImGuiSliderFlags_AlwaysClamp))
      plugin.SetParameter(instance.Handle(), p.index, value);
  }
}

}  // namespace

PanelRequests DrawPanel(PanelState& state, harness::PluginInstance& instance, const harness::ParameterTable& params,
                        int windowWidth, int windowHeight, int width) {
  PanelRequests requests;
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(windowWidth - width), 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(windowHeight)));
  ImGui::Begin("qspreview", nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  DrawStatus(state);
  ImGui::Separator();
  DrawHostControls(state, requests);
  ImGui::Separator();
  // A negative width leaves that many pixels free at the right edge, here for the labels. It must
  // be matched by the PopItemWidth after the loop.
  ImGui::PushItemWidth(-130);
  std::string group = "";
  for (const harness::ParamInfo& p : params.All()) {
    // Asked again on each draw, because visibility may change with the instance's state. A
    // parameter is skipped on a definite "no"; without an answer it is shown.
    const auto visible = instance.Plugin().Visible(p.index, instance.Handle());
    if (visible && !*visible) continue;
    // A heading appears where the group differs from that of the last parameter shown, so a group
    // whose parameters are all hidden gets none, and one split up in the table gets a heading for
    // each run.
    if (p.group != group) {
      group = p.group;
      ImGui::Spacing();
      ImGui::TextDisabled("%s", group.c_str());
    }
    DrawParameter(instance, p);
  }
  ImGui::PopItemWidth();
  ImGui::End();
  return requests;
}

}  // namespace qspreview
