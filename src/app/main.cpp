#include <cstdio>

int main() {
    std::puts("velmar");
    return 0;
}
