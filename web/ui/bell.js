// The terminal's bell: a short tone for a program's alerts, if the person has asked for
// sound, and at most four times a second however many alerts come.
const GAP_MS = 250;

// A bell that rings while `box` (a checkbox) is checked.
export function bell(box) {
    let audio = null;
    let last = 0;
    return () => {
        if (!box.checked || performance.now() - last < GAP_MS)
            return;
        last = performance.now();
        audio ??= new AudioContext();
        const tone = audio.createOscillator();
        const gain = audio.createGain();
        gain.gain.value = 0.1;
        tone.frequency.value = 880;
        tone.connect(gain).connect(audio.destination);
        tone.start();
        tone.stop(audio.currentTime + 0.08);
    };
}
