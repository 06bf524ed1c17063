// The types of flags.js, which the build writes from CMake's flags into the site
// (web/CMakeLists.txt): the compiler's arguments, and the bytes a program may grow to.
export const LANGUAGE: string[];
export const WARNINGS: string[];
export const TRACE_LINK: string[];
export const MEMORY_LIMIT: number;
