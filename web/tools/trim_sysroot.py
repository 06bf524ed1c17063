#!/usr/bin/env python3
"""Trims the page's compiler sysroot (the resources tar of @yowasp/clang) to what a
program for wasm32-wasip1 can use: other targets' intrinsics, the CUDA, HIP and OpenCL
headers and wrappers, the C++03 headers, the C++ module sources and shared objects go.

Usage: trim_sysroot.py IN.tar OUT.tar
The members that stay keep their order and their header blocks, so the output is the
same on every build.
"""
import re
import sys
import tarfile

# Clang's own headers at include/ that no wasm32 program includes.
OTHER_TARGETS = re.compile(
    r"^include/(?:[^/]*intrin[^/]*\.h|altivec\.h|vecintrin\.h|hexagon[^/]*\.h|hvx[^/]*\.h|"
    r"opencl[^/]*\.h|__clang_(?:cuda|hip|spirv)[^/]*\.h|arm_[^/]*\.h|riscv_[^/]*\.h|msa\.h|"
    r"htmxlintrin\.h|s390intrin\.h|cpuid\.h|mm3dnow\.h|mm_malloc\.h|cet\.h|"
    r"sifive_[^/]*\.h|velintrin[^/]*\.h|larchintrin\.h|lasxintrin\.h|lsxintrin\.h|nvptxintrin\.h|"
    r"amdgpuintrin\.h|gpuintrin\.h)$")
OTHER_FOLDERS = re.compile(
    r"^include/(?:cuda_wrappers|openmp_wrappers|ppc_wrappers|llvm_libc_wrappers|"
    r"llvm_offload_wrappers|zos_wrappers|hlsl|sanitizer|fuzzer|orc|profile|xray)(?:/|$)")


def dropped(name):
    return bool(OTHER_TARGETS.match(name) or OTHER_FOLDERS.match(name)
                or "/__cxx03" in name or name.startswith("share/libc++")
                or name.endswith(".modules.json") or re.search(r"\.so(?:\.\d+)*$", name))


def main():
    source, target = sys.argv[1:3]
    with open(source, "rb") as raw:
        data = raw.read()
    # The members that stay are copied as they are, header blocks and all: the page's
    # compiler reads plain ustar headers, as the tar it ships has them.
    kept = bytearray()
    with tarfile.open(source) as inp:
        for member in inp:
            if not dropped(member.name):
                end = member.offset_data + (member.size + 511) // 512 * 512
                kept += data[member.offset:end]
    kept += bytes(1024)  # the two zero blocks that end an archive
    with open(target, "wb") as out:
        out.write(kept)
    return 0


if __name__ == "__main__":
    sys.exit(main())
