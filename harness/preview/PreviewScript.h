#pragma once
// A script of timed actions for the preview, so that what a person does in
// the window can be replayed without one (tests, demonstrations):
//
//   # frame  action
//   10 set Direction = 180      # a parameter, as in a preset
//   12 resize 800x450           # the window
//   14 reload                   # deinstantiate and instantiate again
//   20 snapshot out/look.png    # the plug-in's output, with alpha
//   20 screenshot out/win.png   # the whole window
//   20 save out/look.preset     # a preset of the values in use
//   20 snapshot                 # as the panel's button: the next free qspreview-N.png
//   20 record                   # as the panel's button: starts or stops a recording
//   20 record out/clip.mp4      #   (a file name only when it starts one)
//   21 quit
//
// Frames count from 1. In each frame, set, resize and reload run before the
// frame is drawn, snapshot, screenshot, save and record take the frame once drawn,
// and quit ends the run after it; actions of one kind run in file order.

#include <string>
#include <vector>

#include "settings/CommandLine.h"

namespace qspreview {

struct ScriptAction {
  enum class Kind { kSet, kResize, kReload, kSnapshot, kScreenshot, kSave, kRecord, kQuit } kind = Kind::kQuit;
  int frame = 0;
  harness::ParamSetting setting;  // kSet
  harness::Size size;             // kResize
  std::string path;               // kSnapshot, kScreenshot, kSave, kRecord (empty: a free name)
};

// Errors name the line ("FILE:LINE: ..."). Actions come back sorted by frame.
bool ParseScript(const std::string& text, const std::string& origin, std::vector<ScriptAction>* actions,
                 std::string* whyNot);
bool ReadScript(const std::string& path, std::vector<ScriptAction>* actions, std::string* whyNot);

// What a script's actions do, in the preview they drive.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  virtual void Set(const harness::ParamSetting& setting) = 0;
  virtual void ResizeWindow(harness::Size size) = 0;
  virtual void Reload() = 0;
  virtual void Snapshot(const std::string& path) = 0;  // empty: a free name
  virtual void Screenshot(const std::string& path) = 0;
  virtual void SavePreset(const std::string& path) = 0;
  virtual void ToggleRecording(const std::string& path) = 0;  // empty: a free name
  virtual void Quit() = 0;
};

// Runs a script's actions on their frames, each in its half of the frame.
class ScriptRunner {
 public:
  // No file: a script with no actions.
  bool Load(const std::string& path, std::string* whyNot);
  void BeforeDrawing(int frame, ScriptTarget& target) { Run(frame, false, target); }
  void AfterDrawing(int frame, ScriptTarget& target) { Run(frame, true, target); }

 private:
  void Run(int frame, bool afterDrawing, ScriptTarget& target);
  std::vector<ScriptAction> actions_;
};

}  // namespace qspreview
