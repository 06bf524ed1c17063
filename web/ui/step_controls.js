// The controls that steer a traced run beside Back, Next and Continue: Step over, Step
// out, and the source view's line numbers, which run to their line. Each acts only
// while the session can do what it says (RunSession's can), and is drawn so at each
// change of the session.
export class StepControls {
    // `parts`: { over, out } (the buttons); `numbersAct(on)` makes the source's line
    // numbers run to their line, or do nothing.
    constructor(parts, numbersAct) {
        this.parts = parts;
        this.numbersAct = numbersAct;
        this.session = null;
        parts.over.addEventListener("click", () => this.session?.stepOver());
        parts.out.addEventListener("click", () => this.session?.stepOut());
        this.update();
    }

    // Steers `session` (a traced RunSession) from now on, or nothing if null.
    begin(session) {
        this.session = session;
        this.update();
    }

    // Runs the session to `line` of `file`, if it can go there.
    runToLine(file, line) {
        this.session?.runToLine(file, line);
    }

    // Enables what can act now.
    update() {
        const can = this.session?.can;
        this.parts.over.disabled = !can?.over;
        this.parts.out.disabled = !can?.out;
        this.numbersAct(Boolean(can?.line));
    }
}
