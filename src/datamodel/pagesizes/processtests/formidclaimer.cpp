// Claims custom-size form numbers for the names <prefix>0 .. <prefix><count-1>
// in the per-user data of the machine root in QD_MACHINE_ROOT, and prints one
// number a line.
#include "datamodel/pagesizes/pagesizedictionary.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <name prefix> <count>\n", argv[0]);
        return 2;
    }
    const std::string sPrefix = argv[1];
    const int nNames = std::atoi(argv[2]);
    for (int i = 0; i < nNames; ++i)
    {
        const CVString sName = CVString::FromUtf8(sPrefix + std::to_string(i));
        std::printf("%d\n", PageSizeDictionary::GetCustomSizeMsId(sName));
    }
    return 0;
}
