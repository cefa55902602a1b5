// Why a study instance drew no zones, as far as the host can tell without calling the zone
// reader itself: whether the reader's file is where the study looks for it, and what the chart
// refused; with the check that tells the rest.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "standins/chart_host/inputs/options.h"
#include "standins/chart_host/run/chart.h"
#include "standins/chart_host/run/chart_session.h"
#include "standins/common/reader_site.h"

namespace bz::chart_host {

struct ReaderLookout {
    std::optional<standins::ReaderSite> site;  // where the study looks for its reader
    std::string site_error;                    // why there is no site
    bool found = false;                        // a file is there
    std::string check_program;  // brackmoor_check beside this program, as a command names it
    std::string study_library;  // as given on the command line
};

// From the current folder. `program`: this program as it was started (argv[0]); brackmoor_check
// is looked for beside it.
ReaderLookout LookForReader(const std::string& program, const std::string& study_library);

// The reason for an instance with no zones drawn; `login_file` as given for it, if any.
std::string NoZonesReason(const Chart& chart, const StudyInstance& instance,
                          const std::deque<DrawingRequestEntry>& requests,
                          const ReaderLookout& reader,
                          const std::optional<std::string>& login_file);

// After the run: each instance that drew no zones gets its reason; the lines that say so on
// standard error, one per instance. `charts` as the command line gave them, in the session's
// order.
std::string ExplainInstancesWithoutZones(ChartSession& session,
                                         const std::vector<ChartOptions>& charts,
                                         const std::string& program,
                                         const std::string& study_library);

}  // namespace bz::chart_host
