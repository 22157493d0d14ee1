#pragma once
// The lowered output volume during a recording and whether it may be put back after.
// Volumes run from 0 (silent) to 1 (full).
#include <optional>

namespace Ducking {

// An output at or below this volume is left alone.
inline constexpr float silentThreshold = 0.01f;
// How far the volume may drift from the ducked value and still count as untouched.
inline constexpr float userChangeTolerance = 0.02f;

// The volume to duck to (current × ratio, the ratio clamped to 0...1), or nothing when the
// output is nearly silent or the volume would not go down.
std::optional<float> target(float current, double ratio);

// The original volume, or nothing when the user has moved the volume while it was ducked.
std::optional<float> restoreVolume(float original, float ducked, float current);

} // namespace Ducking
