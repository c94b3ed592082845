/*
 * Numbers the strongly connected components of a graph with Tarjan's method, driven by a frame
 * stack instead of recursion. Each node gets a discovery order and a low value, and stays on a
 * separate stack until the node whose low equals its own order finishes. That node and every node
 * above it then form one component. Run moves the result out, so it can be called only once.
 */
#include "language/StronglyConnected.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

namespace korvel {

namespace {

constexpr size_t kUnseen = SIZE_MAX;

// The state of one search: discovery order, the lowest order reachable, the open stack.
class Tarjan
{
public:
    explicit Tarjan(const DirectedGraph &edges)
        : m_edges(edges)
        , m_order(edges.size(), kUnseen)
        , m_low(edges.size(), 0)
        , m_component(edges.size(), kUnseen)
        , m_onStack(edges.size(), false)
    {
    }

    std::vector<size_t> Run()
    {
        for (size_t root = 0; root < m_edges.size(); ++root)
            if (m_order[root] == kUnseen)
                Search(root);
        return std::move(m_component);
    }

private:
    void Discover(size_t node)
    {
        m_order[node] = m_low[node] = m_next++;
        m_stack.push_back(node);
        m_onStack[node] = true;
        m_frames.emplace_back(node, 0);
    }

    // Depth first from root; a frame is a node and the index of its next edge.
    void Search(size_t root)
    {
        Discover(root);
        while (!m_frames.empty()) {
            auto &[node, edge] = m_frames.back();
            if (edge < m_edges[node].size()) {
                // The edge index advances before Discover, because pushing a frame can move the
                // frames and leave node and edge dangling.
                const size_t next = m_edges[node][edge++];
                assert(next < m_edges.size());
                // Only successors still on the stack lower low; successors already closed belong
                // to a finished component and are ignored.
                if (m_order[next] == kUnseen)
                    Discover(next); // invalidates node and edge
                else if (m_onStack[next])
                    m_low[node] = std::min(m_low[node], m_order[next]);
                continue;
            }
            const size_t done = node;
            m_frames.pop_back();
            if (!m_frames.empty()) {
                const size_t parent = m_frames.back().first;
                m_low[parent] = std::min(m_low[parent], m_low[done]);
            }
            // For the edges 0→1, 1→0 and 1→2, node 2 closes first as component 0. Nodes 0 and 1
            // then close together as component 1.
            if (m_low[done] == m_order[done])
                Close(done);
        }
    }

    // Pops the component whose first discovered node is root.
    void Close(size_t root)
    {
        size_t member;
        do {
            member = m_stack.back();
            m_stack.pop_back();
            m_onStack[member] = false;
            m_component[member] = m_components;
        } while (member != root);
        ++m_components;
    }

    const DirectedGraph &m_edges;
    std::vector<size_t> m_order;
    std::vector<size_t> m_low;
    std::vector<size_t> m_component;
    std::vector<bool> m_onStack;
    std::vector<size_t> m_stack;
    std::vector<std::pair<size_t, size_t>> m_frames;
    size_t m_next = 0;
    size_t m_components = 0;
};

} // namespace

std::vector<size_t> StronglyConnectedComponents(const DirectedGraph &edges)
{
    return Tarjan(edges).Run();
}

} // namespace korvel
