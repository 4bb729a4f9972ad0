/*
 * Builds firmware images and their Intel HEX text for the firmware tests. FirmwareImage fills four
 * bytes per word with pseudorandom values and a zero top byte, and UnitOf reads two of those bytes
 * back as one unit. Both HEX makers write the binary to image.bin in dir, run objcopy or srec_cat
 * through the shell, and read image.hex back, so two calls on one dir overwrite each other's
 * files. RefusedFiles writes one bad file per fault and adds a missing path and a folder.
 */
#include "HexFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zkt::test {

namespace {

// Runs a tool on files of dir; the test fails when it does not succeed.
std::string RunTool(const TempDir& dir, const std::string& binary, const std::string& commandLine)
{
    WriteFileBytes(dir.File("image.bin"), binary);
    // A nonzero exit, such as a tool absent from the path, fails the test without stopping it, and
    // the HEX text is read back anyway.
    const int status = std::system(commandLine.c_str());
    EXPECT_EQ(status, 0) << commandLine;
    return ReadFileBytes(dir.File("image.hex"));
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";  // temporary folders hold no quotes
}

}  // namespace

std::string FirmwareImage(size_t words, uint32_t seed)
{
    std::string image;
    // The seed is scrambled once, then each word advances a linear congruential state; its bits 8
    // to 31 become the word's three low bytes, so one seed always gives the same image.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < words; ++i) {
        x = x * 1664525u + 1013904223u;
        image += static_cast<char>(x >> 8);
        image += static_cast<char>(x >> 16);
        image += static_cast<char>(x >> 24);
        image += '\0';
    }
    return image;
}

uint16_t UnitOf(const std::string& image, size_t byteAddress)
{
    // Byte address 2k holds unit k, low byte first: bytes 0x34 then 0x12 give 0x1234. byteAddress
    // + 1 must be below image.size().
    return static_cast<uint16_t>(static_cast<uint8_t>(image[byteAddress])
                                 | static_cast<uint8_t>(image[byteAddress + 1]) << 8);
}

std::string HexByObjcopy(const TempDir& dir, const std::string& binary)
{
    return RunTool(dir, binary,
                   "objcopy -I binary -O ihex " + Quoted(dir.File("image.bin")) + " " + Quoted(dir.File("image.hex")));
}

std::string HexBySrecCat(const TempDir& dir, const std::string& binary, uint32_t byteOffset)
{
    return RunTool(dir, binary,
                   "srec_cat " + Quoted(dir.File("image.bin")) + " -binary -offset " + std::to_string(byteOffset)
                       + " -o " + Quoted(dir.File("image.hex")) + " -intel");
}

std::vector<TRefusedFile> RefusedFiles(const TempDir& dir)
{
    const std::string goodLine = ":02000000ABCD86\r\n";
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } faults[] = {
        {"odd byte count", goodLine + ":03000000010203F7\r\n", "Line 1: odd byte count 3"},
        {"segment address record", goodLine + ":020000021000EC\r\n", "Line 1: record type 2 is not supported"},
        {"not hexadecimal", goodLine + goodLine + ":0200000G0102FB\r\n", "Line 2: '$0G' is not a valid integer value"},
    };
    std::vector<TRefusedFile> files;
    for (const auto& fault : faults) {
        // The index in the name comes from files.size(), so the files are refused-0.hex to
        // refused-2.hex and never collide.
        const std::string path = dir.File(std::string("refused-") + std::to_string(files.size()) + ".hex");
        WriteFileBytes(path, fault.text);
        files.push_back({fault.name, path, fault.error});
    }
    const std::string missing = dir.File("missing.hex");
    // missing.hex is never created, so opening it fails.
    files.push_back({"unreadable file", missing, "Cannot open file \"" + missing + "\". No such file or directory"});
    // A folder in the file's place opens for reading here, but is no file to read.
    const std::string folder = dir.File("folder.hex");
    std::filesystem::create_directory(folder);
    files.push_back({"folder", folder, "Cannot open file \"" + folder + "\". Is a directory"});
    return files;
}

}  // namespace zkt::test
