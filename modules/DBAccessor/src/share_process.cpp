#include "share_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {
// Output is taken in pieces of at most 63 characters, as fgets reads them.
constexpr int kPieceSize = 64;

std::string readAll(FILE* stream) {
    std::string text;
    char piece[kPieceSize];
    while (std::fgets(piece, sizeof piece, stream)) text += piece;
    return text;
}
}  // namespace

int share_popenRead(const char* command, char* buffer, size_t size) {
    if (!command || !buffer || size == 0) return 0;
    size_t length = strnlen(buffer, size);
    if (length == size) return 0;  // no terminator within size: nothing to append to
    FILE* pipe = popen(command, "r");
    if (!pipe) return 0;
    char piece[kPieceSize];
    while (std::fgets(piece, sizeof piece, pipe)) {
        const size_t pieceLength = std::strlen(piece);
        if (length + pieceLength >= size) break;
        std::memcpy(buffer + length, piece, pieceLength + 1);
        length += pieceLength;
    }
    const int status = pclose(pipe);
    return status == 0 ? static_cast<int>(length) : 0;
}

std::string share_runCommand(const char* command, int* status) {
    if (!command) return {};
    FILE* pipe = popen(command, "r");
    if (!pipe) return {};
    std::string text = readAll(pipe);
    const int result = pclose(pipe);
    if (status) *status = result;
    return text;
}

std::string share_runCommand(const char* command) { return share_runCommand(command, nullptr); }

std::string share_runArgv(const std::vector<std::string>& argv, int* status) {
    if (argv.empty()) return {};
    // A named program that cannot be run is refused here: not every spawn implementation
    // reports a failed exec to the parent (under emulation the child just exits 127).
    if (argv[0].find('/') != std::string::npos && access(argv[0].c_str(), X_OK) != 0) return {};
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return {};
    }
    FILE* output = fdopen(ends[0], "r");
    std::string text;
    if (output) {
        text = readAll(output);
        std::fclose(output);
    } else {
        close(ends[0]);
    }
    int result = 0;
    while (waitpid(child, &result, 0) < 0 && errno == EINTR) {
    }
    if (status) *status = result;
    return text;
}

bool share_pingArgv(const char* host, std::vector<std::string>* argv) {
    if (!argv) return false;
    argv->clear();
    if (!host || host[0] == '\0' || host[0] == '-') return false;
    *argv = {"ping", "-c", "1", "-W", "1", host};
    return true;
}

bool share_ping(const char* host) {
    std::vector<std::string> argv;
    if (!share_pingArgv(host, &argv)) return false;
    return share_runArgv(argv, nullptr).find("ttl=") != std::string::npos;
}

// Matches what the pattern "(\S+)\s+(device|offline)\n" finds, searched left to right: a run of
// non-blank characters (taken whole, as the blanks that must follow it force), a run of blanks
// (line feeds included), the state word and a line feed.
std::vector<std::string> share_parseAdbDevices(const std::string& listing) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::vector<std::string> serials;
    const size_t size = listing.size();
    size_t at = 0;
    while (at < size) {
        if (isBlank(listing[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < size && !isBlank(listing[end])) ++end;
        size_t word = end;
        while (word < size && isBlank(listing[word])) ++word;
        bool matched = false;
        if (word > end) {
            for (const char* state : {"device\n", "offline\n"}) {
                if (listing.compare(word, std::strlen(state), state) == 0) {
                    serials.push_back(listing.substr(at, end - at));
                    at = word + std::strlen(state);
                    matched = true;
                    break;
                }
            }
        }
        if (!matched) at = end;
    }
    return serials;
}

std::vector<std::string> share_adbDevices() {
    return share_parseAdbDevices(share_runArgv({"adb", "devices"}, nullptr));
}
