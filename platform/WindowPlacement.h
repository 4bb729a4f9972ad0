#pragma once
// The placement of a top-level window, kept in a section of a settings file: the client rectangle
// of the normal (restored) window ("Left", "Top", "Width", "Height") and its state ("State": 0
// normal, 1 minimised, 2 maximised). The rectangle is stored and restored as the same client
// rectangle, so a window comes back where it was closed whatever frame the window manager gives it.

#include <string>

class QRect;
class QWidget;

namespace zkt {

class TMemIniFile;

// With no size stored (a width or height of 0) the window keeps its size and its frame is centred
// on the primary screen, its state left alone. Otherwise it gets the stored rectangle ("Left" and "Top"
// centre it when missing), then the stored state when that is normal or maximised: a window
// closed minimised opens normal.
void RestoreWindowPlacement(QWidget& Window, const TMemIniFile& Ini, const std::string& Section);
void SaveWindowPlacement(const QWidget& Window, TMemIniFile& Ini, const std::string& Section);
// The same with the normal rectangle given, for a window whose own is not to be trusted.
void SaveWindowPlacement(const QWidget& Window, const QRect& Normal, TMemIniFile& Ini, const std::string& Section);

}  // namespace zkt
