/*
 * Gathers records in a buffer and passes them on in large pieces, to a .partial file on disk or to
 * a string in the set's memory. Building a record opens the target if that was put off, and
 * finishing one flushes once the buffer is large. A failed write marks the file as failed for
 * good: later records are dropped and the close is not reported to the set. The set's commit
 * renames only after it has seen every created file closed, so such a failure leaves the earlier
 * results in place.
 */
#include "records/output_file.h"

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

void OutputSet::commit() {
  // All files are checked before the first rename, so one left open stops the commit with nothing
  // replaced.
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    if (!closed_[i]) throw std::logic_error(paths_[i] + ": commit before close");
  }
  if (memory_ != nullptr) return;
  for (const std::string& path : paths_) {
    if (std::rename(partial(path).c_str(), path.c_str()) != 0) {
      throw Error(path + ": cannot replace: " + std::strerror(errno));
    }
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

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      set_(other.set_),
      file_(std::exchange(other.file_, nullptr)),
      text_(std::exchange(other.text_, nullptr)),
      buffer_(std::move(other.buffer_)),
      in_file_(other.in_file_),
      failed_(other.failed_),
      closed_(std::exchange(other.closed_, true)),
      discard_(other.discard_) {
  // A moved-from string may still hold text. With its handles null and closed_ true, the source
  // writes nothing when destroyed, and its buffer() throws.
  other.buffer_.clear();
}

OutputFile::~OutputFile() {
  if (text_ != nullptr) text_->append(buffer_);
  if (file_ == nullptr) return;
  if (!failed_ && !buffer_.empty()) write_buffer();
  std::fclose(file_);
}

void OutputFile::open_file() {
  if (set_ != nullptr && set_->memory() != nullptr) {
    text_ = &(*set_->memory())[path_];
    text_->clear();
    set_->created(path_);
    return;
  }
  // A folder in the file's place would only be found when the run is over.
  if (set_ != nullptr && is_folder(path_)) {
    throw Error(name_ + ": cannot create: " + std::strerror(EISDIR));
  }
  file_ = std::fopen((set_ != nullptr ? OutputSet::partial(path_) : path_).c_str(), "w");
  if (file_ == nullptr) {
    throw Error(name_ + ": cannot create: " + std::strerror(errno));
  }
  if (set_ != nullptr) set_->created(path_);
  // The records are buffered here already; unbuffered, the stream holds
  // back nothing that a failed write could leave for the close to append.
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

std::string& OutputFile::buffer() {
  if (closed_) throw std::logic_error(name_ + ": write after close");
  // A failed or discarded file is not opened here. Its records are still built, and flush() clears
  // them.
  if (!is_open() && !failed_ && !discard_) open_file();
  return buffer_;
}

int OutputFile::write_buffer() {
  if (text_ != nullptr) {
    text_->append(buffer_);
    in_file_ += buffer_.size();
    return 0;
  }
  errno = 0;
  std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  int error = 0;
  // A short write may leave errno at 0. EIO then stands in, because a return of 0 means success to
  // the callers.
  if (written != buffer_.size()) error = errno != 0 ? errno : EIO;
  if (error == 0 && std::fflush(file_) != 0) error = errno != 0 ? errno : EIO;
  if (error == 0) {
    in_file_ += buffer_.size();
    return 0;
  }
  // A disk that filled up may have taken part of a line: the file keeps
  // the whole lines only.
  struct stat st;
  const int fd = fileno(file_);
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uintmax_t>(st.st_size) > in_file_) {
    // With in_file_ 100, a buffer "ab\ncd\n" and a file that reached 104 bytes, reached is 4, the
    // last line end among those bytes is at 2, and the file is cut to 103. Without a line end it
    // goes back to 100. The buffer must not be empty here, which both callers check.
    const std::size_t reached =
        std::min(static_cast<std::size_t>(st.st_size) - in_file_, buffer_.size());
    const std::size_t line_end = buffer_.rfind('\n', reached - 1);
    const std::size_t keep = in_file_ + (line_end == std::string::npos ? 0 : line_end + 1);
    if (ftruncate(fd, static_cast<off_t>(keep)) == 0) in_file_ = keep;
  }
  return error;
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
  // Set before anything can throw, so a second close() after a failure does nothing.
  closed_ = true;
  if (text_ != nullptr) {
    flush();
    text_ = nullptr;
    set_->closed(path_);
    return;
  }
  if (file_ == nullptr) return;
  try {
    flush();
  } catch (...) {
    std::fclose(file_);
    // Cleared so that the destructor does not close the stream a second time.
    file_ = nullptr;
    throw;
  }
  errno = 0;
  const int result = std::fclose(file_);
  const int error = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (result != 0 && !failed_) {
    failed_ = true;
    throw Error(name_ + ": " + std::strerror(error));
  }
  if (set_ != nullptr && !failed_) set_->closed(path_);
}

}  // namespace dune
