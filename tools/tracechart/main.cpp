// tracechart TRACEFILE [-Png FILE] [-Events [-Csv]]: draws how many pucks the red side,
// the blue side and nobody held over a recorded match, lead changes marked by thin
// vertical lines. With -Png the chart is written to FILE (no display needed); otherwise
// it is shown in a window until the window is closed, Escape is pressed or the program
// gets a break. -Events prints the match's events instead (as CSV with -Csv); on a damaged
// trace it prints the events before the damage, then the reader's message (exit status 1).

#include "graphics/GraphicsModules.h"
#include "graphics/Obj.h"
#include "graphics/Screen.h"
#include "graphics/SimpleGraphics.h"
#include "platform/Display.h"
#include "platform/Process.h"
#include "platform/ProgramVersion.h"
#include "platform/RasterPort.h"
#include "support/Break.h"
#include "support/Lifecycle.h"
#include "support/SupportModules.h"
#include "tools/tracechart/EventList.h"
#include "tools/tracechart/TraceChart.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: tracechart TRACEFILE [-Png FILE] [-Events [-Csv]]\n"
                         "  draws the pucks each side held over the match; -Png writes the "
                         "chart to FILE\n"
                         "  -Events prints the events (capture, lead, seam, gap) one a line: "
                         "seconds, snapshot, kind, details; -Csv as CSV with a header\n");
    throw platform::ProgramExit{2};
}

void Help() {
    std::printf("usage: tracechart TRACEFILE [-Png FILE] [-Events [-Csv]]\n"
                "  draws the pucks each side held over the match, lead changes as thin "
                "vertical lines;\n"
                "  -Png FILE    writes the chart to FILE instead of showing it\n"
                "  -Events      prints the events one a line: match time in seconds, "
                "snapshot number\n"
                "               from 1, kind (capture, lead, seam, gap), details\n"
                "  -Csv         with -Events: CSV with the header "
                "time_s,snapshot,kind,side,count,red,blue,detail\n"
                "A trace that cannot be read, holds no snapshot or has a damaged one gives a\n"
                "message and exit status 1; -Events first lists the events before the damage.\n");
    throw platform::ProgramExit{0};
}

// Reads the trace; false after the reader's message, or the word that the trace holds no
// snapshot, on the error output (as vantorexport says it).
bool Read(const std::string& trace, std::vector<TraceChart::Sample>& samples,
          MatchEvents::Finder& finder, std::string& error) {
    const bool read = TraceChart::ReadTrace(trace, samples, error, &finder);
    if (read && samples.empty()) error = trace + " holds no snapshot";
    return read && !samples.empty();
}

void Report(const std::string& error) {
    std::fprintf(stderr, "tracechart: %s\n", error.c_str());
}

// The events before a damaged snapshot are listed, then the reader's message says which
// snapshot is damaged and why.
int PrintEvents(const std::string& trace, bool csv) {
    MatchEvents::Finder finder;
    std::vector<TraceChart::Sample> samples;
    std::string error;
    const bool read = Read(trace, samples, finder, error);
    if (!read && samples.empty()) {
        Report(error);
        return 1;
    }
    if (csv) std::printf("%s\n", EventList::CsvHeader().c_str());
    for (const MatchEvents::Event& e : finder.Events()) {
        const std::string line =
            csv ? EventList::CsvLine(finder, e) : EventList::TextLine(finder, e);
        std::printf("%s\n", line.c_str());
    }
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!read) Report(error);
    return read && written ? 0 : 1;
}

int Chart() {
    const auto args = platform::Arguments();
    std::string trace, png;
    bool events = false, csv = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--help" || a == "-h" || a == "?") {
            Help();
        } else if ((a == "-Events" || a == "-events") && !events) {
            events = true;
        } else if ((a == "-Csv" || a == "-csv") && !csv) {
            csv = true;
        } else if (a == "-Png" || a == "-png") {
            if (i + 1 >= args.size() || !png.empty()) Usage();
            png = args[++i];
        } else if (!a.empty() && a[0] != '-' && trace.empty()) {
            trace = a;
        } else {
            Usage();
        }
    }
    if (csv && !events) {
        std::fprintf(stderr, "tracechart: -Csv goes with -Events (it lists the events as "
                             "CSV)\nTry tracechart --help\n");
        return 2;
    }
    if (trace.empty() || (events && !png.empty())) Usage();
    if (events) return PrintEvents(trace, csv);
    if (png.empty() && !platform::DisplayAvailable()) {
        std::fprintf(stderr, "tracechart: no display; use -Png FILE to write the chart\n");
        return 1;
    }
    MatchEvents::Finder finder;
    std::vector<TraceChart::Sample> samples;
    std::string error;
    if (!Read(trace, samples, finder, error)) {
        Report(error);
        return 1;
    }
    Obj::Object screen = TraceChart::DrawChart(samples, "Pucks held: " + trace,
                                               TraceChart::LeadChangeSeconds(finder));
    int status = 0;
    if (!png.empty()) {
        const std::string error = TraceChart::SaveChart(screen, png);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        }
    } else {
        while (!Break::TstBreak()) platform::WaitTOF();
    }
    SimpleGraphics::ScreenDelete(screen);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (platform::AnswerVersion(argc, argv)) return 0;
    return Lifecycle::Run(
        argc, argv, Lifecycle::Join({SupportModules::Break(), GraphicsModules::Library()}), Chart);
}
