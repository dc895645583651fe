// Whole-file reader (shader sources and other small text or binary files). One thread per object.
#pragma once

#include "kos_object.h"

#include <cstdint>
#include <fstream>
#include <string>

class koFile : public koObject {
public:
    static constexpr int kRead = 1;   // Open flag bit 0: read (clear: write, truncating)
    static constexpr int kBinary = 2; // Open flag bit 1: untranslated bytes

    koFile() : koObject("FILE") {}

    // Opens path (UTF-8) with kRead / kBinary flags. 0, or 52 (raised) when the file cannot be opened.
    int Open(const std::string& path, int flags);
    void Close();
    bool IsOpen() const { return stream.is_open(); }
    const std::string& GetPath() const { return path; }

    // Byte length of a file open for reading, the read position left at the start; -1 when not known.
    int32_t GetFileLength();
    // Reads the whole file into destination, which must hold GetFileLength() bytes. Returns the bytes read.
    int32_t ReadFileToBuffer(void* destination);
    // Reads the whole file into text. 0, or 52 (raised) when the file is not open or not readable.
    int ReadFileToString(std::string* text);

private:
    std::string path;
    std::fstream stream;
};
