// Result codes of the token operations beyond the engine's own (vtkc/vtkc.h).
#pragma once

namespace velotrix {

// The engine call ran but its records could not be written to the token store. The screens
// show the storage message instead of any computed code: a counter of tries or an event
// counter that did not reach the disk must not look as if it did. Chosen outside the
// engine's codes (-101 ... -108, -1501, -5001 ... -5141, the positive argument checks) and
// the provider's (-9001 ...).
inline constexpr int storageFailedResult = -8001;

} // namespace velotrix
