// What the server hands a page request to: the page advisor in the program,
// a fake in tests. Called with the request lock held, one request at a time.
#pragma once

#include "r_a_output.h"
#include "r_a_parameters.h"

class Pelam_RequestHandler {
public:
    virtual ~Pelam_RequestHandler() = default;
    // Writes the whole reply, header included, through the page sink
    // (begin, putChar, end) for the request's parameters.
    virtual void handleRequest(R_A_Parameters& parameters, R_A_Output& sink) = 0;
};
