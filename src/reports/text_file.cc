/*
 * Collects records in memory and hands them to a C stream in large pieces. The stream pointer
 * holds the state: null once the file is closed or a write has failed, after which write and close
 * do nothing. It is cleared before an error is thrown, so the destructor cannot close the stream
 * twice.
 */
#include "reports/text_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "records/error.h"

namespace dune {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

TextFile::TextFile(std::string path, std::string name) : name_(std::move(name)) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) throw Error(name_ + ": cannot create: " + std::strerror(errno));
  // The extra quarter lets an append of up to 16384 bytes cross the 65536 limit without
  // reallocating.
  buffer_.reserve(kFlushSize + kFlushSize / 4);
}

TextFile::~TextFile() {
  if (file_ == nullptr) return;
  if (!failed_ && !buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  std::fclose(file_);
}

void TextFile::write(std::string_view records) {
  if (file_ == nullptr) return;  // closed, or failed and reported
  buffer_.append(records);
  // Tested after the append, so a flush falls between calls and does not split their records.
  if (buffer_.size() >= kFlushSize) flush();
}

void TextFile::flush() {
  if (buffer_.empty()) return;
  // Cleared so that a stale code is not reported; EIO stands in when the library sets none.
  errno = 0;
  const std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  int error = 0;
  if (written != buffer_.size()) error = errno != 0 ? errno : EIO;
  if (error == 0 && std::fflush(file_) != 0) error = errno != 0 ? errno : EIO;
  buffer_.clear();
  if (error != 0) {
    failed_ = true;
    std::fclose(file_);
    file_ = nullptr;
    throw Error(name_ + ": " + std::strerror(error));
  }
}

void TextFile::close() {
  if (file_ == nullptr) return;
  flush();
  errno = 0;
  const int result = std::fclose(file_);
  const int error = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (result != 0) {
    failed_ = true;
    throw Error(name_ + ": " + std::strerror(error));
  }
}

}  // namespace dune
