#pragma once
// Firmware images and their HEX files for the firmware tests: the binary is made here, the HEX
// text by the standard tools (objcopy and srec_cat), so the reader is checked against files it
// did not write.

#include <cstdint>
#include <string>
#include <vector>

#include "TempDir.h"

namespace zkt::test {

// A binary as the processor's tool chain lays out program memory: each 24-bit word in 4 bytes,
// low byte first, the fourth always 0. seed varies the contents.
std::string FirmwareImage(size_t words, uint32_t seed);

// The unit that byte address byteAddress of image starts (two bytes, low first).
uint16_t UnitOf(const std::string& image, size_t byteAddress);

// HEX files of binary made by the tools in dir: objcopy at address 0 (segment records past
// 64 KiB), srec_cat at byteOffset (extended linear address records).
std::string HexByObjcopy(const TempDir& dir, const std::string& binary);
std::string HexBySrecCat(const TempDir& dir, const std::string& binary, uint32_t byteOffset);

// A HEX file that cannot be programmed whole, written as path, and the error that refuses it.
// Each fault lies after a good line, so that only reading the whole file finds it.
struct TRefusedFile {
    const char* Name;
    std::string Path;
    std::string Error;
};
// One file per fault, in dir; the last two cases are a file that does not exist and a folder.
std::vector<TRefusedFile> RefusedFiles(const TempDir& dir);

}  // namespace zkt::test
