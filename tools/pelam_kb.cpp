// pelam-kb: the knowledge-base command of the build and of knowledge-base
// authors: converts between the XML and binary forms and checks a knowledge
// base. The work is done by R_KnowledgeTool; this only hands it the arguments.
#include <iostream>
#include <string>
#include <vector>

#include "r_knowledgetool.h"
#include "r_platformservices.h"

int main(int argc, char** argv) {
    R_PlatformServices::install();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = R_KnowledgeTool::run(args, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : R_KnowledgeTool::kFailed;
}
