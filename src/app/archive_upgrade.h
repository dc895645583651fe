// Lifting an archive read from an older file to the current version. Whichever thread owns the archive.
#pragma once

#include <cstdint>
#include <functional>

class Serializer;

// Runs the record's serialise routine over an archive holding a loaded file: while the file's version is below
// the current one, one pass reads it and writes it back one version newer (fields of later versions stay out);
// finally the archive is begun for reading at the current version, ready for the caller's last read. True when
// the archive is valid afterwards. An archive whose version is outside 1..current, or that fails during a pass,
// is not upgraded further, so the loop always ends.
bool UpgradeArchive(Serializer& archive, int32_t kind, const std::function<void(Serializer&)>& serialize);
