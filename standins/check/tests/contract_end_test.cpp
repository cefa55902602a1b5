// A contract run ended before its cases are done: asked to (natively SIGINT, SIGTERM), or killed
// outright (natively SIGKILL, on Windows TerminateProcess). Either way nothing of the run stays
// behind; asked to, it says so, writes its report and ends as asked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "standins/common/system_path.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace bz::check {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Scratch() { return std::string(BRK_SCRATCH) + "/contract-end"; }

std::string ReadWhole(const std::string& path) {
    std::ifstream file(standins::SystemPath(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The run of the study that never returns from bar 8, on its case that gets there, with a limit
// far beyond the test's patience; its output goes to `out`.
std::vector<std::string> HangingRun(const std::string& report) {
    return {
        "contract",  std::string(BRK_LIBRARIES) + "/broken_hang_in_calculation" BRK_LIBRARY_SUFFIX,
        "--only",    "day-gate",
        "--timeout", "600",
        "--json",    report};
}

// The drive's folder and (on Windows) its letter, from the run's first line, once it is there.
std::vector<std::string> AwaitDrive(const std::string& out) {
    for (auto waited = 0ms; waited < 30s; waited += 20ms) {
        const std::string text = ReadWhole(out);
        const std::size_t end = text.find('\n');
        if (end != std::string::npos) {
            const std::string first = text.substr(0, end);
#if defined(_WIN32)
            const std::size_t on = first.find(", on "), to = first.find(" linked to ");
            const std::size_t mapped = first.find(" mapped to ");
            const std::size_t at = to != std::string::npos ? to + 11 : mapped + 11;
            std::string folder = first.substr(at);
            folder = folder.substr(0, folder.find(" in Wine's "));
            return {first.substr(on + 5, 2) + "\\", folder};
#else
            return {first.substr(first.find("BRACKMOOR_DRIVE_ROOT=") + 21)};
#endif
        }
        std::this_thread::sleep_for(20ms);
    }
    return {};
}

// Whether every path is gone within `patience`.
bool Gone(const std::vector<std::string>& paths, std::chrono::milliseconds patience) {
    for (auto waited = 0ms;; waited += 20ms) {
        bool any = false;
        for (const std::string& path : paths) any = any || fs::exists(path);
        if (!any) return true;
        if (waited >= patience) return false;
        std::this_thread::sleep_for(20ms);
    }
}

#if defined(_WIN32)

TEST(ContractEnd, AKilledRunLeavesNoDriveAndNoFolder) {
    fs::create_directories(standins::SystemPath(Scratch()));
    const std::string out = Scratch() + "/killed.out", report = Scratch() + "/killed.json";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE output = CreateFileA(standins::SystemPath(out).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    std::string line = "\"" + standins::SystemPath(BRK_CHECK) + "\"";
    for (const std::string& arg : HangingRun(report))
        line += " \"" + standins::SystemPath(arg) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output;
    PROCESS_INFORMATION run{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &run));
    CloseHandle(output);
    const std::vector<std::string> made = AwaitDrive(out);
    ASSERT_EQ(made.size(), 2u) << ReadWhole(out);
    EXPECT_TRUE(fs::exists(made[0])) << made[0];
    TerminateProcess(run.hProcess, 9);
    WaitForSingleObject(run.hProcess, INFINITE);
    CloseHandle(run.hProcess);
    CloseHandle(run.hThread);
    // The watcher removes them once the run's processes have gone.
    EXPECT_TRUE(Gone(made, 20s)) << made[0] << " " << made[1];
    // The report written before the first case says that the run did not complete.
    const nlohmann::json json = nlohmann::json::parse(ReadWhole(report), nullptr, false);
    EXPECT_EQ(json.value("complete", true), false) << ReadWhole(report);
}

#else

struct Ended {
    int status = 0;
    std::string out;
    std::vector<std::string> made;
};

Ended EndRun(int signal, const std::string& name) {
    fs::create_directories(Scratch());
    Ended ended;
    const std::string out = Scratch() + "/" + name + ".out";
    std::vector<std::string> args = HangingRun(Scratch() + "/" + name + ".json");
    args.insert(args.begin(), BRK_CHECK);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    fs::remove(out);  // the output of an earlier run must not pass for this one's
    const pid_t run = fork();
    if (run == 0) {
        const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
        dup2(file, 2);
        execv(BRK_CHECK, argv.data());
        _exit(127);
    }
    ended.made = AwaitDrive(out);
    kill(run, signal);
    waitpid(run, &ended.status, 0);
    ended.out = ReadWhole(out);
    return ended;
}

TEST(ContractEnd, ARunAskedToEndSaysSoLeavesNothingAndEndsAsAsked) {
    for (const auto& [signal, name] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        const Ended ended = EndRun(signal, name);
        ASSERT_EQ(ended.made.size(), 1u) << ended.out;
        EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal) << ended.out;
        EXPECT_FALSE(fs::exists(ended.made[0])) << ended.made[0];
        EXPECT_NE(ended.out.find(std::string("ended by ") + name +
                                 "\n1 case: 0 passed, 0 failed, "
                                 "0 crashed, 0 timed out, 0 skipped, 1 not run\n"),
                  std::string::npos)
            << ended.out;
        const nlohmann::json json =
            nlohmann::json::parse(ReadWhole(Scratch() + "/" + name + ".json"), nullptr, false);
        EXPECT_EQ(json.value("complete", true), false) << json.dump();
        EXPECT_EQ(json.value("ended_by", ""), name) << json.dump();
        ASSERT_TRUE(json.contains("cases")) << json.dump();
        EXPECT_EQ(json["cases"][0].value("verdict", ""), "not run") << json.dump();
    }
}

TEST(ContractEnd, AKilledRunLeavesNoFolder) {
    const Ended ended = EndRun(SIGKILL, "SIGKILL");
    ASSERT_EQ(ended.made.size(), 1u) << ended.out;
    // The watcher removes it once the run has gone.
    EXPECT_TRUE(Gone(ended.made, 20s)) << ended.made[0];
}

#endif

}  // namespace
}  // namespace bz::check
