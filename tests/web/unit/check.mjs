// The tally of a unit test under Node: each check reported as it ends, a failure with
// its message, and the exit code set at the end.

let failed = 0;

// Runs the checks `body` named `name`, reporting a failure and going on. A body that
// returns a promise makes a check to await.
export function check(name, body) {
    const report = (error) => {
        if (error === undefined) {
            console.log(`ok   ${name}`);
            return;
        }
        failed++;
        console.log(`FAIL ${name}\n    ${String(error?.message ?? error).replaceAll("\n", "\n    ")}`);
    };
    try {
        const result = body();
        if (typeof result?.then === "function")
            return result.then(() => report(), (error) => report(error ?? new Error("rejected")));
        report();
    } catch (error) {
        report(error ?? new Error("thrown"));
    }
    return undefined;
}

// Says how it went and sets the exit code.
export function finish() {
    console.log(failed ? `${failed} failed` : "all passed");
    process.exitCode = failed ? 1 : 0;
}
