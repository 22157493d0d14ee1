#pragma once
// The --render-overlay mode: the overlay pill in a fixed list of representative states, each
// over a light and a dark backdrop, written as PNG files (560 × 80 points at scale 2, so
// 1120 × 160 pixels) without showing any window. Every picture is of one frozen instant.
#include <QString>
#include <QStringList>

#include <cstdio>

namespace OverlayPreview {

// Writes the 36 files into `folder` (created with its missing parents) and prints each file's
// full path on `out` right after writing it. On the first failure it writes one line to `err`
// and answers 1; files written so far stay. Answers 0 when every file was written. Needs a
// running QApplication; must run on the main thread.
int render(const QString& folder, double maxToggleSeconds, std::FILE* out = stdout,
           std::FILE* err = stderr);

} // namespace OverlayPreview

// The process's entry into the mode: a widgets application on the offscreen platform unless
// another one is asked for, then render(). Answers the exit status.
int runRenderOverlay(int& argc, char** argv, const QString& folder);
