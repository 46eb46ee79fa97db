// R_KnowledgeTextFactory: makes the empty text objects that a knowledge file
// fills while it loads. The creator of an R_File hands one over; a file made
// without one refuses knowledge bases that hold texts.
#pragma once

#include <memory>

#include "r_knowledgetext.h"

class R_KnowledgeTextFactory {
public:
    virtual ~R_KnowledgeTextFactory() = default;
    virtual std::unique_ptr<R_KnowledgeText> createText() const = 0;
};
