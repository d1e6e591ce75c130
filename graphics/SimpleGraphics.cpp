#include "graphics/SimpleGraphics.h"

#include "graphics/GraphPlotWithAxes.h"
#include "graphics/GraphText.h"

namespace SimpleGraphics {

void Init() {
    // The order of registration is fixed: screens, regions, iterators, plots. Classes of
    // text and axes follow the plot when they are added.
    RegisterScreenClasses();
    RegisterGraphRegionClass();
    RegisterGraphPlotIteratorClass();
    RegisterGraphPlotClass();
    RegisterGraphTextClass();
    RegisterGraphPlotWithAxesClass();
    RegisterGraphAxisClass();
}

void Term() {
    TermPlots();
    TermScreens();
    TermRegions();
}

} // namespace SimpleGraphics
