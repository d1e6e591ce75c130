// tracechart TRACEFILE [-Png FILE]: draws how many pucks the red side, the blue side and
// nobody held over a recorded match. With -Png the chart is written to FILE (no display
// needed); otherwise it is shown in a window until the window is closed, Escape is
// pressed or the program gets a break.

#include "graphics/FontSupport.h"
#include "graphics/IntuiSupport.h"
#include "graphics/Obj.h"
#include "graphics/Screen.h"
#include "graphics/SimpleGraphics.h"
#include "graphics/SimpleScreens.h"
#include "model/TraceFileIO.h"
#include "platform/Display.h"
#include "platform/Process.h"
#include "platform/RasterPort.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/Debugging.h"
#include "support/DynStr3Policies.h"
#include "support/Lifecycle.h"
#include "support/ListV2Processor.h"
#include "tools/tracechart/TraceChart.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: tracechart TRACEFILE [-Png FILE]\n"
                         "  draws the pucks each side held over the match; -Png writes the "
                         "chart to FILE\n");
    throw platform::ProgramExit{2};
}

int Chart() {
    const auto args = platform::Arguments();
    std::string trace, png;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "-Png" || a == "-png") {
            if (i + 1 >= args.size() || !png.empty()) Usage();
            png = args[++i];
        } else if (!a.empty() && a[0] != '-' && trace.empty()) {
            trace = a;
        } else {
            Usage();
        }
    }
    if (trace.empty()) Usage();
    if (png.empty() && !platform::DisplayAvailable()) {
        std::fprintf(stderr, "tracechart: no display; use -Png FILE to write the chart\n");
        return 1;
    }
    const std::vector<TraceChart::Sample> samples = TraceChart::ReadTrace(trace);
    Obj::Object screen = TraceChart::DrawChart(samples, "Pucks held: " + trace);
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
    return Lifecycle::Run(argc, argv,
                          {
                              {"Assertions", Assertions::Init, Assertions::Term},
                              {"Break", Break::Init, Break::Term},
                              {"Debugging", Debugging::Init, Debugging::Term},
                              {"DynStr3Policies", DynStr3Policies::Init, nullptr},
                              {"ListV2Processor", ListV2Processor::Init, ListV2Processor::Term},
                              {"Obj", Obj::Init, Obj::Term},
                              {"IntuiSupport", IntuiSupport::Init, IntuiSupport::Term},
                              {"FontSupport", FontSupport::Init, FontSupport::Term},
                              {"SimpleScreens", SimpleScreens::Init, SimpleScreens::Term},
                              {"SimpleGraphics", SimpleGraphics::Init, SimpleGraphics::Term},
                              {"TraceFileIO", TraceFileIO::Init, TraceFileIO::Term},
                          },
                          Chart);
}
