// The command-line tool. For now it only tells which version of the game's libraries it carries.
#include <cstdio>

int main()
{
    std::printf("duskvane 0.1.0\n");
    return 0;
}
