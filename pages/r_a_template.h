// R_A_Template: a page template parsed once, when it is read: its text as a
// list of runs of text, written '$' and commands, each command found in the
// interpreter's table by its name once, and each block command with the
// parsed bodies of its then-part and else-part. The interpreter walks the
// list instead of scanning the text on every request.
// The parse follows the interpreter's reading exactly (R_A_Parser): a body is
// the stretch of text that a block parser would show, parsed on its own, and
// the text after a block command goes on after its $end (where its handler
// would skip to), or right after its name when the block has no $end.
// Invariant: every view of a token points into the template's own text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class R_A_Parser;

class R_A_Template {
public:
    // What the interpreter's table says of a name: its entry (not owned,
    // null for an unknown name) and whether the command opens a block.
    struct Resolved {
        const void* command = nullptr;
        bool block = false;
    };
    using Resolver = Resolved (*)(std::string_view name);

    struct Body;
    struct Token {
        enum class Kind { kText, kDollar, kCommand, kUnknown };
        Kind kind = Kind::kText;
        std::string_view text;  // kText: the run of bytes
        std::string name;       // kUnknown: the name as read
        const void* command = nullptr;
        // Block commands: the then-part and the else-part; null when the
        // block has no $end (its body cannot run).
        std::unique_ptr<Body> thenPart;
        std::unique_ptr<Body> elsePart;
    };
    struct Body {
        std::vector<Token> tokens;
    };

    // Parses text with resolver (null: every name is unknown). Bodies nested
    // deeper than deepest levels are left empty: the interpreter never runs
    // them.
    R_A_Template(std::shared_ptr<const std::string> text, Resolver resolver, int deepest);
    R_A_Template(const R_A_Template&) = delete;
    R_A_Template& operator=(const R_A_Template&) = delete;

    const Body& body() const { return body_; }
    std::string_view text() const { return *text_; }

private:
    void parse(R_A_Parser& parser, Body& body, Resolver resolver, int deepest);

    std::shared_ptr<const std::string> text_;
    Body body_;
};
