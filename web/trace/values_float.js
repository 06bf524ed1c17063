// A float's or double's parts: its shortest text, its exact decimal value, its bits and its scale.

/** @typedef {import("./values.js").FloatParts} FloatParts */

// A float or double: its shortest text that reads back as itself, its exact decimal
// value, its sign, exponent and mantissa bits, and what its exponent means (scale).
/**
 * @param {DataView} view
 * @param {number} at
 * @param {number} size
 * @returns {FloatParts}
 */
export function floatParts(view, at, size) {
    const single = size === 4;
    const value = single ? view.getFloat32(at, true) : view.getFloat64(at, true);
    const bits = single ? BigInt(view.getUint32(at, true)) : view.getBigUint64(at, true);
    const [exponentBits, mantissaBits] = single ? [8, 23] : [11, 52];
    const binary = bits.toString(2).padStart(1 + exponentBits + mantissaBits, "0");
    let text = String(value);
    if (single && Number.isFinite(value)) {
        for (let digits = 1; digits <= 9; digits++) {
            const candidate = Number(value.toPrecision(digits));
            if (Math.fround(candidate) === value) {
                text = String(candidate);
                break;
            }
        }
    }
    const exponent = binary.slice(1, 1 + exponentBits);
    return {
        value,
        text,
        exact: exactDecimal(value),
        sign: binary[0],
        exponent,
        mantissa: binary.slice(1 + exponentBits),
        ...scale(parseInt(exponent, 2), exponentBits, mantissaBits),
    };
}

// What a float's exponent field `field` means: { power, subnormal, gap }, `power` the
// power of two that scales the significand and `gap` the power of two between
// neighbouring floats at that scale (one ulp); null for infinity and NaN.
/**
 * @param {number} field
 * @param {number} exponentBits
 * @param {number} mantissaBits
 * @returns {{ power: number | null, subnormal: boolean, gap: number | null }}
 */
function scale(field, exponentBits, mantissaBits) {
    const bias = 2 ** (exponentBits - 1) - 1;
    if (field === 2 ** exponentBits - 1) return { power: null, subnormal: false, gap: null };
    const subnormal = field === 0;
    const power = subnormal ? 1 - bias : field - bias;
    return { power, subnormal, gap: power - mantissaBits };
}

// The exact decimal value of a finite double: every binary fraction ends in decimal.
/**
 * @param {number} value
 * @returns {string}
 */
export function exactDecimal(value) {
    if (!Number.isFinite(value)) return String(value);
    const negative = value < 0 || Object.is(value, -0);
    let scaled = Math.abs(value);
    let shift = 0;
    while (!Number.isInteger(scaled)) {
        scaled *= 2;
        shift++;
    }
    // |value| = scaled / 2^shift = scaled * 5^shift / 10^shift
    const digits = (BigInt(scaled) * 5n ** BigInt(shift)).toString().padStart(shift + 1, "0");
    const whole = digits.slice(0, digits.length - shift);
    const fraction = digits.slice(digits.length - shift);
    return `${negative ? "-" : ""}${whole}${fraction ? `.${fraction}` : ""}`;
}
