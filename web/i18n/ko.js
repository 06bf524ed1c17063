// 페이지의 한국어 텍스트, 키별로 (en.js와 키가 같고, 각 키의 {자리표시자}도 같다).
// The page's texts in Korean, by key: the same keys as en.js, with the same
// {placeholders}; C's terms keep their usual Korean names.
export default {
    // 페이지와 머리말
    "page.title": "고정 크기 데이터 콘솔 프로그램",
    "page.titleProgram": "{name}: 고정 크기 데이터 콘솔 프로그램",
    "page.skip": "콘솔로 건너뛰기",
    "page.intro":
        "작은 C++ 프로그램 열다섯 개가 고정 크기 데이터를 메모리에서 다루는 방법을 하나씩 보여 줍니다. " +
        "하나를 고르면 WebAssembly로 빌드된 프로그램이 소스 옆의 터미널에서 콘솔에서처럼 실행됩니다. " +
        "텍스트는 UTF-8입니다.",
    "page.language": "언어",
    "page.file":
        "이 페이지는 파일로 열면 안 되고 서버로 제공해야 합니다. index.html이 있는 폴더에서 " +
        "python3 -m http.server --bind 127.0.0.1 을 실행하고 http://127.0.0.1:8000/ 을 여세요.",
    "language.ko": "한국어",
    "language.en": "English",

    // 프로그램 목록 (programs.json)
    "page.programs": "프로그램",
    "page.start": "아래에서 프로그램을 골라 실행하거나, 새 프로그램으로 직접 작성해 보세요.",
    "subsystem.records": "레코드 테이블",
    "subsystem.arrays": "정수 배열",
    "subsystem.strings": "문자열",
    "subsystem.console": "콘솔 입출력",
    "program.height_sort": "사람 레코드 다섯 개의 테이블을 키 순으로 버블 정렬; 레코드가 통째로 옮겨짐",
    "program.matrix_totals": "3열짜리 행과 행 수로 넘긴 행렬과 각 행렬의 합계",
    "program.array_copy": "입력 다섯 개를 요소 하나씩 두 번째 배열에 복사",
    "program.array_average": "입력 다섯 개의 평균, double 정밀도로 합산",
    "program.chain_assign": "연쇄 대입 한 번으로 요소 네 개를 설정",
    "program.case_convert": "단어를 바이트 단위로 제자리에서 대문자로, 다시 소문자로 변환",
    "program.digit_count": "숫자가 '0'에서 떨어진 거리를 인덱스로 쓰는 카운터",
    "program.word_copy": "두 문자열을 인덱스로 따라가다 널 문자 다음에 멈추는 문자열 복사",
    "program.string_to_int": "단어 앞부분의 숫자가 나타내는 정수, atoi가 읽는 방식 그대로",
    "program.word_table": "2차원 문자 배열에 담은 단어 테이블",
    "program.word_table_chars": "같은 테이블을 문자 하나씩 쓰기",
    "program.string_forms": "배열에 담긴 문자열과 포인터로 가리키는 문자열의 비교",
    "program.hand_choice": "입력이 0, 1, 2 중 하나가 될 때까지 다시 묻는 프롬프트",
    "program.alert_repeat": "인수 없는 함수를 횟수를 센 반복문에서 호출: 그 횟수만큼 경고음",
    "program.float_step": "0.01씩 더한 float는 1.0과 같아지지 않음: 멈출 때까지 줄을 출력",
    "program.float_step.traceNote":
        "터미널은 x보다 최대 한 블록만큼 늦게 보일 수 있습니다: 프로그램이 " + "줄을 16 KiB 블록 단위로 씁니다.",

    // 콘솔
    "console.title": "콘솔",
    "console.run": "실행",
    "console.stop": "멈춤",
    "console.sound": "소리",
    "console.alerts": "경고음: {count}",
    "console.log": "콘솔 출력",
    "console.help":
        "답을 입력하고 Enter를 누르세요. ← → Home End로 줄 안에서 이동하고, Backspace와 Delete로 " +
        "문자를 지우며, ↑ ↓로 앞서 입력한 줄을 불러옵니다. Ctrl-D는 입력을 끝내고(줄 중간에서는 입력한 만큼 " +
        "보냅니다), Ctrl-C는 프로그램을 멈추거나 텍스트가 선택되어 있으면 복사합니다. Tab으로 터미널을 벗어납니다.",
    "console.full": "줄이 꽉 찼습니다: 한 줄에는 최대 {limit}바이트가 들어갑니다.",

    // 상태 줄
    "status.shared": "공유된 {name} 편집본: 실행을 누르면 컴파일하고 실행합니다",
    "status.sharedCopy":
        "공유된 {name} 편집본, 따로 둔 사본: 내 편집본은 그대로 보관됩니다; 목록에서 {name}을(를) 고르면 돌아가고, 실행을 누르면 이것을 실행합니다",
    "status.own": "직접 작성한 {name}: 실행을 누르면 컴파일하고 실행합니다",
    "status.compiling": "{name}(편집됨) 컴파일 중",
    "status.running": "{name} 실행 중",
    "status.runningEdited": "{name}(편집됨) 실행 중",
    "status.stopped": "{name} 멈춤",
    "status.uncompiled": "{name} 컴파일 실패: 컴파일러 메시지를 보세요",
    "status.exited": "종료 상태 {status}",
    "status.failed": "{name} 실패: {reason}",

    // 페이지의 문제
    "problem.noProgram": '"{name}"라는 프로그램은 없습니다: 목록에서 고르세요.',
    "problem.storage": "이 편집본은 브라우저 저장소에 담기에 너무 큽니다: 페이지가 열려 있는 동안만 남습니다.",
    "problem.editedElsewhere":
        "다른 탭에서 {name}을(를) 편집하거나 되돌렸습니다: 이 탭은 자기 글을 그대로 보여 주며, 여기서 입력하면 그 글이 다른 탭의 것 대신 보관됩니다. 다른 탭의 것을 보려면 목록에서 {name}을(를) 고르세요.",
    "problem.storageFull":
        "브라우저 저장소가 가득 찼습니다: 이 편집본은 페이지가 열려 있는 동안만 남습니다. 보관하려면 이 사이트의 저장소를 비우세요.",
    "site.noAnswer": "{path}을(를) 불러오지 못했습니다: 서버가 응답하지 않습니다. 서버가 아직 실행 중인가요?",
    "site.status": "{path}을(를) 불러오지 못했습니다({status}). 사이트를 다시 빌드하거나 빌드한 폴더를 제공하세요",
    "site.notWasm": "{path}은(는) WebAssembly 프로그램이 아닙니다. 사이트를 다시 빌드하세요",

    // 프로그램이 실패한 이유 ("NAME 실패: " 뒤)
    "fault.at": " ({file} {line}번째 줄)",
    "fault.thrown":
        "{what} 예외를 던졌는데 아무도 잡지 않았습니다{at}: 이 페이지는 프로그램을 예외 없이 " +
        "빌드하므로 던진 오류가 프로그램을 끝냅니다.",
    "fault.thrownMessage":
        '{what} 예외("{message}")를 던졌는데 아무도 잡지 않았습니다{at}: 이 페이지는 ' +
        "프로그램을 예외 없이 빌드하므로 던진 오류가 프로그램을 끝냅니다.",
    "fault.outOfRange": " at()처럼 컨테이너의 끝을 넘은 인덱스가 이 예외를 던집니다.",
    "fault.abort": "abort()를 호출했습니다{at}. abort()는 프로그램을 즉시 끝냅니다",
    "fault.assert": "단언 `{expr}`이(가) {line}번째 줄에서 거짓이었습니다",
    "fault.stack": "스택이 바닥났습니다{at}: 아마 자기 자신을 끝없이 호출하는 함수(무한 재귀)입니다",
    "fault.stackLocal":
        "스택이 바닥났습니다{at}: 지역 변수가 프로그램의 스택 8 MiB보다 큽니다. " +
        "큰 배열은 static으로 두거나 malloc이나 new로 얻으세요",
    "fault.outside": "메모리 밖을 읽거나 썼습니다{at}: 포인터나 인덱스가 프로그램의 메모리를 넘어갔습니다",
    "fault.outsideUntraced":
        "메모리 밖을 읽거나 썼습니다: 스택이 바닥났거나(아마 무한 재귀), 포인터나 " +
        "인덱스가 프로그램의 메모리를 넘어갔습니다. 어디인지 보려면 추적 모드로 실행하세요",
    "fault.other": "{message}{at}",
    "fault.missing": "프로그램이 {names}을(를) 호출하는데 이 페이지는 제공하지 않습니다",
    "fault.iostream":
        "프로그램이 {names}을(를) 호출하는데 이 페이지는 제공하지 않습니다: <iostream>은 C++의 " +
        "로캘과 파일 스트림을 끌어오고, 이들은 시작할 때 프로그램의 환경 변수와 파일을 열 수 있는 폴더를 " +
        "요구하는데 이 페이지에는 둘 다 없습니다. 이 페이지의 프로그램은 터미널만 있으면 되는 <cstdio>" +
        "(std::printf, std::fgets)를 씁니다",
    "fault.memoryFull": "쓸 수 있는 메모리 {limit} MiB를 모두 써서 멈췄습니다",
    "fault.worker": "프로그램의 워커가 실패했습니다",
    "fault.noPause": "이 브라우저는 asyncify로 빌드하지 않은 프로그램을 일시 정지할 수 없습니다",

    // 메모리 보기
    "memory.label": "메모리",
    "memory.mode": "모드",
    "mode.off": "끔: 일반 프로그램",
    "mode.live": "실시간: 실행을 따라감",
    "mode.change": "변경: 바뀔 때마다 멈춤",
    "mode.line": "줄: 줄마다 멈춤",
    "memory.back": "뒤로",
    "memory.next": "다음",
    "memory.continue": "계속",
    "memory.over": "건너뛰기",
    "memory.out": "나가기",
    "memory.frames": "프레임",
    "memory.keys": "키 안내",
    "memory.help":
        "실행 중인 함수의 변수를 프레임의 바이트로 보여 줍니다: 크기와 모듈 메모리 안의 주소, " +
        "구조체 안 각 필드의 오프셋, 어느 필드도 쓰지 않는 패딩은 빗금 친 칸으로. 변수의 바이트 스위치를 " +
        "누르면 변수를 메모리 순서(낮은 주소부터)의 바이트로 보여 주고, float는 부호, 지수, 가수와 다음 " +
        "float까지의 간격을 보여 줍니다. Tab은 바이트 스위치 하나에 닿고, ↑와 ↓로 변수들의 스위치 사이를 " +
        "이동합니다. 마지막 단계가 바꾼 칸은 표시되고, 회색 칸은 아직 설정되지 않았거나 문자열의 {nul} " +
        "뒤에 있는 칸입니다. Alt+N과 Alt+B는 지나온 단계를 앞뒤로 이동하고, Alt+C는 계속 실행합니다. " +
        "Alt+O는 그 줄의 호출을 건너뛰고, Alt+U는 호출한 함수로 나가며, 소스의 줄 번호를 누르면 그 줄까지 실행합니다. " +
        "편집기에서는 Alt+L이 커서가 있는 줄까지 실행합니다. 전역 변수, 힙 블록(각 블록을 만든 줄과 함께), " +
        "포인터가 가리키는 문자열은 따로 패널에 보여 주고, 끝나면 해제되지 않은 블록을 알려 줍니다. " +
        "추적 실행은 메모리 오류(배열의 끝을 넘은 인덱스, 널 포인터나 해제된 포인터, 두 번 해제한 블록)에서 멈추고 " +
        '어디인지 알려 줍니다. 설정되기 전에 사용한 값은 실시간 모드에서는 경고만 합니다. "메모리 오류 뒤에도 계속 ' +
        '실행"을 켜면 오류가 무엇을 하는지 보도록 실행을 이어 갑니다.',
    "memory.choose": "프로그램을 고르세요.",
    "memory.starts": "프로그램이 시작됩니다.",
    "memory.off": "모드가 꺼져 있습니다: 일반 프로그램이 실행됩니다. 메모리를 보려면 다른 모드를 고르세요.",
    "memory.uncompiled": "편집한 프로그램이 컴파일되지 않았습니다.",
    "memory.plainNext": "다음 실행부터 일반 프로그램이 실행됩니다.",
    "memory.tracedNext": "다음 실행부터 추적 프로그램이 실행됩니다.",
    "memory.step": "단계 {number} / {total}",
    "memory.stepOldest": "단계 {number} / {total}, 남아 있는 가장 오래된 단계: 그 앞의 단계는 버렸습니다",
    "memory.waiting": "입력 대기 중, {file} {line}번째 줄",
    "memory.nextLine": "다음: {file} {line}번째 줄",
    "memory.nextChanged": "다음: {file} {line}번째 줄; {madeFile} {madeLine}번째 줄이 바꿈",
    "memory.said": "{step}; {where}",
    "memory.frame": "{name}의 프레임",
    "memory.noVars": "여기에는 변수가 없습니다",
    "memory.bytes": "바이트",
    "memory.asBytes": "{name}의 바이트",
    "memory.extentOne": "· {size}바이트, 주소 {address}",
    "memory.extent": "· {size}바이트, 주소 {address}",
    "memory.notSet": "설정되지 않음",
    "memory.indexNotSet": "{index} 설정되지 않음",
    "memory.offsetNotSet": "{offset} 설정되지 않음",
    "memory.bufferUnset": "{size}바이트, 설정되지 않음",
    "memory.bufferNul": '"{text}", 그다음 널 문자와 그 뒤 {after}바이트',
    "memory.bufferNoNul": '"{text}", 널 문자 없음',
    "memory.showAfter": "널 문자 뒤의 {count}바이트 보기",
    "memory.hideAfter": "널 문자 뒤의 바이트 숨기기",
    "memory.index": "인덱스",
    "memory.paddingAt": "{size}바이트 패딩, 오프셋 ",
    "memory.padding": "{size}바이트 패딩",
    "memory.paddingTitle": "패딩, 어느 필드도 쓰지 않는 {size}바이트",
    "memory.faultStopped": "단계 {step}에서 멈춤: {sentence}",
    "memory.faultWarning": "단계 {step}에서 경고: {sentence}",
    "memory.leafPadding": "{path} 패딩",
    "memory.strip": "{name}의 {count}바이트, 낮은 주소부터",
    "memory.rawStrip": "{size}바이트, 낮은 주소부터",
    "memory.nowhere": "{text}, 변수도 블록도 문자열도 없는 곳",
    "memory.blockAt": "{address}의 블록",
    "memory.freedBlockAt": "{address}의 해제된 블록",
    "memory.showGlobal": "{name} 보기",
    "memory.tooLarge": "단계마다 복사하기에 너무 큼: 그리지 않음",
    "memory.globals": "전역 변수",
    "memory.globalsLabel": "전역 변수",
    "memory.heap": "힙",
    "memory.heapLabel": "힙",
    "memory.constants": "상수 데이터",
    "memory.constantsLabel": "상수 데이터의 문자열",
    "memory.block": "블록",
    "memory.blockFrom": "{extent}, {file} {line}번째 줄에서 할당",
    "memory.freedHere": "이 단계에서 해제됨",
    "memory.neverFreed": "해제되지 않은 블록:",
    "memory.leak": "{size}바이트",
    "memory.leakOne": "{size}바이트",
    "memory.leakFrom": "{size}바이트, {file} {line}번째 줄에서 할당",
    "memory.leakFromOne": "{size}바이트, {file} {line}번째 줄에서 할당",
    "float.exact": "정확한 값",
    "float.bits": "비트",
    "float.sign": "부호",
    "float.exponent": "지수",
    "float.significand": "가수",
    "float.gap": "간격",
    "float.binary": "이진수 {lead}.{mantissa}",
    "float.allOnes": "{exponent}: 모두 1이므로 무한대 또는 NaN",
    "float.power": "{exponent} = {power}",
    "float.subnormal": "{exponent} = {power}, 비정규 수(또는 0): 앞자리 1 없음",
    "float.next": "다음 {type}까지의 거리는 {power}({gap})입니다: {sum} 그 간격의 절반인 {half}보다 클 때만 바뀝니다",
    "float.sumDrift": "0.01을 더하면 이 값은 0.01이",
    "float.sumAny": "이 값에 더하면 더하는 값이",

    // 소스와 편집
    "source.label": "소스",
    "source.files": "파일",
    "source.choose": "프로그램을 고르세요.",
    "source.runTo": "{line}번째 줄까지 실행",
    "source.editedTab": "{name}, 편집됨",
    "source.editor": "{path} 편집",
    "source.help":
        "편집을 누르면 여기서 프로그램의 파일을 고칠 수 있고, 실행을 누르면 페이지 안에서 " +
        "컴파일해 그 결과를 실행합니다. 편집한 내용은 되돌리기 전까지 이 브라우저에 남고, 공유를 누르면 " +
        "그 내용을 담은 링크가 나옵니다.",
    "edit.edit": "편집",
    "edit.done": "완료",
    "edit.reset": "되돌리기",
    "edit.share": "공유",
    "edit.shareTooLarge":
        "이 편집본은 너무 커서 공유할 수 없습니다: 링크에는 {path}을(를) {size} KiB까지만 담을 수 있습니다.",
    "edit.edited": "편집됨",
    "edit.shareLink": "이 편집본의 링크",
    "edit.args": "인자",
    "compiler.loading": "컴파일러 불러오는 중",
    "compiler.outOfStack": "이 소스를 컴파일하다가 컴파일러의 스택이 바닥났습니다",
    "compiler.progress": "{done} / {total} MiB",
    "compiler.messages": "컴파일러 메시지",
    "compiler.notLoaded": "컴파일러를 불러오지 못했습니다({reason}). 실행을 누르면 다시 시도합니다",
    "compiler.workerFailed": "컴파일러 워커가 실패했습니다({reason}). 실행을 누르면 다시 시도합니다",
    "compiler.notStarted": "워커를 시작할 수 없었습니다",
    "compiler.hookFailed": "추적 훅이 컴파일되지 않았습니다: {output}",
    "compiler.noMain": "{file}에 `main` 함수가 없습니다: 프로그램은 main에서 시작합니다",
    "compiler.noExceptions":
        "이 페이지의 C++는 아직 예외를 던질 수 없습니다: 여기서는 try, throw, catch가 컴파일되지 않습니다",
    "compiler.language": "{language}로 컴파일합니다: .c 파일은 C, .cpp 파일은 C++입니다",

    // 직접 작성한 프로그램
    "own.title": "내 프로그램",
    "own.new": "새 프로그램",
    "own.fileName": "파일 이름",
    "own.create": "만들기",
    "own.cancel": "취소",
    "own.hint": ".c 파일은 C로, .cpp 파일은 C++로 컴파일합니다. 둘 다 아닌 이름에는 .c가 붙습니다.",
    "own.badName":
        "{name}은(는) 여기서 파일 이름이 될 수 없습니다: 영문자, 숫자, _, -를 40자까지 쓰고 .c나 .cpp로 끝내세요.",
    "own.exists": "{name}이라는 프로그램이 이미 있습니다: 목록에서 고르거나, 이 프로그램에 다른 이름을 주세요.",
    "own.shows": "직접 작성한 {language} 프로그램",
    "own.delete": "삭제",
    "own.confirmDelete": "{name}과(와) 그 내용을 이 브라우저에서 지울까요? 되돌릴 수 없습니다.",
    "own.deleted": "{name}을(를) 지웠습니다",
    "own.notRun": "실행하면 메모리가 보입니다: 실행을 누르세요.",

    // 링크에 담긴 편집본
    "link.cutShort": "링크의 편집본을 읽지 못했습니다: 링크가 잘렸을 수 있습니다.",
    "link.notBase64": "링크의 편집본을 읽지 못했습니다: base64url 텍스트가 아닙니다. 링크가 잘렸을 수 있습니다.",
    "link.tooLarge":
        "링크의 편집본이 너무 큽니다: 이 페이지는 파일 {files}개, 파일마다 {size} KiB까지의 편집본만 엽니다.",
    "link.notOurs": "링크의 편집본을 읽지 못했습니다: 이 페이지가 만든 편집본이 아닙니다.",
    "link.notProgram": "링크의 편집본이 이 페이지의 프로그램 것이 아닙니다.",
    "link.noFiles": "링크의 편집본에 파일이 없습니다.",
    "link.notFile": "링크의 편집본에 {path}이(가) 있는데, {program}의 파일이 아닙니다.",
    "link.notText": "링크에 담긴 {path} 편집본이 텍스트가 아닙니다.",
    "link.fileTooLarge": "링크에 담긴 {path} 편집본이 {size} KiB보다 큽니다.",

    // 새 버전
    "update.ready": "이 사이트의 새 버전이 준비되었습니다. {button}",
    "update.load": "새 버전 불러오기",
    "update.loading": "불러오는 중…",
    "offline.pageUnkept": "이 페이지를 오프라인에서 쓰도록 저장할 수 없습니다({reason}): 네트워크가 될 때만 열립니다.",
    "offline.compilerUnkept":
        "컴파일러를 오프라인에서 쓰도록 저장할 수 없습니다({reason}): 편집본은 네트워크가 될 때만 컴파일됩니다.",
    "offline.full": "브라우저가 이 사이트에 주는 저장 공간이 가득 찼습니다",

    // 추적 실행이 잡은 메모리 오류 (trace/checks.js)
    "memory.goOn": "메모리 오류 뒤에도 계속 실행",
    "check.fault": "{where}: {sentence}",
    "check.where": "{file} {line}번째 줄",
    "check.atStart": "시작할 때",
    "check.reads": "읽습니다",
    "check.writes": "씁니다",
    "check.record": "레코드 {count}개",
    "check.records": "레코드 {count}개",
    "check.character": "문자 {count}개",
    "check.characters": "문자 {count}개",
    "check.element": "요소 {count}개",
    "check.elements": "요소 {count}개",
    "check.block": "{line}번째 줄에서 할당한 {size}바이트 블록",
    "check.between": "`*{name}`: 변수가 없는 곳, `{array}`({elements}, {size}바이트)의 끝 바로 다음을 {verb}",
    "check.beforeStart": "`{name}[{index}]`은(는) `{name}`({elements}, {size}바이트)의 시작보다 앞입니다",
    "check.pastEnd": "`{name}[{index}]`은(는) `{name}`({elements}, {size}바이트)의 끝을 넘습니다",
    "check.bounds": "인덱스가 배열의 범위를 벗어났습니다",
    "check.freedTwice": "{address}의 블록을 두 번 해제합니다: {line}번째 줄에서 이미 해제했습니다",
    "check.notBlock": "{address}을(를) 해제하지만, 힙이 준 블록의 시작이 아닙니다",
    "check.nullThrough": "`*{name}`: 널 포인터를 통해 {verb}",
    "check.null": "널 포인터를 통해 {verb}",
    "check.freedBlock": "{line}번째 줄에서 해제한 블록의 {size}바이트를 {verb}",
    "check.freedBlockAt": "{line}번째 줄에서 해제한 블록({address}의 {blockSize}바이트)의 {size}바이트를 {verb}",
    "check.pastBlock": "{line}번째 줄에서 할당한 {size}바이트 블록의 끝을 넘어 {verb}",
    "check.noBlock": "힙 블록이 없는 {address}의 {size}바이트를 {verb}",
    "check.byte": "{count}바이트",
    "check.bytes": "{count}바이트",
    "check.walkPast": "`{name}`({size}바이트)을(를) {steps}씩 따라가다 끝을 넘어 {verb}",
    "check.walkBefore": "`{name}`({size}바이트)을(를) {steps}씩 거슬러 가다 시작 앞으로 넘어가 {verb}",
    "check.bytesAt": "{address}의 {size}바이트",
    "check.unset": "{name}을(를) 아무것도 설정하기 전에 사용합니다",
    "check.intoBlock": "`{name}`을(를) 해제하지만, {block}의 시작이 아니라 {offset}바이트 안을 가리킵니다",
    "check.intoBlockAt": "{address}을(를) 해제하지만, {block}의 시작이 아니라 {offset}바이트 안을 가리킵니다",
    "check.notAddress":
        "아무것도 설정하지 않은 {name}의 값 위치를 {verb}: 주소가 아닙니다 (변수의 주소는 `&`와 그 이름입니다)",
    "check.dangling":
        "`*{name}`: `{fn}`의 프레임이 있던 곳을 {verb}: `{name}`이(가) 그곳을 가리키지만, 그 프레임은 {line}번째 줄에서 끝났습니다",
    "check.byteOf": "{name}의 {offset}번째 바이트",
    "check.overlap":
        "`memcpy`가 {from}에서 {to}(으)로 {size}바이트를 복사하는데, 두 범위가 {shared} 겹칩니다: memcpy는 " +
        "아무 순서로나 복사할 수 있어 이미 덮어쓴 바이트를 읽게 됩니다. 겹치는 범위에는 `memmove`를 씁니다",
    "check.copyRoom":
        "`{call}`은(는) {from}의 {length}와 그 뒤의 NUL, 모두 {need}를 {to}에 복사하지만, {to}에는 " +
        "{room}의 자리만 있습니다: {lack}",
    "check.appendRoom":
        "`{call}`은(는) {to}에 있던 {there}, {from}의 {length}와 그 뒤의 NUL, 모두 {need}의 문자열을 " +
        "만들지만, {to}에는 {room}의 자리만 있습니다: {lack}",
    "check.noRoomForNul": "NUL이 끝을 넘어갑니다",
    "check.copyPast":
        "{name}에 {size}바이트를 복사하지만, {name}에는 {room}의 자리만 있습니다: 마지막 {short}가 끝을 넘어갑니다",
    "check.copyPastSource":
        "{name}에서 {size}바이트를 복사하지만, {name}은(는) {room}입니다: 끝을 {short} 넘어 읽습니다",
    "check.tooFew": "마지막 {short}가 끝을 넘어갑니다",
    "check.argument": "`{fn}`의 인수 {index}(`{conversion}`용)은(는) {what}입니다: {needs}",
    "check.argUnset": "아무것도 설정하지 않은 {name}, 곧 주소가 아닌 값",
    "check.itsValue": "값",
    "check.argNull": "널 포인터",
    "check.argNullNamed": "널 포인터인 {name}",
    "check.argValue": "값 {value}이(가) 주소가 아닌 {name}",
    "check.argNumber": "주소가 아닌 {value}",
    "check.argNowhere": "프로그램의 변수도 블록도 없는 {address}",
    "check.argNowhereNamed": "프로그램의 변수도 블록도 없는 곳을 가리키는 {name}",
    "check.needsPointer": "`{conversion}`에는 `{type}` 형의 포인터가 필요합니다{meant}",
    "check.suchAs": " (예: `&{name}`)",
    "check.argRoom":
        "`{fn}`의 인수 {index}(`{conversion}`용)은(는) {name}을(를) 가리키는데, 그곳에는 {room}의 자리만 있지만 " +
        "`{conversion}`은(는) {stores}를 저장합니다(`{type}`)",

    // 프로그램의 연습 문제와 검사 (ui/exercises.js, run/check.js)
    "exercise.heading": "연습 문제",
    "exercise.none": "이 프로그램에는 연습 문제가 없습니다.",
    "exercise.level": "난이도 {level}",
    "exercise.passed": "통과",
    "exercise.notPassed": "아직 통과하지 않음",
    "exercise.fromLink": "링크로 받은 연습 문제입니다.",
    "exercise.check": "검사",
    "exercise.reset": "원래 프로그램으로 되돌리기",
    "exercise.close": "연습 문제 닫기",
    "exercise.case": "사례",
    "exercise.verdict": "결과",
    "exercise.difference": "처음 다른 곳",
    "exercise.caseNumber": "사례 {number}",
    "exercise.hiddenCase": "사례 {number} (숨김)",
    "exercise.casePassed": "통과",
    "exercise.caseFailed": "실패",
    "exercise.input": "입력",
    "exercise.expected": "기대한 출력",
    "exercise.actual": "실제 출력",
    "exercise.compiling": "검사를 위해 컴파일하는 중…",
    "exercise.uncompiled": "컴파일되지 않았습니다. 컴파일러 메시지를 보세요.",
    "exercise.running": "사례 {count}개 중 {number}번째 실행 중…",
    "exercise.allPassed": "모든 사례를 통과했습니다 ({count}개 중 {count}개).",
    "exercise.somePassed": "사례 {count}개 중 {passed}개를 통과했습니다.",
    "exercise.timeout": "사례 {number}이(가) {limit}초 안에 끝나지 않았습니다. 끝나지 않는 반복문이 있나요?",
    "exercise.crashed": "사례 {number} 실패: {reason}",
    "exercise.wrongOutput": "사례 {number}: 출력이 {line}번째 줄 {column}번째 글자에서 다릅니다",
    "exercise.wrongStatus": "사례 {number}: 프로그램이 상태 {expected}이(가) 아니라 {status}(으)로 끝났습니다",
    "exercise.memoryError": "출력은 맞지만 {fault}",
    "exercise.leaked": "출력은 맞지만 해제되지 않은 블록이 있습니다: {leak}",
    "exercise.leak": "{file} {line}번째 줄에서 할당한 {size}바이트 블록",
    "exercise.flooded": "{size} MiB보다 많이 출력했습니다",
    "exercise.workerFailed": "검사가 프로그램을 실행하지 못했습니다 ({reason})",
    "exercise.notExercise": "링크의 연습 문제에 제목, 과제 또는 사례가 없습니다.",

    // 편집기 자체의 텍스트 (CodeMirror의 문구, $는 숫자)
    "editor.find": "찾기",
    "editor.replace": "바꾸기",
    "editor.next": "다음",
    "editor.previous": "이전",
    "editor.all": "모두",
    "editor.matchCase": "대소문자 구분",
    "editor.regexp": "정규식",
    "editor.byWord": "단어 단위",
    "editor.replaceOne": "바꾸기",
    "editor.replaceAll": "모두 바꾸기",
    "editor.close": "닫기",
    "editor.currentMatch": "현재 일치",
    "editor.onLine": "줄",
    "editor.replacedOn": "$번째 줄의 일치 항목을 바꿨습니다",
    "editor.replacedCount": "일치 항목 $개를 바꿨습니다",
    "editor.goToLine": "줄로 이동",
    "editor.go": "이동",
    "editor.fold": "줄 접기",
    "editor.unfold": "줄 펼치기",
    "editor.foldedCode": "접힌 코드",
    "editor.unfoldCode": "펼치기",
    "editor.foldedLines": "줄을 접었습니다",
    "editor.unfoldedLines": "줄을 펼쳤습니다",
    "editor.completions": "자동 완성",
    "editor.selectionDeleted": "선택 영역을 지웠습니다",
    "editor.controlCharacter": "제어 문자",
};
