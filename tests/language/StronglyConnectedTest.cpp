// The strongly connected components of a directed graph: small graphs drawn by hand, random
// graphs against mutual reachability computed by a plain closure, and a chain too long for a
// recursive search.
#include "language/StronglyConnected.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace korvel {
namespace {

// The components as groups of nodes: each node replaced by the first node of its component, so
// that two numberings of the same partition compare equal.
std::vector<size_t> Groups(const std::vector<size_t> &component)
{
    std::map<size_t, size_t> first;
    std::vector<size_t> groups;
    for (size_t node = 0; node < component.size(); ++node)
        groups.push_back(first.emplace(component[node], node).first->second);
    return groups;
}

// Every edge between two components points to the lower number.
void ExpectReverseTopological(const DirectedGraph &graph, const std::vector<size_t> &component)
{
    for (size_t node = 0; node < graph.size(); ++node)
        for (const size_t next : graph[node])
            EXPECT_GE(component[node], component[next]) << node << " -> " << next;
}

struct GraphCase
{
    const char *name;
    DirectedGraph graph;
    std::vector<size_t> groups; // the first node of each node's component
};

void PrintTo(const GraphCase &row, std::ostream *out)
{
    *out << row.name;
}

class StronglyConnectedCases : public ::testing::TestWithParam<GraphCase>
{
};

TEST_P(StronglyConnectedCases, GroupsNodesThatReachEachOther)
{
    const GraphCase &row = GetParam();
    const std::vector<size_t> component = StronglyConnectedComponents(row.graph);
    ASSERT_EQ(component.size(), row.graph.size());
    EXPECT_EQ(Groups(component), row.groups);
    ExpectReverseTopological(row.graph, component);
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, StronglyConnectedCases,
    ::testing::Values(GraphCase {"Empty", {}, {}}, GraphCase {"OneNode", {{}}, {0}},
                      GraphCase {"SelfLoop", {{0}, {}}, {0, 1}},
                      GraphCase {"Chain", {{1}, {2}, {}}, {0, 1, 2}},
                      GraphCase {"Cycle", {{1}, {2}, {0}}, {0, 0, 0}},
                      GraphCase {"TwoWay", {{1}, {0}, {0}}, {0, 0, 2}},
                      // 0 <-> 1 -> 2 <-> 3 -> 4, and 4 -> 4
                      GraphCase {"CyclesInARow", {{1}, {0, 2}, {3}, {2, 4}, {4}}, {0, 0, 2, 2, 4}},
                      // two cycles that share node 2: one component
                      GraphCase {"FigureEight", {{1}, {2}, {0, 3}, {4}, {2}}, {0, 0, 0, 0, 0}},
                      // a node reached from a cycle it does not reach back
                      GraphCase {"TailOutOfACycle", {{1}, {0}, {1}, {2}}, {0, 0, 2, 3}},
                      // the search starts at node 0, which only reaches the cycle 1 -> 2 -> 3 -> 1
                      GraphCase {"CycleFoundLate", {{2}, {2}, {3}, {1}}, {0, 1, 1, 1}},
                      GraphCase {"ParallelEdges", {{1, 1}, {0, 0}}, {0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

// Mutual reachability by a plain transitive closure (Warshall), the definition itself.
std::vector<size_t> GroupsByClosure(const DirectedGraph &graph)
{
    const size_t n = graph.size();
    std::vector<std::vector<bool>> reach(n, std::vector<bool>(n, false));
    for (size_t node = 0; node < n; ++node) {
        reach[node][node] = true;
        for (const size_t next : graph[node])
            reach[node][next] = true;
    }
    for (size_t via = 0; via < n; ++via)
        for (size_t from = 0; from < n; ++from)
            if (reach[from][via])
                for (size_t to = 0; to < n; ++to)
                    if (reach[via][to])
                        reach[from][to] = true;
    std::vector<size_t> groups(n);
    for (size_t node = 0; node < n; ++node) {
        size_t first = 0;
        while (!(reach[node][first] && reach[first][node]))
            ++first;
        groups[node] = first;
    }
    return groups;
}

TEST(StronglyConnected, RandomGraphsAgreeWithMutualReachability)
{
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        const size_t n = 1 + random() % 24;
        const size_t edges = random() % (3 * n);
        DirectedGraph graph(n);
        for (size_t e = 0; e < edges; ++e)
            graph[random() % n].push_back(random() % n);
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<size_t> component = StronglyConnectedComponents(graph);
        EXPECT_EQ(Groups(component), GroupsByClosure(graph));
        ExpectReverseTopological(graph, component);
    }
}

TEST(StronglyConnected, LongChainsNeedNoCallStack)
{
    // A million nodes deep: a recursive search would run out of stack.
    constexpr size_t n = 1000000;
    DirectedGraph chain(n);
    for (size_t node = 0; node + 1 < n; ++node)
        chain[node].push_back(node + 1);
    std::vector<size_t> component = StronglyConnectedComponents(chain);
    EXPECT_EQ(component.front(), n - 1);
    EXPECT_EQ(component.back(), 0u);

    chain.back().push_back(0); // closed into one ring
    component = StronglyConnectedComponents(chain);
    EXPECT_EQ(component.front(), 0u);
    EXPECT_EQ(component.back(), 0u);
    EXPECT_EQ(std::count(component.begin(), component.end(), 0u), static_cast<long>(n));
}

} // namespace
} // namespace korvel
