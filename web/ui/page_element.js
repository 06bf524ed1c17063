// The page's elements by their ids, each checked to be the kind that the page's code takes it for.

// The page's element `id`, which index.html has, as the kind of element it is.
/**
 * @template {HTMLElement} T
 * @param {string} id
 * @param {{ new (): T }} kind
 * @returns {T}
 */
export function element(id, kind) {
    const found = document.getElementById(id);
    if (!(found instanceof kind)) throw new Error(`the page has no ${kind.name} #${id}`);
    return found;
}
