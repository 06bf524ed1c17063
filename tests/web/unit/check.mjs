// The tally of a unit test under Node: each check reported as it ends, a failure with
// its message, and the exit code set at the end.

let failed = 0;

/**
 * Runs the checks `body` named `name`, reporting a failure and going on. A body that
 * returns a promise makes a check to await.
 * @param {string} name
 * @param {() => unknown} body
 * @returns {Promise<void> | undefined}
 */
export function check(name, body) {
    /** @param {unknown} [error] */
    const report = (error) => {
        if (error === undefined) {
            console.log(`ok   ${name}`);
            return;
        }
        failed++;
        const message = error instanceof Error ? error.message : String(error);
        console.log(`FAIL ${name}\n    ${message.replaceAll("\n", "\n    ")}`);
    };
    try {
        const result = body();
        if (result instanceof Promise)
            return result.then(
                () => report(),
                (error) => report(error ?? new Error("rejected")),
            );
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
