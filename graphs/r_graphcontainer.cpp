// R_GraphContainer (see r_graphcontainer.h): adding blocks and ordering them
// by priority.
#include "r_graphcontainer.h"

#include "r_assert.h"
#include "r_graphblockdata.h"

R_GraphContainer::R_GraphContainer(int capacity) : max(capacity) {
    R_REQUIRE(max > 0, "max > 0");
    blocks.reserve(static_cast<size_t>(max));
}

void R_GraphContainer::add(const R_GraphBlockData* block) {
    R_REQUIRE(block, "block");
    if (getCount() >= max) return;
    blocks.push_back(block);
}

bool R_GraphContainer::finish() {
    if (blocks.empty()) return false;
    std::vector<bool> placed(blocks.size(), false);
    order.clear();
    // Selection by rounds: each round places the highest priority left, the
    // lowest index among equals (a later block wins only when strictly higher).
    for (size_t round = 0; round < blocks.size(); ++round) {
        int best = -1;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (placed[i]) continue;
            if (best < 0 || blocks[i]->getPriority() > blocks[static_cast<size_t>(best)]->getPriority())
                best = static_cast<int>(i);
        }
        placed[static_cast<size_t>(best)] = true;
        order.push_back(best);
    }
    return true;
}

const R_GraphBlockData& R_GraphContainer::getBlock(int index) const {
    R_REQUIRE(index >= 0 && index < getCount(), "index >= 0 && index < block_count");
    return *blocks[static_cast<size_t>(index)];
}

int R_GraphContainer::getOrdered(int rank) const {
    R_REQUIRE(rank >= 0 && rank < static_cast<int>(order.size()), "index >= 0 && index < block_count");
    return order[static_cast<size_t>(rank)];
}
