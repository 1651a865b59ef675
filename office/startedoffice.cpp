#include "startedoffice.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
pid_t g_pid = 0;
std::string g_pipe;
std::string g_profile;
bool g_atExit = false;

void cleanupProfile()
{
    if (!g_profile.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(g_profile, ignored);
        g_profile.clear();
    }
}

// Waits up to `ms` for the started process to end; true when it has.
bool reaped(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const pid_t r = waitpid(g_pid, nullptr, WNOHANG);
        if (r == g_pid || (r < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
} // namespace

bool StartedOffice::running()
{
    if (g_pid <= 0)
        return false;
    const pid_t r = waitpid(g_pid, nullptr, WNOHANG);
    if (r == 0)
        return true;
    // It ended on its own: its children may linger in its group.
    kill(-g_pid, SIGKILL);
    g_pid = 0;
    g_pipe.clear();
    cleanupProfile();
    return false;
}

std::string StartedOffice::pipe() { return running() ? g_pipe : std::string(); }

bool StartedOffice::start(const std::string &program, const std::string &pipe, std::string &reason)
{
    if (access(program.c_str(), X_OK) != 0) {
        reason = "no office program " + program;
        return false;
    }
    if (running())
        stop();
    char profileTemplate[] = "/tmp/kerbo52-office-XXXXXX";
    if (!mkdtemp(profileTemplate)) {
        reason = "no profile folder";
        return false;
    }
    g_profile = profileTemplate;

    std::vector<std::string> args{program,
                                  "--headless",
                                  "--invisible",
                                  "--nologo",
                                  "--nodefault",
                                  "--norestore",
                                  "--nolockcheck",
                                  "-env:UserInstallation=file://" + g_profile,
                                  "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        reason = "fork failed";
        cleanupProfile();
        return false;
    }
    if (pid == 0) {
        // Own session and process group, so that stopping reaches every
        // process of the office and nothing else; ends with us.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    g_pid = pid;
    g_pipe = pipe;
    if (!g_atExit) {
        g_atExit = true;
        std::atexit(&StartedOffice::stop);
    }
    return true;
}

void StartedOffice::stop()
{
    if (g_pid <= 0)
        return;
    kill(-g_pid, SIGTERM);
    if (!reaped(5000)) {
        kill(-g_pid, SIGKILL);
        reaped(2000);
    }
    // Children of the launcher may outlive it in the group.
    kill(-g_pid, SIGKILL);
    g_pid = 0;
    g_pipe.clear();
    cleanupProfile();
}
