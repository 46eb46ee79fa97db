// R_SuperTextFactory (see r_supertextfactory.h).
#include "r_supertextfactory.h"

#include "r_supertext.h"

// Each call hands the caller a new R_SuperText, owned through the returned pointer.
std::unique_ptr<R_KnowledgeText> R_SuperTextFactory::createText() const { return std::make_unique<R_SuperText>(); }

const R_SuperTextFactory& R_SuperTextFactory::instance() {
    static const R_SuperTextFactory factory;
    return factory;
}
