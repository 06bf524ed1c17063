// The types of vendor/binaryen/index.js, which the build copies from the binaryen
// package: the package's own, found through tsconfig.json's paths.
export { default } from "binaryen";
