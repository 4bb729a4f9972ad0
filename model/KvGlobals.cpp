/*
 * Keeps the program's settings for the run and finds the folders they live in. StartSettings names
 * the file under AppDataFolder, which tries an absolute XDG_CONFIG_HOME, then HOME plus
 * "/.config", creating missing levels, and otherwise falls back to ProgramFolder. FinishSettings
 * writes the file once, and after a failure creates its folder and tries one more time.
 * ShortenPath calls DropFirstFolder on the folder part until the supplied width measure accepts
 * the text.
 */
#include "KvGlobals.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zkt {

std::unique_ptr<TMemIniFile> SettingsIni;
TController* GlobalController = nullptr;

namespace {

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// One folder, readable by its owner only (settings may name the user's files); false when it
// could not be made. A folder that is already there counts as made.
bool MakeFolder(const std::string& folder)
{
    std::error_code error;
    // create_directory returns false both for a folder that already exists (no error set) and for
    // a failure (error set), so only the error decides; permissions are set only on a folder made
    // here.
    if (!std::filesystem::create_directory(folder, error))
        return !error;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return true;
}

// Every missing folder on the way, like mkdir -p: the settings folder is asked for "with creation".
bool MakeFolders(const std::string& folder)
{
    // The search starts at index 1 so a leading "/" never yields an empty or root part: for
    // "/home/u/.config" the parts are "/home", "/home/u", then the whole path.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && !MakeFolder(part))
            return false;
        if (slash == std::string::npos)
            break;
    }
    return IsDirectory(folder);
}

}  // namespace

std::string ProgramFolder()
{
    std::error_code error;
    const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || path.empty())
        return "./";
    return path.substr(0, path.rfind('/') + 1);
}

std::string AppDataFolder()
{
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        folder = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    if (folder.empty() || !MakeFolders(folder))
        return ProgramFolder();
    return WithSlash(folder);
}

void StartSettings(const std::string& programName)
{
    SettingsIni = std::make_unique<TMemIniFile>(AppDataFolder() + programName + ".ini");
}

void FinishSettings()
{
    if (!SettingsIni)
        return;
    // SettingsIni is emptied before the write, so it is null afterwards even when an exception
    // escapes; the local pointer frees the file when the call ends.
    const std::unique_ptr<TMemIniFile> ini = std::move(SettingsIni);
    try {
        ini->UpdateFile();
    } catch (const Exception&) {
        // EnsureDirectory is false when the path has no folder part or its folder already exists;
        // retrying cannot help then, so the first error is raised again.
        if (!EnsureDirectory(ini->FileName()))
            throw;
        ini->UpdateFile();
    }
}

bool EnsureDirectory(const std::string& filePath)
{
    const auto slash = filePath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string folder = filePath.substr(0, slash);
    if (IsDirectory(folder))
        return false;
    MakeFolder(folder);  // its own result is not examined: the caller simply tries again
    return true;
}

void DropFirstFolder(std::string& s)
{
    if (s == "/") {
        s.clear();
        return;
    }
    const bool rooted = !s.empty() && s.front() == '/';
    if (rooted)
        s.erase(0, 1);
    if (!s.empty() && s.front() == '.')
        s.erase(0, 4);  // the ".../" of an earlier step
    const auto slash = s.find('/');
    s = slash == std::string::npos ? std::string() : ".../" + s.substr(slash + 1);
    if (rooted)
        s = "/" + s;
}

std::string ShortenPath(const std::string& path, const TTextWidth& textWidth, int maxWidth)
{
    const auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(dir.size());
    std::string result = path;
    // Example: for "/home/u/docs/f.txt" dir steps through "/.../u/docs/", "/.../docs/", "/.../",
    // ".../" and then "", leaving "f.txt"; an empty dir ends the loop.
    while (!dir.empty() && textWidth(result) > maxWidth) {
        if (dir == "/.../")
            dir = ".../";
        else
            DropFirstFolder(dir);
        result = dir + name;
    }
    return result;
}

}  // namespace zkt
