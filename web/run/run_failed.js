// A run's failure as the page hears it: the message, where it stopped, and the fault that stopped it.
import { Text, isText } from "../i18n/text.js";

// What ended a run that failed: the message (a Text, `text`, if the page's catalogues
// say it; the engine's own words if not), and the { file, line } of its last step.
export class RunFailed extends Error {
    /**
     * @param {import("./protocol.js").TextLike | string} message
     * @param {{ file: string, line: number } | null} where
     * @param {import("../trace/types.js").Fault | null} [fault]
     */
    constructor(message, where, fault = null) {
        super(String(isText(message) ? new Text(message.key, message.params) : message));
        if (isText(message)) this.text = message;
        this.where = where;
        this.fault = fault; // the memory error that stopped it (checks.js), if one did
    }
}
