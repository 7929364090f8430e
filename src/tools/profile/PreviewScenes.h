// The screens a profile preview shows: each scene makes one screen in a representative state
// under the profile's customization, ready to be shown and captured.
#pragma once

#include "shell/ScreenBase.h"
#include "shell/ScreenEnvironment.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace velotrix::profile {

struct PreviewScene {
    QString name; // the file name without extension, e.g. "ResultView-BackNext-hostcode"
    std::function<std::unique_ptr<ScreenBase>(const ScreenEnvironment&)> make;
};

std::vector<PreviewScene> previewScenes();

} // namespace velotrix::profile
