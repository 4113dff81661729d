// The shipped backdrop pictures: each a file name and the painter that makes it.
#pragma once

#include <string>
#include <vector>

#include "tools/backdrops/canvas.h"

struct BackdropDef {
  std::string FileName;
  void (*Paint)(Canvas& canvas);
};

const std::vector<BackdropDef>& AllBackdrops();
