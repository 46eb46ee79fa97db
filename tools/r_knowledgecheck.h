// R_KnowledgeCheck: consistency checks of a loaded knowledge base beyond what
// its loaders enforce, so that a knowledge base is not shipped with growth
// references that can never be found, measurements that can never be assessed
// or ages at which a found reference gives no SD score. Each problem found is
// one line of text; a clean knowledge base gives none.
#pragma once

#include <string>
#include <vector>

class R_File;

class R_KnowledgeCheck {
public:
    // All problems of the loaded file (precondition "file.isOk()"), in this
    // order: references, variables, age ranges, text blocks, LMS lines; each
    // group in file order.
    //
    // 1. A reference whose x/y variables equal no variable's x/y reference: no
    //    evaluation ever looks it up.
    // 2. A variable that needs a growth reference and has none for a sex it is
    //    for (or has no x/y reference at all). A variable needs one when
    //    - it is followed, measured and real (not a list, the age or an index):
    //      every visit's measurement is assessed against the references;
    //    - it is followed and calculated and its own x/y reference names it as
    //      y: it is declared for evaluation like a measurement;
    //    - an equation of the file asks for its SD score or percentile (methods
    //      SD, P or VAL_BY_P).
    //    Other variables, such as anamnestic values recorded once or list
    //    variables, need none unless an equation evaluates them.
    // 3. A reference by age (its x variable is the age variable) whose lines do
    //    not reach over its whole age range, whose age range is unbounded, or
    //    which has fewer than two lines: at such ages it is found but gives an
    //    undefined SD score. References over another x variable (weight for
    //    length, say) are not checked against ages.
    // 4. A block of a knowledge text that names nothing in the file: a table
    //    column, row selector or auxogram line whose method or variable is
    //    missing or names a variable the file does not have, a list column
    //    whose format names no followed list variable, and a graph block with
    //    the problems of R_GraphBlockData::check.
    // 5. A reference in LMS whose line (the first such in file order) gives no
    //    value at -3 or +3 SD (1 + L*S*z <= 0, or a value missing): its graph
    //    lines and WHO's rule beyond +-3 SD have nothing to start from.
    static std::vector<std::string> run(const R_File& file);
};
