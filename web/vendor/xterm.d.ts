// The types of vendor/xterm.js, which the build copies from the @xterm/xterm package:
// the package's own, found through tsconfig.json's paths.
export * from "@xterm/xterm";
