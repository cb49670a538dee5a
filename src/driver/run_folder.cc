#include "driver/run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/county_run.h"
#include "driver/run_outputs.h"
#include "driver/run_record.h"
#include "extras/plots.h"
#include "records/error.h"

namespace dune {
namespace {

// The journal: a heading, the files one a line as named from the folder,
// and an end line written last, so that a journal cut short (the run
// stopped before its first rename) is told from a whole one.
constexpr std::string_view kJournalHeading =
    "dune-erosion: the files of a run put in place, each NAME.partial renamed to NAME\n";
constexpr std::string_view kJournalEnd = "end\n";
constexpr off_t kLargestJournal = 64 << 20;  // bytes: a county of a million plots is well within

std::string shown_folder(const std::string& dir) { return dir.empty() ? "." : dir; }

std::string reason(int error) {
  return error == ELOOP ? "a link stands in its place (not followed)" : std::strerror(error);
}

// The process id a lock file holds, or "" when it holds none.
std::string pid_in(int fd) {
  char text[32];
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return "";
  std::string pid;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pid += text[i];
  return pid;
}

[[noreturn]] void held(const std::string& dir, int fd) {
  const std::string pid = pid_in(fd);
  ::close(fd);
  throw Error(shown_folder(dir) + ": another run holds this folder" +
              (pid.empty() ? "" : " (process " + pid + ")"));
}

// What stands at the lock's place and cannot be locked stops every run of
// the folder until someone takes it away; it holds nothing a run needs.
constexpr char kRemoveIt[] = "; no run of this folder goes on while it is there: remove it";

// The lock file opened without following a link, a regular file; -1 when
// there is none (`create` false) or none can be made where nothing can be
// written (a folder that does not exist or is read-only: the run says so
// at its first file).
int open_lock_file(const std::string& path, bool create) {
  int fd = create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666) : -1;
  if (fd < 0 && (!create || errno == EEXIST)) {
    fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Another user's lock file in a shared folder locks as well read-only.
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !create) return -1;
  } else if (fd < 0 && (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS)) {
    return -1;
  }
  if (fd < 0) {
    const int error = errno;
    throw Error(path + ": cannot lock: " + reason(error) + (error == ELOOP ? kRemoveIt : ""));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Error(path + ": cannot lock: not a regular file" + kRemoveIt);
  }
  // The run writes its process id into the file: a file with another name
  // as well (a hard link planted in its place) is someone else's.
  if (st.st_nlink > 1) {
    ::close(fd);
    throw Error(path + ": cannot lock: a hard link to another file stands in its place (not written)" +
                kRemoveIt);
  }
  return fd;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(shown_folder(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string relative(const std::string& dir, const std::string& path) {
  const std::string prefix = county_file(dir, "");
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// The folders the files of a run are in, each opened once: the folder
// itself and its plots folder, this one without following a link, so that
// a rename in it never goes through a link put in its place during the run.
class OpenFolders {
 public:
  explicit OpenFolders(const std::string& dir) : dir_(dir) {}
  OpenFolders(const OpenFolders&) = delete;
  OpenFolders& operator=(const OpenFolders&) = delete;
  ~OpenFolders() {
    for (const auto& [folder, fd] : fds_) ::close(fd);
  }

  // NAME.partial renamed to NAME, `name` as from the folder; with
  // `if_there`, only when the partial file is there, a regular file (false
  // when it is not). Throws Error("PATH: cannot replace: reason").
  bool rename(const std::string& name, bool if_there = false) {
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
    const std::string file = name.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string partial = OutputSet::partial(file);
    const int fd = fd_of(folder, name);
    struct stat st;
    if (if_there && (::fstatat(fd, partial.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))) {
      return false;
    }
    if (::renameat(fd, partial.c_str(), fd, file.c_str()) != 0) fails(name, errno);
    return true;
  }

  // Every folder opened so far, synced: the renames on the disk.
  void sync() {
    for (const auto& [folder, fd] : fds_) ::fsync(fd);
  }

 private:
  int fd_of(const std::string& folder, const std::string& name) {
    const auto at = fds_.find(folder);
    if (at != fds_.end()) return at->second;
    const int fd = folder.empty()
                       ? ::open(shown_folder(dir_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                       : ::openat(fd_of("", name), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      struct stat st;
      // O_NOFOLLOW with O_DIRECTORY says ENOTDIR of a link.
      const bool link = error == ENOTDIR && ::fstatat(fd_of("", name), folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(st.st_mode);
      fails(name, link ? ELOOP : error);
    }
    fds_.emplace(folder, fd);
    return fd;
  }

  [[noreturn]] void fails(const std::string& name, int error) const {
    throw Error(county_file(dir_, name.c_str()) + ": cannot replace: " + reason(error));
  }

  const std::string& dir_;
  std::map<std::string, int> fds_;  // by folder, "" for the folder itself
};

}  // namespace

bool is_run_file(std::string_view name) {
  for (const char* f : kEightFiles) {
    if (name == f) return true;
  }
  for (const ExtraOutput& e : kExtraOutputs) {
    if (name == e.file) return true;
  }
  if (name == kRunRecordFile) return true;
  const std::string plots = std::string(kPlotsFolder) + "/";
  if (name.substr(0, plots.size()) != plots) return false;
  return is_plot_file_name(name.substr(plots.size()));
}

namespace {

// One staged file on the disk: "" or what stopped it.
std::string sync_partial(const std::string& path) {
  const std::string partial = OutputSet::partial(path);
  const int fd = ::open(partial.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return path + ": cannot replace: " + reason(errno);
  const int synced = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return synced != 0 ? partial + ": " + std::strerror(synced) : "";
}

// Every staged file on the disk before the first rename, so that a power
// cut after the renames finds the records, not empty files: one after the
// other on this thread (their writing was started as they grew and when
// they closed, so each sync waits for little, and the first commits what
// the others changed; a thread a file cost more CPU than it saved time);
// or, for a run of many files (a plot a profile), the folder's whole file
// system at once. Where files cannot be synced, the first of them in their
// order stops the run.
constexpr std::size_t kFilesSyncedOneByOne = 32;

void sync_staged(const std::string& dir, const OutputSet& outputs) {
  const std::vector<std::string>& paths = outputs.paths();
  if (paths.size() > kFilesSyncedOneByOne) {
    const int fd = ::open(shown_folder(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::syncfs(fd) == 0) {
      ::close(fd);
      return;
    }
    if (fd >= 0) ::close(fd);
  }
  for (const std::string& path : paths) {
    const std::string failure = sync_partial(path);
    if (!failure.empty()) throw Error(failure);
  }
}

void write_journal(const std::string& path, const std::vector<std::string>& names) {
  std::string text(kJournalHeading);
  for (const std::string& name : names) text += name + "\n";
  text += kJournalEnd;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw Error(path + ": cannot create: " + std::strerror(errno));
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw Error(path + ": cannot create: " + reason(errno));
  int error = 0;
  for (std::size_t done = 0; done < text.size() && error == 0;) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error != 0) {
    ::unlink(path.c_str());
    throw Error(path + ": " + std::strerror(error));
  }
}

// A file where the journal should be that this program did not write: it
// may be someone's, so it is neither read as a list of renames nor removed.
constexpr char kNotOurJournal[] =
    "not a journal of this program's; it is left as it is, and no run of this folder goes on while it "
    "is there: look at it, then move or remove it";

// The journal's text, or nothing when there is none.
bool read_journal(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return false;
  if (fd < 0) throw Error(path + ": cannot open: " + reason(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestJournal) {
    ::close(fd);
    throw Error(path + ": " + kNotOurJournal);
  }
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return true;
}

// The files a whole journal lists; nothing for one cut short.
std::vector<std::string> journal_files(const std::string& path, const std::string& text) {
  const auto not_ours = [&](long line) {
    return Error(at_line(path, line, kNotOurJournal));
  };
  if (text.compare(0, kJournalHeading.size(), kJournalHeading) != 0) throw not_ours(1);
  const bool whole = text.size() >= kJournalHeading.size() + kJournalEnd.size() &&
                     text.compare(text.size() - kJournalEnd.size(), kJournalEnd.size(), kJournalEnd) == 0;
  if (!whole) return {};
  std::vector<std::string> files;
  long line = 1;
  for (std::size_t at = kJournalHeading.size(); at < text.size() - kJournalEnd.size();) {
    ++line;
    const std::size_t end = text.find('\n', at);
    const std::string name = text.substr(at, end - at);
    if (!is_run_file(name)) throw not_ours(line);
    files.push_back(name);
    at = end + 1;
  }
  return files;
}

}  // namespace

FolderLock FolderLock::for_run(const std::string& dir) {
  const std::string path = county_file(dir, kLockFile);
  for (int attempt = 0;; ++attempt) {
    const int fd = open_lock_file(path, true);
    if (fd < 0) return FolderLock(-1, "");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) held(dir, fd);
      const int error = errno;
      ::close(fd);
      throw Error(path + ": cannot lock: " + std::strerror(error));
    }
    // The run that held the lock removes its file as it ends: a file opened
    // just before that locks nothing any more, and the lock is taken again.
    struct stat locked, there;
    if (::fstat(fd, &locked) == 0 && ::lstat(path.c_str(), &there) == 0 && locked.st_dev == there.st_dev &&
        locked.st_ino == there.st_ino) {
      // Who holds it, for a second run's message (a lock file opened
      // read-only keeps the last one).
      const std::string pid = std::to_string(::getpid()) + "\n";
      if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) ::ftruncate(fd, 0);
      return FolderLock(fd, path);
    }
    ::close(fd);
    if (attempt == 100) throw Error(path + ": cannot lock: the file keeps being replaced");
  }
}

void FolderLock::check_free(const std::string& dir) {
  const int fd = open_lock_file(county_file(dir, kLockFile), false);
  if (fd < 0) return;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) held(dir, fd);
  ::close(fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked: a run that opens it after this retries.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

void replace_files(const std::string& dir, const OutputSet& outputs) {
  outputs.require_closed();
  sync_staged(dir, outputs);
  std::vector<std::string> names;
  for (const std::string& path : outputs.paths()) names.push_back(relative(dir, path));
  const std::string journal = county_file(dir, kJournalFile);
  OpenFolders folders(dir);
  write_journal(journal, names);
  sync_folder(dir);  // the journal is there before the first rename
  for (std::size_t i = 0; i < names.size(); ++i) {
    folders.rename(names[i]);
  }
  folders.sync();
  ::unlink(journal.c_str());
}

std::string finish_replacement(const std::string& dir) {
  const std::string journal = county_file(dir, kJournalFile);
  std::string text;
  if (!read_journal(journal, text)) return "";
  const std::vector<std::string> names = journal_files(journal, text);
  std::size_t renamed = 0;
  OpenFolders folders(dir);
  for (const std::string& name : names) renamed += folders.rename(name, true) ? 1 : 0;
  folders.sync();
  ::unlink(journal.c_str());
  if (names.empty()) return "";  // stopped before its first rename: its partial files are stale
  return "a run was stopped while it put its files in place; its results are now in place (" +
         std::to_string(renamed) + " of its " + std::to_string(names.size()) +
         " files were left to rename)";
}

bool has_journal(const std::string& dir) {
  struct stat st;
  return ::lstat(county_file(dir, kJournalFile).c_str(), &st) == 0;
}

}  // namespace dune
