#include "extras/page_monuments.h"

namespace dune {

PageMonuments::PageMonuments(std::string monuments, Diagnostics& diagnostics,
                             std::shared_ptr<MapSites> sites, std::vector<InputDigest>* digests)
    : monuments_(std::move(monuments)), diagnostics_(diagnostics), sites_(std::move(sites)), digests_(digests) {
  sites_->units_per_foot = 1.0;
  sites_->unit_name = "foot";
  sites_->crs_name.clear();  // none given: the grid is taken in feet
}

void PageMonuments::profile(const ProfileResult& r) {
  // Read with the first profile, so that its messages come after those of
  // the three inputs, as the map's are.
  if (!table_read_) {
    table_read_ = true;
    table_ = read_monuments(monuments_, monuments_, diagnostics_, digests_);
  }
  const long number = static_cast<long>(sites_->profiles.size()) + 1;
  MapProfile p = map_profile(r, number, "");
  const auto it = table_.row_of(p.range);
  if (it != table_.by_range.end()) p.monument = it->second;
  sites_->profiles.push_back(std::move(p));
}

}  // namespace dune
