// qspreview: the plug-in live in a window, loaded through its entry point as
// a host loads it, with its parameters in a side panel.

#include <string>
#include <vector>

#include "PreviewApp.h"
#include "PreviewOptions.h"

int main(int argc, char** argv) {
  qspreview::PreviewOptions options;
  std::string text;
  const int code = qspreview::ParsePreviewOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &text);
  if (code >= 0) return harness::ShowCommandLineOutcome("qspreview", code, text);
  return qspreview::RunPreview(options);
}
