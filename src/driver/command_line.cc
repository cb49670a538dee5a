/*
 * Turns the arguments into a CommandLine in one pass from left to right: each option is looked up
 * in the option table, its value is taken in the way the table gives, and its apply() puts it into
 * the options. The first problem ends the reading with the Error action and its text. Help and
 * version end it too, so an unknown option after --help goes unreported, while one before it is an
 * error. Rules between options wait until the loop is over, so the order they are given in does
 * not matter.
 */
#include "driver/command_line.h"

#include <optional>
#include <string_view>

#include "driver/option_table.h"

namespace dune {
namespace {

// The map's options go together: --map needs the coordinate system, and
// the others are only for the map.
std::optional<std::string> map_options_problem(const MapOptions& m) {
  if (m.on && m.crs.empty()) {
    return std::string("--map needs --crs: the coordinate system of the monuments' eastings and "
                       "northings (an EPSG code or a PROJ string)");
  }
  if (!m.on && !m.crs.empty()) return std::string("--crs is for the map: give --map with it");
  if (!m.on && m.from_header) return std::string("--monuments-from-header is for the map: give --map with it");
  return std::nullopt;
}

// "unknown option '--plt'; did you mean --plot?"
std::string unknown(const std::string& arg) {
  std::vector<std::string_view> names;
  for (const OptionSpec& o : option_table()) names.push_back(o.name);
  // Cut at the '=' so that a value's letters do not count in the likeness.
  const std::string_view best = likely_meant(arg.substr(0, arg.find('=')), names);
  std::string text = "unknown option '" + arg + "'";
  if (!best.empty()) text += "; did you mean " + std::string(best) + "?";
  return text;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args, int cores) {
  CommandLine c;
  c.options.jobs = cores;
  c.options.messages = MessageForm::Terminal;
  const auto fail = [&](std::string text) {
    c.action = CommandLine::Action::Error;
    c.error = std::move(text);
    return c;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      c.dirs.insert(c.dirs.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    // The size test comes first since an empty argument has no arg[0]; it also makes a lone "-" a
    // folder.
    if (arg.size() < 2 || arg[0] != '-') {
      c.dirs.push_back(arg);
      continue;
    }
    // The short forms of --help and --version, as other programs take them.
    const std::string name = arg == "-h" ? "--help" : arg == "-V" ? "--version" : arg.substr(0, arg.find('='));
    const OptionSpec* o = option_named(name);
    if (o == nullptr) return fail(unknown(arg));
    std::string value;
    switch (o->value) {
      case OptionSpec::Value::AfterEquals:
        // The next argument is never taken here: after a bare name it is read on its own, and the
        // value stays empty.
        if (arg.size() > name.size()) value = arg.substr(name.size() + 1);
        if (arg.size() > name.size() && value.empty()) return fail(name + "= needs one or more kinds of warning");
        break;
      case OptionSpec::Value::Required:
        if (arg.size() > name.size()) {
          // Only the first '=' divides, so --crs=+proj=utm gives the value +proj=utm.
          value = arg.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
          // Taken even if it starts with a dash; moving i on keeps it from being read again as an
          // option or folder.
          value = args[++i];
        } else {
          return fail(name + " needs a value");
        }
        break;
      case OptionSpec::Value::None:
        if (arg.size() > name.size() && arg != "-h" && arg != "-V") return fail(name + " takes no value, found '" + arg + "'");
        break;
    }
    switch (o->stops) {
      case OptionSpec::Stops::Help: c.action = CommandLine::Action::Help; return c;
      case OptionSpec::Stops::Version: c.action = CommandLine::Action::Version; return c;
      case OptionSpec::Stops::No: break;
    }
    if (const std::optional<std::string> error = o->apply(name, value, c.options)) return fail(*error);
  }
  if (const std::optional<std::string> error = map_options_problem(c.options.run.map)) {
    return fail(*error);
  }
  if (!c.options.strict.on && !c.options.strict.allowed.empty()) {
    return fail("--allow is for --strict: give --strict with it");
  }
  if (c.dirs.empty()) c.dirs.emplace_back(".");
  return c;
}

}  // namespace dune
