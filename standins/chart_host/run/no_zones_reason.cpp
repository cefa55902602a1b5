/*
 * Explains, after the run, why an instance drew no zones. The reader is looked up once and that
 * result serves every instance. For each instance without zones the causes are tried in order and
 * the first that fits gives the text: refused drawing requests, no known reader site, no file at
 * that site, and last the cases that only the check program can tell apart. The text is stored in
 * the instance and also returned as a line to print.
 */
#include "standins/chart_host/run/no_zones_reason.h"

#include <filesystem>

#include "standins/common/command_line.h"
#include "standins/common/day_serial.h"
#include "standins/common/system_path.h"

namespace bz::chart_host {

ReaderLookout LookForReader(const std::string& program, const std::string& study_library) {
    ReaderLookout lookout;
    lookout.study_library = study_library;
    lookout.site = standins::FindReaderSite("", lookout.site_error);
    std::error_code error;
    // The site is tested first because it is dereferenced here. With the error_code overload a
    // file query that fails counts as not found instead of throwing.
    lookout.found = lookout.site && std::filesystem::is_regular_file(
                                        standins::FilePath(lookout.site->library), error);
    // The separator is kept, so "bin/chart_host" leads to "bin/brackmoor_check", while a program
    // started by its bare name gives a bare command.
    const std::size_t separator = program.find_last_of("/\\");
    lookout.check_program =
        (separator == std::string::npos ? "" : program.substr(0, separator + 1)) +
        "brackmoor_check";
#if defined(_WIN32)
    lookout.check_program += ".exe";
#endif
    return lookout;
}

std::string NoZonesReason(const Chart& chart, const StudyInstance& instance,
                          const std::deque<DrawingRequestEntry>& requests,
                          const ReaderLookout& reader,
                          const std::optional<std::string>& login_file) {
    // The requests are those of the whole session, so they are filtered by instance id, which must
    // not repeat between charts. Refused requests count as made too: five requests with two
    // refused read "refused 2 of its 5".
    std::size_t made = 0, refused = 0;
    const DrawingRequestEntry* first_refused = nullptr;
    for (const DrawingRequestEntry& request : requests) {
        if (request.instance != instance.id) continue;
        ++made;
        if (request.refusal == Refusal::kNone) continue;
        ++refused;
        if (first_refused == nullptr) first_refused = &request;
    }
    if (first_refused != nullptr) {
        return "the chart refused " + std::to_string(refused) + " of its " + std::to_string(made) +
               " drawing requests (the first: " + first_refused->RefusalText() + ")";
    }
    if (!reader.site) {
        return "where the study looks for its reader cannot be told: " + reader.site_error;
    }
    const standins::ReaderSite& site = *reader.site;
    if (!reader.found) {
        return "there is no zone reader at " + site.library +
               ": the study looks for it in \\Brackmoor\\ on the drive of the current folder (" +
               site.drive +
               "), not where the study library is; copy the Brackmoor folder to the root of " +
               site.drive + ", or run from the drive that has it";
    }
    std::string days;
    // Taking the first and last bar needs at least one, so a chart without bars leaves the date
    // range out.
    if (chart.bars.size() > 0) {
        days = " (" + standins::FlooredDayText(chart.bars.date_times.front()) + " to " +
               standins::FlooredDayText(chart.bars.date_times.back()) + ")";
    }
    // Without a login file the command carries "-" in its place.
    const std::string command =
        reader.check_program + " install " + standins::CommandLineArgument(reader.study_library) +
        " --login-file " + standins::CommandLineArgument(login_file.value_or("-"));
    return "the zone reader " + site.library +
           " is there, so it refused the login or the zone file, or the zone file holds no day "
           "of the chart" +
           days +
           (login_file ? ""
                       : "; the instance has no --login-file, so it ran with the "
                         "study's default login") +
           "; this tells which: " + command;
}

std::string ExplainInstancesWithoutZones(ChartSession& session,
                                         const std::vector<ChartOptions>& charts,
                                         const std::string& program,
                                         const std::string& study_library) {
    const ReaderLookout reader = LookForReader(program, study_library);
    std::string lines;
    // Charts and options are paired by position, so both lists must keep the same order, and the
    // shorter one ends the loop. An instance beyond the given options is explained as having no
    // login file.
    for (std::size_t c = 0; c < session.charts().size() && c < charts.size(); ++c) {
        Chart& chart = *session.charts()[c];
        for (std::size_t i = 0; i < chart.instances.size(); ++i) {
            StudyInstance& instance = *chart.instances[i];
            if (instance.zones_drawn > 0) continue;
            const auto& given = charts[c].instances;
            instance.no_zones_reason =
                NoZonesReason(chart, instance, session.requests(), reader,
                              i < given.size() ? given[i].login_file : std::nullopt);
            lines += "chart_host: chart " + std::to_string(chart.number) + ", instance " +
                     std::to_string(instance.id) + ": no zones drawn: " + instance.no_zones_reason +
                     "\n";
        }
    }
    return lines;
}

}  // namespace bz::chart_host
