// Opening web pages on Windows: the system's default handler for the address, with no shell command line.
#include "ui/web_page.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

void OpenWebPage(const char* address) {
    if (address == nullptr) {
        return;
    }
    // The addresses are fixed ASCII text, so widening byte by byte is exact.
    const std::string text(address);
    const std::wstring wide(text.begin(), text.end());
    ShellExecuteW(nullptr, nullptr, wide.c_str(), nullptr, nullptr, SW_SHOW);
}
