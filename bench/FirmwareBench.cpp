// Reading a firmware HEX file into code rows must cost little more than splitting its text into
// lines: BM_LoadHex against BM_SplitHexLines on the same text.

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "HexParser.h"

namespace zkt::bench {
namespace {

// The HEX text of a 256 KiB image (65536 program words of 4 bytes) in 16-byte data records, with
// an extended linear address record before each 64 KiB, as the usual tools write it.
std::string FirmwareHexText()
{
    constexpr uint32_t kBytes = 256 * 1024;
    constexpr uint32_t kRecord = 16;
    std::string text;
    char line[64];
    auto put = [&](uint32_t address, int type, const uint8_t* data, uint32_t count) {
        uint32_t sum = count + (address >> 8 & 0xFF) + (address & 0xFF) + static_cast<uint32_t>(type);
        int n = std::snprintf(line, sizeof line, ":%02X%04X%02X", count, address & 0xFFFF, type);
        for (uint32_t i = 0; i < count; ++i) {
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X", data[i]);
            sum += data[i];
        }
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    };
    uint8_t data[kRecord];
    for (uint32_t address = 0; address < kBytes; address += kRecord) {
        if (address % 0x10000 == 0) {
            const uint8_t upper[2] = {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16)};
            put(0, 4, upper, 2);
        }
        for (uint32_t i = 0; i < kRecord; ++i)
            data[i] = i % 4 == 3 ? 0 : static_cast<uint8_t>((address + i) * 37 >> 3);
        put(address, 0, data, kRecord);
    }
    put(0, 1, nullptr, 0);
    return text;
}

const std::string& HexText()
{
    static const std::string text = FirmwareHexText();
    return text;
}

// The floor of reading the file: its text split into lines.
void BM_SplitHexLines(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::string> lines = SplitLines(HexText());
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * HexText().size()));
}
BENCHMARK(BM_SplitHexLines)->Iterations(50)->Unit(benchmark::kMillisecond);

// The text split into lines and read into rows. Compare with BM_SplitHexLines.
void BM_LoadHex(benchmark::State& state)
{
    int rowCount = 0;
    for (auto _ : state) {
        Tp33CodeRows rows;
        rows.LoadFromStrings(SplitLines(HexText()));
        rowCount = rows.RowCount();
        benchmark::DoNotOptimize(rows.Rows().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * HexText().size()));
    state.counters["rows"] = rowCount;
}
BENCHMARK(BM_LoadHex)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zkt::bench
