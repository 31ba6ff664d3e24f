#pragma once
// The balance report as a page a level designer reads: charts drawn as inline SVG from the
// figures (Figures.h), with a line of plain words under each saying what it shows. One file, no
// scripts and nothing fetched, so it opens anywhere.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace balance {

std::string ReportPage(const nlohmann::ordered_json& figures);

}  // namespace balance
