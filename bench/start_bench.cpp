// A whole process start: the real program launched, run to the end of its first frame and ended, as
// a player starts the game. The House headless (what a test or a server run pays) and the main menu,
// windowed (what a player waits for before the first picture) and headless.
//
// Each runs with the game's cache cold (a fresh data folder every time: every picture and sound the
// frame needs is made) and warm (the data folder of an earlier run: they are read back). The GL
// driver's own shader cache is kept warm in one folder for every run, so that "cold" is the game's
// cache alone.
//
// The program is the one built beside this benchmark. With GLOAM_BENCH_BEFORE=PATH, another build
// of the game (an older one, say) is measured in the same run, under the same names ending in
// "/before", so that the two can be compared on a machine that is as busy for one as for the other.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Start {
    const char* name;
    std::vector<std::string> args;
    bool window;
};

const Start kStarts[] = {
    {"BM_HouseHeadlessStart", {"--headless", "--scene", "House", "--frames", "1"}, false},
    {"BM_MainMenuWindowedStart", {"--scene", "MainMenu", "--frames", "1"}, true},
    {"BM_MainMenuHeadlessStart", {"--headless", "--scene", "MainMenu", "--frames", "1"}, false},
};

fs::path scratch() {
    static const fs::path dir = fs::temp_directory_path() / ("gloam-bench-start-" + std::to_string(getpid()));
    return dir;
}

// Runs `program` with `args` on the data folder `data` to its end: its time in seconds, or a
// negative number when it did not end well.
double run(const std::string& program, const std::vector<std::string>& args, const fs::path& data) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    words.insert(words.end(), {"--data-dir", data.string()});
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // an older build kept its clips in the user's cache folder: it gets one beside the data folder,
    // so that its cold start is as cold as ours
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0 &&
            std::strncmp(*e, "MESA_SHADER_CACHE_DIR=", 22) != 0)
            env.emplace_back(*e);
    env.push_back("XDG_CACHE_HOME=" + (data / "user-cache").string());
    env.push_back("MESA_SHADER_CACHE_DIR=" + (scratch() / "driver-cache").string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), envp.data()) == 0 &&
                     waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&quiet);
    return ran ? took : -1;
}

void measure(benchmark::State& state, const std::string& program, const Start& start, bool warm) {
    if (!fs::exists(program)) {
        state.SkipWithError(("no program at " + program).c_str());
        return;
    }
    if (start.window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display for a window (set DISPLAY)");
        return;
    }
    std::error_code ec;
    const fs::path data = scratch() / (start.name + std::string(warm ? "-warm" : "-cold"));
    fs::remove_all(data, ec);
    // the first run warms the driver's shader cache and, for a warm start, the game's own
    if (run(program, start.args, data) < 0) {
        state.SkipWithError(("gloam " + start.args[0] + " ... did not run to its end").c_str());
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        if (!warm) fs::remove_all(data, ec);
        const double took = run(program, start.args, data);
        if (took < 0) {
            state.SkipWithError("a start did not run to its end");
            break;
        }
        state.SetIterationTime(took);
        ms.push_back(took * 1000);
    }
    fs::remove_all(data, ec);
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["min_ms"] = ms.front();
}

void registerStarts() {
    std::error_code ec;
    const std::string beside =
        (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "gloam").string();
    std::vector<std::pair<std::string, std::string>> programs{{beside, ""}};
    if (const char* before = std::getenv("GLOAM_BENCH_BEFORE"); before && *before)
        programs.emplace_back(before, "/before");
    for (const Start& s : kStarts)
        for (bool warm : {false, true})
            for (const auto& [program, suffix] : programs)
                benchmark::RegisterBenchmark(
                    (std::string(s.name) + (warm ? "/warm" : "/cold") + suffix).c_str(),
                    [program = program, &s, warm](benchmark::State& st) { measure(st, program, s, warm); })
                    ->UseManualTime()
                    ->Iterations(8)
                    ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    registerStarts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    return 0;
}
