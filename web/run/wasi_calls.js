// The WASI calls that the page answers for a program: its terminal's reads and writes,
// what it has at home (its arguments, its environment, the clocks, no folders), and
// proc_exit; runProgram (wasi.js) runs the program on them.

export const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_INVAL = 28;
const ERRNO_SPIPE = 70;
const CLOCK_REALTIME = 0;
// The environment that a program finds, the same on every run, as a shell's would be.
export const ENVIRONMENT = ["HOME=/home/learner", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "USER=learner"];
const FILETYPE_CHARACTER_DEVICE = 2;
// A terminal has every right but a position: without fd_seek and fd_tell, wasi-libc's
// isatty says yes, and standard output is line-buffered as on a console.
const RIGHT_FD_SEEK = 1n << 2n;
const RIGHT_FD_TELL = 1n << 5n;
const TERMINAL_RIGHTS = 0xffffffffffffffffn & ~(RIGHT_FD_SEEK | RIGHT_FD_TELL);

// proc_exit's way out of the program: thrown through the program's frames, an Error so
// that, as browser_wasi_shim's WASIProcExit, it has a stack and nothing mistakes it for
// a value the program threw.
export class Exit extends Error {
    /** @param {number} code */
    constructor(code) {
        super(`the program exited with status ${code}`);
        this.name = "Exit";
        this.code = code;
    }
}

// How a run that was stopped from outside leaves the program.
export class Stopped extends Error {
    constructor() {
        super("the run was stopped");
        this.name = "Stopped";
    }
}

/**
 * What the calls take from the run that makes them (runProgram's own).
 * @typedef {object} CallRun
 * @property {() => WebAssembly.Memory} memory  the program's memory, once it is instantiated
 * @property {import("./wasi.js").ProgramTerminal} terminal
 * @property {import("./wasi.js").ProgramTrace | null} trace
 * @property {string[]} args
 * @property {string[]} env
 * @property {<T>(promise: Promise<T>, after: (value: T) => number | undefined) => number | Promise<number | undefined>} wait
 *           has the call wait on `promise`, then return `after(value)`
 * @property {() => { result: number | undefined } | null} rewound  the call's result if it is the one being rewound
 */

// The calls, as wasi_snapshot_preview1's imports, and the check that a run stopped from
// outside leaves the program, for the trace's hooks too.
/**
 * @param {CallRun} run
 * @returns {{ wasi: Record<string, Function>, checkStopped: () => void }}
 */
export function wasiCalls({ memory, terminal, trace, args, env, wait, rewound }) {
    const view = () => new DataView(memory().buffer);

    // The (address, length) pairs of an iovec array.
    /**
     * @param {number} iovs
     * @param {number} count
     * @returns {[number, number][]}
     */
    function buffers(iovs, count) {
        const v = view();
        /** @type {[number, number][]} */
        const list = [];
        for (let i = 0; i < count; i++)
            list.push([v.getUint32(iovs + 8 * i, true), v.getUint32(iovs + 8 * i + 4, true)]);
        return list;
    }

    // The bytes that (address, length) pairs hold in all.
    /** @param {[number, number][]} list */
    function total(list) {
        return list.reduce((sum, [, length]) => sum + length, 0);
    }

    // Copies bytes into the iovecs; the number copied.
    /**
     * @param {Uint8Array} bytes
     * @param {number} iovs
     * @param {number} count
     */
    function scatter(bytes, iovs, count) {
        const memoryBytes = new Uint8Array(memory().buffer);
        let done = 0;
        for (const [address, length] of buffers(iovs, count)) {
            const part = bytes.subarray(done, done + length);
            memoryBytes.set(part, address);
            trace?.stored?.(address, part.length); // a store that no hook of the program saw
            done += part.length;
            if (done === bytes.length) break;
        }
        return done;
    }

    const encoder = new TextEncoder();
    const argBytes = args.map((arg) => encoder.encode(`${arg}\0`));
    const envBytes = env.map((entry) => encoder.encode(`${entry}\0`));
    const started = performance.now();

    // Writes the strings' count and size (the *_sizes_get calls).
    /**
     * @param {Uint8Array[]} list
     * @param {number} countPtr
     * @param {number} sizePtr
     */
    function sizes(list, countPtr, sizePtr) {
        const v = view();
        v.setUint32(countPtr, list.length, true);
        v.setUint32(
            sizePtr,
            list.reduce((sum, bytes) => sum + bytes.length, 0),
            true,
        );
        trace?.stored?.(countPtr, 4);
        trace?.stored?.(sizePtr, 4);
        return ERRNO_SUCCESS;
    }

    // Writes the strings one after another at `buffer`, and a pointer to each at
    // `pointers` (args_get and environ_get).
    /**
     * @param {Uint8Array[]} list
     * @param {number} pointers
     * @param {number} buffer
     */
    function strings(list, pointers, buffer) {
        const v = view();
        const memoryBytes = new Uint8Array(memory().buffer);
        list.forEach((bytes, i) => {
            v.setUint32(pointers + 4 * i, buffer, true);
            memoryBytes.set(bytes, buffer);
            trace?.stored?.(buffer, bytes.length);
            buffer += bytes.length;
        });
        trace?.stored?.(pointers, 4 * list.length);
        return ERRNO_SUCCESS;
    }

    function checkStopped() {
        if (terminal.stopped()) throw new Stopped();
    }

    /** @type {Record<string, Function>} */
    const wasi = {
        /**
         * @param {number} fd
         * @param {number} iovs
         * @param {number} count
         * @param {number} readPtr
         */
        fd_read(fd, iovs, count, readPtr) {
            const again = rewound();
            if (again) return again.result;
            checkStopped();
            if (fd !== 0) return ERRNO_BADF;
            const deliver = (/** @type {Uint8Array} */ bytes) => {
                checkStopped();
                view().setUint32(readPtr, scatter(bytes, iovs, count), true);
                trace?.stored?.(readPtr, 4);
                return ERRNO_SUCCESS;
            };
            const limit = total(buffers(iovs, count));
            const ready = terminal.readNow(limit);
            return ready !== null ? deliver(ready) : wait(terminal.read(limit), deliver);
        },

        /**
         * @param {number} fd
         * @param {number} iovs
         * @param {number} count
         * @param {number} writtenPtr
         */
        fd_write(fd, iovs, count, writtenPtr) {
            const again = rewound();
            if (again) return again.result;
            checkStopped();
            if (fd !== 1 && fd !== 2) return ERRNO_BADF;
            // A copy: the terminal may show the bytes after the program has gone on.
            const memoryBytes = new Uint8Array(memory().buffer);
            const list = buffers(iovs, count);
            const bytes = new Uint8Array(total(list));
            let at = 0;
            for (const [address, length] of list) {
                bytes.set(memoryBytes.subarray(address, address + length), at);
                at += length;
            }
            const pending = terminal.write(bytes);
            if (typeof pending === "number") return pending;
            view().setUint32(writtenPtr, bytes.length, true);
            trace?.stored?.(writtenPtr, 4);
            // The bytes went out before the wait.
            return pending ? wait(pending, () => (checkStopped(), ERRNO_SUCCESS)) : ERRNO_SUCCESS;
        },

        /**
         * @param {number} fd
         * @param {number} statPtr
         */
        fd_fdstat_get(fd, statPtr) {
            if (fd > 2) return ERRNO_BADF;
            const v = view();
            v.setUint8(statPtr, FILETYPE_CHARACTER_DEVICE);
            v.setUint16(statPtr + 2, 0, true);
            v.setBigUint64(statPtr + 8, TERMINAL_RIGHTS, true);
            v.setBigUint64(statPtr + 16, 0n, true);
            trace?.stored?.(statPtr, 24); // the whole record: its padding is set as the host leaves it
            return ERRNO_SUCCESS;
        },

        fd_seek() {
            return ERRNO_SPIPE; // a terminal has no position
        },

        // No folders are open: libc++'s start-up asks, and a program that opens a file
        // is told that it does not exist.
        fd_prestat_get() {
            return ERRNO_BADF;
        },

        fd_prestat_dir_name() {
            return ERRNO_BADF;
        },

        args_sizes_get: (/** @type {number} */ countPtr, /** @type {number} */ sizePtr) =>
            sizes(argBytes, countPtr, sizePtr),
        args_get: (/** @type {number} */ pointers, /** @type {number} */ buffer) => strings(argBytes, pointers, buffer),
        environ_sizes_get: (/** @type {number} */ countPtr, /** @type {number} */ sizePtr) =>
            sizes(envBytes, countPtr, sizePtr),
        environ_get: (/** @type {number} */ pointers, /** @type {number} */ buffer) =>
            strings(envBytes, pointers, buffer),

        // The real time, and for the others (the run's own and its thread's, clock()'s)
        // the time since the run started; nanoseconds.
        /**
         * @param {number} id
         * @param {bigint} _precision
         * @param {number} timePtr
         */
        clock_time_get(id, _precision, timePtr) {
            if (id > 3) return ERRNO_INVAL;
            const now = id === CLOCK_REALTIME ? Date.now() * 1e6 : (performance.now() - started) * 1e6;
            view().setBigUint64(timePtr, BigInt(Math.round(now)), true);
            trace?.stored?.(timePtr, 8);
            return ERRNO_SUCCESS;
        },

        /**
         * @param {number} id
         * @param {number} resolutionPtr
         */
        clock_res_get(id, resolutionPtr) {
            if (id > 3) return ERRNO_INVAL;
            view().setBigUint64(resolutionPtr, 1000n, true);
            trace?.stored?.(resolutionPtr, 8);
            return ERRNO_SUCCESS;
        },

        fd_close() {
            return ERRNO_SUCCESS;
        },

        /** @param {number} code */
        proc_exit(code) {
            throw new Exit(code);
        },
    };

    return { wasi, checkStopped };
}
