#pragma once
// Starts a loopback test server of tests/servers/ as a child process for a
// C++ test, and scripts it over its control endpoints. The server prints
// "PORT <n>" once it listens and ends when its standard input closes, which
// happens when this object goes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace quillmere::testing {

class ServerProcess {
 public:
  explicit ServerProcess(const std::string& script, std::vector<std::string> args = {}) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
    const std::string path = std::string(QUILL_SOURCE_DIR) + "/tests/servers/" + script;
    std::vector<std::string> argv_text = {"python3", path};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    stdin_ = to_child[1];
    fcntl(stdin_, F_SETFD, FD_CLOEXEC);
    if (spawned != 0) throw std::runtime_error("could not start " + script);
    FILE* out = fdopen(from_child[0], "r");
    char line[64] = {};
    const bool got = out && std::fgets(line, sizeof line, out);
    if (out) std::fclose(out);
    if (!got || std::sscanf(line, "PORT %d", &port_) != 1) throw std::runtime_error(script + " did not start");
  }
  ~ServerProcess() {
    close(stdin_);
    int status = 0;
    for (int i = 0; i < 50; ++i) {  // up to 5 s for it to end on its own
      if (waitpid(pid_, &status, WNOHANG) == pid_) return;
      usleep(100'000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }

  // POSTs `json` to /_control/<name> over a plain blocking socket (never
  // through the client under test) and gives the reply's body.
  std::string control(const std::string& name, const std::string& json = "null") const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      if (fd >= 0) close(fd);
      throw std::runtime_error("control connection failed");
    }
    const std::string request = "POST /_control/" + name + " HTTP/1.0\r\nContent-Type: application/json\r\n" +
                                "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
    for (size_t sent = 0; sent < request.size();) {
      const ssize_t n = write(fd, request.data() + sent, request.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    close(fd);
    const size_t body = reply.find("\r\n\r\n");
    if (reply.compare(0, 12, "HTTP/1.0 200") != 0 && reply.compare(0, 12, "HTTP/1.1 200") != 0) {
      throw std::runtime_error("control " + name + " failed: " + reply.substr(0, body));
    }
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace quillmere::testing
