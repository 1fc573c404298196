// The stand-in job tracker: the program a driver package names as its job
// tracker (driver file 15), started by the plug-in at the start of a
// document. It shows nothing; it writes the arguments it was started with,
// one a line, into "qdtracker-arguments.txt" in the folder it was started in
// (the user's documents folder), so that hosts and tests see exactly what
// reached it.
#include <cstdio>

int main(int argc, char** argv)
{
    std::FILE* pFile = std::fopen("qdtracker-arguments.txt", "w");
    if (pFile == nullptr)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(pFile, "%s\n", argv[i]);
    return std::fclose(pFile) == 0 ? 0 : 1;
}
