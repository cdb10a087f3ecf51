#pragma once
// qspreview's window and frame loop: input in, the plug-in's frame, the
// picture and the panel drawn, keyboard and script actions handled.

#include "PreviewOptions.h"

namespace qspreview {

// The process exit code.
int RunPreview(const PreviewOptions& options);

}  // namespace qspreview
