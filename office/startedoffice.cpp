#include "startedoffice.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
pid_t g_pid = 0;
std::string g_pipe;
std::string g_marker;
bool g_atExit = false;

std::string profileArgument(const std::string &profileUrl) { return "-env:UserInstallation=" + profileUrl; }

// The fields of /proc/<pid>/stat after the command name, from field 3 (the
// state) on; empty for a process that is gone.
std::vector<std::string> statFields(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    std::vector<std::string> fields;
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return fields;
    std::istringstream words(stat.substr(close + 2));
    for (std::string word; words >> word;)
        fields.push_back(word);
    return fields;
}

// Field 22: when the process started, in clock ticks since boot; with the
// pid it names one process, never a later one.
std::string startTime(pid_t pid)
{
    const std::vector<std::string> fields = statFields(pid);
    return fields.size() > 19 ? fields[19] : std::string();
}

// Field 5: the process group.
pid_t processGroup(pid_t pid)
{
    const std::vector<std::string> fields = statFields(pid);
    return fields.size() > 2 ? pid_t(std::strtol(fields[2].c_str(), nullptr, 10)) : -1;
}

bool hasArgument(pid_t pid, const std::string &argument)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0'))
        if (arg == argument)
            return true;
    return false;
}

// The processes of a group that run with the argument.
std::vector<pid_t> groupMembers(pid_t group, const std::string &argument)
{
    std::vector<pid_t> members;
    DIR *proc = opendir("/proc");
    if (!proc)
        return members;
    while (dirent *entry = readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        if (processGroup(pid_t(pid)) == group && hasArgument(pid_t(pid), argument))
            members.push_back(pid_t(pid));
    }
    closedir(proc);
    return members;
}

void writeMarker(const OfficeLaunch &launch, pid_t group)
{
    std::ofstream out(launch.marker, std::ios::trunc);
    out << "owner " << getpid() << ' ' << startTime(getpid()) << '\n'
        << "group " << group << '\n'
        << "profile " << launch.profileUrl << '\n';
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

void forget()
{
    g_pid = 0;
    g_pipe.clear();
    if (!g_marker.empty())
        std::remove(g_marker.c_str());
    g_marker.clear();
}
} // namespace

bool StartedOffice::running()
{
    if (g_pid <= 0)
        return false;
    const pid_t r = waitpid(g_pid, nullptr, WNOHANG);
    if (r == 0)
        return true;
    // It ended on its own (the operator closed it): its children may
    // linger in its group.
    kill(-g_pid, SIGKILL);
    forget();
    return false;
}

std::string StartedOffice::pipe() { return running() ? g_pipe : std::string(); }

bool StartedOffice::start(const OfficeLaunch &launch, std::string &reason)
{
    if (access(launch.program.c_str(), X_OK) != 0) {
        reason = "no office program " + launch.program;
        return false;
    }
    if (running())
        stop();

    std::vector<std::string> args{launch.program, "--invisible", "--nologo", "--nodefault", "--norestore",
                                  // The profile is ours alone; a lock left by a killed office must not stop it.
                                  "--nolockcheck", profileArgument(launch.profileUrl),
                                  "--accept=pipe,name=" + launch.pipe + ";urp;StarOffice.ComponentContext"};
    if (launch.headless)
        args.insert(args.begin() + 1, "--headless");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        reason = "fork failed";
        return false;
    }
    if (pid == 0) {
        // Own session and process group, so that stopping reaches every
        // process of the office and nothing else, and a Ctrl+C meant for
        // the program does not reach it; the launcher ends with us.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    g_pid = pid;
    g_pipe = launch.pipe;
    g_marker = launch.marker;
    writeMarker(launch, pid);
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
    forget();
}

bool StartedOffice::stopLeftOver(const std::string &marker)
{
    std::ifstream in(marker);
    if (!in)
        return false;
    std::string key, ownerStart, profileUrl;
    pid_t owner = 0, group = 0;
    in >> key >> owner >> ownerStart >> key >> group >> key >> profileUrl;
    in.close();
    if (owner > 0 && owner != getpid() && !ownerStart.empty() && startTime(owner) == ownerStart)
        return false; // the program that started it still runs and uses it
    if (owner == getpid() && running())
        return false;
    bool stopped = false;
    if (group > 1 && !profileUrl.empty()) {
        const std::string argument = profileArgument(profileUrl);
        std::vector<pid_t> members = groupMembers(group, argument);
        stopped = !members.empty();
        for (pid_t p : members)
            kill(p, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!members.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            members = groupMembers(group, argument);
        }
        for (pid_t p : members)
            kill(p, SIGKILL);
    }
    std::remove(marker.c_str());
    return stopped;
}
