// R_GraphContainer: the blocks of one graph whose condition holds, and their
// order of priority. The blocks belong to the graph text block; the container
// only points at them and lives for the drawing of one graph.
// Invariant after finish(): order holds every block index exactly once,
// highest priority first, equal priorities in index order.
#pragma once

#include <vector>

class R_GraphBlockData;

class R_GraphContainer {
public:
    // Room for max blocks (precondition "max > 0").
    explicit R_GraphContainer(int max);

    // Appends block (precondition "block"); a block beyond max is dropped silently.
    void add(const R_GraphBlockData* block);
    // Builds the priority order; false when no block was added.
    bool finish();
    int getCount() const { return static_cast<int>(blocks.size()); }
    // Both: precondition "index >= 0 && index < block_count".
    const R_GraphBlockData& getBlock(int index) const;
    // The index of the block at position rank of the priority order.
    int getOrdered(int rank) const;

private:
    std::vector<const R_GraphBlockData*> blocks;
    std::vector<int> order;
    int max;
};
