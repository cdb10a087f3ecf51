// Until the frame pipeline is linked in, an FXBase renders like a plain
// one-input shader effect. The pipeline's own definition replaces this file.

#include "framework/FXPipeline.h"

std::unique_ptr<FXPipeline> CreateFramePipeline() { return nullptr; }
