// r_sex: the sex codes that the knowledge base, the probands, the evaluation,
// the graphs and the pages hand each other. A proband stores its sex in a
// form of its own (see r_proband.h); every interface speaks these codes, and
// any value other than male or female reads as undefined.
#pragma once

namespace r_sex {

inline constexpr int kMale = 0;
inline constexpr int kFemale = 1;
inline constexpr int kUndefined = 2;

}  // namespace r_sex
