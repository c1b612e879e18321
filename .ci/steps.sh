#!/usr/bin/env bash
# Runs the command of one CI step, at the top of the tree:
#
#   bash .ci/steps.sh <command> [<argument>...]
#
# The command is a program or one of the functions below, each of which says
# what it checks; .ci/CMakeLists.txt gives each step its command, and ctest
# runs them. Exit status 77 is a step skipped, for the reason it printed last.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
tools=$(dirname "$source_dir")/shared/tools
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A test that would be skipped on a contributor's machine for want of a tool
# (the page's test in WebKit) fails here instead, as on hosted CI, which sets CI.
# What the caller set is kept for what no install can give offline.
hosted_ci=${CI:-}
export CI=${CI:-true}
# Build presets leave the number of jobs to the build tool, which for make is one.
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# The Windows builds' tests mostly wait on Wine. (The page's tests run as many
# at once as the dist-web test preset says.)
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-3}
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL

fail() {
    echo "ci: $*" >&2
    exit 1
}

skip() {
    echo "ci: skipped: $*"
    exit 77
}

# The project's JavaScript tools (package.json) and CI's own (.ci/package.json), each as its lockfile pins it.
npm_tools() {
    local folder
    for folder in . .ci; do
        npm ci --prefix "$folder" --no-audit --no-fund --loglevel=error --no-update-notifier --ignore-scripts
    done
}

# The work tree as it is (tracked files and new ones, not what git ignores), into another folder.
copy_tree() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$1"
}

# Configures and builds one preset afresh. An archive records who owns each
# file in it, and the releases' name root, as CI packs them: anyone else packs
# them under fakeroot, as VERIFYING.md has a rebuild do, for the same bytes.
build_preset() {
    local packer=()
    case $1 in dist | dist-windows) [ "$(id -u)" -eq 0 ] || packer=(fakeroot) ;; esac
    cmake --preset "$1" --fresh
    "${packer[@]}" cmake --build --preset "$1"
}

# Configures, builds and tests one preset: preset <name> [ctest options...]
preset() {
    build_preset "$1"
    ctest --preset "$@"
}

# Every JavaScript file is in Prettier's format: each that is not names the
# first line where it differs, and the difference follows.
prettier_check() {
    local files file first
    files=$(npx --no-install prettier --list-different .) && return
    [ -n "$files" ] || exit 1  # Prettier itself failed, and said why
    while IFS= read -r file; do
        first=$(npx --no-install prettier "$file" | diff "$file" - | head -n 1) || :
        echo "ci: $file:${first%%[acd,]*}: not in Prettier's format (npx prettier --write $file writes it so):" >&2
        npx --no-install prettier "$file" | diff -u "$file" - >&2 || :
    done <<<"$files"
    exit 1
}

# Every tracked C++ file is in the project's format.
format_check() {
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror
}

# Every tracked shell script, known by its first line, passes shellcheck.
shellcheck_scripts() {
    local file scripts=()
    while IFS= read -r -d '' file; do
        case $(head -n 1 "$file") in '#!'*sh) scripts+=("$file") ;; esac
    done < <(git ls-files -z)
    shellcheck "${scripts[@]}"
    echo "ci: shellcheck found nothing in ${scripts[*]}"
}

# ci.yml's debian job's matrix names each group of the steps' table ($1) and
# no other, and every hosted workflow passes actionlint: .ci/workflows.js says how.
check_workflows() {
    node .ci/workflows.js "$1" .github/workflows/ci.yml .github/workflows/*.yml
}

# What `cmake --install --strip` puts into a prefix, from the build the README's
# run command left, runs as the end-to-end tests run a build.
install_check() {
    cmake --install build --strip --prefix "$scratch/prefix"
    (cd "$scratch" && cmake -DVRH="$scratch/prefix/bin/vrh" -DCASE=table -P "$source_dir/tests/run_vrh.cmake")
}

# The clang-cl preset with Debian's names for the tools: the command lines
# MSVC would be given, checked by its test.
msvc_command_lines() {
    cmake --preset clang-cl --fresh -DCMAKE_C_COMPILER=clang-cl-14 -DCMAKE_CXX_COMPILER=clang-cl-14
    ctest --preset clang-cl
}

# The Debian packages $@, with their versions, that built the downloads, kept beside them.
record_toolchain() {
    mkdir -p build
    dpkg-query -W -f='${Package} ${Version}\n' "$@" >build/toolchain.txt
    cat build/toolchain.txt
}

# The same sources once more, in another tree whose path holds a space, built
# later, by another umask, in another time zone and with a SOURCE_DATE_EPOCH of
# its own, and the Linux archive with the newest CMake (from the folder $1):
# each download (each file that has a .sha256 beside it, at the top of the
# dist, dist-windows and dist-web trees) and its .sha256 must come out byte
# for byte as the first time, when those presets' tests tested them.
#
# Every test of those bytes holds here too, so tests run here only for what the
# first tree cannot show: that a download works from a folder whose path holds
# a space, as in a clone under "My Projects". That is the program run from
# each archive (download.run, after the fixtures it needs: the .sha256 check
# and unpacking, and Wine's setup, in this tree's own prefix). The page needs
# none: its tests in the first tree already open it from a folder whose name
# holds a space.
rebuild_downloads() {
    local newest_cmake=$1 tree="$scratch/second tree" preset first sum download
    "$newest_cmake/cmake" --version | grep -q 'version 4\.' || fail "no CMake 4 in $newest_cmake"
    copy_tree "$tree"
    cd "$tree"
    umask 077
    export TZ=Pacific/Chatham SOURCE_DATE_EPOCH=1
    PATH=$newest_cmake:$PATH build_preset dist
    build_preset dist-windows
    build_preset dist-web
    for preset in dist dist-windows dist-web; do
        first=$source_dir/build/$preset
        diff <(cd "$first" && ls -- *.sha256) <(cd "build/$preset" && ls -- *.sha256) >&2 ||
            fail "build/$preset: the two trees left other downloads (the files with a .sha256 beside them:" \
                "< the first tree's, > the second's)"
        for sum in "build/$preset"/*.sha256; do
            download=${sum%.sha256}
            cmp "$first/${download##*/}" "$download" || fail "$download differs between two builds of the same" \
                "sources: the second, in a folder with a space, with umask 077, TZ=$TZ and SOURCE_DATE_EPOCH=1" \
                "(and the Linux archive with CMake 4), gave other bytes; one of those reaches the download"
            cmp "$first/${sum##*/}" "$sum" || fail "$sum differs between the two builds"
            echo "ci: $download: $(stat -c %s "$download") bytes, the same from both trees"
        done
    done
    PATH=$newest_cmake:$PATH ctest --preset dist -R '^download\.run$'
    ctest --preset dist-windows -R '^download\.run$'
    # Wine's server writes into the prefix until it ends, and the tree goes with the step.
    WINEPREFIX=$PWD/build/dist-windows/wine wineserver -w
}

# Leaves in $bin the bin/ folder of CMake $2: the one in the folder that the
# variable $1 names; or else unpacked from ../shared/tools; or else Kitware's
# release, fetched and checked against its SHA-256, $3.
cmake_bin() {
    local variable=$1 version=$2 sha256=$3 folder=${!1:-}
    local release=cmake-$version-linux-x86_64
    local archive=$scratch/$release.tar.gz
    if [ -n "$folder" ]; then
        [ -x "$folder/bin/cmake" ] || fail "$variable=$folder has no bin/cmake: name the folder that Kitware's" \
            "$release.tar.gz unpacks to"
        bin=$folder/bin
        return
    elif [ -f "$tools/$release.tar.xz" ]; then
        tar -xJf "$tools/$release.tar.xz" -C "$scratch"
        bin=$scratch/cmake-$version/bin
        return
    elif [ -f "$tools/$release.tar.gz" ]; then
        cp "$tools/$release.tar.gz" "$archive"
    else
        local url=https://github.com/Kitware/CMake/releases/download/v$version/$release.tar.gz
        echo "ci: neither $variable nor $tools gives CMake $version: fetching $url"
        # Offline, that says so at once; behind a firewall that drops it, within the connect timeout.
        if ! curl -fsSL --retry 3 --connect-timeout 20 -o "$archive" "$url"; then
            local why="CMake $version could not be fetched from Kitware: give the step one, by setting $variable to the"
            why+=" folder that Kitware's $release.tar.gz unpacks to, or by putting that file into $tools"
            case $hosted_ci in "" | false | 0) skip "$why" ;; esac
            fail "$why"
        fi
    fi
    (cd "$scratch" && echo "$sha256  $release.tar.gz" | sha256sum -c --quiet -) ||
        fail "$release.tar.gz is not Kitware's release, whose SHA-256 is $sha256"
    tar -xzf "$archive" -C "$scratch"
    bin=$scratch/$release/bin
}

# The README's run and test commands (.ci/readme) in a copy of the tree, with
# CMake $2 first on PATH (from the variable $1, as cmake_bin finds it with
# the SHA-256 $3), and the C++ compiler $4 where one is given.
cmake_floor() {
    local variable=$1 version=$2 sha256=$3 cxx=${4:-} bin
    cmake_bin "$variable" "$version" "$sha256"
    copy_tree "$scratch/floor"
    cd "$scratch/floor"
    export PATH="$bin:$PATH"
    [ -z "$cxx" ] || export CXX="$cxx"
    cmake --version | grep -q "version ${version//./\\.}\$" || fail "CMake $version is not first on PATH"
    bash .ci/readme run test
    [ -z "$cxx" ] || grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$cxx\$" build/CMakeCache.txt ||
        fail "the build did not use $cxx"
}

"$@"
