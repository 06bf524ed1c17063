// The terminal's bell: a short tone for a program's alerts, if the person has asked for
// sound, and at most four times a second however many alerts come.
const GAP_MS = 250;

// A bell that rings while `box` (a checkbox) is checked.
/**
 * @param {HTMLInputElement} box
 * @returns {() => void}
 */
export function bell(box) {
    /** @type {AudioContext | null} */
    let audio = null;
    let last = 0;
    return () => {
        if (!box.checked || performance.now() - last < GAP_MS) return;
        last = performance.now();
        const context = (audio ??= new AudioContext());
        const tone = context.createOscillator();
        const gain = context.createGain();
        gain.gain.value = 0.1;
        tone.frequency.value = 880;
        tone.connect(gain).connect(context.destination);
        tone.start();
        tone.stop(context.currentTime + 0.08);
    };
}
