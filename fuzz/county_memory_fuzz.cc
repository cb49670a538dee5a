// A county held in memory, of arbitrary values, run as the Python package
// runs one: any parameter, table and point (NaN and infinities among them,
// counts beyond the tables' capacities, profiles beyond 999 points). The run
// must end with status 0 or 1, and every file it holds must end with a
// whole line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/county_in_memory.h"
#include "driver/county_run.h"

namespace {

// Any float, raw bits included, so that NaN, infinities and subnormals come up.
float any_float(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeFloatingPointInRange<float>(-100.0f, 100.0f);
  const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
  float f;
  __builtin_memcpy(&f, &bits, sizeof f);
  return f;
}

dune::CountyInMemory county_of(FuzzedDataProvider& in) {
  dune::CountyInMemory c;
  dune::StormParameters& p = c.parameters;
  p.A = any_float(in);
  p.K = any_float(in);
  p.XMD = any_float(in);
  p.efact = any_float(in);
  p.IAFIT = in.ConsumeIntegralInRange<std::int32_t>(-1, 2);
  p.HBW = any_float(in);
  p.DT = any_float(in);
  p.NSURGE = in.ConsumeIntegralInRange<std::int32_t>(-1, dune::StormParameters::kRanges + 1);
  for (int I = 1; I <= p.NSURGE && I <= dune::StormParameters::kRanges; ++I) p.SURGE(I) = any_float(in);
  p.NHYD = in.ConsumeIntegralInRange<std::int32_t>(-1, dune::StormParameters::kGroups + 1);
  for (int J = 1; J <= p.NHYD + 1 && J <= dune::StormParameters::kGroups + 1; ++J) {
    p.ITAB(J) = in.ConsumeIntegralInRange<std::int32_t>(-5, 700);
  }
  for (int J = 1; J <= p.NHYD && J <= dune::StormParameters::kGroups; ++J) {
    p.NH(J) = in.ConsumeIntegralInRange<std::int32_t>(-1, dune::StormParameters::kOrdinates + 1);
    for (int I = 1; I <= p.NH(J) && I <= dune::StormParameters::kOrdinates; ++I) p.HYD(J)(I) = any_float(in);
  }
  c.factors.NEFACT = in.ConsumeIntegralInRange<std::int32_t>(-1, 12);
  for (int J = 1; J <= c.factors.NEFACT; ++J) {
    c.factors.EFKEY(J) = any_float(in);
    c.factors.EFVAL(J) = any_float(in);
  }
  const int profiles = in.ConsumeIntegralInRange<int>(0, 4);
  for (int k = 0; k < profiles; ++k) {
    dune::ProfileInMemory& m = c.profiles.emplace_back();
    std::string name = in.ConsumeBytesAsString(8);
    name.resize(8, ' ');
    m.header.RNG = name;
    const std::size_t n = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(0, 60)
                                           : in.ConsumeIntegralInRange<std::size_t>(990, 1001);
    for (std::size_t i = 0; i < n; ++i) {
      m.x.push_back(any_float(in));
      m.z.push_back(any_float(in));
    }
    if (in.ConsumeBool() && !m.z.empty()) m.z.pop_back();  // lengths that differ
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  dune::RunOptions options;
  options.csv = in.ConsumeBool();
  options.pipelined = in.ConsumeBool();
  options.placement = in.ConsumeBool() ? dune::PlacementRule::Conserving : dune::PlacementRule::Legacy;
  const dune::CountyInMemory county = county_of(in);
  dune::MemoryFiles files;
  const dune::CountyOutcome outcome = dune::run_county(county, options, files);
  if (outcome.status != 0 && outcome.status != 1) __builtin_trap();
  if (outcome.status == 1 && outcome.messages.empty()) __builtin_trap();
  for (const auto& [name, text] : files) {
    if (!text.empty() && text.back() != '\n') __builtin_trap();
  }
  return 0;
}
