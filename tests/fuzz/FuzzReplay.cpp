// Runs a fuzz target without libFuzzer: every file of its corpus folder is
// fed as it is, then in seeded random mutations (bit flips, byte changes,
// truncations, duplicated and deleted spans), so the normal build keeps
// exercising the target and replays every input a fuzzer ever found.
//
// usage: <target>_fuzz_replay CORPUS_DIR [MUTATIONS_PER_FILE]
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Mutate(std::vector<std::uint8_t>& data, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    switch (rng() % 5) {
    case 0: if (!data.empty()) data[pick(data.size())] ^= std::uint8_t(1u << (rng() % 8)); break;
    case 1: if (!data.empty()) data[pick(data.size())] = std::uint8_t(rng()); break;
    case 2: if (!data.empty()) data.resize(pick(data.size())); break;
    case 3: {
        if (data.empty()) { data.push_back(std::uint8_t(rng())); break; }
        std::size_t from = pick(data.size()), len = 1 + pick(std::min<std::size_t>(64, data.size() - from));
        std::vector<std::uint8_t> span(data.begin() + from, data.begin() + from + len);
        data.insert(data.begin() + pick(data.size() + 1), span.begin(), span.end());
        break;
    }
    default: {
        if (data.empty()) break;
        std::size_t from = pick(data.size()), len = 1 + pick(std::min<std::size_t>(64, data.size() - from));
        data.erase(data.begin() + from, data.begin() + from + len);
    }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS_PER_FILE]\n", argv[0]);
        return 2;
    }
    const int mutations = argc > 2 ? std::atoi(argv[2]) : 200;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1]))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
        return 1;
    }
    std::mt19937 rng(20261213);
    for (const auto& file : files) {
        const std::vector<std::uint8_t> original = ReadFile(file);
        LLVMFuzzerTestOneInput(original.data(), original.size());
        std::vector<std::uint8_t> data = original;
        for (int i = 0; i < mutations; ++i) {
            if (i % 8 == 0) data = original; // stay near valid inputs
            Mutate(data, rng);
            LLVMFuzzerTestOneInput(data.data(), data.size());
        }
    }
    std::printf("%zu corpus files, %d mutations each: no crash\n", files.size(), mutations);
    return 0;
}
