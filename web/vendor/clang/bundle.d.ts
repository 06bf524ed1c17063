// The types of vendor/clang/bundle.js, which the build copies from @yowasp/clang: the
// package's own, found through tsconfig.json's paths, and runClang, which the bundle
// exports beside them without a declaration of its own.
import type { Command } from "@yowasp/clang";
export * from "@yowasp/clang";
export const runClang: Command;
