// The steps of a traced run. The trace build calls trace.line(frame_base, site) before
// each statement, and binaryen's memory instrumentation reports every store. At each
// call the recorder reads the frames of the running functions from the program's
// memory, compares them with what they held at the step before, and keeps the step.
// Plain JavaScript without the DOM: the page and the tests under Node use it alike.

const KEEP = 20000;  // steps kept for going back; older ones are let go

// The size in bytes of map type `index` (0 for void).
export function typeSize(map, index) {
    return index === null ? 0 : map.types[index].size ?? 0;
}

// Each function's frame bytes that its variables cover: [lo, hi) from the frame base.
function frameSpans(map) {
    return map.functions.map((fn) => {
        let lo = Infinity, hi = -Infinity;
        for (const variable of fn.vars) {
            if (variable.frame === undefined)
                continue;
            lo = Math.min(lo, variable.frame);
            hi = Math.max(hi, variable.frame + typeSize(map, variable.type));
        }
        return lo < hi ? [lo, hi] : [0, 0];
    });
}

export class Recorder {
    constructor(map, { keep = KEEP } = {}) {
        this.map = map;
        this.keep = keep;
        this.spans = frameSpans(map);
        this.memory = null;
        this.written = new Uint8Array(0);  // 1 for each byte of memory that a store has written
        this.frames = [];                  // the running functions, outermost first
        this.steps = [];                   // the latest steps, oldest first
        this.total = 0;                    // steps made
        this.changes = 0;                  // steps that changed memory
        this.lastSite = -1;
    }

    attach(memory) {
        this.memory = memory;
    }

    // The store hook: `size` bytes at `address` were written.
    stored(address, size) {
        const end = address + size;
        if (end > this.written.length) {
            const grown = new Uint8Array(Math.max(end, this.memory?.buffer.byteLength ?? 0, this.written.length * 2));
            grown.set(this.written);
            this.written = grown;
        }
        for (let at = address; at < end; at++)
            this.written[at] = 1;
    }

    // The line hook: records the step before `site` runs, in the frame at `base`.
    line(base, site) {
        const fn = this.map.sites[site].fn;
        // Frames deeper than this one have returned; one at the same base is this
        // function's unless another call has taken its place.
        let depth = this.frames.length;
        while (depth > 0 && (this.frames[depth - 1].base < base ||
                             (this.frames[depth - 1].base === base && this.frames[depth - 1].fn !== fn)))
            depth--;
        const kept = this.frames.slice(0, depth);
        const top = kept[kept.length - 1];
        const entered = !(top && top.base === base && top.fn === fn);
        if (entered) {
            this.forget(fn, base);
            kept.push({ fn, base });
        }
        const bytes = new Uint8Array(this.memory.buffer);
        let changed = entered;
        const frames = kept.map((frame, at) => {
            const [lo, hi] = this.spans[frame.fn];
            const now = bytes.slice(frame.base + lo, frame.base + hi);
            const before = this.frames[at];
            let diff = null;
            if (before && before.fn === frame.fn && before.base === frame.base) {
                for (let k = 0; k < now.length; k++) {
                    if (now[k] !== before.bytes[k]) {
                        diff ??= new Uint8Array(now.length);
                        diff[k] = 1;
                    }
                }
                if (diff)
                    changed = true;
            }
            return { fn: frame.fn, base: frame.base, lo, bytes: now,
                     written: this.written.slice(frame.base + lo, frame.base + hi), diff };
        });
        this.frames = frames;
        this.total++;
        if (changed)
            this.changes++;
        const step = { number: this.total, change: this.changes, changed, site, from: this.lastSite, frames };
        this.lastSite = site;
        this.steps.push(step);
        if (this.steps.length > this.keep)
            this.steps.splice(0, this.steps.length - this.keep);
        return step;
    }

    // A new call's own variables are not set yet: what they hold is left from before.
    // Its parameters were stored by the call itself.
    forget(fn, base) {
        for (const variable of this.map.functions[fn].vars) {
            if (variable.param || variable.frame === undefined)
                continue;
            const start = base + variable.frame;
            const end = Math.min(start + typeSize(this.map, variable.type), this.written.length);
            if (start < end)
                this.written.fill(0, start, end);
        }
    }
}

// The imports that binaryen's memory instrumentation adds: loads pass through, stores
// tell `recorder` what they write.
export function memoryHooks(recorder) {
    const pass = (id, value) => value;
    return {
        load_ptr: (id, bytes, offset, address) => address,
        load_val_i32: pass, load_val_i64: pass, load_val_f32: pass, load_val_f64: pass,
        store_ptr: (id, bytes, offset, address) => {
            recorder.stored(address + offset, bytes);
            return address;
        },
        store_val_i32: pass, store_val_i64: pass, store_val_f32: pass, store_val_f64: pass,
    };
}
