#include "engine/app/system_services.h"

#include <sys/stat.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <langinfo.h>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/cache_folder.h"
#include "engine/core/quality.h"
#include "engine/scene/loader.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace gloam {

namespace fs = std::filesystem;

DesktopSystem::DesktopSystem(Log& log, std::string assetsDir, std::string dataDir, std::uint64_t seed,
                             bool headless)
    : log_(log),
      assets_(std::move(assetsDir)),
      dataDir_(std::move(dataDir)),
      rng_(seed),
      headless_(headless) {
    std::string err;
    if (fs::exists(assets_ + "/settings.json")) {
        auto doc = readJsonFile(assets_ + "/settings.json", err);
        if (!doc) {
            log_.error("SETTINGS: " + err);
        } else if (doc->is_object()) {
            for (auto& [k, v] : doc->items())
                settings_[k] = v.is_string() ? v.get<std::string>() : v.dump();
        }
    }
    {
        // a broken quality file is the renderer's to report; the levels' names fall back with it
        std::string qualityError;
        auto levels = fs::exists(assets_ + "/quality.json")
                          ? loadQualityLevels(assets_ + "/quality.json", qualityError)
                          : defaultQualityLevels();
        for (const auto& q : levels)
            qualityNames_.push_back(q.name);
    }
    if (const char* c = std::getenv("GLOAM_CLOCK")) clock_ = std::string(c);
    makeCache();
}

std::string DesktopSystem::shortTimeText() const {
    if (clock_) return *clock_;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
#ifdef __EMSCRIPTEN__
    // The browser's locale tells whether it counts 12 or 24 hours.
    bool twelve = EM_ASM_INT({
                      const hour = new Intl.DateTimeFormat(undefined, {hour : "numeric"});
                      return hour.resolvedOptions().hour12 ? 1 : 0;
                  }) != 0;
#else
    // The locale's own time format tells whether it counts 12 or 24 hours.
    std::setlocale(LC_TIME, "");
    std::string fmt = nl_langinfo(T_FMT);
    bool twelve = fmt.find("%p") != std::string::npos || fmt.find("%r") != std::string::npos ||
                  fmt.find("%I") != std::string::npos || fmt.find("%l") != std::string::npos;
#endif
    char buf[32];
    if (twelve) {
        int h = local.tm_hour % 12;
        if (h == 0) h = 12;
        std::snprintf(buf, sizeof buf, "%d:%02d %s", h, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    } else {
        std::snprintf(buf, sizeof buf, "%02d:%02d", local.tm_hour, local.tm_min);
    }
#ifndef __EMSCRIPTEN__
    std::setlocale(LC_TIME, "C");
#endif
    return buf;
}

SystemLanguage DesktopSystem::languageFromLocale(const std::string& locale) {
    std::string l;
    for (char c : locale)
        l += char(std::tolower(static_cast<unsigned char>(c)));
    auto starts = [&](const char* p) { return l.rfind(p, 0) == 0; };
    if (starts("zh")) {
        if (l.find("hans") != std::string::npos || starts("zh_cn") || starts("zh-cn") || starts("zh_sg"))
            return SystemLanguage::ChineseSimplified;
        if (l.find("hant") != std::string::npos || starts("zh_tw") || starts("zh-tw") || starts("zh_hk"))
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::Chinese;
    }
    static const std::pair<const char*, SystemLanguage> table[] = {
        {"en", SystemLanguage::English}, {"pt", SystemLanguage::Portuguese}, {"es", SystemLanguage::Spanish},
        {"ru", SystemLanguage::Russian}, {"ja", SystemLanguage::Japanese},   {"pl", SystemLanguage::Polish},
        {"ko", SystemLanguage::Korean},  {"fr", SystemLanguage::French},     {"it", SystemLanguage::Italian},
        {"de", SystemLanguage::German},
    };
    for (auto& [p, lang] : table)
        if (starts(p) && (l.size() == 2 || !std::isalpha(static_cast<unsigned char>(l[2])))) return lang;
    return SystemLanguage::Unknown;
}

SystemLanguage DesktopSystem::systemLanguage() const {
    if (language_) return *language_;
#ifdef __EMSCRIPTEN__
    // The browser's language ("pt-BR", "zh-Hant-TW")
    char lang[64] = {};
    EM_ASM({ stringToUTF8((navigator.language || "").split("-").join("_"), $0, 64); }, lang);
    return languageFromLocale(lang);
#endif
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return languageFromLocale(v);
    return SystemLanguage::Unknown;
}

bool DesktopSystem::isOpenableUrl(const std::string& url) {
    auto lower = url.substr(0, 8);
    for (auto& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    if (!scheme || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

void DesktopSystem::openURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log_.info("LINK REFUSED: only http and https addresses are opened");
        return;
    }
    opened_.push_back(url);
    if (headless_) {
        log_.info("LINK: " + url);
        return;
    }
#ifdef __EMSCRIPTEN__
    // A new tab with no way back to the game's page. A browser opens one only shortly after a
    // touch; a link it refused waits for the next touch (the page's gloamOpenLink).
    EM_ASM(
        {
            const url = UTF8ToString($0);
            if (typeof gloamOpenLink == "function")
                gloamOpenLink(url);
            else
                window.open(url, "_blank", "noopener");
        },
        url.c_str());
#else
    // Handed to the desktop's handler directly, with no shell in between.
    pid_t pid;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        log_.error("LINK: the system has no handler for links (xdg-open)");
#endif
}

// The download cache is a folder the game makes itself in the data folder, and everything in it is
// the game's. That it is the one the game made is told by a mark beside it: the device and inode
// numbers of the folder as made. A data folder chosen by the player may hold a "cache" of someone
// else's, or a link to one: neither is the folder the mark names, and neither is ever emptied.
namespace {

std::string folderIdentity(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

}  // namespace

std::string DesktopSystem::cacheMarkPath() const {
    return dataDir_ + "/cache.id";
}

bool DesktopSystem::cacheIsOurs() const {
    std::string id = folderIdentity(cacheDir());
    std::ifstream mark(cacheMarkPath());
    std::string line;
    return !id.empty() && std::getline(mark, line) && line == id;
}

void DesktopSystem::makeCache() {
    std::error_code ec;
    if (dataDir_.empty() || !fs::is_directory(dataDir_, ec)) return;
    if (fs::exists(fs::symlink_status(cacheDir(), ec))) return;  // there already, ours or not
    if (!fs::create_directory(cacheDir(), ec)) return;
    std::ofstream(cacheMarkPath(), std::ios::trunc) << folderIdentity(cacheDir()) << "\n";
}

std::string DesktopSystem::madeThingsCache() const {
#ifdef __EMSCRIPTEN__
    return "";  // the page's files live in memory: a cache there would only hold everything twice
#endif
    return cacheIsOurs() ? cacheDir() : "";
}

bool DesktopSystem::clearCache() {
    std::error_code ec;
    fs::path dir = cacheDir();
    if (!fs::exists(fs::symlink_status(dir, ec))) return true;
    if (!cacheIsOurs()) {
        if (!cacheLeftNoted_)
            log_.info("CACHE: " + dir.string() + " is not the folder the game made; left as it is");
        cacheLeftNoted_ = true;
        return true;
    }
    // remove_all takes a link away without following it. What the game made itself (its pictures and
    // sounds, kept in a folder of their own) is no download, and stays.
    bool ok = true;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code rm;
        if (e.path().filename() == kMadeThingsFolder && fs::is_directory(fs::symlink_status(e.path(), rm)))
            continue;
        fs::remove_all(e.path(), rm);
        ok = ok && !rm;
    }
    return ok && !ec;
}

int DesktopSystem::randomRange(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    std::uniform_int_distribution<long long> d(lo, (long long)hiExclusive - 1);
    return int(d(rng_));
}

float DesktopSystem::randomRange(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    if (hi == lo) return lo;
    // both ends included
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    return lo + (hi - lo) * float(d(rng_)) / float(1u << 24);
}

std::string DesktopSystem::setting(const std::string& key) const {
    auto it = settings_.find(key);
    return it == settings_.end() ? "" : it->second;
}

void DesktopSystem::setQualityLevel(int index, bool) {
    quality_ = std::clamp(index, 0, qualityLevelCount() - 1);
}

std::string DesktopSystem::qualityLevelName(int index) const {
    return index >= 0 && index < qualityLevelCount() ? qualityNames_[size_t(index)] : std::string();
}

void DesktopSystem::setBrightness(float gamma) {
    brightness_ = std::isfinite(gamma) ? std::clamp(gamma, 0.5f, 2.5f) : 1.0f;
}

void DesktopSystem::vibrate(float strength, int milliseconds) {
    if (!std::isfinite(strength) || milliseconds <= 0) return;
    Rumble r{std::clamp(strength, 0.0f, 1.0f), std::min(milliseconds, 2000)};
    rumbles_.push_back(r);
    if (rumbler_) rumbler_(r);
}

}  // namespace gloam
