// hand_choice: a prompt loop that asks until the answer lies in range, then picks one
// of three fixed texts by the answer; the answers out of range are counted.
#include <cstdio>

#include "console_io.hpp"

int main()
{
    const char* const hands[3] = {"가위", "바위", "보"};
    int hand;
    int out_of_range = 0;

    do {
        if (!ask_int(&hand, "선택하세요 【0…가위／1…바위 / 2…보】 : "))
            return exit_status(false);
        if (hand < 0 || hand > 2)
            out_of_range++;
    } while (hand < 0 || hand > 2);

    std::printf("당신은 ");
    std::printf("%s", hands[hand]);
    std::puts("를 골랐습니다.");
    std::printf("범위 밖의 답 : %d번\n", out_of_range);
    return exit_status();
}
