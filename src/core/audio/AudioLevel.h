#pragma once
// Meter level of a block of input samples. Runs on the audio queue for every buffer, so
// it allocates nothing, makes one pass and works in single precision.
#include <cstddef>
#include <span>

namespace AudioLevel {

// The level in dB relative to full scale that maps to meter level 0.
inline constexpr float floorDB = -50.0f;

// Root mean square of the samples; 0 for no samples or a null buffer. NaN samples add
// nothing to the sum but still count.
float rms(const float* samples, std::size_t count);
float rms(std::span<const float> samples);

// The rms on a logarithmic meter from 0 (at or below floorDB) to 1 (full scale).
float normalized(float rms);

} // namespace AudioLevel
