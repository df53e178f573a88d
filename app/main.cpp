#include <cstdio>

int main(int, char**)
{
    std::fputs("Fernhollow: the main window comes with the application shell, which is not built yet.\n"
               "The libraries and the test suite are built; run scripts/test to exercise them.\n",
               stderr);
    return 1;
}
