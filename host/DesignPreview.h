#pragma once
#include "HostApp.h"

#include <string>

// Draws the object as the design view shows it, on white at its stored width x height, and
// writes that as a PNG file. Throws HostError.
void WritePreviewPng(HostObject& object, const std::string& path);
