// Parsed page templates (see r_a_template.h).
#include "r_a_template.h"

#include <utility>

#include "r_a_parser.h"
#include "r_assert.h"

R_A_Template::R_A_Template(std::shared_ptr<const std::string> text, Resolver resolver, int deepest)
    : text_(std::move(text)) {
    R_REQUIRE(text_ != nullptr, "text");
    R_A_Parser parser(text_);
    parse(parser, body_, resolver, deepest);
}

void R_A_Template::parse(R_A_Parser& parser, Body& body, Resolver resolver, int deepest) {
    // deepest falls by one for each nested block part, and below zero a body stays empty; with
    // deepest 0 the top level is parsed but its block parts are not.
    if (deepest < 0) return;
    // Positions are relative to this parser's own text, which for a block part is only its
    // stretch.
    parser.reset();
    char name[R_A_Parser::kCommandBufferSize];
    while (parser.isMore()) {
        std::string_view run = parser.readText();
        if (!run.empty()) {
            Token& t = body.tokens.emplace_back();
            t.text = run;
        }
        // The text ended without a '$', so no command follows.
        if (!parser.isMore()) break;
        parser.getChar();  // the '$'
        int length = parser.readCommand(name);
        Token& t = body.tokens.emplace_back();
        if (length == 1 && name[0] == '$') {
            t.kind = Token::Kind::kDollar;
            continue;
        }
        // Without a resolver every command becomes an unknown token that keeps its name.
        Resolved r = resolver ? resolver(std::string_view(name, static_cast<size_t>(length))) : Resolved();
        if (!r.command) {
            t.kind = Token::Kind::kUnknown;
            t.name = name;
            continue;
        }
        t.kind = Token::Kind::kCommand;
        t.command = r.command;
        if (!r.block) continue;
        // Building each part runs findBlock at the command's position; a block without $end gives
        // parts that are not ok, so both stay null. A missing $else gives an empty but present
        // else body.
        for (bool then : {true, false}) {
            R_A_Parser part(parser, then);
            if (!part.isOk()) continue;
            auto inner = std::make_unique<Body>();
            parse(part, *inner, resolver, deepest - 1);
            (then ? t.thenPart : t.elsePart) = std::move(inner);
        }
        // This reuses findBlock's cached scan from the parts, and with no $end it leaves the
        // position where it is.
        parser.skipBlock();
    }
}
