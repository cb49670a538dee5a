#include "records/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "records/error.h"
#include "records/large_pages.h"

namespace dune {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;
// A staged file's bytes are started on their way to the disk once this
// many have been handed to it since the last start.
constexpr std::size_t kWriteBehind = 256 * 1024;

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void OutputSet::created(const std::string& path) {
  if (at_.emplace(path, paths_.size()).second) {
    paths_.push_back(path);
    closed_.push_back(false);
  } else {
    // The path keeps its first index, so the rename order does not change, but it must be closed
    // once more before commit.
    closed_[at_.at(path)] = false;  // created again
  }
}

void OutputSet::closed(const std::string& path) { closed_[at_.at(path)] = true; }

bool OutputSet::holds(std::string_view path) const { return at_.count(std::string(path)) != 0; }

void OutputSet::require_closed() const {
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    if (!closed_[i]) throw std::logic_error(paths_[i] + ": put in place before it was closed");
  }
}

std::string OutputSet::kept_note() const {
  if (paths_.empty()) return "";
  std::string note;
  struct stat st;
  for (const std::string& path : paths_) {
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      note = "; the earlier results are kept";
      break;
    }
  }
  note += "; this run's records are in " + partial(paths_.front());
  if (paths_.size() > 1) note += " and the other .partial files";
  return note;
}

OutputFile::OutputFile(std::string path, std::string name, Open when, OutputSet* set)
    : path_(std::move(path)), name_(std::move(name)), set_(set), discard_(when == Open::Never) {
  if (discard_) return;
  // The extra quarter leaves room for the record that crosses the threshold, so the buffer rarely
  // has to grow.
  buffer_.reserve(kFlushSize + kFlushSize / 4);
  if (when == Open::Now) open_file();
}

OutputFile::OutputFile(IntoText into, std::string name)
    : name_(std::move(name)), set_(nullptr), text_(into.text), into_text_(true) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      set_(other.set_),
      fd_(std::exchange(other.fd_, -1)),
      text_(std::exchange(other.text_, nullptr)),
      buffer_(std::move(other.buffer_)),
      in_file_(other.in_file_),
      on_its_way_(other.on_its_way_),
      failed_(other.failed_),
      closed_(std::exchange(other.closed_, true)),
      discard_(other.discard_),
      into_text_(other.into_text_) {
  other.buffer_.clear();
}

OutputFile::~OutputFile() {
  if (into_text_) return;  // every record is in the text already
  if (text_ != nullptr) text_->append(buffer_);
  if (fd_ < 0) return;
  if (!failed_ && !buffer_.empty()) write_buffer();
  ::close(fd_);
}

void OutputFile::open_file() {
  if (set_ != nullptr && set_->memory() != nullptr) {
    text_ = &(*set_->memory())[path_];
    text_->clear();
    set_->created(path_);
    return;
  }
  if (set_ == nullptr) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) throw Error(name_ + ": cannot create: " + std::strerror(errno));
    return;
  }
  // A folder in the file's place would only be found when the run is over.
  if (is_folder(path_)) throw Error(name_ + ": cannot create: " + std::strerror(EISDIR));
  const std::string partial = OutputSet::partial(path_);
  // What stands in the partial file's place, a link included, goes (unlink
  // never follows a link); the file is then the run's own, or not at all.
  if (::unlink(partial.c_str()) != 0 && errno != ENOENT) {
    throw Error(partial + ": cannot create: " + std::strerror(errno));
  }
  fd_ = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) throw Error(name_ + ": cannot create: " + std::strerror(errno));
  set_->created(path_);
}

std::string& OutputFile::buffer() {
  if (closed_) throw std::logic_error(name_ + ": write after close");
  if (into_text_) return *text_;
  if (!is_open() && !failed_ && !discard_) open_file();
  return buffer_;
}

int OutputFile::write_buffer() {
  if (text_ != nullptr) {
    text_->append(buffer_);
    in_file_ += buffer_.size();
    return 0;
  }
  std::size_t done = 0;
  int error = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n < 0 ? errno : EIO;
      break;
    }
  }
  if (error == 0) {
    in_file_ += done;
    if (in_file_ - on_its_way_ >= kWriteBehind) send_to_disk();
    return 0;
  }
  // A disk that filled up may have taken part of a line: the file keeps
  // the whole lines only.
  if (done > 0) {
    const std::size_t line_end = buffer_.rfind('\n', done - 1);
    const std::size_t keep = in_file_ + (line_end == std::string::npos ? 0 : line_end + 1);
    struct stat st;
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd_, static_cast<off_t>(keep)) == 0) {
      in_file_ = keep;
    }
  }
  return error;
}

void OutputFile::send_to_disk() {
  if (set_ == nullptr || in_file_ <= on_its_way_) return;
  // Only started: what fails shows in the sync before the file takes its place.
  ::sync_file_range(fd_, static_cast<off_t>(on_its_way_), static_cast<off_t>(in_file_ - on_its_way_),
                    SYNC_FILE_RANGE_WRITE);
  on_its_way_ = in_file_;
}

void OutputFile::record_done() {
  if (buffer_.size() >= kFlushSize) flush();
}

void OutputFile::flush() {
  if (failed_ || !is_open()) {
    buffer_.clear();
    return;
  }
  if (buffer_.empty()) return;
  const int error = write_buffer();
  buffer_.clear();
  if (error != 0) {
    failed_ = true;
    throw Error(name_ + ": " + std::strerror(error));
  }
}

void OutputFile::expect_growth(double factor) {
  // Written as a negation so that a NaN factor also returns here.
  if (text_ == nullptr || !(factor > 1.0)) return;
  const double held = static_cast<double>(text_->size() + buffer_.size());
  text_->reserve(static_cast<std::size_t>(held * factor));
  prefer_large_pages(text_->data(), text_->capacity());
}

void OutputFile::close() {
  if (closed_) return;
  closed_ = true;
  if (into_text_) return;
  if (text_ != nullptr) {
    flush();
    text_ = nullptr;
    set_->closed(path_);
    return;
  }
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  // The tail on its way too, so that the sync before the file takes its
  // place waits for the disk only.
  send_to_disk();
  int error = 0;
  if (::close(fd_) != 0 && errno != EINTR) error = errno;
  fd_ = -1;
  if (error != 0 && !failed_) {
    failed_ = true;
    throw Error(name_ + ": " + std::strerror(error));
  }
  if (set_ != nullptr && !failed_) set_->closed(path_);
}

}  // namespace dune
