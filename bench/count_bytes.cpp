// count_bytes: the floor under a replay of a move log. It reads FILE in chunks of 1 MiB as
// morvat-replay does and counts every byte by its value, which is all a replay does beyond
// carrying the commands out.
//
//   count_bytes FILE
//
// Prints one line: "bytes N S M", M the number of S bytes.
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: count_bytes FILE\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    static unsigned char chunk[1 << 20];
    static int64_t counts[256];
    int64_t total = 0;
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        for (size_t i = 0; i < got; i++) {
            counts[chunk[i]]++;
        }
        total += static_cast<int64_t>(got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    std::printf("bytes %lld S %lld\n", static_cast<long long>(total), static_cast<long long>(counts['S']));
    return failed ? 1 : 0;
}
