/* The smallest host: prints the version of the library that it was linked with. */
#include <stdio.h>
#include <vexo_api.h>

int main(void) {
    printf("%d\n", Get_APIVersion());
    return 0;
}
