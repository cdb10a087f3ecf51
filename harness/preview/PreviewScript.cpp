#include "PreviewScript.h"

#include <algorithm>
#include <sstream>

#include "settings/TextLines.h"

namespace qspreview {

using harness::Trim;

bool ParseScript(const std::string& text, const std::string& origin, std::vector<ScriptAction>* actions,
                 std::string* whyNot) {
  std::vector<ScriptAction> out;
  std::istringstream in(text);
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    const std::string where = origin + ":" + std::to_string(number);
    auto fail = [&](const std::string& why) {
      if (whyNot) *whyNot = where + ": " + why;
      return false;
    };
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    std::istringstream words(line);
    ScriptAction a;
    std::string verb;
    if (!(words >> a.frame) || a.frame < 1) return fail("\"" + line + "\": expected a frame number from 1 first");
    if (!(words >> verb)) return fail("\"" + line + "\": expected an action after the frame");
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (verb == "set") {
      a.kind = ScriptAction::Kind::kSet;
      const auto eq = rest.find('=');
      const std::string name = eq == std::string::npos ? "" : Trim(rest.substr(0, eq));
      const std::string value = eq == std::string::npos ? "" : Trim(rest.substr(eq + 1));
      if (name.empty() || value.empty()) return fail("set \"" + rest + "\": expected Name = Value");
      a.setting = {name, value, where};
    } else if (verb == "resize") {
      a.kind = ScriptAction::Kind::kResize;
      std::string why;
      if (!harness::ParseSize(rest, &a.size, &why)) return fail("resize " + why);
    } else if (verb == "snapshot" || verb == "screenshot" || verb == "save" || verb == "record") {
      a.kind = verb == "snapshot"     ? ScriptAction::Kind::kSnapshot
               : verb == "screenshot" ? ScriptAction::Kind::kScreenshot
               : verb == "save"       ? ScriptAction::Kind::kSave
                                      : ScriptAction::Kind::kRecord;
      // A snapshot or a recording without a name is the panel's button's.
      if (rest.empty() && (verb == "screenshot" || verb == "save")) return fail(verb + ": expected a file name");
      a.path = rest;
    } else if (verb == "reload" || verb == "quit") {
      a.kind = verb == "reload" ? ScriptAction::Kind::kReload : ScriptAction::Kind::kQuit;
      if (!rest.empty()) return fail(verb + " takes nothing after it");
    } else {
      return fail("unknown action \"" + verb + "\" (set, resize, reload, snapshot, screenshot, save, record, quit)");
    }
    out.push_back(a);
  }
  std::stable_sort(out.begin(), out.end(), [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
  *actions = std::move(out);
  return true;
}

bool ReadScript(const std::string& path, std::vector<ScriptAction>* actions, std::string* whyNot) {
  std::string text;
  return harness::ReadTextFile("--script", path, &text, whyNot) &&
         ParseScript(text, path, actions, whyNot);
}

}  // namespace qspreview
