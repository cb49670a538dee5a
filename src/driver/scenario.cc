/*
 * Builds a scenario from option values, words it again as a command line and puts its settings
 * into the storm parameters. add_setting keeps the list sorted and without duplicates, so the
 * words do not depend on the order in which different settings were given. The storm tide offset
 * is only worded here; apply_settings does not touch it.
 */
#include "driver/scenario.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "records/format.h"

namespace dune {
namespace {

// A setting's checks, reported under the setting as it was given.
class SettingReport : public CoefficientReport {
 public:
  SettingReport(const Setting& s, Diagnostics& d, OnError on_error) : s_(s), d_(d), on_error_(on_error) {}
  // With OnError::Stop the first rejection throws, so later settings go unchecked; otherwise the
  // error is listed and checking goes on.
  void reject(std::string_view, const std::string& text) override {
    const std::string message = s_.shown + ": " + text;
    if (on_error_ == OnError::Stop) throw Error(message);
    d_.error(message);
  }
  void warn(std::string_view, std::string_view name, const std::string& text) override {
    d_.warning(s_.shown, 0, name, text);
  }

 private:
  const Setting& s_;
  Diagnostics& d_;
  OnError on_error_;
};

// IAFIT is not here because it is stored as an integer: a caller must handle it before using the
// pointer, which is null for an unknown name.
float* coefficient(StormParameters& p, std::string_view name) {
  if (name == "A") return &p.A;
  if (name == "K") return &p.K;
  if (name == "XMD") return &p.XMD;
  if (name == "EFACT") return &p.efact;
  if (name == "HBW") return &p.HBW;
  if (name == "DT") return &p.DT;
  return nullptr;
}

std::string value_text(const Setting& s) {
  return s.name == "IAFIT" ? std::to_string(static_cast<long>(s.value)) : shortest_decimal(s.value);
}

}  // namespace

std::vector<std::string> Scenario::words() const {
  std::vector<std::string> words;
  if (storm_tide_offset != 0.0f) words.push_back("--storm-tide-offset=" + shortest_decimal(storm_tide_offset));
  for (const Setting& s : settings) {
    words.emplace_back("--set");
    words.push_back(std::string(s.name) + "=" + value_text(s));
  }
  return words;
}

std::string Scenario::description() const {
  std::string text;
  for (const std::string& w : words()) text += (text.empty() ? "" : " ") + w;
  return text;
}

std::optional<float> scenario_number(std::string_view text) {
  float v;
  if (text.empty() || text.find(' ') != std::string_view::npos) return std::nullopt;
  if (read_real(text, 0, v) != FieldStatus::Ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::string> add_setting(Scenario& scenario, std::string_view name, std::string_view value,
                                       std::string shown) {
  const auto known = std::find(std::begin(kCoefficientNames), std::end(kCoefficientNames), name);
  if (known == std::end(kCoefficientNames)) {
    return "a setting is one of A, K, XMD, EFACT, IAFIT, HBW, DT, found '" + std::string(name) + "'";
  }
  const std::optional<float> v = scenario_number(value);
  if (!v) return std::string(name) + " needs a number, found '" + std::string(value) + "'";
  // 2.5 fails the trunc test. The bound of 1e9 keeps the later cast to a 32-bit integer in range,
  // as a float beyond it would make that cast undefined.
  if (*known == "IAFIT" && (*v != std::trunc(*v) || std::fabs(*v) > 1e9f)) {
    return "IAFIT needs a whole number, found '" + std::string(value) + "'";
  }
  std::vector<Setting>& s = scenario.settings;
  s.erase(std::remove_if(s.begin(), s.end(), [&](const Setting& x) { return x.name == *known; }), s.end());
  // The name is taken from the table, not from the argument: Setting holds only a view, which
  // would dangle once the caller's text is gone.
  s.push_back(Setting{*known, *v, std::move(shown)});
  const auto rank = [](const Setting& x) {
    return std::find(std::begin(kCoefficientNames), std::end(kCoefficientNames), x.name);
  };
  std::sort(s.begin(), s.end(), [&](const Setting& a, const Setting& b) { return rank(a) < rank(b); });
  return std::nullopt;
}

void apply_settings(const Scenario& scenario, bool tables, StormParameters& p, Diagnostics& diagnostics,
                    OnError on_error) {
  std::vector<const Setting*> applied;
  for (const Setting& s : scenario.settings) {
    // Without `tables` this skips DT alone; with it, everything but DT.
    if ((s.name == "DT") != tables) continue;
    if (s.name == "IAFIT") {
      p.IAFIT = static_cast<std::int32_t>(s.value);
    } else {
      *coefficient(p, s.name) = s.value;
    }
    // Checks wait until all values are stored, so that A and IAFIT set together are judged as a
    // pair, not one against the other's old value.
    applied.push_back(&s);
  }
  // A is checked with IAFIT: once, under the first of them set.
  bool A_checked = false;
  for (const Setting* s : applied) {
    SettingReport report(*s, diagnostics, on_error);
    if (s->name != "A") check_coefficient(s->name, p, report);
    // IAFIT set alone gets its own check and then A's, since the A already read must also suit the
    // new IAFIT.
    if ((s->name == "A" || s->name == "IAFIT") && !A_checked) {
      check_coefficient("A", p, report);
      A_checked = true;
    }
  }
}

}  // namespace dune
