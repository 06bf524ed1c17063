"""The programs' end-to-end cases.

Texts are written here once, as readable UTF-8; the runner encodes each str in the
build's charset (UTF-8 or CP949) and turns line feeds into the platform's line ends.
A bytes value is sent or expected as it stands, in every build. A list joins parts.
A dict gives the text for each charset, where the builds differ: {"UTF-8": ..., "CP949": ...}.
"""
from dataclasses import dataclass
from typing import List, Optional, Tuple, Union

Text = Union[str, bytes, list, dict]


@dataclass
class Run:
    """Runs the program on `stdin` and expects exactly `stdout` and `status`."""
    program: str
    name: str
    stdin: Text
    stdout: Text
    status: int = 0


@dataclass
class Dialogue:
    """Talks to the program over pipes: before each answer is written, the output since
    the last answer must end with the step's prompt (a program that does not flush it
    fails on the time limit); after the last answer standard input is closed and the
    whole output must equal `stdout`."""
    program: str
    name: str
    steps: List[Tuple[Text, Text]]
    stdout: Text
    status: int = 0


# A program counts as having stopped writing where it made no more write calls than
# this beyond its run on an input that ends it at once: a loop that went on writing
# would make one a block of output, hundreds of thousands. A launcher such as Wine
# makes calls of its own, which differ a little from one run to the next.
WRITE_SLACK = 2000


@dataclass
class FullDisk:
    """With standard output on /dev/full, where every write fails, the program must end
    with status 1. An `endless` stdin is written again and again for as long as the
    program reads: a program that went on asking would never end. Where `alike` is
    given, the run must make no more write calls than a run on that input, give or take
    WRITE_SLACK: the program stopped writing once its output had failed."""
    program: str
    stdin: Text = ""
    name: str = "output on a full disk ends with status 1"
    endless: bool = False
    alike: Optional[Text] = None


@dataclass
class CharDevice:
    """With standard output on /dev/null, a character device, the program must end with
    status 0, having written `more` bytes more than on the `alike` input, in at least
    BLOCK_BYTES bytes a write call on average: a C runtime that took the device for a
    console would make one call a byte."""
    program: str
    name: str
    stdin: Text
    alike: Text
    more: int


BLOCK_BYTES = 100


@dataclass
class Lines:
    """Reads lines first..last (counted from 1) of a program that never ends."""
    program: str
    name: str
    first: int
    lines: List[str]


@dataclass
class ReaderGone:
    """The reader closes the pipe after some output; with SIGPIPE ignored the program
    must end with status 1, making no more than WRITE_SLACK write calls after the
    reader went."""
    program: str
    name: str = "ends with status 1 once its reader has gone"
    read_bytes: int = 1 << 20
    stdin: Text = ""


def rows(*lines):
    return "".join(line + "\n" for line in lines)


TABLE = [
    "James       178  61.2  80000",
    "Robert      175  62.5  73000",
    "Kevin       173  86.2      0",
    "Mike        165  72.3  70000",
    "Brian       179  77.5  70000",
]
SORTED = [TABLE[3], TABLE[2], TABLE[1], TABLE[0], TABLE[4]]

RECORDS = [
    Run("height_sort", "table, message, sorted table", "",
        rows(*TABLE, "", "키순으로 정렬했습니다.", *SORTED)),
    FullDisk("height_sort"),
]

# --- integer arrays --------------------------------------------------------------

COPY_MESSAGE = "배열 v1의 모든 요소를 v2에 복사했습니다.\n\n"


def v1_prompts(answers):
    return "".join(f"v1[{i}] : " for i in range(answers))


def v2_lines(values):
    return "".join(f"v2[{i}] : {v}\n" for i, v in enumerate(values))


def v_prompts(answers):
    return "".join(f"v[{i}] : " for i in range(answers))


def mean(text):
    return f"전체 요소의 평균은 {text}입니다.\n"


ARRAYS = [
    Run("matrix_totals", "both matrices with their totals", "",
        rows("2차원 배열m1", "   1   2   3", "   4   5   6", "   7   8   9", "  10  11  12",
             "합계는78입니다.", "2차원 배열m2", "   1   3   5", "   7   9  11", "합계는36입니다.")),
    Run("chain_assign", "all four elements hold 7", "",
        rows("a[0] = 7", "a[1] = 7", "a[2] = 7", "a[3] = 7")),

    # The terminal echoes typed answers; over a pipe only the program's output is seen,
    # so the prompts and the message follow one another.
    Run("array_copy", "answers one per line", "10\n20\n30\n40\n50\n",
        v1_prompts(5) + COPY_MESSAGE + v2_lines([10, 20, 30, 40, 50])),
    Run("array_copy", "five answers on one line", "1 2 3 4 5\n",
        v1_prompts(5) + COPY_MESSAGE + v2_lines([1, 2, 3, 4, 5])),
    Run("array_copy", "negative, signed, and padded answers, int limits",
        "-7\n+8\n \t\n\n   9\n-2147483648 2147483647\n",
        v1_prompts(5) + COPY_MESSAGE + v2_lines([-7, 8, 9, -2147483648, 2147483647])),
    Run("array_copy", "a word is no answer: dropped, and the same prompt again",
        "1 abc 2 x7 3 4 5\n",
        "v1[0] : v1[1] : v1[1] : v1[2] : v1[2] : v1[3] : v1[4] : " + COPY_MESSAGE
        + v2_lines([1, 2, 3, 4, 5])),
    Run("array_copy", "a sign without digits is no answer", "+ - -x 1 2 3 4 5\n",
        "v1[0] : " * 4 + "v1[1] : v1[2] : v1[3] : v1[4] : " + COPY_MESSAGE
        + v2_lines([1, 2, 3, 4, 5])),
    Run("array_copy", "values beyond int are no answer, whatever follows them",
        "2147483648 -2147483649 99999999999999999999999x 6 7 8 9 10\n",
        "v1[0] : " * 4 + "v1[1] : v1[2] : v1[3] : v1[4] : " + COPY_MESSAGE
        + v2_lines([6, 7, 8, 9, 10])),
    Run("array_copy", "text after the digits is read next: 1x is 1, then x is dropped",
        "1x 2 3 4 5\n",
        "v1[0] : v1[1] : v1[1] : v1[2] : v1[3] : v1[4] : " + COPY_MESSAGE
        + v2_lines([1, 2, 3, 4, 5])),
    Run("array_copy", "input ends after three answers", "1 2 3\n", v1_prompts(4), 1),
    Run("array_copy", "input ends inside a bad answer", "1 2 abc", v1_prompts(3), 1),
    Run("array_copy", "input ends after a lone sign", "1 -", v1_prompts(2), 1),
    Run("array_copy", "input ends right after an answer beyond int", "1 2 3 4 99999999999",
        v1_prompts(5), 1),
    Run("array_copy", "no input at all", "", v1_prompts(1), 1),
    Run("array_copy", "the last answer ends at the end of input", "1 2 3 4 5",
        v1_prompts(5) + COPY_MESSAGE + v2_lines([1, 2, 3, 4, 5])),
    FullDisk("array_copy", "1 2 3 4 5\n"),
    FullDisk("array_copy", "x ", "endless bad answers stop once output has failed", endless=True),

    Run("array_average", "1 to 5", "1\n2\n3\n4\n5\n", v_prompts(5) + mean("3.0")),
    Run("array_average", "a mean of 1.2, answers on one line", "1 1 1 1 2\n",
        v_prompts(5) + mean("1.2")),
    Run("array_average", "a negative mean keeps its sign", "-1 -1 -1 -1 -2\n",
        v_prompts(5) + mean("-1.2")),
    Run("array_average", "a mean of zero", "0 -0 +0 5 -5\n", v_prompts(5) + mean("0.0")),
    Run("array_average", "the int limits do not overflow the sum",
        "2147483647 2147483647 2147483647 2147483647 2147483647\n",
        v_prompts(5) + mean("2147483647.0")),
    Run("array_average", "a bad answer asks again", "1 2.5 3 4 5\n",
        "v[0] : v[1] : v[2] : v[2] : v[3] : v[4] : " + mean("3.0")),
    Run("array_average", "input ends early", "1\n2\n", v_prompts(3), 1),
    FullDisk("array_average", "1 2 3 4 5\n"),
]

# --- strings -----------------------------------------------------------------------

ASK = "문자열을 입력해 주세요 : "
LONG = "ab1" * 2000   # 6000 bytes: far beyond the 127 that a word keeps
HIGH_BYTES = [bytes(range(0x80, 0xC0)), bytes(range(0xC0, 0x100))]  # two words that fit


def cases_line(upper, lower):
    return [ASK, "대문자 : ", upper, "\n", "소문자 : ", lower, "\n"]


def digit_lines(counts):
    return ASK + "숫자가 나타난 횟수\n" + "".join(f"'{d}' : {counts.get(d, 0)}\n" for d in range(10))


COPY_PRESET = 'str = "ABC"\n복사할 문자열 : '


def copied(word):
    return COPY_PRESET + f'복사했습니다.\nstr = "{word}"\n'


def converted(value):
    return ASK + f"정수로 변환하면 {value}입니다.\n"


WORD_TABLE = rows('s[0] = "Turbo"', 's[1] = "NA"', 's[2] = "DOHC"')

STRINGS = [
    Run("case_convert", "letters and digits", "Hello123\n", cases_line("HELLO123", "hello123")),
    Run("case_convert", "a word without letters", "42\n", cases_line("42", "42")),
    Run("case_convert", "only the first word of the line", "  abC Def\n", cases_line("ABC", "abc")),
    Run("case_convert", "empty lines are no word", "\n\n\t\nxY\n", cases_line("XY", "xy")),
    Run("case_convert", "Korean text passes through unchanged", "한글a\n",
        cases_line("한글A", "한글a")),
    *(Run("case_convert", f"bytes {high[0]:#x} to {high[-1]:#x} pass through unchanged",
          high + b"\n", cases_line(high, high)) for high in HIGH_BYTES),
    # 0x81 0x61 and 0x81 0x41 are two code page 949 characters; the second byte lies in
    # a letter range and is converted like any other byte.
    Run("case_convert", "a trail byte in a letter range is converted", b"\x81\x61\x81\x41\n",
        cases_line(b"\x81\x41\x81\x41", b"\x81\x61\x81\x61")),
    Run("case_convert", "a long word is cut after 127 bytes", "x" * 5000 + " rest\n",
        cases_line("X" * 127, "x" * 127)),
    Run("case_convert", "a long Korean word is cut at a whole syllable", "한" * 50 + "\n",
        {"UTF-8": cases_line("한" * 42, "한" * 42), "CP949": cases_line("한" * 50, "한" * 50)}),
    Run("case_convert", "input ends before a word", " \n ", ASK, 1),
    FullDisk("case_convert", "abc\n"),

    Run("digit_count", "a1b22", "a1b22\n", digit_lines({1: 1, 2: 2})),
    Run("digit_count", "a word without digits", "abc\n", digit_lines({})),
    Run("digit_count", "every digit, bytes around the digit range",
        "0123456789/:99\n", digit_lines({**{d: 1 for d in range(10)}, 9: 3})),
    Run("digit_count", "digits after a blank are not counted", "7 77\n", digit_lines({7: 1})),
    *(Run("digit_count", f"bytes {high[0]:#x} to {high[-1]:#x} are not digits", high + b"5\n",
          digit_lines({5: 1})) for high in HIGH_BYTES),
    Run("digit_count", "only the first 127 bytes of a long word count", LONG + "\n",
        digit_lines({1: 42})),
    Run("digit_count", "input ends before a word", "", ASK, 1),
    FullDisk("digit_count", "a1b22\n"),

    Run("word_copy", "Hello", "Hello\n", copied("Hello")),
    Run("word_copy", "a shorter word ends at its own NUL", "X\n", copied("X")),
    Run("word_copy", "a word of exactly 127 bytes", "w" * 127 + "\n", copied("w" * 127)),
    Run("word_copy", "a longer word is cut after 127 bytes", "y" * 4000 + "\n", copied("y" * 127)),
    Run("word_copy", "Korean word", "복사\n", copied("복사")),
    Run("word_copy", "a word ended by the end of input", "last", copied("last")),
    Run("word_copy", "input ends before a word", "\n", COPY_PRESET, 1),
    # A long word is cut at its last whole character that fits in 127 bytes: three bytes
    # a syllable in UTF-8, two in code page 949.
    Run("word_copy", "a long Korean word is cut at a whole syllable", "한" * 100 + "\n",
        {"UTF-8": copied("한" * 42), "CP949": copied("한" * 63)}),
    Run("word_copy", "a syllable that would be split is left out", "ab" + "한" * 100 + "\n",
        {"UTF-8": copied("ab" + "한" * 41), "CP949": copied("ab" + "한" * 62)}),
    Run("word_copy", "a syllable that ends at byte 127 is kept", "a" + "한" * 100 + "\n",
        {"UTF-8": copied("a" + "한" * 42), "CP949": copied("a" + "한" * 63)}),
    Run("word_copy", "a word that fits is kept, a lone lead byte at its end too",
        b"x" * 126 + b"\xed\n", [COPY_PRESET, '복사했습니다.\nstr = "', b"x" * 126 + b"\xed", '"\n']),
    Run("word_copy", "bytes that form no character are cut at the byte", b"\x80" * 200 + b"\n",
        [COPY_PRESET, '복사했습니다.\nstr = "', b"\x80" * 127, '"\n']),
    Run("word_copy", "a lead byte without a trail byte is cut at the byte", b"x" * 126 + b"\xb0" + b"00\n",
        [COPY_PRESET, '복사했습니다.\nstr = "', b"x" * 126 + b"\xb0", '"\n']),
    FullDisk("word_copy", "Hello\n"),

    Run("string_to_int", "123abc", "123abc\n", converted(123)),
    Run("string_to_int", "abc", "abc\n", converted(0)),
    Run("string_to_int", "-45", "-45\n", converted(-45)),
    Run("string_to_int", "leading zeros", "007\n", converted(7)),
    Run("string_to_int", "a plus sign", "+7\n", converted(7)),
    Run("string_to_int", "digits after a non-digit", "12a34\n", converted(12)),
    Run("string_to_int", "a sign without digits", "-x\n", converted(0)),
    Run("string_to_int", "the int limits", "-2147483648\n", converted(-2147483648)),
    Run("string_to_int", "above int gives INT_MAX", "2147483648\n", converted(2147483647)),
    Run("string_to_int", "far above int gives INT_MAX", "9" * 100 + "\n", converted(2147483647)),
    Run("string_to_int", "below int gives INT_MIN", "-2147483649\n", converted(-2147483648)),
    Run("string_to_int", "only the first word", "5 6\n", converted(5)),
    Run("string_to_int", "input ends before a word", "", ASK, 1),
    FullDisk("string_to_int", "42\n"),

    Run("word_table", "three words", "", WORD_TABLE),
    FullDisk("word_table"),
    Run("word_table_chars", "the same three words", "", WORD_TABLE),
    FullDisk("word_table_chars"),
    Run("string_forms", "array and pointer", "", rows('str = "ABC"', 'ptr = "123"')),
    FullDisk("string_forms"),
]

# --- console interaction ---------------------------------------------------------------

HAND = "선택하세요 【0…가위／1…바위 / 2…보】 : "
ALERT = "경보를 출력하는 횟수 : "


def chose(text):
    return f"당신은 {text}를 골랐습니다.\n"


FLOAT_START = [f"x = 0.{i:02d}0000" for i in range(84)] \
    + [f"x = 0.{i:02d}9999" for i in range(83, 100)] + ["x = 1.009999", "x = 1.019999"]

CONSOLE = [
    Run("hand_choice", "0 is scissors", "0\n", HAND + chose("가위")),
    Run("hand_choice", "1 is rock", "1\n", HAND + chose("바위")),
    Run("hand_choice", "2 is paper", "2\n", HAND + chose("보")),
    Run("hand_choice", "3, then -1, then 1", "3\n-1\n1\n", HAND * 3 + chose("바위")),
    Run("hand_choice", "several answers on one line", "5 7 -3 2\n", HAND * 4 + chose("보")),
    Run("hand_choice", "empty lines are no answer", "\n\n\n0\n", HAND + chose("가위")),
    Run("hand_choice", "-0 and +2 are read as numbers", "-0\n", HAND + chose("가위")),
    Run("hand_choice", "+2", "+2\n", HAND + chose("보")),
    Run("hand_choice", "1x is taken as 1", "1x\n", HAND + chose("바위")),
    Run("hand_choice", "text and huge numbers ask again", "rock 4294967297 1\n", HAND * 3 + chose("바위")),
    Run("hand_choice", "input ends before a valid answer", "7\n", HAND * 2, 1),
    Run("hand_choice", "input ends inside a bad answer", "7 paper", HAND * 2, 1),
    FullDisk("hand_choice", "1\n"),
    FullDisk("hand_choice", "x\n", "endless bad answers stop once output has failed", endless=True),

    Run("alert_repeat", "three alerts", "3\n", [ALERT, b"\a\a\a"]),
    Run("alert_repeat", "no alert for 0", "0\n", ALERT),
    Run("alert_repeat", "no alert for a negative count", "-5\n", ALERT),
    Run("alert_repeat", "a word asks again", "many 2\n", [ALERT * 2, b"\a\a"]),
    Run("alert_repeat", "a count beyond int asks again", "3000000000 1\n", [ALERT * 2, b"\a"]),
    Run("alert_repeat", "input ends before an answer", "", ALERT, 1),
    FullDisk("alert_repeat", "3\n"),
    FullDisk("alert_repeat", "2147483647\n", "the loop stops once output has failed", alike="0\n"),
    ReaderGone("alert_repeat", stdin="2147483647\n"),
    CharDevice("alert_repeat", "a million alerts to a character device go out in blocks",
               "1000000\n", alike="0\n", more=1000000),

    Lines("float_step", "lines 1 to 103: 1.0 is passed, never met", 1, FLOAT_START),
    Lines("float_step", "from line 22918664 on x stays 262144", 22918663,
          ["x = 262143.984375"] + ["x = 262144.000000"] * 7),
    ReaderGone("float_step"),
    FullDisk("float_step"),
]

# Prompts must reach a pipe before the program waits for the answer.
DIALOGUES = [
    Dialogue("array_copy", "each prompt arrives before the program waits",
             [(f"v1[{i}] : ", f"{i * 10}\n") for i in range(5)],
             v1_prompts(5) + COPY_MESSAGE + v2_lines([0, 10, 20, 30, 40])),
    Dialogue("array_average", "each prompt arrives before the program waits",
             [(f"v[{i}] : ", "4\n") for i in range(5)], v_prompts(5) + mean("4.0")),
    Dialogue("case_convert", "the prompt arrives before the program waits",
             [(ASK, "Ab\n")], cases_line("AB", "ab")),
    Dialogue("digit_count", "the prompt arrives before the program waits",
             [(ASK, "9\n")], digit_lines({9: 1})),
    Dialogue("word_copy", "the preset and the prompt arrive before the program waits",
             [(COPY_PRESET, "Z\n")], copied("Z")),
    Dialogue("string_to_int", "the prompt arrives before the program waits",
             [(ASK, "12\n")], converted(12)),
    Dialogue("hand_choice", "each prompt arrives, again after a rejected answer",
             [(HAND, "9\n"), (HAND, "x\n"), (HAND, "0\n")], HAND * 3 + chose("가위")),
    Dialogue("alert_repeat", "the prompt arrives before the program waits",
             [(ALERT, "1\n")], [ALERT, b"\a"]),
]

ALL = RECORDS + ARRAYS + STRINGS + CONSOLE + DIALOGUES
