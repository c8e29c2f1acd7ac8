#pragma once
// A diagram read back from the .fdi file it was saved as: the same labels in the same order, and
// every link between the same two nodes (names become labels, so nodes are compared by place).

#include "Network_Diagramm.h"

#include <gtest/gtest.h>

inline void ExpectReadBackAsSaved(const TNetwork_Diagramm& back, const TNetwork_Diagramm& saved) {
  ASSERT_EQ(back.NodeCount(), saved.NodeCount());
  ASSERT_EQ(back.LinkCount(), saved.LinkCount());
  for (int i = 0; i < saved.NodeCount(); ++i) EXPECT_EQ(back.Taxa[i].Label, saved.Taxa[i].Label) << "node " << i;
  for (int k = 0; k < saved.LinkCount(); ++k) {
    EXPECT_EQ(back.FindNode(back.Links[k].Taxon1), saved.FindNode(saved.Links[k].Taxon1)) << "link " << k + 1;
    EXPECT_EQ(back.FindNode(back.Links[k].Taxon2), saved.FindNode(saved.Links[k].Taxon2)) << "link " << k + 1;
  }
  EXPECT_EQ(back.SteinerTrees, saved.SteinerTrees);
  EXPECT_EQ(back.SteinerNetwork, saved.SteinerNetwork);
}
