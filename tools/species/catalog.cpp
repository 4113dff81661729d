/*
 * Calls the makers in a fixed order, which make_species follows when writing files.
 */
#include "tools/species/catalog.h"

std::vector<SpeciesDef> AllSpecies() {
  return {MakeMonarch(),  MakeSwallowtail(), MakeBlueMorpho(), MakeCabbageWhite(),
          MakePeacock(),  MakeRedAdmiral(),  MakeBrimstone(),  MakeZebraLongwing(),
          MakeGlasswing(), MakeCommonBlue()};
}
