// Opens what the page's address links to: a shared edit in its fragment, or the program it names.
import { errorMessage } from "../i18n/language.js";
import { Text } from "../i18n/text.js";
import { LinkError, readFragment } from "./edits.js";
import { programFiles } from "./edit_panel.js";
import { LinkFiles } from "./own_programs.js";
import { problem } from "./page_status.js";

// Opens the edit that the address's fragment holds, if any, or else the program it
// names; what is wrong with a link's edit is said, and stays said.
/**
 * @param {Map<string, import("../run/site.js").Program>} programs
 * @param {(name: string, shared: import("./edits.js").SharedEdit | null) => Promise<void>} choose
 */
export async function openLink(programs, choose) {
    const files = new LinkFiles([...programs.values()].map((program) => [program.name, programFiles(program)]));
    /** @type {import("../i18n/text.js").Message | null} */
    let wrong = null;
    const shared = await readFragment(location.hash, files).catch((error) => {
        wrong = error instanceof LinkError ? errorMessage(error) : new Text("link.cutShort");
        return null;
    });
    const wanted = shared?.program ?? new URLSearchParams(location.search).get("program");
    if (wanted) await choose(wanted, shared);
    if (wrong) problem(wrong);
}
