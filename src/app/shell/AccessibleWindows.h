#pragma once
// A window built on a plain QWidget reports the role "filler" to screen readers, which then do
// not announce it as a window. Once installed, every such top-level window reports a frame (a
// dialog for a dialog-type window), named by its accessible name or else its title.
namespace AccessibleWindows {

// Safe to call more than once; needs the QApplication.
void install();

} // namespace AccessibleWindows
