#include "PrivatePulse.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Environment.h"

namespace zorvel::testing {
namespace {

using std::chrono_literals::operator""ms;

// The caller's environment with the server's folders in place of the user's.
std::vector<std::string> ServerEnvironment(const std::string& folder) {
    return EnvironmentWith(
        {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
         "PULSE_RUNTIME_PATH=" + folder + "/runtime", "PULSE_STATE_PATH=" + folder + "/state"});
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    auto args = Pointers(argv);
    auto envp = Pointers(env);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error(std::string("cannot start pulseaudio: ") + std::strerror(failed));
    }
    return pid;
}

}  // namespace

PrivatePulse::PrivatePulse(const std::string& sinkName)
    : folder_("zorvel-pulse"), sinkName_(sinkName) {
    const std::string socket = Folder() + "/native";
    address_ = "unix:" + socket;
    server_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--disable-shm=yes", "--no-cpu-limit=yes", "-L",
                     "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                     "module-null-sink sink_name=" + sinkName_},
                    ServerEnvironment(Folder()), Folder() + "/server.log");
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
        if (Ended(25ms)) {
            server_ = -1;
            break;
        }
    }
    if (server_ < 0 || !std::filesystem::exists(socket)) {
        const std::string log = ServerLog();
        Shutdown();
        throw std::runtime_error("the private PulseAudio server did not start: " + log);
    }
}

PrivatePulse::~PrivatePulse() {
    Shutdown();
}

void PrivatePulse::Shutdown() {
    if (server_ > 0) {
        kill(server_, SIGTERM);
        kill(server_, SIGCONT);  // a frozen server acts on SIGTERM only once it runs
        if (!Ended(3000ms)) {
            kill(server_, SIGKILL);
            waitpid(server_, nullptr, 0);
        }
        server_ = -1;
    }
}

bool PrivatePulse::Ended(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(server_, nullptr, WNOHANG) != server_) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

int PrivatePulse::PlayingStreams() const {
    const std::string command = "pactl --server='" + address_ + "' list short sink-inputs";
    FILE* pactl = popen(command.c_str(), "r");
    if (pactl == nullptr) {
        return -1;
    }
    int lines = 0;
    for (int c = std::fgetc(pactl); c != EOF; c = std::fgetc(pactl)) {
        lines += c == '\n' ? 1 : 0;
    }
    return pclose(pactl) == 0 ? lines : -1;
}

void PrivatePulse::Freeze() {
    kill(server_, SIGSTOP);
    // The signal is sent, not yet acted on: wait until the kernel shows the server stopped.
    for (int i = 0; i < 100 && !Stopped(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
}

bool PrivatePulse::Stopped() const {
    std::ifstream stat("/proc/" + std::to_string(server_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ...": the name may hold spaces, the state follows its ')'.
    const auto name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'T';
}

void PrivatePulse::Thaw() {
    kill(server_, SIGCONT);
}

std::string PrivatePulse::ServerLog() const {
    std::ifstream in(Folder() + "/server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zorvel::testing
