// hand_choice: a prompt loop that asks until the answer lies in range, then picks one
// of three fixed texts by the answer, and the one after it, round to the first.
#include <cstdio>

#include "console_io.hpp"

int main()
{
    const char* const hands[3] = {"가위", "바위", "보"};
    int hand;

    do {
        if (!ask_int(&hand, "선택하세요 【0…가위／1…바위 / 2…보】 : "))
            return exit_status(false);
    } while (hand < 0 || hand > 2);

    std::printf("당신은 ");
    std::printf("%s", hands[hand]);
    std::puts("를 골랐습니다.");
    // Each hand loses to the next; the last, to the first.
    std::printf("이기는 손은 %s입니다.\n", hands[(hand + 1) % 3]);
    return exit_status();
}
