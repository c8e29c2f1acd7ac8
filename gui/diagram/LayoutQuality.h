#pragma once
// How readable a drawn diagram is: links that cross, node circles and texts (node names and
// mutation labels) drawn on top of each other, links that run through a node they do not end at,
// what lies off the surface, how much of the surface the drawing uses and how evenly its links
// show their mutations. Used by the layout's checks, the window benchmark and the tests.

#include "DrawNetwork_Diagramm.h"
#include "Network_Diagramm.h"

struct TLayoutQuality {
  long long Crossings = 0;  // pairs of drawn links without a common end whose lines cross
  bool CrossingsEstimated = false;  // too many links to test every pair: estimated from a sample
  long long Overlaps = 0;       // pairs among node circles, node names and mutation labels that overlap
  long long LabelOverlaps = 0;  // those of them that involve a mutation label
  bool OverlapsEstimated = false;  // too many pairs to test each: estimated from a sample
  long long Grazes = 0;         // (link, node) pairs: the link runs through a circle it does not end at
  long long Outside = 0;        // nodes, labels and links not wholly on the surface
  double TextPx = 0;      // height of a node name in pixels (the tallest shown)
  double Used = 0;        // the smaller of the drawing's width and height over the surface's
  double LengthSpread = 0;  // largest over smallest pixels per mutation over the drawn links
};

// Measures what DrawDiagram paints with `options` on a width x height surface. The labels' boxes
// are taken from the last drawing (NameBox of nodes and mutations), so the diagram must have been
// drawn with the same options before. Pairs are found through a grid of the surface, so the
// measure stays near linear for networks that are not dense.
TLayoutQuality MeasureLayout(const TNetwork_Diagramm& diagram, int width, int height,
                             const TDrawOptions& options);
