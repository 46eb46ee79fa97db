// R_SuperTextFactory: the text factory that page generation hands to the
// knowledge file, so that its texts load as R_SuperText.
#pragma once

#include "r_knowledgetextfactory.h"

class R_SuperTextFactory : public R_KnowledgeTextFactory {
public:
    std::unique_ptr<R_KnowledgeText> createText() const override;
    // One shared instance; it has no state.
    static const R_SuperTextFactory& instance();
};
