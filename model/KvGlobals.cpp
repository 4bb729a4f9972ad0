#include "KvGlobals.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace zkt {

std::unique_ptr<TMemIniFile> SettingsIni;

namespace {

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p: the folder is asked for "with creation", as the platform call did.
bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return IsDirectory(folder);
}

}  // namespace

std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "./";
    const std::string path(buffer, static_cast<size_t>(n));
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
    const std::unique_ptr<TMemIniFile> ini = std::move(SettingsIni);
    try {
        ini->UpdateFile();
    } catch (const Exception&) {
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
    mkdir(folder.c_str(), 0700);  // its own result is not examined: the caller simply tries again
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
