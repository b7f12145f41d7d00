// SPDX-License-Identifier: Apache-2.0
#pragma once

// Which recipe made a cryptogram: every combination of
//   card key      option A and B (B only where it differs: a PAN of more
//                 than 16 digits), with the PSN as given and 00; or the
//                 card master key as given
//   session key   none, common, Mastercard (when there is a UN), the
//                 EMV2000 tree of branch 2 (height 16) and of branch 4
//                 (height 8), both with a zero IV
//   padding       1 and 2
//   data          as given; or, from the card's objects, each part of 9F10
//                 that a version takes (those that 9F10 is long enough for)
// is tried, and each one that gives the cryptogram is named with every
// version whose recipe it is (visa-18 and visa-22 share theirs). With the
// data as given, a version matches whatever part of 9F10 it takes.

#include <cstddef>
#include <string>
#include <vector>

#include "payment/emv/CryptogramRecipes.h"

namespace keymint {

struct RecipeMatch {
    CryptogramRecipe recipe;            // the card key, session, padding and data (no ARPC)
    EmvTree tree;                       // for the emv2000 method
    bool optionsAgree = false;          // a PAN of 16 digits or fewer: option B is A
    std::string psn;                    // empty when the card key was given
    std::vector<std::string> versions;  // empty: a recipe of no version
    std::string cardKeyKcv;
    std::string sessionKeyKcv;
};

struct RecipeSearch {
    std::vector<RecipeMatch> matches;
    std::size_t tried = 0;
    // What was tried, a line for each part ("session keys: ..."), then what
    // was not and why.
    std::vector<std::string> triedLines;
};

// Searches for arqc (8 bytes). False with a problem as RunRecipe when the
// input is not whole (a PAN, ATC or key of the wrong length).
bool SearchRecipes(const CryptogramInput& input, const std::string& arqc, KcvMethod kcvMethod,
                   RecipeSearch& search, std::string& problem);

// "visa-18 and visa-22 (option B, PSN 01, common session key, padding 2,
// the whole 9F10)"; "custom (...)" for a recipe of no version.
std::string MatchText(const RecipeMatch& match);

// The versions that made it, each once, in the order found: "visa-18 and
// visa-22"; "custom" for a match of no version.
std::string MatchVersionsText(const std::vector<RecipeMatch>& matches);

// "none of the 160 recipes tried made it".
std::string NoMatchText(const RecipeSearch& search);

}  // namespace keymint
