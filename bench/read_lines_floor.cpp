// The floor for reading a collection: read_lines_floor FILE reads the file and splits it into
// std::string lines, as the least a program that loads it must do, and prints the line count.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: read_lines_floor FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    std::cout << lines.size() << '\n';
    return in.bad() ? 1 : 0;
}
