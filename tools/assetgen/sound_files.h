// The game's sound files: a recipe for every row of the sound table, rendered and written as wave files into the
// asset directory. Main thread of the generator (it renders on a few worker threads of its own).
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Writes every sound of the table under directory (keeping the table's relative paths) and appends one manifest
// line "sound <name> <file>" per sound to *manifest. False, with a message on standard error, when a sound has no
// recipe or a file cannot be written.
bool WriteSoundFiles(const std::string& directory, std::vector<std::string>* manifest);

} // namespace assetgen
