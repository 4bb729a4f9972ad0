/*
 * Creates the benchmarks' one QApplication on first call, offscreen unless a platform is set.
 */
#include "BenchApp.h"

namespace zkt::bench {

QApplication& BenchApp()
{
    // These are static because QApplication keeps using argc and argv.
    static int argc = 1;
    static char name[] = "zkt_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

}  // namespace zkt::bench
