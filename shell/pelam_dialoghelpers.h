// Small helpers that several commands and dialogs of the main program share:
// the error and information boxes and the fatal error box that ends the
// program, the test that lists of records still show their database, the
// installed test of the settings store, the filter text of a file-choice
// dialog and the address that shows the open page again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "r_a_database.h"
#include "r_a_registry.h"
#include "r_a_uihost.h"

// Shows text in an error box titled "Velbrana 2005" with its OK button.
void ShowError(R_A_UiHost& host, std::string_view text);
// Shows text in an information box titled "Velbrana 2005" with its OK button.
void ShowInformation(R_A_UiHost& host, std::string_view text);

// A dialog lists the database's records while the user chooses, without the
// request lock, so its list positions hold only while the change count is
// the one taken when the list was filled (listed). True when it still is;
// otherwise says that the database changed meanwhile and nothing was done,
// and the caller fills its list anew. Callers hold the request lock.
bool StillAsListed(const R_A_Database& database, std::uint64_t listed, R_A_UiHost& host);

// Shows text in an error box titled "Velbrana 2005" and ends the process
// with exit code 0, without running any further clean-up.
[[noreturn]] void FatalError(R_A_UiHost& host, std::string_view text);

// True when the settings store's integer "is-installed" is above 0.
bool IsInstalled(const R_A_Registry& settings);

// The filter of a file-choice dialog: the description, a zero byte, the
// pattern, then four zero bytes (the whole text holds the zero bytes).
std::string BuildFileFilter(std::string_view description, std::string_view pattern);

// The address that shows the page at shown (an address of the program's own
// server) again, as it would be made now, without repeating what it did: an
// address without a command as it stands; one that ran a command ("_cmd")
// as its page and child, without the command, its request stamp or its form
// fields. Empty when the page has no child to show again (a new child's, or
// the child's own deletion): the caller shows the default page then.
std::string RedrawAddress(std::string_view shown);
