// The page's texts in English, by key (ko.js has the same keys, each with the same
// {placeholders}). A key's use sites name it as it stands here, so that grep finds
// them; programs' and subsystems' keys are made from their names in programs.json.
export default {
    // The page and its header
    "page.title": "Fixed-size data console programs",
    "page.titleProgram": "{name}: fixed-size data console programs",
    "page.skip": "Skip to the console",
    "page.intro":
        "Fifteen small C++ programs, each showing one way of handling fixed-size data in memory. " +
        "Choose one: it runs in a terminal, built for WebAssembly, as it would in a console, beside its source. " +
        "Its texts are UTF-8.",
    "page.language": "Language",
    "page.file":
        "This page must be served, not opened as a file. In the folder that holds index.html, run: " +
        "python3 -m http.server --bind 127.0.0.1 and open http://127.0.0.1:8000/.",
    "language.ko": "한국어",
    "language.en": "English",

    // The list of programs, from programs.json
    "page.programs": "Programs",
    "page.start": "Choose a program below to run it, or write one of your own with New program.",
    "subsystem.records": "Record table",
    "subsystem.arrays": "Integer arrays",
    "subsystem.strings": "Strings",
    "subsystem.console": "Console interaction",
    "program.height_sort": "a table of five person records, bubble-sorted by height; records move whole",
    "program.matrix_totals": "matrices passed as rows of 3 and a row count, each with its total",
    "program.array_copy": "five answers copied element by element into a second array",
    "program.array_average": "the mean of five answers, summed in double precision",
    "program.chain_assign": "four elements set by one chained assignment",
    "program.case_convert": "a word converted in place to upper, then lower case, byte by byte",
    "program.digit_count": "counters indexed by a digit's distance from '0'",
    "program.word_copy": "a string copy that walks both strings by index and stops after the NUL",
    "program.string_to_int": "the integer that a word's leading digits spell, as atoi reads it",
    "program.word_table": "a table of words in a two-dimensional character array",
    "program.word_table_chars": "the same table, written character by character",
    "program.string_forms": "a string in an array against a string through a pointer",
    "program.hand_choice": "a prompt that asks again until the answer is 0, 1 or 2",
    "program.alert_repeat": "a function without arguments called in a counted loop: that many alerts",
    "program.float_step": "a float stepped by 0.01 never equals 1.0: lines until it is stopped",
    "program.float_step.traceNote":
        "The terminal may lag x by up to a block of lines: the program writes its " + "lines in blocks of 16 KiB.",

    // The console
    "console.title": "Console",
    "console.run": "Run",
    "console.stop": "Stop",
    "console.sound": "sound",
    "console.alerts": "alerts: {count}",
    "console.log": "Console output",
    "console.help":
        "Type an answer and press Enter. ← → Home End move in the line, Backspace and Delete take " +
        "back a character, ↑ ↓ bring back earlier lines. Ctrl-D ends the input (in the middle of a line it " +
        "sends what is typed), Ctrl-C stops the program, or copies when text is selected. Tab leaves the terminal.",
    "console.full": "The line is full: a line holds at most {limit} bytes.",

    // The status line
    "status.shared": "a shared edit of {name}: press Run to compile and run it",
    "status.sharedCopy":
        "a shared edit of {name}, a copy apart: your own edit stays kept; choose {name} in the list to go back to it, press Run to run this one",
    "status.own": "{name}, your own program: press Run to compile and run it",
    "status.compiling": "{name} (edited) is being compiled",
    "status.running": "{name} is running",
    "status.runningEdited": "{name} (edited) is running",
    "status.stopped": "{name} was stopped",
    "status.uncompiled": "{name} did not compile: see the compiler's messages",
    "status.exited": "exit status {status}",
    "status.failed": "{name} failed: {reason}",

    // What went wrong, on the page
    "problem.noProgram": 'There is no program named "{name}": choose one from the list.',
    "problem.storage": "This edit is too large for the browser's storage: it stays only while the page is open.",
    "problem.editedElsewhere":
        "{name} was edited or reset in another tab: this tab still shows its own text, and typing here keeps it over the other. Choose {name} in the list to see the other tab's.",
    "problem.storageFull":
        "The browser's storage is full: this edit stays only while the page is open. Free some of this site's storage to keep it.",
    "site.noAnswer": "could not load {path}: the server did not answer; is it still running?",
    "site.status": "could not load {path} ({status}); rebuild the site or serve the folder it was built in",
    "site.notWasm": "{path} is not a WebAssembly program; rebuild the site",

    // Why a program failed, after "NAME failed: "
    "fault.at": " (line {line} of {file})",
    "fault.thrown":
        "it threw {what} and nothing caught it{at}: the page builds programs without exceptions, " +
        "so an error thrown ends the program.",
    "fault.thrownMessage":
        'it threw {what} ("{message}") and nothing caught it{at}: the page builds programs ' +
        "without exceptions, so an error thrown ends the program.",
    "fault.outOfRange": " An index past the end of a container, as with at(), throws it.",
    "fault.abort": "it called abort(){at}, which ends a program at once",
    "fault.assert": "assertion `{expr}` failed at line {line}",
    "fault.stack": "its stack ran out{at}: probably a function that calls itself without end (endless recursion)",
    "fault.stackLocal":
        "its stack ran out{at}: its local variables need more than the 8 MiB of stack that a program has; " +
        "a large array can be static, or taken from malloc or new",
    "fault.outside": "it read or wrote outside its memory{at}: a pointer or an index went past what the program has",
    "fault.outsideUntraced":
        "it read or wrote outside its memory: its stack ran out (probably endless " +
        "recursion), or a pointer or an index went past what the program has. Run it in a traced mode to see where",
    "fault.other": "{message}{at}",
    "fault.missing": "the program calls {names}, which the page does not offer",
    "fault.iostream":
        "the program calls {names}, which the page does not offer: <iostream> brings in C++'s " +
        "locales and file streams, which ask for the program's environment and the folders it may open files " +
        "in as it starts, and the page has neither. The page's programs use <cstdio> (std::printf, " +
        "std::fgets), which needs only the terminal",
    "fault.memoryFull": "it used all the memory it may have, {limit} MiB, and was stopped",
    "fault.worker": "the program's worker failed",
    "fault.noPause": "this browser cannot pause a program that is not built with asyncify",

    // The memory view
    "memory.label": "Memory",
    "memory.mode": "mode",
    "mode.off": "off: the plain program",
    "mode.live": "live: follow the run",
    "mode.change": "change: stop at each change",
    "mode.line": "line: stop at each line",
    "memory.back": "Back",
    "memory.next": "Next",
    "memory.continue": "Continue",
    "memory.over": "Step over",
    "memory.out": "Step out",
    "memory.frames": "Frames",
    "memory.keys": "Keys",
    "memory.help":
        "Each variable of the running functions, as the bytes of its frame: its size and its " +
        "address in the module's memory, each field's offset in its record, and the padding that no field uses " +
        "as hatched cells. A variable's bytes switch shows it as its bytes in memory order, lowest address " +
        "first; a float names its sign, exponent and significand, and the gap to the next float. Tab reaches " +
        "one bytes switch; ↑ and ↓ move between the variables' switches. Cells that the last step changed are " +
        "marked; grey cells are not set yet, or lie after a string's {nul}. Alt+N and Alt+B step forwards and " +
        "back through the steps made, Alt+C runs on. Alt+O steps over the call on the line, Alt+U steps out to " +
        "the caller, and a line's number in the source runs to that line; in the editor, Alt+L runs to the line " +
        "of the cursor. Globals, the heap's blocks (each with the line that made it) and the strings that " +
        "pointers reach have panels of their own; at the end, the blocks never freed are named. A traced run stops " +
        "at a memory error (an index past an array's end, a null or freed pointer, a block freed twice) and says " +
        'where; a value used before it is set is only a warning in live mode. "go on after a memory error" lets ' +
        "the run go on, to see what the error does.",
    "memory.choose": "Choose a program.",
    "memory.starts": "The program starts.",
    "memory.off": "The mode is off: the plain program runs. Choose another mode to see its memory.",
    "memory.uncompiled": "The edited program did not compile.",
    "memory.plainNext": "The plain program runs from the next Run on.",
    "memory.tracedNext": "The traced program runs from the next Run on.",
    "memory.step": "step {number} of {total}",
    "memory.stepOldest": "step {number} of {total}, the oldest kept: the steps before it are let go",
    "memory.waiting": "waiting for input, line {line} of {file}",
    "memory.nextLine": "next: line {line} of {file}",
    "memory.nextChanged": "next: line {line} of {file}; changed by line {madeLine} of {madeFile}",
    "memory.said": "{step}; {where}",
    "memory.frame": "{name}'s frame",
    "memory.noVars": "no variables here",
    "memory.bytes": "bytes",
    "memory.asBytes": "{name} as bytes",
    "memory.extentOne": "· {size} byte at {address}",
    "memory.extent": "· {size} bytes at {address}",
    "memory.notSet": "not set",
    "memory.indexNotSet": "{index} not set",
    "memory.offsetNotSet": "{offset} not set",
    "memory.bufferUnset": "{size} bytes, not set",
    "memory.bufferNul": '"{text}", then the NUL and {after} bytes after it',
    "memory.bufferNoNul": '"{text}", with no NUL',
    "memory.showAfter": "show the {count} bytes after the NUL",
    "memory.hideAfter": "hide the bytes after the NUL",
    "memory.index": "index",
    "memory.paddingAt": "{size} bytes of padding at ",
    "memory.padding": "{size} bytes of padding",
    "memory.paddingTitle": "padding, {size} bytes no field uses",
    "memory.faultStopped": "stopped at step {step}: {sentence}",
    "memory.faultWarning": "warning at step {step}: {sentence}",
    "memory.leafPadding": "{path} padding",
    "memory.strip": "the {count} bytes of {name}, lowest address first",
    "memory.rawStrip": "{size} bytes, lowest address first",
    "memory.nowhere": "{text}, where no variable, block or string lies",
    "memory.blockAt": "block at {address}",
    "memory.freedBlockAt": "freed block at {address}",
    "memory.showGlobal": "show {name}",
    "memory.tooLarge": "too large to copy at each step: not drawn",
    "memory.globals": "globals",
    "memory.globalsLabel": "the globals",
    "memory.heap": "heap",
    "memory.heapLabel": "the heap",
    "memory.constants": "constant data",
    "memory.constantsLabel": "the strings in constant data",
    "memory.block": "block",
    "memory.blockFrom": "{extent}, from line {line} of {file}",
    "memory.freedHere": "freed at this step",
    "memory.neverFreed": "Never freed:",
    "memory.leak": "{size} bytes",
    "memory.leakOne": "{size} byte",
    "memory.leakFrom": "{size} bytes from line {line} of {file}",
    "memory.leakFromOne": "{size} byte from line {line} of {file}",
    "float.exact": "exact",
    "float.bits": "bits",
    "float.sign": "sign",
    "float.exponent": "exponent",
    "float.significand": "significand",
    "float.gap": "gap",
    "float.binary": "{lead}.{mantissa} in binary",
    "float.allOnes": "{exponent}: all ones, so infinity or not a number",
    "float.power": "{exponent} = {power}",
    "float.subnormal": "{exponent} = {power}, subnormal (or zero): no leading 1",
    "float.next": "the next {type} is {power} ({gap}) away: {sum} half that gap, {half}",
    "float.sumDrift": "adding 0.01 changes this value only while 0.01 exceeds",
    "float.sumAny": "adding to this value changes it only when what is added exceeds",

    // The source and its editing
    "source.label": "Source",
    "source.files": "Files",
    "source.choose": "Choose a program.",
    "source.runTo": "Run to line {line}",
    "source.editedTab": "{name}, edited",
    "source.editor": "Edit {path}",
    "source.help":
        "Edit changes the program's files here; Run compiles them in the page and runs the result. " +
        "Edits stay in this browser until Reset; Share gives a link that holds them.",
    "edit.edit": "Edit",
    "edit.done": "Done",
    "edit.reset": "Reset",
    "edit.share": "Share",
    "edit.shareTooLarge": "This edit is too large to share: a link holds at most {size} KiB of {path}.",
    "edit.edited": "edited",
    "edit.shareLink": "Link to this edit",
    "edit.args": "Arguments",
    "compiler.loading": "Loading the compiler",
    "compiler.outOfStack": "the compiler ran out of stack on this source",
    "compiler.progress": "{done} of {total} MiB",
    "compiler.messages": "Compiler messages",
    "compiler.notLoaded": "the compiler did not load ({reason}); Run tries again",
    "compiler.workerFailed": "the compiler's worker failed ({reason}); Run tries again",
    "compiler.notStarted": "it could not be started",
    "compiler.hookFailed": "the trace hook did not compile: {output}",
    "compiler.noMain": "there is no `main` function in {file}: a program starts at its main",
    "compiler.noExceptions": "this page's C++ cannot throw exceptions yet: try, throw and catch do not compile here",
    "compiler.language": "compiles as {language}: a .c file is C, a .cpp file C++",

    // A learner's own programs
    "own.title": "Your programs",
    "own.new": "New program",
    "own.fileName": "File name",
    "own.create": "Create",
    "own.cancel": "Cancel",
    "own.hint": "A .c file compiles as C, a .cpp file as C++; a name with neither gets .c.",
    "own.badName":
        "{name} cannot be a file name here: use letters, digits, _ and -, at most 40 of them, then .c or .cpp.",
    "own.exists": "You have a program named {name} already: choose it in the list, or give this one another name.",
    "own.shows": "your own program, in {language}",
    "own.delete": "Delete",
    "own.confirmDelete": "Delete {name} and its text from this browser? This cannot be undone.",
    "own.deleted": "{name} was deleted",
    "own.notRun": "Its memory shows once it runs: press Run.",

    // A link's edit
    "link.cutShort": "The link's edit could not be read: it may have been cut short.",
    "link.notBase64": "The link's edit could not be read: it is not base64url text; it may have been cut short.",
    "link.tooLarge": "The link's edit is too large: this page opens edits of at most {files} files of {size} KiB each.",
    "link.notOurs": "The link's edit could not be read: it is not an edit this page wrote.",
    "link.notProgram": "The link's edit is not of a program of this page.",
    "link.noFiles": "The link's edit holds no files.",
    "link.notFile": "The link's edit holds {path}, which is not a file of {program}.",
    "link.notText": "The link's edit of {path} is not text.",
    "link.fileTooLarge": "The link's edit of {path} is larger than {size} KiB.",

    // A new version of the site
    "update.ready": "A new version of this site is ready. {button}",
    "update.load": "Load the new version",
    "update.loading": "Loading…",
    "offline.pageUnkept": "This page cannot be kept for offline use ({reason}): it works while the network does.",
    "offline.compilerUnkept":
        "The compiler cannot be kept for offline use ({reason}): an edit compiles only while the network works.",
    "offline.full": "the browser's storage for this site is full",

    // A memory error that a traced run caught (trace/checks.js)
    "memory.goOn": "go on after a memory error",
    "check.fault": "{where}: {sentence}",
    "check.where": "{file} line {line}",
    "check.atStart": "at the start",
    "check.reads": "reads",
    "check.writes": "writes",
    "check.record": "{count} record",
    "check.records": "{count} records",
    "check.character": "{count} character",
    "check.characters": "{count} characters",
    "check.element": "{count} element",
    "check.elements": "{count} elements",
    "check.block": "the block of {size} bytes from line {line}",
    "check.between":
        "`*{name}` {verb} just past the end of `{array}` ({elements}, {size} bytes), where no variable lies",
    "check.beforeStart": "`{name}[{index}]` is before the start of `{name}` ({elements}, {size} bytes)",
    "check.pastEnd": "`{name}[{index}]` is past the end of `{name}` ({elements}, {size} bytes)",
    "check.bounds": "an index is past the bounds of its array",
    "check.freedTwice": "the block at {address} is freed a second time: line {line} freed it",
    "check.notBlock": "{address} is freed, but it is not the start of a block that the heap gave",
    "check.nullThrough": "`*{name}` {verb} through a null pointer",
    "check.null": "{verb} through a null pointer",
    "check.freedBlock": "{verb} {size} bytes of a block that line {line} freed",
    "check.freedBlockAt": "{verb} {size} bytes of a block that line {line} freed ({blockSize} bytes at {address})",
    "check.pastBlock": "{verb} past the end of the block of {size} bytes from line {line}",
    "check.noBlock": "{verb} {size} bytes at {address}, where no block of the heap lies",
    "check.byte": "{count} byte",
    "check.bytes": "{count} bytes",
    "check.walkPast": "{verb} past the end of `{name}` ({size} bytes), walking it {steps} at a time",
    "check.walkBefore": "{verb} before the start of `{name}` ({size} bytes), walking it {steps} at a time",
    "check.bytesAt": "{size} bytes at {address}",
    "check.unset": "{name} is used before anything set it",
    "check.intoBlock": "`{name}` is freed, but it points {offset} bytes into {block}, not at its start",
    "check.intoBlockAt": "{address} is freed, but it points {offset} bytes into {block}, not at its start",
    "check.notAddress":
        "{verb} at the value of {name}, which nothing set: it is no address (a variable's address is `&` and its name)",
    "check.dangling": "`*{name}` {verb} where `{fn}`'s frame was: `{name}` points into it, and it ended at line {line}",
    "check.byteOf": "byte {offset} of {name}",
    "check.overlap":
        "`memcpy` copies {size} bytes from {from} to {to}, and the two ranges share {shared}: memcpy may copy " +
        "in any order, reading bytes it has already overwritten; `memmove` is the call for ranges that overlap",
    "check.copyRoom":
        "`{call}` copies {need} into {to}, the {length} of {from} and the NUL after them, but {to} has room " +
        "for {room}: {lack}",
    "check.appendRoom":
        "`{call}` makes a string of {need} in {to}, the {there} there, the {length} of {from} and the NUL " +
        "after them, but {to} has room for {room}: {lack}",
    "check.noRoomForNul": "the NUL goes past its end",
    "check.copyPast":
        "copies {size} bytes into {name}, but {name} has room for {room}: the last {short} go past its end",
    "check.copyPastSource": "copies {size} bytes from {name}, but {name} holds {room}: it reads {short} past its end",
    "check.tooFew": "the last {short} go past its end",
    "check.argument": "`{fn}`'s argument {index}, for `{conversion}`, is {what}: {needs}",
    "check.argUnset": "{name}, which nothing set, so no address",
    "check.itsValue": "a value",
    "check.argNull": "a null pointer",
    "check.argNullNamed": "{name}, a null pointer",
    "check.argValue": "{name}, whose value {value} is no address",
    "check.argNumber": "{value}, which is no address",
    "check.argNowhere": "{address}, where the program has no variable or block",
    "check.argNowhereNamed": "{name}, which points where the program has no variable or block",
    "check.needsPointer": "`{conversion}` needs a pointer of type `{type}`{meant}",
    "check.suchAs": ", such as `&{name}`",
    "check.argRoom":
        "`{fn}`'s argument {index}, for `{conversion}`, points at {name}, which has room for {room}, but " +
        "`{conversion}` stores {stores} there (a `{type}`)",

    // The exercises of a program and their Check (ui/exercises.js, run/check.js)
    "exercise.heading": "Exercises",
    "exercise.none": "This program has no exercises.",
    "exercise.level": "level {level}",
    "exercise.passed": "passed",
    "exercise.notPassed": "not passed yet",
    "exercise.fromLink": "This exercise came from a link.",
    "exercise.check": "Check",
    "exercise.reset": "Reset to the program",
    "exercise.close": "Close the exercise",
    "exercise.case": "Case",
    "exercise.verdict": "Verdict",
    "exercise.difference": "First difference",
    "exercise.caseNumber": "case {number}",
    "exercise.hiddenCase": "case {number} (hidden)",
    "exercise.casePassed": "passed",
    "exercise.caseFailed": "failed",
    "exercise.input": "input",
    "exercise.expected": "expected",
    "exercise.actual": "actual",
    "exercise.compiling": "Compiling for the check…",
    "exercise.uncompiled": "It did not compile: see the compiler's messages.",
    "exercise.running": "Running case {number} of {count}…",
    "exercise.allPassed": "All cases passed ({count} of {count}).",
    "exercise.somePassed": "{passed} of {count} cases passed.",
    "exercise.timeout": "case {number} did not finish within {limit} s; is there a loop that never ends?",
    "exercise.crashed": "case {number} failed: {reason}",
    "exercise.wrongOutput": "case {number}: the output differs at line {line}, column {column}",
    "exercise.wrongStatus": "case {number}: the program ended with status {status}, not {expected}",
    "exercise.memoryError": "right output, but {fault}",
    "exercise.leaked": "right output, but a block is never freed: {leak}",
    "exercise.leak": "{size} bytes from line {line} of {file}",
    "exercise.flooded": "it wrote more than {size} MiB",
    "exercise.workerFailed": "the check could not run it ({reason})",
    "exercise.notExercise": "The link's exercise lacks a title, a task or its cases.",

    // The editor's own texts (CodeMirror's phrases; $ is its number)
    "editor.find": "Find",
    "editor.replace": "Replace",
    "editor.next": "next",
    "editor.previous": "previous",
    "editor.all": "all",
    "editor.matchCase": "match case",
    "editor.regexp": "regexp",
    "editor.byWord": "by word",
    "editor.replaceOne": "replace",
    "editor.replaceAll": "replace all",
    "editor.close": "close",
    "editor.currentMatch": "current match",
    "editor.onLine": "on line",
    "editor.replacedOn": "replaced match on line $",
    "editor.replacedCount": "replaced $ matches",
    "editor.goToLine": "Go to line",
    "editor.go": "go",
    "editor.fold": "Fold line",
    "editor.unfold": "Unfold line",
    "editor.foldedCode": "folded code",
    "editor.unfoldCode": "unfold",
    "editor.foldedLines": "Folded lines",
    "editor.unfoldedLines": "Unfolded lines",
    "editor.completions": "Completions",
    "editor.selectionDeleted": "Selection deleted",
    "editor.controlCharacter": "Control character",
};
