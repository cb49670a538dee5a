// The model as a Python extension, _dune_erosion: a county read from its
// folder into plain values, and a county of plain values run in memory.
// The Python package dune_erosion (python/dune_erosion) builds on these two
// calls; every check, every record and every number is the program's own.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bindings/watch.h"
#include "driver/chunked_run.h"
#include "driver/county_in_memory.h"
#include "driver/county_run.h"
#include "driver/option_table.h"
#include "driver/pipeline.h"
#include "driver/run_outputs.h"
#include "results/flags.h"
#include "driver/scenario.h"
#include "extras/result_columns.h"
#include "records/error.h"
#include "records/format.h"
#include "records/large_pages.h"
#include "records/text.h"
#include "records/program.h"

namespace py = pybind11;

namespace dune {
namespace {

using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

Floats floats(const std::vector<float>& v) {
  Floats a(static_cast<py::ssize_t>(v.size()));
  std::copy(v.begin(), v.end(), a.mutable_data());
  return a;
}

template <class Table>
std::vector<float> first(const Table& t, int n) {
  std::vector<float> v;
  for (int i = 1; i <= n; ++i) v.push_back(static_cast<float>(t(i)));
  return v;
}

std::vector<float> values_of(const Floats& a) { return std::vector<float>(a.data(), a.data() + a.size()); }

// A file held in memory as bytes, copied into large pages where it fills some.
py::bytes file_bytes(const std::string& text) {
  PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<py::ssize_t>(text.size()));
  if (bytes == nullptr) throw py::error_already_set();
  char* into = PyBytes_AS_STRING(bytes);
  prefer_large_pages(into, text.size());
  std::copy(text.begin(), text.end(), into);
  return py::reinterpret_steal<py::bytes>(bytes);
}

// A text field of the records as bytes, blanks that pad it on the right left out.
py::bytes text(const std::string& s) { return py::bytes(std::string(without_trailing_blanks(s))); }

// A text field of `width` bytes: padded with blanks; an error when longer.
std::string field(const std::string& s, std::size_t width, const char* what) {
  if (s.size() > width) {
    throw py::value_error(std::string(what) + " '" + s + "' is longer than its " + std::to_string(width) +
                          " characters");
  }
  return s + std::string(width - s.size(), ' ');
}

// A numpy array that owns the values of `v`, moved from it: no copy.
template <class T>
py::array owned(std::vector<T>&& v, py::dtype dtype = py::dtype::of<T>()) {
  auto* held = new std::vector<T>(std::move(v));
  py::capsule free(held, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array(dtype, {static_cast<py::ssize_t>(held->size())}, {static_cast<py::ssize_t>(sizeof(T))},
                   held->data(), free);
}

// A text of the results as the tables write it (records/text.h): its UTF-8
// as it stands, each other byte read as Latin-1.
py::str shown_text(const std::string& s) { return py::str(text_for_files(s)); }

py::dict county_values(CountyInMemory& c) {
  const StormParameters& p = c.parameters;
  py::dict d;
  d["titles"] = py::make_tuple(text(p.TITLE1), text(p.TITLE2));
  d["A"] = p.A;
  d["K"] = p.K;
  d["XMD"] = p.XMD;
  d["EFACT"] = p.efact;
  d["IAFIT"] = p.IAFIT;
  d["HBW"] = p.HBW;
  d["DT"] = p.DT;
  d["SPARE"] = p.SPARE;
  d["surge"] = floats(first(p.SURGE, p.NSURGE));
  std::vector<int> bounds;
  for (int J = 1; J <= p.NHYD + 1; ++J) bounds.push_back(p.ITAB(J));
  d["bounds"] = bounds;
  py::list hydrographs;
  for (int J = 1; J <= p.NHYD; ++J) hydrographs.append(floats(first(p.HYD(J), p.NH(J))));
  d["hydrographs"] = hydrographs;
  d["factor_elevations"] = floats(first(c.factors.EFKEY, c.factors.NEFACT));
  d["factors"] = floats(first(c.factors.EFVAL, c.factors.NEFACT));
  // A flat tuple a profile, its points copied into arrays numpy owns and
  // let go of at once: the values of a county of 100,000 profiles are not
  // held twice (the arrays take the room each profile's vectors leave), nor
  // kept as vectors behind capsules, 18 MiB more; nor their headers in
  // objects Python would have to make again.
  py::list profiles;
  // The texts a survey repeats (its dates, the texts of line 2) made once.
  std::unordered_map<std::string, py::bytes> texts;
  const auto repeated = [&](const std::string& s) {
    auto [at, made] = texts.try_emplace(s);
    if (made) at->second = text(s);
    return at->second;
  };
  for (ProfileInMemory& m : c.profiles) {
    const ProfileHeader& h = m.header;
    Floats x = floats(m.x), z = floats(m.z);
    std::vector<float>().swap(m.x);
    std::vector<float>().swap(m.z);
    // The texts as bytes: the package reads them as the tables do and
    // writes them back as they were.
    profiles.append(py::make_tuple(text(h.RNG), std::move(x), std::move(z), repeated(h.text2), h.number, h.real1,
                                   h.real2, h.real3, repeated(h.text3), repeated(h.text4), repeated(h.text5)));
  }
  d["profiles"] = profiles;
  return d;
}

// A list given for a table, within the table's capacity.
void check_size(const std::string& list, std::string_view what, std::size_t size, int most) {
  if (size > static_cast<std::size_t>(most)) {
    throw py::value_error(list + ": " + beyond_capacity(what, static_cast<long long>(size), most));
  }
}

// The county's parameters and erosion factors; its profiles are taken by a
// PythonProfiles.
CountyInMemory county_of(const py::dict& d) {
  CountyInMemory c;
  StormParameters& p = c.parameters;
  const py::tuple titles = d["titles"];
  p.TITLE1 = field(titles[0].cast<std::string>(), 25, "the first title");
  p.TITLE2 = field(titles[1].cast<std::string>(), 25, "the second title");
  p.A = d["A"].cast<float>();
  p.K = d["K"].cast<float>();
  p.XMD = d["XMD"].cast<float>();
  p.efact = d["EFACT"].cast<float>();
  p.IAFIT = d["IAFIT"].cast<std::int32_t>();
  p.HBW = d["HBW"].cast<float>();
  p.DT = d["DT"].cast<float>();
  p.SPARE = d["SPARE"].cast<float>();
  const std::vector<float> surge = values_of(d["surge"].cast<Floats>());
  const std::vector<int> bounds = d["bounds"].cast<std::vector<int>>();
  const std::vector<Floats> hydrographs = d["hydrographs"].cast<std::vector<Floats>>();
  check_size("surge", "the count of peak storm tides", surge.size(), StormParameters::kRanges);
  check_size("hydrographs", "the count of range groups", hydrographs.size(), StormParameters::kGroups);
  if (bounds.size() != hydrographs.size() + 1) {
    throw py::value_error("bounds: " + std::to_string(hydrographs.size()) + " hydrographs need " +
                          std::to_string(hydrographs.size() + 1) + " group bounds, found " +
                          std::to_string(bounds.size()));
  }
  p.NSURGE = static_cast<std::int32_t>(surge.size());
  for (std::size_t i = 0; i < surge.size(); ++i) p.SURGE(static_cast<int>(i) + 1) = surge[i];
  p.NHYD = static_cast<std::int32_t>(hydrographs.size());
  for (std::size_t J = 0; J < bounds.size(); ++J) p.ITAB(static_cast<int>(J) + 1) = bounds[J];
  for (std::size_t J = 0; J < hydrographs.size(); ++J) {
    const std::vector<float> hyd = values_of(hydrographs[J]);
    check_size("hydrograph " + std::to_string(J + 1), "the ordinate count", hyd.size(), StormParameters::kOrdinates);
    p.NH(static_cast<int>(J) + 1) = static_cast<std::int32_t>(hyd.size());
    for (std::size_t I = 0; I < hyd.size(); ++I) p.HYD(static_cast<int>(J) + 1)(static_cast<int>(I) + 1) = hyd[I];
  }
  const std::vector<float> keys = values_of(d["factor_elevations"].cast<Floats>());
  const std::vector<float> factors = values_of(d["factors"].cast<Floats>());
  if (keys.size() != factors.size()) {
    throw py::value_error("erosion factors: " + std::to_string(keys.size()) + " elevations and " +
                          std::to_string(factors.size()) + " factors; as many of each");
  }
  check_size("erosion factors", "the row count", keys.size(), ErosionFactorTable::kRows);
  c.factors.NEFACT = static_cast<std::int32_t>(keys.size());
  for (std::size_t J = 0; J < keys.size(); ++J) {
    c.factors.EFKEY(static_cast<int>(J) + 1) = keys[J];
    c.factors.EFVAL(static_cast<int>(J) + 1) = factors[J];
  }
  return c;
}

// A county held for later runs of the same values (the files made when asked
// for): its parameters and erosion factors, each profile's header, and its
// points where Python holds them, the county's own arrays and not a copy,
// with a digest of each profile's points as the run took them, so that a
// later run can tell that they were changed in place since. Made and
// destroyed with the interpreter's lock held; a run reads it without.
class HeldCounty {
 public:
  HeldCounty(CountyInMemory county, std::size_t profiles) : county_(std::move(county)), profiles_(profiles) {}

  const CountyInMemory& county() const { return county_; }
  std::size_t size() const { return profiles_.size(); }

  // Profile k as the run took it, its points the arrays x and z.
  void keep(std::size_t k, const ProfileHeader& h, Floats x, Floats z) {
    Held& held = profiles_[k];
    const std::string* texts[] = {&h.RNG, &h.text2, &h.text3, &h.text4, &h.text5};
    for (std::size_t i = 0; i < kTexts; ++i) {
      std::fill(held.texts[i], held.texts[i] + kText, ' ');
      texts[i]->copy(held.texts[i], kText);
    }
    held.number = h.number;
    held.real1 = h.real1;
    held.real2 = h.real2;
    held.real3 = h.real3;
    held.digest = digest(x, z);
    held.x = std::move(x);
    held.z = std::move(z);
  }

  // Profile k into `m`, as the run took it.
  void make(std::size_t k, ProfileInMemory& m) const {
    const Held& held = profiles_[k];
    ProfileHeader& h = m.header;
    std::string* texts[] = {&h.RNG, &h.text2, &h.text3, &h.text4, &h.text5};
    for (std::size_t i = 0; i < kTexts; ++i) texts[i]->assign(held.texts[i], kText);
    h.number = held.number;
    h.real1 = held.real1;
    h.real2 = held.real2;
    h.real3 = held.real3;
    m.x.assign(held.x.data(), held.x.data() + held.x.size());
    m.z.assign(held.z.data(), held.z.data() + held.z.size());
  }

  // The first points of each profile as the run took them, end to end:
  // offsets[k + 1] - offsets[k] of profile k (the offsets of a run's
  // points counted only).
  ProfilePoints first_points(const std::vector<std::int64_t>& offsets) const {
    if (offsets.size() != profiles_.size() + 1) throw py::value_error("the offsets are not those of the county held");
    ProfilePoints p;
    p.x.reserve(static_cast<std::size_t>(offsets.back()));
    p.z.reserve(static_cast<std::size_t>(offsets.back()));
    for (std::size_t k = 0; k < profiles_.size(); ++k) {
      const Held& held = profiles_[k];
      const std::int64_t n = offsets[k + 1] - offsets[k];
      if (n < 0 || n > held.x.size()) throw py::value_error("the offsets are not those of the county held");
      p.add(static_cast<int>(n), [&](int I) { return std::pair(held.x.data()[I - 1], held.z.data()[I - 1]); });
    }
    return p;
  }

  // The place (from 0) of the first profile whose points are no longer
  // those the run took, or -1 when none was changed.
  long changed() const {
    for (std::size_t k = 0; k < profiles_.size(); ++k) {
      if (digest(profiles_[k].x, profiles_[k].z) != profiles_[k].digest) return static_cast<long>(k);
    }
    return -1;
  }

 private:
  static std::size_t digest(const Floats& x, const Floats& z) {
    const auto bytes = [](const Floats& a) {
      return std::string_view(reinterpret_cast<const char*>(a.data()), static_cast<std::size_t>(a.size()) * sizeof(float));
    };
    const std::hash<std::string_view> hash;
    return hash(bytes(x)) * 0x9E3779B97F4A7C15ull ^ hash(bytes(z));
  }

  // The header's texts (RNG, text2, text3, text4, text5), each its field of
  // 8 blank-padded bytes: a profile is held in 88 bytes, its header in a
  // ProfileHeader in 192.
  static constexpr std::size_t kTexts = 5, kText = 8;
  struct Held {
    char texts[kTexts][kText];
    std::int32_t number = 0;
    float real1 = 0.0f, real2 = 0.0f, real3 = 0.0f;
    std::size_t digest = 0;
    Floats x, z;
  };

  CountyInMemory county_;  // its list of profiles empty: they are held here
  std::vector<Held> profiles_;
};

// The profiles of a county in Python, each made into the model's values only
// as the run comes to it, on the run's reading thread: `take(k, profile)`
// checks profile k and gives its values (_profile_values of the package).
// They are made a batch at a time under the interpreter's lock, which the
// rest of the run does without.
class PythonProfiles : public ProfileSupply {
 public:
  // Made and destroyed with the interpreter's lock held.
  // With `keep`, each profile is also held there as it is taken.
  PythonProfiles(py::list profiles, py::function take, HeldCounty* keep = nullptr)
      : profiles_(std::move(profiles)), take_(std::move(take)), size_(profiles_.size()), keep_(keep) {}
  std::size_t size() const override { return size_; }

  const ProfileInMemory& profile(std::size_t k) override {
    if (k < batch_->first || k >= batch_->first + batch_->made) take_batch(k);
    if (k == batch_->first + batch_->made) throw Refused(k);  // what take() raised is raised again by refuse_rest()
    return batch_->profiles[k - batch_->first];
  }

  ~PythonProfiles() { settle(); }
  PythonProfiles(const PythonProfiles&) = delete;
  PythonProfiles& operator=(const PythonProfiles&) = delete;

  // From now on, while the run takes a batch, the next is made on a thread
  // of its own: the making, in Python, is most of the reading's time, and
  // the reading sets the pace of a run in chunks.
  void read_ahead() { read_ahead_ = true; }

  // With the lock held: every profile, into `all`; what take() raises is raised.
  void make_all(std::vector<ProfileInMemory>& all) {
    all.resize(size_);
    for (std::size_t k = 0; k < size_; ++k) make(k, all[k]);
  }

  // With the lock held, after a run that failed: every profile the run had
  // not made is made, so that a value that cannot be taken is refused with
  // the package's own error wherever it stands in the county, as before
  // any run; the run's own error stands when every value can be taken.
  void refuse_rest() {
    settle();
    ProfileInMemory scratch;
    for (std::size_t k = checked_; k < size_; ++k) make(k, scratch);
  }

 private:
  // Thrown into the run where a profile cannot be made. Its message stands
  // only if making the profile again succeeds (an error of the moment).
  class Refused : public Error {
   public:
    explicit Refused(std::size_t k)
        : Error(std::string(kMemorySurvey) + ":" + std::to_string(k + 1) + ": the profile could not be taken") {}
  };

  // Each taking of the lock may wait out another Python thread's turn (the
  // interpreter's switch interval, 5 ms): batches of 32 made a run beside a
  // busy thread six times slower. The interpreter still hands the lock on
  // within a batch as it runs take(); 1,024 profiles of a few hundred
  // points are a few MiB whatever the size of the county.
  static constexpr std::size_t kBatch = 1024;

  // With the lock held: the batch being made ahead, made (the lock let go
  // meanwhile, for the thread making it).
  void settle() {
    if (!ahead_.valid()) return;
    py::gil_scoped_release unlocked;
    ahead_.wait();
  }

  // Profiles first, first + 1, ... as far as made: up to kBatch, up to the
  // first that cannot be made.
  struct Batch {
    std::vector<ProfileInMemory> profiles;
    std::size_t first = 0, made = 0;
  };

  // The batch of profile k: the one made ahead where it starts there, else
  // made now; then the next is made ahead, where asked for.
  void take_batch(std::size_t k) {
    if (ahead_.valid()) {
      ahead_.wait();  // one batch is made at a time, in order
      ahead_ = {};
      if (next_->first == k && (next_->made > 0 || k == size_)) std::swap(batch_, next_);
    }
    if (batch_->first != k || (batch_->made == 0 && k < size_)) make_batch(k, *batch_);
    const std::size_t after = batch_->first + batch_->made;
    if (read_ahead_ && batch_->made == kBatch && after < size_) {
      ahead_ = std::async(std::launch::async, [this, after] { make_batch(after, *next_); });
    }
  }

  // Profiles k, k + 1, ... into `b`, up to the first that cannot be made.
  void make_batch(std::size_t k, Batch& b) {
    py::gil_scoped_acquire gil;
    if (b.profiles.size() < kBatch) b.profiles.resize(kBatch);
    b.first = k;
    b.made = 0;
    try {
      for (; b.made < kBatch && k + b.made < size_; ++b.made) make(k + b.made, b.profiles[b.made]);
    } catch (const py::error_already_set&) {
    } catch (const py::builtin_exception&) {
    }
  }

  void make(std::size_t k, ProfileInMemory& m) {
    const py::tuple t = take_(k, profiles_[k]);
    ProfileHeader& h = m.header;
    h.RNG = field(t[0].cast<std::string>(), 8, "the range name");
    Floats x = t[1].cast<Floats>(), z = t[2].cast<Floats>();
    m.x.assign(x.data(), x.data() + x.size());
    m.z.assign(z.data(), z.data() + z.size());
    h.text2 = field(t[3].cast<std::string>(), 8, "the date");
    h.number = t[4].cast<std::int32_t>();
    h.real1 = t[5].cast<float>();
    h.real2 = t[6].cast<float>();
    h.real3 = t[7].cast<float>();
    h.text3 = field(t[8].cast<std::string>(), 8, "text3");
    h.text4 = field(t[9].cast<std::string>(), 8, "text4");
    h.text5 = field(t[10].cast<std::string>(), 8, "text5");
    if (keep_ != nullptr) keep_->keep(k, h, std::move(x), std::move(z));
    if (k == checked_) ++checked_;
  }

  py::list profiles_;
  py::function take_;
  const std::size_t size_;
  std::unique_ptr<Batch> batch_ = std::make_unique<Batch>();  // the batch being taken
  std::unique_ptr<Batch> next_ = std::make_unique<Batch>();   // the one made ahead
  bool read_ahead_ = false;
  std::future<void> ahead_;   // the making of next_, while it goes on
  std::size_t checked_ = 0;  // profiles 0 .. checked_ - 1 could all be made
  HeldCounty* keep_;
};

// The profiles of a held county, for a later run.
class HeldProfiles : public ProfileSupply {
 public:
  explicit HeldProfiles(const HeldCounty& held) : held_(held) {}
  std::size_t size() const override { return held_.size(); }
  const ProfileInMemory& profile(std::size_t k) override {
    held_.make(k, made_);
    return made_;
  }

 private:
  const HeldCounty& held_;
  ProfileInMemory made_;
};

constexpr const char* kind_name(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Text: return "text";
    case ColumnKind::Integer: return "integer";
    case ColumnKind::Real: return "real";
    case ColumnKind::Flag: return "flag";
  }
  return "";
}

// A table as a list of (name, kind, values, texts, units, meaning): values an
// int32, float32 or bool array, or for a text column the int32 codes of its
// rows into `texts`, the list of its distinct texts (None for the others).
py::list table_values(ColumnTable& table) {
  py::list columns;
  for (ColumnTable::Column& c : table.columns()) {
    py::object values, texts = py::none();
    switch (c.spec->kind) {
      case ColumnKind::Text: {
        py::list distinct;
        for (const std::string& t : c.texts) distinct.append(shown_text(t));
        texts = distinct;
        values = owned(std::move(c.integers));
        break;
      }
      case ColumnKind::Integer: values = owned(std::move(c.integers)); break;
      case ColumnKind::Real: values = owned(std::move(c.reals)); break;
      case ColumnKind::Flag: values = owned(std::move(c.flags), py::dtype("bool")); break;
    }
    columns.append(py::make_tuple(c.spec->name, kind_name(c.spec->kind), values, texts, c.spec->units,
                                  c.spec->meaning));
  }
  return columns;
}

py::tuple points_values(ProfilePoints& p) {
  return py::make_tuple(owned(std::move(p.x)), owned(std::move(p.z)), owned(std::move(p.offsets)));
}

py::dict columns_values(ResultColumns& c) {
  py::dict d;
  d["profiles"] = table_values(c.profiles);
  d["contours"] = table_values(c.contours);
  d["surveyed"] = points_values(c.surveyed);
  d["initial"] = points_values(c.initial);
  d["eroded"] = points_values(c.eroded);
  d["contour_offsets"] = owned(std::move(c.contour_offsets));
  return d;
}

// The lines of `messages` without the program's name.
std::vector<std::string> message_lines(const std::string& messages) {
  std::vector<std::string> lines;
  const std::string prefix = message_start();
  for (std::size_t at = 0; at < messages.size();) {
    std::size_t end = messages.find('\n', at);
    if (end == std::string::npos) end = messages.size();
    std::string line = messages.substr(at, end - at);
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

py::dict outcome_values(const CountyOutcome& o) {
  py::dict d;
  d["status"] = o.status;
  d["messages"] = message_lines(o.messages);
  d["warnings"] = o.warning_lines;
  d["profiles"] = static_cast<long>(o.profiles);
  d["total_volume"] = o.total_volume;
  py::dict flags;
  for (std::size_t i = 0; i < kFlagCount; ++i) flags[py::str(std::string(kFlagKinds[i].column))] = o.flags.of[i];
  d["flags"] = flags;
  return d;
}

// read_county(dir) -> (county values or None, message lines); the values'
// "inputs" hold (file, bytes, SHA-256) of each file as read.
py::tuple read_county(const std::string& dir) {
  Diagnostics diagnostics;
  CountyInMemory county;
  std::vector<InputDigest> digests;
  bool read = false;
  {
    py::gil_scoped_release unlocked;
    try {
      county = read_county_files(dir, diagnostics, &digests);
      read = true;
    } catch (const Reported&) {
    } catch (const Error& e) {
      diagnostics.error(e.what());
    }
  }
  py::object values = py::none();
  if (read) {
    py::dict d = county_values(county);
    py::list inputs;
    for (const InputDigest& i : digests) inputs.append(py::make_tuple(i.file, i.bytes, i.sha256));
    d["inputs"] = inputs;
    values = d;
  }
  return py::make_tuple(values, message_lines(diagnostics.render()));
}

// The run's options from the package's values, through the options of the
// command line (option_table.h): the message, naming the keyword, when one
// is not a value the option takes.
std::optional<std::string> options_of(const std::string& placement, const std::string& offset,
                                      const std::vector<std::pair<std::string, std::string>>& settings,
                                      RunOptions& options) {
  BatchOptions given;
  given.run = options;
  for (const auto& [keyword, value] : {std::pair<const char*, const std::string&>{"placement", placement},
                                       std::pair<const char*, const std::string&>{"storm_tide_offset", offset}}) {
    if (std::optional<std::string> error = option_of_keyword(keyword)->apply(keyword, value, given)) return error;
  }
  // A setting is given by its own keyword (K=0.05), and named by it.
  for (const auto& [name, value] : settings) {
    if (std::optional<std::string> error = option_named("--set")->apply("", name + "=" + value, given)) return error;
  }
  options = given.run;
  return std::nullopt;
}

// The threads of a run of one county: `threads` cores (0: those this
// process may run on, as the command line's run takes them); from four on
// its profiles are modelled in chunks on all of them (chunked_run.h), from
// three its records are written behind the model.
void take_threads(int threads, RunOptions& options) {
  options.cores = threads > 0 ? threads : static_cast<int>(std::max(cores_allowed(), 1u));
  options.pipelined = options.cores >= 3;
}

py::dict refused(const std::string& text) {
  py::dict d;
  d["status"] = 2;
  d["messages"] = std::vector<std::string>{text};
  return d;
}

// What a run gives Python: the outcome values with "files": {name: bytes}
// (empty unless kept) and "columns": the tables' columns and the profiles'
// points (columns_values), None without tables. An option that is not one
// the program takes gives status 2 and its message (refused).
py::dict run_values(const CountyOutcome& outcome, const MemoryFiles& files, ResultColumns* columns,
                    bool keep_files) {
  py::dict d = outcome_values(outcome);
  py::dict texts;
  if (keep_files) {
    for (const auto& [name, text] : files) texts[py::str(name)] = file_bytes(text);
  }
  d["files"] = texts;
  d["columns"] = columns != nullptr && outcome.status == 0 ? py::object(columns_values(*columns))
                                                           : py::object(py::none());
  return d;
}

// run_county(county, profiles, take, placement, offset, settings, tables, files, out, hold,
// threads): one run on `threads` cores (take_threads), its files into the folder `out` when
// it is not "". `county` holds the values of the parameters and erosion factors,
// `profiles` the Profile objects, which `take` makes into values as the run
// comes to them (PythonProfiles). With `hold`, the county is held as the
// run takes it, "held" for later runs of the same values (run_held) and its
// surveyed points (first_points), which the columns then only count; else
// "held" is None.
py::dict run_county_values(const py::dict& county, const py::list& profiles, const py::function& take,
                           const std::string& placement, const std::string& offset,
                           const std::vector<std::pair<std::string, std::string>>& settings, bool tables,
                           bool keep_files, const std::string& out, bool hold, int threads) {
  RunOptions options;
  options.out = out;  // "": held in memory (or dropped); else written into that folder
  take_threads(threads, options);
  if (std::optional<std::string> error = options_of(placement, offset, settings, options)) return refused(*error);
  const CountyInMemory c = county_of(county);
  std::unique_ptr<HeldCounty> held = hold ? std::make_unique<HeldCounty>(c, profiles.size()) : nullptr;
  PythonProfiles supply(profiles, take, held.get());
  if (runs_in_chunks(options.cores, options.chunk)) supply.read_ahead();
  MemoryFiles files;
  ResultColumns columns;
  // The profiles' points are made of the held county when asked for, the
  // surveyed of its arrays, the initial and eroded by a run again
  // (run_held): the columns only count them.
  for (ProfilePoints* p : {&columns.surveyed, &columns.initial, &columns.eroded}) p->counted_only = hold;
  // The contours' profile, range and contour are made of the profiles' when
  // the table is made: 53 MiB for 100,000 profiles.
  columns.count_contours();
  CountyOutcome outcome;
  Watch watch;
  StoppableProfiles stoppable(supply, watch.stop);
  watch.run([&] { outcome = run_county(c, stoppable, options, keep_files ? &files : nullptr,
                                       tables ? &columns : nullptr); }, [] {});
  if (outcome.status != 0) supply.refuse_rest();
  py::dict d = run_values(outcome, files, tables ? &columns : nullptr, keep_files);
  d["held"] = held != nullptr && outcome.status == 0 ? py::cast(std::move(held)) : py::none();
  return d;
}

// run_held(held, placement, offset, settings, points, files, threads, out):
// a run of a held county again on `threads` cores (take_threads), without
// the GIL from the first profile to the last column, its files into the folder `out` when it is not "". With
// `points`, "columns" holds the initial and eroded profiles' points (the
// surveyed counted only, no table).
py::dict run_held(const HeldCounty& held, const std::string& placement, const std::string& offset,
                  const std::vector<std::pair<std::string, std::string>>& settings, bool points, bool keep_files,
                  int threads, const std::string& out) {
  RunOptions options;
  take_threads(threads, options);
  options.out = out;
  if (std::optional<std::string> error = options_of(placement, offset, settings, options)) return refused(*error);
  MemoryFiles files;
  ResultColumns columns;
  CountyOutcome outcome;
  Watch watch;
  HeldProfiles supply(held);
  StoppableProfiles stoppable(supply, watch.stop);
  columns.points_only = true;
  columns.surveyed.counted_only = true;
  watch.run([&] { outcome = run_county(held.county(), stoppable, options, keep_files ? &files : nullptr,
                                       points ? &columns : nullptr); }, [] {});
  return run_values(outcome, files, points ? &columns : nullptr, keep_files);
}

// check_county(county, profiles, take, placement, offset, settings): the
// county checked as `--check` checks a folder, with the same messages and its
// advice on a slow response; nothing is kept. Gives "status" (1 when a run
// would stop on an error, 2 for an option refused) and "messages".
py::dict check_county_values(const py::dict& county, const py::list& profiles, const py::function& take,
                             const std::string& placement, const std::string& offset,
                             const std::vector<std::pair<std::string, std::string>>& settings) {
  RunOptions options;
  if (std::optional<std::string> error = options_of(placement, offset, settings, options)) return refused(*error);
  const CountyInMemory c = county_of(county);
  PythonProfiles supply(profiles, take);
  CountyOutcome outcome;
  Watch watch;
  StoppableProfiles stoppable(supply, watch.stop);
  watch.run([&] { outcome = run_county(c, stoppable, options, nullptr, nullptr, Purpose::Check); }, [] {});
  if (outcome.status != 0) supply.refuse_rest();
  py::dict d;
  d["status"] = outcome.status;
  d["messages"] = message_lines(outcome.messages);
  return d;
}

// A county made into the model's values once, profiles and all, for many
// runs side by side: the scenarios of an ensemble share it, unchanged.
struct PreparedCounty {
  CountyInMemory county;
};

PreparedCounty prepare_county(const py::dict& county, const py::list& profiles, const py::function& take) {
  PreparedCounty p{county_of(county)};
  PythonProfiles(profiles, take).make_all(p.county.profiles);
  return p;
}

using ScenarioValues = std::tuple<std::string, std::string, std::vector<std::pair<std::string, std::string>>>;

// What an ensemble keeps of a scenario: its status (2 for options the
// program refused, 3 for those Python refused), its rows of the joined
// table (0 unless it ran), its messages and warnings.
struct ScenarioEnd {
  int status = 0;
  std::size_t rows = 0;
  std::vector<std::string> messages, warnings;
};

// A thread takes the scenarios a batch at a time: their options from Python
// (the one time it takes the GIL), their rows joined into the batch's table,
// and it says that it got further. Enough batches for each thread to take
// many, so that the threads end together (the last batches of an ensemble
// end on threads of their own, the others idle by then); at most 32
// scenarios each, so that progress and Ctrl-C are looked at often.
std::size_t scenarios_a_batch(std::size_t scenarios, int threads) {
  constexpr std::size_t kBatchesAThread = 16, kMost = 32;
  return std::clamp<std::size_t>(scenarios / (kBatchesAThread * static_cast<std::size_t>(threads)), 1, kMost);
}

// Runs work() on `threads` threads at once, this one among them, and waits
// for them all; then throws what the first of them to fail threw.
template <class Work>
void on_threads(int threads, Work&& work) {
  std::mutex failing;
  std::exception_ptr failed;
  const auto guarded = [&] {
    try {
      work();
    } catch (...) {
      std::lock_guard<std::mutex> l(failing);
      if (!failed) failed = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(guarded);
  guarded();
  for (std::thread& t : pool) t.join();
  if (failed) std::rethrow_exception(failed);
}

// One scenario of a prepared county, its rows after those of `rows`.
// `scratch`, the thread's own, takes its run's table, filled anew each run.
void run_scenario(const PreparedCounty& p, const ScenarioValues& scenario, const std::atomic<bool>& stop,
                  ResultColumns& scratch, ColumnTable& rows, ScenarioEnd& end) {
  const auto& [placement, offset, settings] = scenario;
  RunOptions options;
  if (std::optional<std::string> refused = options_of(placement, offset, settings, options)) {
    end.status = 2;
    end.messages = {*refused};
    return;
  }
  scratch.profiles.clear();
  ListedProfiles supply(p.county.profiles);
  StoppableProfiles stoppable(supply, stop);
  CountyOutcome outcome = run_county(p.county, stoppable, options, nullptr, &scratch);
  end.status = outcome.status;
  end.messages = message_lines(outcome.messages);
  end.warnings = std::move(outcome.warning_lines);
  if (outcome.status != 0) return;
  end.rows = scratch.profiles.rows();
  rows.append(scratch.profiles);
}

// The tables of `parts`, one after the other, as table_values gives one
// table: the texts of a text column coded in the order they first appear.
// The arrays are made at once, unfilled, and the parts copied into them on
// `threads` threads without the GIL, each part freed once copied.
py::list joined_values(std::vector<std::optional<ColumnTable>>& parts, int threads) {
  const std::size_t width = profile_columns().size();
  std::vector<std::size_t> first_row{0};
  for (const std::optional<ColumnTable>& part : parts) first_row.push_back(first_row.back() + (part ? part->rows() : 0));
  const auto rows = static_cast<py::ssize_t>(first_row.back());
  // For each text column its texts, and by part the codes of the part's
  // texts among them.
  std::vector<std::vector<std::string>> texts(width);
  std::vector<std::vector<std::vector<std::int32_t>>> recoded(width, std::vector<std::vector<std::int32_t>>(parts.size()));
  std::vector<py::array> arrays;
  std::vector<char*> into;
  for (std::size_t c = 0; c < width; ++c) {
    const ColumnKind kind = profile_columns()[c].kind;
    if (kind == ColumnKind::Text) {
      std::unordered_map<std::string, std::int32_t> code;
      for (std::size_t k = 0; k < parts.size(); ++k) {
        if (!parts[k]) continue;
        for (const std::string& t : parts[k]->columns()[c].texts) {
          const auto [it, added] = code.try_emplace(t, static_cast<std::int32_t>(texts[c].size()));
          if (added) texts[c].push_back(t);
          recoded[c][k].push_back(it->second);
        }
      }
    }
    arrays.push_back(kind == ColumnKind::Real   ? py::array(py::dtype::of<float>(), rows)
                     : kind == ColumnKind::Flag ? py::array(py::dtype("bool"), rows)
                                                : py::array(py::dtype::of<std::int32_t>(), rows));
    into.push_back(static_cast<char*>(arrays.back().mutable_data()));
  }
  {
    py::gil_scoped_release unlocked;
    std::atomic<std::size_t> next{0};
    on_threads(threads, [&] {
      for (std::size_t k; (k = next++) < parts.size();) {
        if (!parts[k]) continue;
        const std::size_t at = first_row[k];
        for (std::size_t c = 0; c < width; ++c) {
          const ColumnTable::Column& column = parts[k]->columns()[c];
          switch (column.spec->kind) {
            case ColumnKind::Text: {
              auto* codes = reinterpret_cast<std::int32_t*>(into[c]) + at;
              for (std::int32_t v : column.integers) *codes++ = recoded[c][k][static_cast<std::size_t>(v)];
              break;
            }
            case ColumnKind::Integer:
              std::copy(column.integers.begin(), column.integers.end(), reinterpret_cast<std::int32_t*>(into[c]) + at);
              break;
            case ColumnKind::Real:
              std::copy(column.reals.begin(), column.reals.end(), reinterpret_cast<float*>(into[c]) + at);
              break;
            case ColumnKind::Flag:
              std::copy(column.flags.begin(), column.flags.end(), reinterpret_cast<std::uint8_t*>(into[c]) + at);
              break;
          }
        }
        parts[k].reset();
      }
    });
  }
  py::list columns;
  for (std::size_t c = 0; c < width; ++c) {
    const ProfileColumn& spec = profile_columns()[c];
    py::object distinct = py::none();
    if (spec.kind == ColumnKind::Text) {
      py::list shown;
      for (const std::string& t : texts[c]) shown.append(shown_text(t));
      distinct = shown;
    }
    columns.append(py::make_tuple(spec.name, kind_name(spec.kind), arrays[c], distinct, spec.units, spec.meaning));
  }
  return columns;
}

// The options of scenarios first .. last - 1, with the GIL held:
// options_of(i) gives scenario i's (placement, offset, settings), or the
// exception that refuses them, which goes into `refusals` (status 3).
void take_options(const py::function& options_of, std::size_t first, std::size_t last,
                  std::vector<ScenarioValues>& values, std::vector<ScenarioEnd>& ends, py::list& refusals) {
  for (std::size_t i = first; i < last; ++i) {
    const py::object given = options_of(i);
    if (py::isinstance<py::tuple>(given)) {
      values[i - first] = given.cast<ScenarioValues>();
      ends[i].status = 0;
    } else {
      refusals[i] = given;
      ends[i].status = 3;
    }
  }
}

// run_ensemble(prepared, count, options_of, threads, progress): `count`
// scenarios of a prepared county, scenario i's options (placement, offset,
// settings) given by options_of(i) (see take_options), on `threads` threads
// of their own, the profiles' tables joined into one, without the GIL but
// for the options; progress(done, total) called as batches of scenarios
// complete, when not None. Gives "columns" (the joined table), "rows" (each
// scenario's rows, 0 for one that failed), "status" and "warnings" of each,
// and "messages" of each that failed (None for the others; for status 3 the
// exception). The calling thread, which waits with the GIL at hand, makes
// each batch's warnings and messages Python's as the batch ends, while the
// threads run on.
py::dict run_ensemble(const PreparedCounty& p, std::size_t count, const py::function& options_of, int threads,
                      const py::object& progress) {
  const std::size_t n = count;
  const std::size_t size = scenarios_a_batch(n, threads);
  std::vector<ScenarioEnd> ends(n);
  py::list warnings, messages;
  for (std::size_t i = 0; i < n; ++i) {
    warnings.append(py::none());
    messages.append(py::none());
  }
  std::mutex ending;
  std::vector<std::size_t> ended;  // batches run whose words Python has not been given
  std::vector<std::optional<ColumnTable>> batches((n + size - 1) / size);
  threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), batches.size()));
  std::atomic<std::size_t> next{0}, done{0};
  std::size_t reported = 0;
  Watch watch;
  const auto each = [&] {
    try {
      ResultColumns scratch;
      scratch.profiles_only = true;
      std::vector<ScenarioValues> values(size);
      for (std::size_t b; (b = next++) < batches.size() && !watch.stop;) {
        const std::size_t first = b * size, last = std::min(n, first + size);
        {
          py::gil_scoped_acquire gil;
          take_options(options_of, first, last, values, ends, messages);
        }
        ColumnTable& rows = batches[b].emplace(profile_columns());
        for (std::size_t i = first; i < last && !watch.stop; ++i) {
          if (ends[i].status == 0) run_scenario(p, values[i - first], watch.stop, scratch, rows, ends[i]);
        }
        {
          std::lock_guard<std::mutex> l(ending);
          ended.push_back(b);
        }
        done += last - first;
        watch.changed();
      }
    } catch (...) {
      watch.stop = true;  // the other threads too
      throw;
    }
  };
  // With the GIL held: the words of the batches run so far, in Python's
  // lists, and freed here.
  const auto hand_over = [&] {
    std::vector<std::size_t> batches_ended;
    {
      std::lock_guard<std::mutex> l(ending);
      batches_ended.swap(ended);
    }
    for (const std::size_t b : batches_ended) {
      for (std::size_t i = b * size; i < std::min(n, (b + 1) * size); ++i) {
        warnings[i] = py::cast(ends[i].warnings);
        if (ends[i].status == 1 || ends[i].status == 2) messages[i] = py::cast(ends[i].messages);
        ends[i].warnings = {};
        ends[i].messages = {};
      }
    }
  };
  const auto report = [&] {
    hand_over();
    if (progress.is_none() || done == reported) return;
    reported = done;
    progress(reported, n);
  };
  watch.run([&] { on_threads(threads, each); }, report);
  report();
  py::dict d;
  std::vector<std::size_t> rows;
  std::vector<int> status;
  for (const ScenarioEnd& end : ends) {
    rows.push_back(end.rows);
    status.push_back(end.status);
  }
  d["columns"] = joined_values(batches, threads);
  d["rows"] = rows;
  d["status"] = status;
  d["messages"] = messages;
  d["warnings"] = warnings;
  return d;
}

// Results.write(dir): the files put in place as a run puts its own (see
// write_files). Returns the warning of a replacement finished first, or "";
// raises OSError with the one line of what failed.
std::string write_files_values(const std::string& dir, const MemoryFiles& files) {
  std::string warning, error;
  {
    py::gil_scoped_release released;
    try {
      warning = write_files(dir, files);
    } catch (const Error& e) {
      error = one_line(e.what());
    }
  }
  if (!error.empty()) {
    PyErr_SetString(PyExc_OSError, error.c_str());
    throw py::error_already_set();
  }
  return warning;
}

}  // namespace
}  // namespace dune

namespace dune {
namespace {

// county_files(county, profiles, take): the three input files of a county
// by name, as bytes (County.write).
py::dict county_files_values(const py::dict& county, const py::list& profiles, const py::function& take) {
  PreparedCounty p = prepare_county(county, profiles, take);
  MemoryFiles files;
  {
    py::gil_scoped_release unlocked;
    files = county_files(p.county);
  }
  py::dict d;
  for (const auto& [name, text] : files) d[py::str(name)] = file_bytes(text);
  return d;
}

}  // namespace
}  // namespace dune

PYBIND11_MODULE(_dune_erosion, m) {
  m.doc() = "The dune-erosion model: a county read from its folder, a county run in memory.";
  m.attr("version") = DUNE_EROSION_VERSION;
  // The keywords of a run (the options Python gives by name), and the
  // coefficients that can be set, by the program's tables.
  py::list keywords;
  for (const dune::OptionSpec& o : dune::option_table()) {
    if (!o.keyword.empty()) keywords.append(std::string(o.keyword));
  }
  m.attr("keywords") = py::tuple(keywords);
  py::list settings;
  for (std::string_view name : dune::kCoefficientNames) settings.append(std::string(name));
  m.attr("settings") = py::tuple(settings);
  py::list files;
  for (const char* file : dune::kEightFiles) files.append(std::string(file));
  m.attr("files") = py::tuple(files);
  m.def("read_county", &dune::read_county, py::arg("dir"));
  m.def("profile_columns", [] {
    py::list columns;
    for (const dune::ProfileColumn& c : dune::profile_columns()) {
      columns.append(py::make_tuple(c.name, dune::kind_name(c.kind), c.units, c.meaning));
    }
    return columns;
  }, "The columns of profiles.csv: (name, kind, units, meaning) each.");
  py::class_<dune::PreparedCounty>(m, "PreparedCounty");
  m.def("prepare_county", &dune::prepare_county, py::arg("county"), py::arg("profiles"), py::arg("take"));
  m.def("run_ensemble", &dune::run_ensemble, py::arg("prepared"), py::arg("count"), py::arg("options_of"),
        py::arg("threads"),
        py::arg("progress"));
  m.def("check_county", &dune::check_county_values, py::arg("county"), py::arg("profiles"), py::arg("take"),
        py::arg("placement"), py::arg("offset"), py::arg("settings"));
  m.def("run_county", &dune::run_county_values, py::arg("county"), py::arg("profiles"), py::arg("take"),
        py::arg("placement"), py::arg("offset"), py::arg("settings"), py::arg("tables"), py::arg("files"),
        py::arg("out"), py::arg("hold") = false, py::arg("threads") = 1);
  py::class_<dune::HeldCounty>(m, "HeldCounty")
      .def("changed", &dune::HeldCounty::changed,
           "The place (from 0) of the first profile whose points were changed in place since the run, or -1.")
      .def("first_points", [](const dune::HeldCounty& held, const std::vector<std::int64_t>& offsets) {
        dune::ProfilePoints p = held.first_points(offsets);
        return dune::points_values(p);
      }, py::arg("offsets"), "The first points of each profile as the run took them, as a run's points: (x, z, offsets).");
  m.def("run_held", &dune::run_held, py::arg("held"), py::arg("placement"), py::arg("offset"), py::arg("settings"),
        py::arg("points"), py::arg("files"), py::arg("threads"), py::arg("out"));
  m.def("write_files", &dune::write_files_values, py::arg("dir"), py::arg("files"));
  m.def("county_files", &dune::county_files_values, py::arg("county"), py::arg("profiles"), py::arg("take"));
}
