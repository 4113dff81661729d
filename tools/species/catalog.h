// The makers of the shipped species, one file each.
#pragma once

#include "tools/species/species.h"

SpeciesDef MakeMonarch();
SpeciesDef MakeSwallowtail();
SpeciesDef MakeBlueMorpho();
SpeciesDef MakeCabbageWhite();
SpeciesDef MakePeacock();
SpeciesDef MakeRedAdmiral();
SpeciesDef MakeBrimstone();
SpeciesDef MakeZebraLongwing();
SpeciesDef MakeGlasswing();
SpeciesDef MakeCommonBlue();
