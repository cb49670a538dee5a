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

namespace dune {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

OutputFile::OutputFile(std::string path, std::string name, Open when)
    : path_(std::move(path)), name_(std::move(name)), discard_(when == Open::Never) {
  if (discard_) return;
  buffer_.reserve(kFlushSize + kFlushSize / 4);
  if (when == Open::Now) open_file();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      file_(std::exchange(other.file_, nullptr)),
      buffer_(std::move(other.buffer_)),
      in_file_(other.in_file_),
      failed_(other.failed_),
      closed_(std::exchange(other.closed_, true)),
      discard_(other.discard_) {
  other.buffer_.clear();
}

OutputFile::~OutputFile() {
  if (file_ == nullptr) return;
  if (!failed_ && !buffer_.empty()) write_buffer();
  std::fclose(file_);
}

void OutputFile::open_file() {
  file_ = std::fopen(path_.c_str(), "w");
  if (file_ == nullptr) {
    throw Error(name_ + ": cannot create: " + std::strerror(errno));
  }
  // The records are buffered here already; unbuffered, the stream holds
  // back nothing that a failed write could leave for the close to append.
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

std::string& OutputFile::buffer() {
  if (closed_) throw std::logic_error(name_ + ": write after close");
  if (file_ == nullptr && !failed_ && !discard_) open_file();
  return buffer_;
}

int OutputFile::write_buffer() {
  errno = 0;
  std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  int error = 0;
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
  if (failed_ || file_ == nullptr) {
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

void OutputFile::close() {
  if (closed_) return;
  closed_ = true;
  if (file_ == nullptr) return;
  try {
    flush();
  } catch (...) {
    std::fclose(file_);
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
}

}  // namespace dune
