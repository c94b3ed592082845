#pragma once

#include <cstddef>
#include <vector>

namespace korvel {

// A directed graph as lists of successors: edges[node] holds the nodes it points to (each below
// edges.size()).
using DirectedGraph = std::vector<std::vector<size_t>>;

// The strongly connected components of a graph (Tarjan 1972, "Depth-first search and linear graph
// algorithms", with an explicit stack so that long chains need no call stack): the component
// number of each node. Two nodes share a number when each reaches the other. Components are
// numbered as they are completed, so an edge between two components always points to the lower
// number (the numbers are a reverse topological order of the components).
std::vector<size_t> StronglyConnectedComponents(const DirectedGraph &edges);

} // namespace korvel
