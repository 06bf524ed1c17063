// The types of vendor/addon-fit.js, which the build copies from the @xterm/addon-fit
// package: the package's own, found through tsconfig.json's paths.
export * from "@xterm/addon-fit";
