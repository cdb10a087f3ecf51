/*
 * Turns a text of timed actions into a list ordered by frame and plays it against a ScriptTarget.
 * Parsing is all or nothing: one bad line rejects the script. Each frame is played in two passes,
 * one before drawing for actions that change the picture and one after it for those that use the
 * result.
 */
#include "PreviewScript.h"

#include <algorithm>
#include <sstream>

#include "settings/TextLines.h"

namespace qspreview {

using harness::Trim;

// The callback returns an empty string to accept a line and a message to reject it. *actions is
// replaced only when all lines pass.
bool ParseScript(const std::string& text, const std::string& origin, std::vector<ScriptAction>* actions,
                 std::string* whyNot) {
  std::vector<ScriptAction> out;
  const bool read = harness::ReadTextLines(text, origin, whyNot, [&](const harness::TextLine& l) -> std::string {
    const std::string& line = l.text;
    std::istringstream words(line);
    ScriptAction a;
    std::string verb;
    // Extraction stops at the first character that is not part of the number, so "1.5 reload"
    // reads frame 1 and then fails on the unknown action ".5".
    if (!(words >> a.frame) || a.frame < 1) return "\"" + line + "\": expected a frame number from 1 first";
    if (!(words >> verb)) return "\"" + line + "\": expected an action after the frame";
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (verb == "set") {
      a.kind = ScriptAction::Kind::kSet;
      // Splits at the first '=', so a value may contain spaces or a further '='. "30 set
      // Mask_Source = Luma Key" gives the name "Mask_Source" and the value "Luma Key".
      const auto eq = rest.find('=');
      const std::string name = eq == std::string::npos ? "" : Trim(rest.substr(0, eq));
      const std::string value = eq == std::string::npos ? "" : Trim(rest.substr(eq + 1));
      if (name.empty() || value.empty()) return "set \"" + rest + "\": expected Name = Value";
      a.setting = {name, value, l.where};
    } else if (verb == "resize") {
      a.kind = ScriptAction::Kind::kResize;
      std::string why;
      if (!harness::ParseSize(rest, &a.size, &why)) return "resize " + why;
    } else if (verb == "snapshot" || verb == "screenshot" || verb == "save" || verb == "record") {
      a.kind = verb == "snapshot"     ? ScriptAction::Kind::kSnapshot
               : verb == "screenshot" ? ScriptAction::Kind::kScreenshot
               : verb == "save"       ? ScriptAction::Kind::kSave
                                      : ScriptAction::Kind::kRecord;
      // A snapshot or a recording without a name is the panel's button's.
      if (rest.empty() && (verb == "screenshot" || verb == "save")) return verb + ": expected a file name";
      a.path = rest;
    } else if (verb == "reload" || verb == "quit") {
      a.kind = verb == "reload" ? ScriptAction::Kind::kReload : ScriptAction::Kind::kQuit;
      if (!rest.empty()) return verb + " takes nothing after it";
    } else {
      return "unknown action \"" + verb + "\" (set, resize, reload, snapshot, screenshot, save, record, quit)";
    }
    out.push_back(a);
    return "";
  });
  if (!read) return false;
  // Stable, so actions of the same frame keep their order in the file.
  std::stable_sort(out.begin(), out.end(), [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
  *actions = std::move(out);
  return true;
}

bool ReadScript(const std::string& path, std::vector<ScriptAction>* actions, std::string* whyNot) {
  std::string text;
  return harness::ReadTextFile("--script", path, &text, whyNot) &&
         ParseScript(text, path, actions, whyNot);
}

// Clears first, so an empty path or a failed read leaves no actions.
bool ScriptRunner::Load(const std::string& path, std::string* whyNot) {
  actions_.clear();
  return path.empty() || ReadScript(path, &actions_, whyNot);
}

// Runs the actions of exactly this frame that belong to the given pass; one whose frame is never
// reached does not run.
void ScriptRunner::Run(int frame, bool afterDrawing, ScriptTarget& target) {
  for (const ScriptAction& a : actions_) {
    if (a.frame != frame) continue;
    // These wait until the frame is drawn. With "10 snapshot a.png" followed by "10 set X = 1",
    // the set runs first and the snapshot shows its effect, whatever their order in the file.
    const bool drawn = a.kind == ScriptAction::Kind::kSnapshot || a.kind == ScriptAction::Kind::kScreenshot ||
                       a.kind == ScriptAction::Kind::kSave || a.kind == ScriptAction::Kind::kRecord ||
                       a.kind == ScriptAction::Kind::kQuit;
    if (drawn != afterDrawing) continue;
    switch (a.kind) {
      case ScriptAction::Kind::kSet: target.Set(a.setting); break;
      case ScriptAction::Kind::kResize: target.ResizeWindow(a.size); break;
      case ScriptAction::Kind::kReload: target.Reload(); break;
      case ScriptAction::Kind::kSnapshot: target.Snapshot(a.path); break;
      case ScriptAction::Kind::kRecord: target.ToggleRecording(a.path); break;
      case ScriptAction::Kind::kScreenshot: target.Screenshot(a.path); break;
      case ScriptAction::Kind::kSave: target.SavePreset(a.path); break;
      case ScriptAction::Kind::kQuit: target.Quit(); break;
    }
  }
}

}  // namespace qspreview
