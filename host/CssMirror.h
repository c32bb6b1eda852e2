#pragma once
// Declarations turned for a right-to-left page.
#include <string>

// The declarations of a rule's block (or of a keyframes block) turned for a right-to-left page:
// left and right swapped in property names and keywords, in four-side shorthands and in
// horizontal origins, and horizontal shadow offsets, moves, turns and skews reversed.
std::string MirroredDeclarations(const std::string& body);
