// The screens a profile preview shows: each scene makes one screen in a representative state
// under the profile's customization, ready to be shown and captured.
#pragma once

#include "shell/ScreenBase.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace velotrix {
class Application;
}

namespace velotrix::profile {

struct PreviewScene {
    QString name; // the file name without extension, e.g. "ResultView-BackNext-hostcode"
    std::function<std::unique_ptr<ScreenBase>(Application&)> make;
};

// The message screen in each soft key set with and without a host code, then every other
// screen the application shows.
std::vector<PreviewScene> previewScenes();

} // namespace velotrix::profile
