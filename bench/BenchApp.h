#pragma once
// The one application object of the window benchmarks, made on first use (headless unless a
// platform is chosen).

#include <QApplication>

namespace zkt::bench {

QApplication& BenchApp();

}  // namespace zkt::bench
