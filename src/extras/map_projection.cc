/*
 * Checks that a definition names a projected system with a length unit, keeps its name, unit and
 * area of use, and prepares the PROJ transformation that to_lon_lat() applies to each point. The
 * PROJ objects live in Proj, which frees them even when the constructor throws halfway.
 * crs_problem() tries a definition by running that same constructor.
 */
#include "extras/map_projection.h"

#include <cctype>
#include <cmath>

#include "extras/proj_library.h"
#include "records/error.h"

namespace dune {
namespace {

// A bare number is an EPSG code; a PROJ string without "+type=crs" is read
// as the system it describes rather than as an operation.
std::string definition(const std::string& crs) {
  // "2236" becomes "EPSG:2236", while "EPSG:2236" has other characters than digits and passes
  // through unchanged.
  const bool digits = !crs.empty() && crs.find_first_not_of("0123456789") == std::string::npos;
  if (digits) return "EPSG:" + crs;
  if (crs.rfind("+", 0) == 0 && crs.find("+type=crs") == std::string::npos) {
    return crs + " +type=crs";
  }
  return crs;
}

std::string last_error(const ProjLibrary& lib, PJ_CONTEXT* ctx) {
  const int code = lib.proj_context_errno(ctx);
  const char* text = code != 0 ? lib.proj_context_errno_string(ctx, code) : nullptr;
  return text ? text : "not a coordinate reference system";
}

}  // namespace

// `lib` must come first: the initialiser of `ctx` calls through it, and the destructor still needs
// it. The objects go before the context they were made in; either may still be null after an early
// throw.
struct MapProjection::Proj {
  ProjLibrary lib;
  PJ_CONTEXT* ctx = lib.proj_context_create();
  PJ* source = nullptr;
  PJ* transform = nullptr;
  ~Proj() {
    lib.proj_destroy(transform);
    lib.proj_destroy(source);
    lib.proj_context_destroy(ctx);
  }
};

MapProjection::MapProjection(const std::string& crs, const std::string& target)
    : proj_(std::make_unique<Proj>()) {
  const ProjLibrary& lib = proj_->lib;
  PJ_CONTEXT* ctx = proj_->ctx;
  // Keeps PROJ from printing messages of its own; failures are reported through Error.
  lib.proj_log_level(ctx, PJ_LOG_NONE);
  const std::string what = "--crs '" + crs + "'";
  proj_->source = lib.proj_create(ctx, definition(crs).c_str());
  if (!proj_->source) throw Error(what + ": not a coordinate reference system PROJ knows");
  const PJ_TYPE type = lib.proj_get_type(proj_->source);
  // Only a plain projected system passes; a compound one, with heights added, is refused too.
  if (type != PJ_TYPE_PROJECTED_CRS) {
    const bool geographic = type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
    throw Error(what + ": " +
                (geographic ? "a geographic system (degrees); the monuments need a projected "
                              "one of eastings and northings"
                            : "not a projected coordinate reference system"));
  }
  if (const char* n = lib.proj_get_name(proj_->source)) name_ = n;

  PJ* cs = lib.proj_crs_get_coordinate_system(ctx, proj_->source);
  const char* unit = nullptr;
  // The first axis stands for both. The negated comparison also turns away a factor that is NaN.
  if (!cs || !lib.proj_cs_get_axis_info(ctx, cs, 0, nullptr, nullptr, nullptr, &metres_per_unit_,
                                    &unit, nullptr, nullptr) ||
      !(metres_per_unit_ > 0.0)) {
    lib.proj_destroy(cs);
    throw Error(what + ": its axes have no length unit");
  }
  // Copied before `cs` is destroyed, because PROJ's unit name belongs to it.
  unit_name_ = unit ? unit : "";
  lib.proj_destroy(cs);

  double w, s, e, n;
  // PROJ gives -1000 for bounds it does not know; `area_` then stays empty.
  if (lib.proj_get_area_of_use(ctx, proj_->source, &w, &s, &e, &n, nullptr) && w > -1000.0) {
    area_ = AreaOfUse{w, s, e, n};
  }

  PJ* raw = lib.proj_create_crs_to_crs(ctx, definition(crs).c_str(), target.c_str(), nullptr);
  if (!raw) throw Error(what + ": no transformation to " + target + ": " + last_error(lib, ctx));
  // Easting first and longitude first, whatever order the systems define.
  proj_->transform = lib.proj_normalize_for_visualization(ctx, raw);
  // Normalizing returns a new object, so the raw one is freed whether or not that worked.
  lib.proj_destroy(raw);
  if (!proj_->transform) throw Error(what + ": " + last_error(lib, ctx));
}

// Defined here, where Proj is complete, as unique_ptr needs to delete it.
MapProjection::~MapProjection() = default;

std::optional<LonLat> MapProjection::to_lon_lat(double easting, double northing) const {
  if (!std::isfinite(easting) || !std::isfinite(northing)) return std::nullopt;
  const ProjLibrary& lib = proj_->lib;
  PJ_COORD c = lib.proj_coord(easting, northing, 0.0, 0.0);
  c = lib.proj_trans(proj_->transform, PJ_FWD, c);
  const LonLat p{c.xy.x, c.xy.y};
  // PROJ marks a failed point with infinite coordinates, which the finite test catches.
  if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || std::fabs(p.lat) > 90.0 ||
      std::fabs(p.lon) > 180.0) {
    // Clears the error state, so that one bad point leaves nothing behind for the next.
    lib.proj_errno_reset(proj_->transform);
    return std::nullopt;
  }
  return p;
}

std::string crs_problem(const std::string& crs) {
  try {
    MapProjection check(crs);
    return "";
  } catch (const Error& e) {
    return e.what();
  }
}

}  // namespace dune
