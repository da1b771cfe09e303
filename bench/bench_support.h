#pragma once

// The set-up the screen benchmarks share: their main() and the stand-in
// pictures their cells show.

#include "platform/views/image.h"

#include <functional>
#include <vector>

namespace benchframes {

// `count` plain pictures of `size` points at scale 2, each of its own pale
// colour (hue `hueStep` degrees on from the one before), for cells to show
// as if downloaded.
std::vector<ui::Image> tintedPictures(int count, ui::Size size, int hueStep = 29);

// The main() of a screen benchmark: an off-screen application whose data
// (caches, settings) lives in a temporary folder, `setUp` run in it, then
// the benchmarks named on the command line.
int runBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {});

} // namespace benchframes
