/*
 * Finds sibling programs through the running executable's own path, runs them with posix_spawn
 * with their standard streams redirected to files, and keeps the scratch files that feed them or
 * catch their output.
 */
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace bench {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  // The link names the running executable itself, so the answer depends on neither the working
  // directory nor argv[0].
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find this program's folder: " + error.message());
  return self.parent_path();
}

namespace {

// posix_spawn's file actions, released however the run ends.
class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

}  // namespace

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& input, const std::filesystem::path& output) {
  FileActions actions;
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, so it must be complete by now: a later
  // insertion could move them.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // The path is used as given, without a PATH search, and the child inherits this process's
  // environment.
  if (::posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR waits again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // An exit with 3 gives 3; a death by signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process id keeps concurrent runs apart: "a.txt" in process 42 becomes "a.txt.42".
TemporaryFile::TemporaryFile(const std::string& name, const std::string& content)
    : path_(std::filesystem::temp_directory_path() / (name + "." + std::to_string(::getpid()))) {
  std::ofstream file(path_, std::ios::binary | std::ios::trunc);
  file << content;
  // Flushing here brings a failed write to light before a program reads the file.
  if (!file.flush()) throw std::runtime_error("cannot write " + path_.string());
}

TemporaryFile::~TemporaryFile() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove(path_, ignored);
}

}  // namespace bench
