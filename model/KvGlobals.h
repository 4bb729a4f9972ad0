#pragma once
// What both programs keep for their whole run: the settings file, and the folder and path
// routines. The tool's transport and controller join here as their types arrive.

#include <functional>
#include <memory>
#include <string>

#include "IniFiles.h"
#include "SysUtils.h"

namespace zkt {

class TController;

// The program's settings, held in memory from StartSettings to FinishSettings.
extern std::unique_ptr<TMemIniFile> SettingsIni;

// The tool's one controller, owned and published by its main window; nullptr in the viewer.
extern TController* GlobalController;

// The per-user application-data folder ($XDG_CONFIG_HOME, default ~/.config), created when
// missing, with a final "/"; the program's own folder when that cannot be had.
std::string AppDataFolder();

// Folder of the running program, with a final "/".
std::string ProgramFolder();

// Opens SettingsIni on AppDataFolder() + programName + ".ini" (empty when there is no file).
void StartSettings(const std::string& programName);

// Writes SettingsIni back (creating its folder when the first write fails) and releases it.
// Only on a normal end of the program; a second failure is raised.
void FinishSettings();

// Creates the folder of filePath (one level) when it is missing; true when it tried.
bool EnsureDirectory(const std::string& filePath);

// Shortens a path by replacing leading folders with ".../" until textWidth(result) <= maxWidth;
// the bare file name is returned when nothing shorter fits.
using TTextWidth = std::function<int(const std::string&)>;
std::string ShortenPath(const std::string& path, const TTextWidth& textWidth, int maxWidth);

// One shortening step of ShortenPath on a folder text ending in "/".
void DropFirstFolder(std::string& s);

}  // namespace zkt
