// What the server hands a page request to: the page advisor in the program,
// a fake in tests. Called with the request lock held, one request at a time.
#pragma once

#include <string>

#include "r_a_bytechannel.h"

class Pelam_RequestHandler {
public:
    virtual ~Pelam_RequestHandler() = default;
    // Writes the whole reply, header included, for the request's path.
    virtual void handleRequest(const std::string& path, R_A_ByteChannel& out) = 0;
};
