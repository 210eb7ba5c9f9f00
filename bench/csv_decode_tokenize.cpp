// Throughput of the delimited-text front end as the importer drives it: sniff the first chunk, then
// decode and tokenize 262,144-byte chunks and pop every record. Inputs come from a seeded generator:
// a 25 MB table of mixed fields (CR LF, quoted fields with delimiters and escaped quotes), a 10 MB
// single line, and a 50 MB field opened by a lone quote.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/csv/delimited_tokenizer.h"
#include "io/csv/text_decoder.h"
#include "io/csv/text_sniff.h"

namespace {

constexpr std::size_t kChunk = 262'144;

std::string mixedTable(std::size_t targetBytes, bool utf16) {
  std::mt19937_64 random(20240115);
  std::string text = "Producto;Precio;Fecha;Nota;Activo\r\n";
  const char* words[] = {"Pera", "Uva", "Manzana", "Ñandú", "café", "León", "Naranja"};
  char buffer[64];
  while (text.size() < targetBytes) {
    const auto r = random();
    text += words[r % 7];
    text += ';';
    std::snprintf(buffer, sizeof buffer, "%llu,%02llu", static_cast<unsigned long long>(r % 10000),
                  static_cast<unsigned long long>((r >> 20) % 100));
    text += buffer;
    text += ';';
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/20%02d", static_cast<int>(1 + (r >> 8) % 28),
                  static_cast<int>(1 + (r >> 13) % 12), static_cast<int>((r >> 17) % 30));
    text += buffer;
    text += ';';
    if ((r >> 30) % 4 == 0) {
      text += "\"dice \"\"hola\"\"; y se va\r\nfin\"";
    } else {
      text += "texto sin comillas";
    }
    text += ';';
    text += (r >> 40) % 2 ? "true" : "false";
    text += "\r\n";
  }
  if (!utf16) return text;
  // Plain BMP text: every UTF-8 sequence here is at most 2 bytes, so a simple widening suffices.
  std::string wide = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    unsigned unit = b;
    if (b >= 0xC0) unit = ((b & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    wide.push_back(static_cast<char>(unit & 0xFF));
    wide.push_back(static_cast<char>(unit >> 8));
  }
  return wide;
}

// Returns the number of records and fields.
std::pair<std::size_t, std::size_t> importFrontEnd(std::string_view file) {
  const auto sniffed = brivane::io::sniffDelimitedText(file.substr(0, kChunk));
  if (!sniffed.ok()) throw std::runtime_error(sniffed.message());
  brivane::io::TextDecoder decoder(sniffed.value());
  brivane::io::DelimitedTokenizer tokenizer(sniffed.value().delimiter);
  std::vector<std::string> record;
  std::string decoded;
  std::size_t records = 0, fields = 0;
  auto drain = [&] {
    while (tokenizer.popRecord(record)) {
      ++records;
      fields += record.size();
    }
  };
  for (std::size_t at = 0; at < file.size(); at += kChunk) {
    decoded.clear();
    decoder.feed(file.substr(at, kChunk), decoded);
    tokenizer.buffer += decoded;
    tokenizer.scan(false);
    drain();
  }
  decoded.clear();
  decoder.finish(decoded);
  tokenizer.buffer += decoded;
  tokenizer.scan(false);
  tokenizer.scan(true);
  tokenizer.buffer.clear();
  tokenizer.finished = true;
  drain();
  return {records, fields};
}

void runScenario(benchmark::State& state, const std::string& file, std::size_t expectedRecords) {
  const auto counts = importFrontEnd(file);
  if (expectedRecords != 0 && counts.first != expectedRecords) {
    state.SkipWithError("unexpected record count");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(importFrontEnd(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["records"] = static_cast<double>(counts.first);
  state.counters["fields"] = static_cast<double>(counts.second);
}

std::size_t countRecords(const std::string& file) {
  // Every table row ends in CR LF outside quotes; the quoted note holds exactly one CR LF inside.
  std::size_t lines = 0, inside = 0, pos = 0;
  while ((pos = file.find("\r\n", pos)) != std::string::npos) {
    ++lines;
    pos += 2;
  }
  pos = 0;
  while ((pos = file.find("y se va\r\n", pos)) != std::string::npos) {
    ++inside;
    pos += 9;
  }
  return lines - inside;
}

void BM_Utf8Table25MB(benchmark::State& state) {
  static const std::string file = mixedTable(25'000'000, false);
  static const std::size_t expected = countRecords(file);
  runScenario(state, file, expected);
}

void BM_Utf16Table25MB(benchmark::State& state) {
  static const std::string file = mixedTable(25'000'000, true);
  runScenario(state, file, 0);
}

void BM_OneLine10MB(benchmark::State& state) {
  static const std::string file = [] {
    std::string line;
    for (int i = 0; line.size() < 10'000'000; ++i) line += "campo" + std::to_string(i) + ",";
    return line + "\n";
  }();
  runScenario(state, file, 1);
}

void BM_LoneQuote50MB(benchmark::State& state) {
  static const std::string file = "a,b\n\"" + std::string(50'000'000, 'x');
  runScenario(state, file, 2);
}

BENCHMARK(BM_Utf8Table25MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16Table25MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLine10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoneQuote50MB)->Unit(benchmark::kMillisecond);

}  // namespace
