#pragma once
// What the overlay pill shows.
enum class OverlayPhase {
    recording,  // the microphone is recording; bars follow the input level
    processing, // recording stopped, the result is awaited
    success,    // the recording ended (after an insertion, or quietly)
    error,      // an error is shown
    notice,     // a notice is shown
};
