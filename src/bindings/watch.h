// A run of the extension watched from Python's side: the work runs without
// the GIL on a thread of its own while the calling thread, every 10 ms and
// whenever the work says it got further, takes the GIL to report progress
// and to look for Ctrl-C. On Ctrl-C (or an error of the progress callback)
// `stop` is set, which the run's profiles see at their next profile
// (StoppableProfiles), the work is waited for, and the Python error raised.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "driver/county_in_memory.h"
#include "records/error.h"

namespace dune {

class Watch {
 public:
  std::atomic<bool> stop{false};

  // From the work, on any thread: it got further (look() soon).
  void changed() { cv_.notify_one(); }

  // Runs work() and waits for it, calling look() with the GIL held now and
  // then. Called with the GIL held; raises the Python error of Ctrl-C or of
  // look(), else what work() threw.
  template <class Work, class Look>
  void run(Work&& work, Look&& look) {
    namespace py = pybind11;
    bool done = false;
    std::exception_ptr failed;
    bool python_error = false;
    {
      py::gil_scoped_release unlocked;
      std::thread worker([&] {
        try {
          work();
        } catch (...) {
          failed = std::current_exception();
        }
        {
          std::lock_guard<std::mutex> l(m_);
          done = true;
        }
        cv_.notify_one();
      });
      std::unique_lock<std::mutex> l(m_);
      while (!done) {
        cv_.wait_for(l, std::chrono::milliseconds(10));
        if (done || python_error) continue;
        l.unlock();
        {
          py::gil_scoped_acquire gil;
          if (PyErr_CheckSignals() != 0) {
            python_error = true;
          } else {
            try {
              look();
            } catch (py::error_already_set& e) {
              e.restore();
              python_error = true;
            }
          }
        }
        if (python_error) stop = true;
        l.lock();
      }
      l.unlock();
      worker.join();
    }
    if (python_error) throw py::error_already_set();
    if (failed) std::rethrow_exception(failed);
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
};

// The profiles of another supply, until `stop` is set: then the run ends
// at its next profile, with an error.
class StoppableProfiles : public ProfileSupply {
 public:
  StoppableProfiles(ProfileSupply& profiles, const std::atomic<bool>& stop) : profiles_(profiles), stop_(stop) {}
  std::size_t size() const override { return profiles_.size(); }
  const ProfileInMemory& profile(std::size_t k) override {
    if (stop_) throw Error(std::string(kMemorySurvey) + ":" + std::to_string(k + 1) + ": the run was interrupted");
    return profiles_.profile(k);
  }

 private:
  ProfileSupply& profiles_;
  const std::atomic<bool>& stop_;
};

}  // namespace dune
