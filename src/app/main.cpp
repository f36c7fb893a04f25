#include "platform/core/RunLoop.h"

int main() {
    vk::RunLoop::main().adoptCurrentThread();
    return 0;
}
