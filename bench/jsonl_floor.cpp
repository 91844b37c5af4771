// The floor of a JSON Lines program, for the host's benchmarks: each line of the file named on the
// command line (standard input without one) read, parsed by the JSON library, written out again
// as the library writes it, and nothing else. Buffered reading and writing through the C library.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
  std::FILE* in = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
  if (in == nullptr) {
    std::perror("jsonl_floor");
    return 1;
  }
  char* line = nullptr;
  std::size_t capacity = 0;
  std::string out;
  for (ssize_t length; (length = ::getline(&line, &capacity, in)) >= 0;) {
    if (length > 0 && line[length - 1] == '\n') --length;
    out = nlohmann::json::parse(line, line + length).dump();
    out += '\n';
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 1;
  }
  std::free(line);
  return std::ferror(in) || std::fflush(stdout) != 0 ? 1 : 0;
}
