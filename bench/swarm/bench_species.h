// A stand-in species for the benchmarks when the shipped ones are not built:
// a body and two wings made of fine grids, a mesh of the size of a real one.
#ifndef GOSSAMIRE_BENCH_SWARM_BENCH_SPECIES_H
#define GOSSAMIRE_BENCH_SWARM_BENCH_SPECIES_H

#include <string>

// Writes "grid.bfly" into folder (which ends with '/'); false on failure.
bool WriteGridSpecies(const std::string& folder, int gridSide);

#endif
