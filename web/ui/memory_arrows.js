// The memory view's arrows: from each pointer's link to the object it reaches, whose
// ends are the link's target in describe.js's model (the cells' id, the object's address
// and size), found among the objects drawn, in an SVG layer over the frames.

// The element of `cells` (a variable's) that holds the object of `size` bytes at
// `address`: the one that starts there with that size, else the smallest that starts
// there and holds it, else the variable.
/**
 * @param {HTMLElement} cells
 * @param {string | undefined} address
 * @param {number} size
 * @returns {HTMLElement}
 */
function pointedElement(cells, address, size) {
    const starting = [
        .../** @type {NodeListOf<HTMLElement>} */ (cells.querySelectorAll(`[data-address="${address}"]`)),
    ];
    const holding = starting
        .filter((node) => Number(node.dataset.size) >= size)
        .sort((a, b) => Number(a.dataset.size) - Number(b.dataset.size));
    return holding[0] ?? starting[0] ?? cells;
}

/**
 * The element that a pointer's link reaches in the frames shown, or null.
 * @param {HTMLAnchorElement} link
 * @returns {HTMLElement|null}
 */
export function linkTarget(link) {
    const cells = document.getElementById(link.hash.slice(1));
    return cells ? pointedElement(cells, link.dataset.to, Number(link.dataset.toSize)) : null;
}

const SVG = "http://www.w3.org/2000/svg";

// Draws, in an SVG layer over `frames` (its scrolling box), an arrow from each pointer
// whose target is shown to the cells it reaches: from the pointer's right edge to the
// target's left edge, bending around the frames' left margin when the target lies above
// or left of it. The links stay what a screen reader and the keyboard use; the layer
// is hidden from them.
/** @param {HTMLElement} frames */
export function drawArrows(frames) {
    frames.querySelector(":scope > svg.arrows")?.remove();
    const links = [.../** @type {NodeListOf<HTMLAnchorElement>} */ (frames.querySelectorAll("a.pointer[data-to]"))];
    if (!links.length) return;
    const box = frames.getBoundingClientRect();
    const at = (/** @type {DOMRect} */ rect) => ({
        left: rect.left - box.left + frames.scrollLeft,
        right: rect.right - box.left + frames.scrollLeft,
        top: rect.top - box.top + frames.scrollTop,
        bottom: rect.bottom - box.top + frames.scrollTop,
    });
    const svg = document.createElementNS(SVG, "svg");
    svg.classList.add("arrows");
    svg.setAttribute("aria-hidden", "true");
    svg.setAttribute("width", String(frames.scrollWidth));
    svg.setAttribute("height", String(frames.scrollHeight));
    const defs = document.createElementNS(SVG, "defs");
    defs.innerHTML =
        '<marker id="arrow-head" viewBox="0 0 8 8" refX="7" refY="4" markerWidth="7" markerHeight="7" ' +
        'orient="auto-start-reverse"><path d="M0,0 L8,4 L0,8 z"/></marker>';
    svg.append(defs);
    for (const link of links) {
        const target = linkTarget(link);
        if (!target || !frames.contains(target)) continue;
        const from = at(link.getBoundingClientRect());
        const to = at(target.getBoundingClientRect());
        const y1 = (from.top + from.bottom) / 2;
        const y2 = (to.top + to.bottom) / 2;
        const x1 = from.right;
        const x2 = to.left;
        const path = document.createElementNS(SVG, "path");
        // A target to the right is reached by a curve; one above or to the left, around
        // the left margin, so that the arrow does not cross the cells between.
        const d =
            x2 > x1 + 12
                ? `M${x1},${y1} C${x1 + 24},${y1} ${x2 - 24},${y2} ${x2},${y2}`
                : `M${from.left},${y1} C${Math.min(from.left, to.left) - 24},${y1} ${Math.min(from.left, to.left) - 24},${y2} ${to.left},${y2}`;
        path.setAttribute("d", d);
        path.setAttribute("marker-end", "url(#arrow-head)");
        path.dataset.from = link.closest("dd")?.id ?? "";
        svg.append(path);
    }
    frames.prepend(svg);
}
