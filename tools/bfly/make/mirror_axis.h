// Axes of mirror symmetry in a picture, found from its edges alone: a
// butterfly's outline and markings mirror each other across its body, a
// busy background's edges do not.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

struct MirrorAxis {
  double Degrees = 0;  // the picture turned by this about its middle (cv's sense) ...
  double Column = 0;   // ... has the axis upright at this column (its own pixels)
  double Score = 0;    // share of the edges' strength that mirrors across it
};

// The turned copy of `picture` (same size) in which `axis` stands upright.
cv::Mat TurnUpright(const cv::Mat& picture, double degrees, int interpolation);
// The map that TurnUpright applies, and its inverse.
cv::Mat UprightMap(cv::Size size, double degrees);

// The strongest axes of a Lab picture within `maxDegrees` of upright, best
// first, at most `count`, each apart from the others. Columns are in the
// picture's own pixels.
// Edges find the axis of a butterfly whose outline and markings are sharp;
// colours, the axis of one whose even wings agree across it far apart.
enum class AxisEvidence { Edges, Colours };
std::vector<MirrorAxis> FindMirrorAxes(const cv::Mat& lab, double maxDegrees, int count,
                                       AxisEvidence evidence = AxisEvidence::Edges);
