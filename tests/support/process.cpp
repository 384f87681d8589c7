/*
 * Starts programs in a given directory and collects what they leave behind. run_process spawns a
 * program and waits for it at once, while Child forks and leaves the program running, so a test
 * can read its pipe, check whether it sleeps, and end it with wait or by destroying the object.
 * Both send standard error, and by default standard output, to the files .stdout and .stderr of
 * that directory, read them back into a ProcessResult and remove them. ScratchDir makes and
 * removes a temporary directory; InScratchDir also makes it the working directory, and restores
 * the previous one after closing the units it was given.
 */
#include "support/process.hpp"

#include "platform/units.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

// The child gets the test's environment unchanged.
extern char** environ;

namespace test_support {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& directory) {
  const auto out_path = directory / ".stdout";
  const auto err_path = directory / ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in order, so these opens happen before the chdir action; a relative directory
  // is therefore resolved from the caller's working directory, as it is for the later reads.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into argv_text's strings, so argv_text must outlive the spawn.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // The program path is used as given, because posix_spawn does not search PATH.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + program);
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  // Blocks with no time limit until the program ends.
  waitpid(pid, &wstatus, 0);

  ProcessResult result;
  // status stays -1 unless the program exited, and signal stays 0 unless a signal ended it; a
  // SIGKILL gives status -1 and signal 9.
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path& directory, const Options& options)
    : directory_(directory), output_(options.out) {
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out_path = (directory / ".stdout").string();
  const std::string err_path = (directory / ".stderr").string();
  int pipe_fds[2] = {-1, -1};
  // Both pipe and gone need a pipe. For gone the reading end is closed at once, so the child's
  // writes find no reader.
  if ((options.out == Output::pipe || options.out == Output::gone) && pipe(pipe_fds) != 0)
    throw std::runtime_error("cannot make a pipe");
  if (options.out == Output::gone) {
    close(pipe_fds[0]);
    pipe_fds[0] = -1;
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + program);
  if (pid_ == 0) {  // the child: calls safe after fork alone
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    int out = -1;
    // out stays -1 for closed and also when an open fails; in both cases descriptor 1 is then
    // closed.
    switch (options.out) {
      case Output::file:
        out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      case Output::pipe:
      case Output::gone:
        out = pipe_fds[1];
        break;
      case Output::dev_full:
        out = open("/dev/full", O_WRONLY);
        break;
      case Output::closed:
        break;
    }
    // A descriptor that already is 1 stays in place; any other is moved onto 1 and its old number
    // is closed.
    if (out >= 0 && out != 1) {
      dup2(out, 1);
      close(out);
    } else if (out < 0) {
      close(1);
    }
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err != 2) {
      dup2(err, 2);
      close(err);
    }
    // These closes come after the redirections, so closing 2 here also drops the error file opened
    // above.
    for (const int fd : options.closed) close(fd);
    if (chdir(directory.c_str()) != 0) _exit(127);
    // Ignored dispositions survive execve, so each of these five signals is set explicitly to
    // default or, when listed in options.ignored, to ignore.
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGFPE}) {
      struct sigaction action {};
      action.sa_handler = SIG_DFL;
      for (const int i : options.ignored)
        if (i == s) action.sa_handler = SIG_IGN;
      sigaction(s, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    // A blocked-signal mask also survives execve, so it is cleared for the program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  // The parent drops the write end so that reads on out_fd_ reach end of file once the child
  // exits. For gone, pipe_fds[0] is already -1, so out_fd_ stays -1.
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  out_fd_ = pipe_fds[0];
}

Child::~Child() {
  if (pid_ > 0) {
    // wait sets pid_ to -1, so only a child never waited for is killed. The waitpid keeps it from
    // remaining a zombie.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
  std::error_code ignored;
  std::filesystem::remove(directory_ / ".stdout", ignored);
  std::filesystem::remove(directory_ / ".stderr", ignored);
}

bool Child::sleeping() const {
  const std::string stat = read_file("/proc/" + std::to_string(pid_) + "/stat");
  // The command name in parentheses may itself hold ')' or spaces, so the last ')' is searched
  // for; the state letter is two characters later, as in "12 (a b) S ...". An unreadable stat
  // gives false.
  const std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'S';
}

std::string Child::read_out(std::size_t bytes) {
  std::string got;
  char chunk[4096];
  // Reads until `bytes` are taken or the writer is gone, which with the default npos means until
  // the child closes its output. EINTR is retried, and any other error stops the loop.
  while (out_fd_ >= 0 && got.size() < bytes) {
    const ssize_t n = read(out_fd_, chunk, std::min(sizeof chunk, bytes - got.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  // Everything taken is kept in out_ as well, so wait reports it.
  out_ += got;
  return got;
}

ProcessResult Child::wait() {
  // The rest of the pipe is drained before waitpid, so a child blocked on a full pipe can finish.
  if (output_ == Output::pipe) read_out();
  int wstatus = 0;
  waitpid(pid_, &wstatus, 0);
  pid_ = -1;
  ProcessResult result;
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  result.out = output_ == Output::file ? read_file(directory_ / ".stdout") : out_;
  result.err = read_file(directory_ / ".stderr");
  std::filesystem::remove(directory_ / ".stdout");
  std::filesystem::remove(directory_ / ".stderr");
  return result;
}

bool eventually(const std::function<bool()>& condition) {
  // About 10000 tries, 1 ms apart, plus the time the condition itself takes; one last check
  // follows the loop.
  for (int k = 0; k < 10000; ++k) {
    if (condition()) return true;
    usleep(1000);
  }
  return condition();
}

std::string unique_temp_path(const std::string& name) {
  // The pid keeps parallel test processes apart. The same name within one process gives the same
  // path.
  return (std::filesystem::temp_directory_path() / ("hessianpick-" + std::to_string(getpid()) + "-" + name))
      .string();
}

ScratchDir::ScratchDir() {
  std::random_device device;
  // A random number beside the pid lets several directories in one process differ.
  path_ = std::filesystem::temp_directory_path() /
          ("hessianpick-test-" + std::to_string(getpid()) + "-" + std::to_string(device()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing in a destructor.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& content) const {
  // The temporary stream truncates any existing file and is closed at the end of the statement, so
  // the content is on disk when write returns.
  std::ofstream(path_ / name, std::ios::binary) << content;
}

std::string ScratchDir::read(const std::string& name) const { return read_file(path_ / name); }

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::vector<std::string> ScratchDir::files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, hence the sort.
  std::sort(names.begin(), names.end());
  return names;
}

InScratchDir::InScratchDir(std::vector<int> units_to_close)
    : previous_(std::filesystem::current_path()), units_(std::move(units_to_close)) {
  // dir is declared before previous_, so it exists, and previous_ has captured the old working
  // directory, before the change.
  std::filesystem::current_path(dir.path());
}

InScratchDir::~InScratchDir() {
  // Units are closed while their relative file names still resolve, and before dir's destructor
  // removes the directory.
  for (int unit : units_) platform::close_unit(unit);
  std::filesystem::current_path(previous_);
}

}  // namespace test_support
